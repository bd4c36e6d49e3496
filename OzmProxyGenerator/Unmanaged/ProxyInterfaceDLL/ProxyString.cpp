#include "ProxyString.h"

#include "ProxyException.h"

#include <cstring>

namespace Ozm::ProxyLib {

ProxyString::ProxyString(const char *szText)
{
  if (szText) Init(szText, (int)strlen(szText));
}

ProxyString::ProxyString(const char *szText, int nLength)
{
  if (szText) Init(szText, nLength);
}

ProxyString::ProxyString(const ProxyString &rOther)
{
  Init(rOther.c_str(), rOther.m_nLength);
}

ProxyString::~ProxyString()
{
  ReleaseHeap();
}

void ProxyString::ReleaseHeap()
{
  delete[] m_pHeap;
  m_pHeap = nullptr;
  m_nHeapCapacity = 0;
}

ProxyString &ProxyString::operator=(const ProxyString &rOther)
{
  if (this != &rOther) Init(rOther.c_str(), rOther.m_nLength);
  return *this;
}

ProxyString &ProxyString::operator=(const char *szText)
{
  if (szText) {
    Init(szText, (int)strlen(szText));
  } else {
    ReleaseHeap();
    m_nLength = 0;
  }
  return *this;
}

bool ProxyString::operator==(const ProxyString &rOther) const
{
  return c_str() == rOther.c_str() || strcmp(c_str(), rOther.c_str()) == 0;
}

bool ProxyString::operator==(const char *szText) const
{
  return c_str() == szText || strcmp(c_str(), szText) == 0;
}

bool ProxyString::operator<(const ProxyString &rOther) const
{
  return strcmp(c_str(), rOther.c_str()) < 0; // strcmp compares bytes as unsigned
}

char ProxyString::operator[](int i) const
{
  if (i < 0 || i >= m_nLength) ArgumentOutOfRangeException("i").Raise();
  return c_str()[i];
}

int ProxyString::Find(const char *szPattern, int nOffset) const
{
  if (nOffset < 0) ArgumentException("offset").Raise();
  if (nOffset >= m_nLength) return -1;
  const char *szText = c_str();
  const char *pAt = strstr(szText + nOffset, szPattern);
  return pAt ? (int)(pAt - szText) : -1;
}

ProxyString ProxyString::Substring(int nOffset, int nCount) const
{
  if (nOffset < 0) ArgumentException("offset").Raise();
  if (nCount < 0) ArgumentException("count").Raise();
  if (nOffset >= m_nLength || nCount == 0) return ProxyString();
  const int n = nCount < m_nLength - nOffset ? nCount : m_nLength - nOffset;
  return ProxyString(c_str() + nOffset, n);
}

void ProxyString::Init(const char *szText, int nLength)
{
  if (nLength < 0) ArgumentException("length").Raise();
  if (m_pHeap && m_nHeapCapacity >= nLength) {
    if (szText != m_pHeap) strncpy(m_pHeap, szText, (size_t)nLength);
    m_nLength = nLength;
    m_pHeap[nLength] = 0;
    return;
  }
  // A longer text may be this string's own heap text only when it is shorter: the copy comes first.
  char *pOld = m_pHeap;
  m_pHeap = nullptr;
  m_nHeapCapacity = 0;
  if (nLength == 0) nLength = (int)strlen(szText);
  m_nLength = nLength;
  if (nLength < kInlineSize) {
    strncpy(m_aInline, szText, (size_t)nLength);
    m_aInline[nLength] = 0;
  } else {
    m_pHeap = new char[(size_t)nLength + 1];
    strncpy(m_pHeap, szText, (size_t)nLength);
    m_pHeap[nLength] = 0;
    m_nHeapCapacity = nLength;
  }
  delete[] pOld;
}

std::ostream &operator<<(std::ostream &rStream, const ProxyString &s)
{
  return rStream << std::string(s.c_str(), (size_t)s.Length());
}

} // namespace Ozm::ProxyLib
