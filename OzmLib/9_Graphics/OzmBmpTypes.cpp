#include "9_Graphics/OzmBmpTypes.h"

#include "9_Graphics/OzmBmp.h"

namespace {

const OzmBmpTypeInfo_s kBmpType = {"OzmBmp", "OzmSubObject", 96, "Bmp", "Bmps", "Bmp", ""};
const OzmBmpTypeInfo_s kBmpObjType = {
    "OzmBmpObj", "OzmObj", 248, "BmpObj", "BmpObjs", "BmpObj is a container for the subobj Bmp", ""};
const OzmBmpTypeInfo_s kBmpGrowingListType = {"OzmBmpGrowingList", "OzmGrowingList",  0, "String list",
                                              "String lists",      "List of strings", ""};

const OzmBmpMemberInfo_s kEnumValueIcon = {"OzmEnumValue", "cBmp", "OzmBmp", -1, "cBmp", "cBmp", 8, "Data"};

// Byte offset of a member, taken from a live object: the class is not standard-layout.
template <typename MEMBER> int32_t OffsetOf(const OzmBmp_c &rBmp, const MEMBER &rMember)
{
  return (int32_t)((const char *)&rMember - (const char *)&rBmp);
}

} // namespace

const OzmBmpTypeInfo_s &OzmBmp_GetTypeInfo()
{
  return kBmpType;
}

const OzmBmpTypeInfo_s &OzmBmpObj_GetTypeInfo()
{
  return kBmpObjType;
}

const OzmBmpTypeInfo_s &OzmBmpGrowingList_GetTypeInfo()
{
  return kBmpGrowingListType;
}

const OzmBmpMemberInfo_s *OzmBmp_GetMembers(int32_t *pnCount)
{
  static const OzmBmpMemberInfo_s *s_pMembers = [] {
    static OzmBmpMemberInfo_s s_aMembers[4];
    const OzmBmp_c oBmp;
    s_aMembers[0] = {"OzmBmp",       "oBmpObj",      "OzmObjRef", OffsetOf(oBmp, oBmp.oBmpObj),
                     "OzmBmpObj id", "OzmBmpObj ID", 0,           "Data"};
    s_aMembers[1] = {"OzmBmp",      "cBLOB",       "OzmBLOB", OffsetOf(oBmp, oBmp.cBLOB),
                     "Bitmap data", "Bitmap data", 0,         "Data"};
    s_aMembers[2] = {"OzmBmp",
                     "cSize",
                     "N32x2",
                     OffsetOf(oBmp, oBmp.cSize),
                     "Bitmap size",
                     "Bitmap size, width and height",
                     0,
                     "Data"};
    s_aMembers[3] = {"OzmBmp",       "nPitch",       "N32", OffsetOf(oBmp, oBmp.nPitch),
                     "Bitmap pitch", "Bitmap pitch", 0,     "Data"};
    return s_aMembers;
  }();
  *pnCount = 4;
  return s_pMembers;
}

const OzmBmpMemberInfo_s &OzmBmp_GetEnumValueIconMember()
{
  return kEnumValueIcon;
}

void OzmBmp_OnBeginDelete(void *pMember)
{
  static_cast<OzmBmp_c *>(pMember)->Clear();
}

void OzmBmp_OnCopySubObject(void *pDestinationMember, const void *pSourceMember)
{
  if (pDestinationMember == pSourceMember) return; // clearing first would lose the value
  OzmBmp_c *pDestination = static_cast<OzmBmp_c *>(pDestinationMember);
  pDestination->Clear();
  *pDestination = static_cast<const OzmBmp_c *>(pSourceMember);
}
