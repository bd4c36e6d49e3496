#include "3_Collections/OzmString.h"

#include <cstdio>
#include <cstring>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmBasicString.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmUnicode.h"
#include "2_OzmVFS/OzmInlineString128.h"

namespace {

const char *const kSource = "3_Collections\\OzmString";
const char *const kAllocationName = "OzmString_c";

inline char Fold(char c, bool isIgnoreCase)
{
  return isIgnoreCase ? OzmASCII_ToUpperChar(c) : c;
}

bool IsEqualBytes(const char *pA, const char *pB, int64_t nLength, bool isIgnoreCase)
{
  if (!isIgnoreCase) return memcmp(pA, pB, nLength) == 0;
  for (int64_t i = 0; i < nLength; ++i)
    if (OzmASCII_ToUpperChar(pA[i]) != OzmASCII_ToUpperChar(pB[i])) return false;
  return true;
}

// At most nLength bytes, stopping at a common terminator.
bool IsEqualUpTo(const char *pA, const char *pB, int nLength, bool isIgnoreCase)
{
  for (int i = 0; i < nLength; ++i) {
    char cA = Fold(pA[i], isIgnoreCase), cB = Fold(pB[i], isIgnoreCase);
    if (cA != cB) return false;
    if (cA == 0) return true;
  }
  return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Construction

OzmString_c::OzmString_c()
    : OzmBLOB_c(kAllocationName, eOzmBLOBUnmanaged), m_oBLOBW(kAllocationName, eOzmBLOBUnmanaged)
{}

OzmString_c::OzmString_c(int nLength) : OzmString_c()
{
  OZM_ASSERT_MSG(nLength > 0, kSource,
                 "If you really don't know the size you need at this point, you should use the constructor "
                 "OzmString_c().");
  NewBlock(GetAllocationSizeFor(nLength));
}

OzmString_c::OzmString_c(const OzmString_c &rOther) : OzmString_c()
{
  OzmBLOB_c::Assign(rOther);
}

OzmString_c::OzmString_c(const char *szText, int nLength) : OzmString_c()
{
  Assign(szText, nLength);
}

OzmString_c::OzmString_c(const OzmBasicString_c &rOther) : OzmString_c()
{
  *this = rOther;
}

OzmString_c::OzmString_c(const char16_t *szText) : OzmString_c()
{
  Assign(szText, 0);
}

// The UTF-16 member goes first, then the text block with the base.
OzmString_c::~OzmString_c() {}

// ---------------------------------------------------------------------------------------------------
// BLOB overrides

void OzmString_c::Clear()
{
  OzmBLOB_c::Clear();
  DropWide();
}

void OzmString_c::UnlockBuffer()
{
  OzmBLOB_c::UnlockBuffer();
  DropWide();
}

int64_t OzmString_c::GetAllocationSizeFor(int64_t nSize) const
{
  if (IsExactSize()) return nSize + 1;
  int64_t nLengthMin = GetMinimumLength();
  return (nSize + 1 > nLengthMin ? nSize + 1 : nLengthMin) * 2;
}

// Through the BLOB interface: another string is shared; other bytes are copied, so the text keeps its
// terminator.
Ozm::KavraLib::ProxyBLOB &OzmString_c::Assign(const ProxyBLOB &rOther)
{
  if (const OzmString_c *pString = dynamic_cast<const OzmString_c *>(&rOther)) return *this = *pString;
  if (&rOther == this) return *this;
  const OzmBLOB_c *pBLOB = dynamic_cast<const OzmBLOB_c *>(&rOther);
  int64_t nSize = pBLOB ? pBLOB->GetSize() : rOther.GetAllocatedSize();
  const char *pSource = nSize > 0 ? (const char *)rOther.GetBuffer() : nullptr;
  if (!pSource) {
    Clear();
    return *this;
  }
  AssignNewBlock(pSource, nSize, nullptr, 0, GetAllocationSizeFor(nSize));
  return *this;
}

// ---------------------------------------------------------------------------------------------------
// Blocks

void OzmString_c::AssignNewBlock(const char *pA, int64_t nA, const char *pB, int64_t nB, int64_t nBlockSize)
{
  int64_t nLength = nA + nB;
  if (nLength <= 0) {
    Clear();
    return;
  }
  OZM_ASSERT(nBlockSize > nLength, kSource);
  OzmBLOBData_c *pOld = DetachData();
  NewBlock(nBlockSize);
  char *pBuffer = (char *)m_pData->LockBuffer();
  if (nA > 0) memcpy(pBuffer, pA, nA);
  if (nB > 0) memcpy(pBuffer + nA, pB, nB);
  pBuffer[nLength] = 0;
  m_pData->SetSize(nLength);
  m_pData->UnlockBuffer();
  if (pOld) pOld->Release();
  DropWide();
}

void OzmString_c::TakeBlockOf(const OzmString_c &rOther)
{
  bool isExactSize = IsExactSize();
  *this = rOther;
  SetExactSize(isExactSize);
}

void OzmString_c::EndEdit(char *pBuffer, int64_t nLength)
{
  pBuffer[nLength] = 0;
  OzmBLOB_c::SetSize(nLength);
  UnlockBuffer();
  if (nLength == 0) Clear();
}

void OzmString_c::TruncateAt(int64_t nLength, const char *szAllocationName)
{
  if (nLength >= GetSize()) return;
  if (nLength <= 0) {
    Clear();
    return;
  }
  EndEdit(LockBuffer(szAllocationName), nLength);
}

void OzmString_c::KeepRange(int64_t nStart, int64_t nEnd, const char *szAllocationName)
{
  int64_t nSize = GetSize();
  if (nStart < 0) nStart = 0;
  if (nEnd > nSize) nEnd = nSize;
  if (nStart == 0 && nEnd == nSize) return;
  if (nStart >= nEnd) {
    Clear();
    return;
  }
  char *pBuffer = LockBuffer(szAllocationName);
  memmove(pBuffer, pBuffer + nStart, nEnd - nStart);
  EndEdit(pBuffer, nEnd - nStart);
}

// ---------------------------------------------------------------------------------------------------
// Assignment

OzmString_c &OzmString_c::operator=(const OzmString_c &rOther)
{
  if (rOther.m_pData != m_pData) DropWide();
  OzmBLOB_c::Assign(rOther);
  return *this;
}

OzmString_c &OzmString_c::operator=(const OzmString_c *pOther)
{
  if (!pOther)
    Clear();
  else
    *this = *pOther;
  return *this;
}

OzmString_c &OzmString_c::operator=(const OzmBasicString_c &rOther)
{
  if (rOther.IsEmpty())
    Clear();
  else
    AssignNewBlock(rOther.GetBuffer(), rOther.GetLength(), nullptr, 0,
                   GetAllocationSizeFor(rOther.GetLength()));
  return *this;
}

void OzmString_c::Assign(const char *szText, int nLength)
{
  if (!szText || nLength < 0) {
    Clear();
    return;
  }
  int64_t n = nLength ? nLength : (int64_t)strlen(szText);
  if (n == 0) {
    Clear();
    return;
  }
  if (m_pData) {
    const char *pBuffer = (const char *)m_pData->GetBuffer();
    uint64_t uOffset = (uintptr_t)szText - (uintptr_t)pBuffer;
    uint64_t uAllocated = m_pData->GetAllocatedSize();
    if (uOffset < uAllocated) {
      // Our own text: nothing to do when it is all of it, else never read past the block.
      if (uOffset == 0 && n == GetSize()) return;
      if ((uint64_t)n > uAllocated - uOffset) n = (int64_t)(uAllocated - uOffset);
    }
  }
  AssignNewBlock(szText, n, nullptr, 0, GetAllocationSizeFor(n));
}

void OzmString_c::Assign(const OzmString_c &rOther, int nLength)
{
  int64_t n = rOther.GetSize() < nLength ? rOther.GetSize() : nLength;
  if (n <= 0) {
    Clear();
    return;
  }
  AssignNewBlock(rOther.GetNonNullBuffer(), n, nullptr, 0, n + 1);
}

void OzmString_c::AssignRange(const char *pBegin, const char *pEnd)
{
  if (!pBegin || !pEnd || pEnd <= pBegin) {
    Clear();
    return;
  }
  Assign(pBegin, (int)(pEnd - pBegin));
}

void OzmString_c::AssignSubstring(const OzmString_c &rOther, int nStart, int nEnd)
{
  int64_t nOtherSize = rOther.GetSize();
  int64_t nFrom = nStart < 0 ? 0 : nStart;
  int64_t nTo = nEnd > nOtherSize ? nOtherSize : nEnd;
  if (nFrom >= nTo) {
    Clear();
    return;
  }
  AssignNewBlock(rOther.GetNonNullBuffer() + nFrom, nTo - nFrom, nullptr, 0,
                 GetAllocationSizeFor(nTo - nFrom + 1));
}

void OzmString_c::Assign(const char16_t *szText, int nLength)
{
  Clear();
  if (!szText || nLength < 0) return;
  int64_t nUnits = nLength;
  if (nUnits == 0)
    while (szText[nUnits])
      ++nUnits;
  int64_t nBytes = nUnits ? OzmUnicode_UTF16ToUTF8Size(szText, nUnits) : 0;
  if (nBytes <= 0) return; // empty, or not convertible
  NewBlock(GetAllocationSizeFor(nBytes + 1));
  char *pBuffer = (char *)m_pData->LockBuffer();
  if (!OzmUnicode_UTF16ToUTF8(pBuffer, nBytes, szText, nUnits)) {
    m_pData->UnlockBuffer();
    Clear();
    return;
  }
  pBuffer[nBytes] = 0;
  m_pData->SetSize(nBytes);
  m_pData->UnlockBuffer();
}

// ---------------------------------------------------------------------------------------------------
// Appending

void OzmString_c::Add(const char *szText, int nLength)
{
  if (!szText || nLength <= 0) return;
  int64_t nSize = GetSize();
  if (nSize == 0) {
    AssignNewBlock(szText, nLength, nullptr, 0, GetAllocationSizeFor(nLength + 1));
    return;
  }
  int64_t nNewSize = nSize + nLength;
  if (!m_pData->IsUnique() || !m_pData->IsOwner() || (int64_t)m_pData->GetAllocatedSize() < nNewSize + 1) {
    AssignNewBlock((const char *)m_pData->GetBuffer(), nSize, szText, nLength,
                   GetAllocationSizeFor(nNewSize + 1));
    return;
  }
  bool isWasLocked = m_pData->IsWriteLocked();
  char *pBuffer = (char *)m_pData->LockBuffer();
  memmove(pBuffer + nSize, szText, nLength); // the bytes may be this string's own
  pBuffer[nNewSize] = 0;
  m_pData->SetSize(nNewSize);
  if (!isWasLocked) m_pData->UnlockBuffer();
  DropWide();
}

void OzmString_c::Add(const char *szText)
{
  if (szText) Add(szText, (int)strlen(szText));
}

void OzmString_c::Add(const OzmString_c &rOther)
{
  if (rOther.IsEmpty()) return;
  if (IsEmpty()) {
    TakeBlockOf(rOther);
    return;
  }
  Add(rOther.GetNonNullBuffer(), (int)rOther.GetSize());
}

void OzmString_c::Add(const OzmInlineString128 &rText)
{
  Add(rText.GetText(), (int)rText.GetLength());
}

void OzmString_c::AddLowerCase(const OzmString_c &rOther)
{
  OzmString_c oLower(rOther);
  oLower.ToLower();
  Add(oLower);
}

void OzmString_c::Prepend(const OzmString_c &rOther)
{
  if (rOther.IsEmpty()) return;
  int64_t nSize = GetSize();
  AssignNewBlock(rOther.GetNonNullBuffer(), rOther.GetSize(), GetNonNullBuffer(), nSize,
                 GetAllocationSizeFor(rOther.GetSize() + nSize + 1));
}

void OzmString_c::Prepend(const char *szText)
{
  int64_t nLength = szText ? (int64_t)strlen(szText) : 0;
  if (nLength == 0) return;
  int64_t nSize = GetSize();
  AssignNewBlock(szText, nLength, GetNonNullBuffer(), nSize, GetAllocationSizeFor(nLength + nSize + 1));
}

// One byte more than asked, so that the text can be terminated at any size the caller sets.
char *OzmString_c::Reserve(int nLength)
{
  DropWide();
  return (char *)LockForAppend((nLength > 0 ? nLength : 0) + 1);
}

// ---------------------------------------------------------------------------------------------------
// Length and characters

void OzmString_c::SetSize(int64_t nSize)
{
  OzmBLOB_c::SetSize(nSize);
  DropWide();
  if (!m_pData) return;
  OZM_ASSERT_MSG(nSize == 0 || (uint64_t)nSize < m_pData->GetAllocatedSize(), kSource,
                 "A text needs room for its terminator.");
  bool isWasLocked = m_pData->IsWriteLocked();
  char *pBuffer = (char *)m_pData->LockBuffer();
  pBuffer[nSize] = 0;
  if (!isWasLocked) m_pData->UnlockBuffer();
}

void OzmString_c::SetLength(int nLength)
{
  OZM_ASSERT(nLength >= 0, kSource);
  if (!(nLength <= (int32_t)GetSize()))
    OzmDebug_CheckFailed(
        OZM_KIND_ASSERTION, kSource, __LINE__, "nLength <= (N32)GetSize()",
        "You can only use this to reduce the size of the buffer relative to actual content.  "
        "Use SetSize() if you need to set a size larger than size but smaller than allocated "
        "size.");
  if (nLength == 0) {
    Clear();
    return;
  }
  TruncateAt(nLength, "OzmString_c::SetLength");
}

uint8_t OzmString_c::GetCharacter(int nPosition) const
{
  if (nPosition < 0 || nPosition >= GetSize()) return 0;
  return (uint8_t)GetNonNullBuffer()[nPosition];
}

void OzmString_c::SetCharacter(int nPosition, char c)
{
  if (nPosition < 0 || nPosition >= GetSize()) return;
  char *pBuffer = LockBuffer("OzmString_c::SetCharacter");
  pBuffer[nPosition] = c;
  UnlockBuffer();
}

int64_t OzmString_c::GetOffsetOf(const char *p) const
{
  if (!m_pData) return (int64_t)(intptr_t)p;
  return (int64_t)((uintptr_t)p - (uintptr_t)m_pData->GetBuffer());
}

const char *OzmString_c::GetNonNullBuffer() const
{
  return IsEmpty() ? "" : (const char *)m_pData->GetBuffer();
}

const char *OzmString_c::GetTextOrNull() const
{
  return IsEmpty() ? nullptr : (const char *)m_pData->GetBuffer();
}

// ---------------------------------------------------------------------------------------------------
// Comparison

bool OzmString_c::IsEqual(const OzmString_c &rOther, bool isIgnoreCase) const
{
  if (&rOther == this) return true;
  if (GetSize() != rOther.GetSize()) return false;
  if (IsEmpty() || m_pData == rOther.m_pData) return true;
  const char *pA = GetNonNullBuffer(), *pB = rOther.GetNonNullBuffer();
  return isIgnoreCase ? OzmASCII_IsEqualNoCase(pA, pB) : OzmASCII_IsEqual(pA, pB);
}

bool OzmString_c::IsEqual(const char *szText, bool isIgnoreCase) const
{
  if (!szText || !*szText) return IsEmpty();
  if (IsEmpty()) return false;
  const char *pA = GetNonNullBuffer();
  return isIgnoreCase ? OzmASCII_IsEqualNoCase(pA, szText) : OzmASCII_IsEqual(pA, szText);
}

bool OzmString_c::IsEqualN(const OzmString_c &rOther, int nLength, bool isIgnoreCase) const
{
  if (IsEmpty()) return rOther.IsEmpty();
  if (rOther.IsEmpty()) return false;
  return IsEqualUpTo(GetNonNullBuffer(), rOther.GetNonNullBuffer(), nLength, isIgnoreCase);
}

bool OzmString_c::IsEqualN(const char *szText, int nLength, bool isIgnoreCase) const
{
  bool isTextEmpty = !szText || !*szText;
  if (IsEmpty()) return isTextEmpty;
  if (isTextEmpty) return false;
  return IsEqualUpTo(GetNonNullBuffer(), szText, nLength, isIgnoreCase);
}

int OzmString_c::Compare(const OzmString_c &rOther) const
{
  if (&rOther == this) return 0;
  bool isEmpty = IsEmpty(), isOtherEmpty = rOther.IsEmpty();
  if (isEmpty || isOtherEmpty) return isEmpty == isOtherEmpty ? 0 : (isEmpty ? -1 : 1);
  const unsigned char *pA = (const unsigned char *)GetNonNullBuffer();
  const unsigned char *pB = (const unsigned char *)rOther.GetNonNullBuffer();
  for (;; ++pA, ++pB) {
    if (*pA != *pB) return *pA < *pB ? -1 : 1;
    if (*pA == 0) return 0;
  }
}

bool OzmString_c::MatchesAt(const OzmString_c &rOther, int nPosition, bool isIgnoreCase) const
{
  int64_t nOther = rOther.GetSize();
  if (nPosition < 0 || nPosition + nOther > GetSize()) return false;
  return nOther == 0 ||
         IsEqualBytes(GetNonNullBuffer() + nPosition, rOther.GetNonNullBuffer(), nOther, isIgnoreCase);
}

bool OzmString_c::StartsWith(const OzmString_c &rOther, bool isIgnoreCase) const
{
  return MatchesAt(rOther, 0, isIgnoreCase);
}

bool OzmString_c::StartsWith(const char *szText) const
{
  if (!szText) return true;
  if (IsEmpty()) return false;
  return OzmASCII_StartsWith(GetNonNullBuffer(), szText);
}

bool OzmString_c::EndsWith(const OzmString_c &rOther, bool isIgnoreCase) const
{
  if (rOther.GetSize() > GetSize()) return false;
  return MatchesAt(rOther, (int)(GetSize() - rOther.GetSize()), isIgnoreCase);
}

bool OzmString_c::EndsWith(const char *szText, bool isIgnoreCase) const
{
  int64_t nLength = szText ? (int64_t)strlen(szText) : 0, nSize = GetSize();
  if (nLength > nSize) return false;
  return nLength == 0 || IsEqualBytes(GetNonNullBuffer() + nSize - nLength, szText, nLength, isIgnoreCase);
}

// ---------------------------------------------------------------------------------------------------
// Wide characters

const char16_t *OzmString_c::GetNonNullBufferW() const
{
  if (IsEmpty()) return u"";
  if (m_oBLOBW.IsEmpty()) {
    OzmUnicodeWideString oWide(GetNonNullBuffer());
    int64_t nSize = oWide.GetSize();
    if (nSize <= 0) return u"";
    m_oBLOBW.Allocate(nSize);
    memcpy(m_oBLOBW.LockBuffer("OzmString_c::GetNonNullBufferW"), oWide.GetBuffer(), nSize);
    m_oBLOBW.SetSize(nSize);
    m_oBLOBW.UnlockBuffer();
  }
  return (const char16_t *)m_oBLOBW.GetBuffer();
}

// ---------------------------------------------------------------------------------------------------
// The engine's small string from an engine string (declared with OzmBasicString_c).

OzmBasicString_c::OzmBasicString_c(const OzmString_c &oText) : OzmBasicString_c(oText.GetTextOrNull()) {}

void OzmBasicString_c::Assign(const OzmString_c &oText)
{
  Assign(oText.GetTextOrNull());
}

// ---------------------------------------------------------------------------------------------------
// Self test

namespace {

void AppendFailure(char *pResult, int64_t nResultCapacity, const char *szText, int nLine)
{
  if (!pResult || nResultCapacity <= 0) return;
  size_t nUsed = strnlen(pResult, (size_t)nResultCapacity - 1);
  snprintf(pResult + nUsed, (size_t)nResultCapacity - nUsed, "%s (%s:%d)", szText, kSource, nLine);
}

} // namespace

int32_t OzmString_RunUnitTest(char *pResult, int64_t nResultCapacity)
{
  OzmString_c oText("Testxxxx");
  OzmString_c oShort;
  oShort = oText;
  oShort.LimitLength(7);
  if (!oShort.IsEqual("...")) {
    AppendFailure(pResult, nResultCapacity, "LimitLength should have changed string into \"...\"", __LINE__);
    return 2;
  }

  OzmString_c *pcOzmString = new OzmString_c();
  pcOzmString->Reserve(12345);
  pcOzmString->UnlockBuffer();
  delete pcOzmString;

  OzmString_c oH("h"), oBack;
  oBack.Assign(oH.GetNonNullBufferW());
  if (!oBack.IsEqual("h")) {
    AppendFailure(pResult, nResultCapacity, "Assert failed", __LINE__);
    return 2;
  }
  return 3;
}

bool OzmString_c::AddTempSuffix()
{
  if (EndsWith("htmp", true)) return false;
  Add("htmp", 4);
  return true;
}

bool OzmString_c::RemoveTempSuffix()
{
  if (!EndsWith("htmp", true)) return false;
  SetLength((int)GetSize() - 4);
  return true;
}
