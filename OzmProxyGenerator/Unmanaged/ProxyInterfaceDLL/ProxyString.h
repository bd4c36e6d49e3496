#pragma once
// The text type of the proxy API: narrow characters, short texts inside the object, longer ones in one
// heap buffer that is reused for every later text that fits. Never shares storage.

#include <cstdint>
#include <ostream>
#include <string>

#ifndef OZM_PROXY_EXPORT
#define OZM_PROXY_EXPORT __attribute__((visibility("default")))
#endif

namespace Ozm::ProxyLib {

class OZM_PROXY_EXPORT ProxyString
{
public:
  static constexpr int kInlineSize = 128;

  ProxyString(const char *szText = nullptr);
  ProxyString(const char *szText, int nLength);
  ProxyString(const std::string &s) { Init(s.data(), (int)s.size()); }
  ProxyString(const ProxyString &rOther);
  ~ProxyString();

  ProxyString &operator=(const ProxyString &rOther);
  ProxyString &operator=(const char *szText);
  bool operator==(const ProxyString &rOther) const;
  bool operator==(const char *szText) const;
  bool operator<(const ProxyString &rOther) const;
  char operator[](int i) const;

  int Find(const char *szPattern, int nOffset) const;
  ProxyString Substring(int nOffset, int nCount) const;

  const char *c_str() const { return m_pHeap ? m_pHeap : (m_nLength <= 0 ? "" : m_aInline); }
  int Length() const { return m_nLength; }
  int HeapCapacity() const { return m_pHeap ? m_nHeapCapacity : 0; }
  bool IsOnHeap() const { return m_pHeap != nullptr; }
  operator std::string() const { return std::string(c_str(), (size_t)m_nLength); }

private:
  void Init(const char *szText, int nLength);
  void ReleaseHeap();

  char m_aInline[kInlineSize];
  char *m_pHeap = nullptr;
  int32_t m_nLength = 0;
  int32_t m_nHeapCapacity = 0;
};

OZM_PROXY_EXPORT std::ostream &operator<<(std::ostream &rStream, const ProxyString &s);

} // namespace Ozm::ProxyLib
