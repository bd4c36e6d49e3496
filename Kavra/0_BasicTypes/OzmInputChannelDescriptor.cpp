#include "0_BasicTypes/OzmInputChannelDescriptor.h"

#include "2_Misc/OzmDebug.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmStringSubObj.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <cstddef>
#include <new>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr const char *c_szSource = "0_BasicTypes\\OzmInputChannelDescriptor";

void OnCopy(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pCopy = static_cast<OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  if (pCopy->isConstruct) new (pValue) OzmInputChannelDescriptor_c();
  if (pCopy->pSource && pCopy->pSource != pValue)
    *static_cast<OzmInputChannelDescriptor_c *>(pValue) =
        *static_cast<const OzmInputChannelDescriptor_c *>(pCopy->pSource);
}

} // namespace

int32_t OzmInputChannelDescriptor_c::GetComponentCount() const
{
  switch (eComponents) {
  case 0:
    return 1;
  case 1:
    return 2;
  case 2:
    return 4;
  }
  OZM_ERROR(c_szSource, "Unknown components");
}

void OzmInputChannelDescriptor_RegisterType()
{
  typedef OzmInputChannelDescriptor_c D;
  const uint16_t uType = OzmObjType_Register("OzmInputChannelDescriptor", "OzmSubObject", (uint32_t)sizeof(D),
                                             "Input channel descriptor", "Input channel descriptors",
                                             "This is a description of the expected format of a data channel "
                                             "for one of the input volume data sources to "
                                             "a volume data source",
                                             "", nullptr);
  struct Member_s
  {
    const char *szValueType;
    int32_t nOffset;
    const char *szName;
    const char *szDisplayName;
    const char *szDescription;
  };
  const Member_s aMembers[] = {
      {"OzmVCVoxelFormat", (int32_t)offsetof(D, eFormat), "eFormat", "Voxel format",
       "This property defines which format is read from the data channel, but the system converts between "
       "formats "
       "so it's not necessary that the input channel has this format."},
      {"OzmVCVoxelComponents", (int32_t)offsetof(D, eComponents), "eComponents", "Voxel components",
       "This property defines how many vector components the data channel must have."},
      {"OzmString", (int32_t)offsetof(D, cName), "cName", "Value label",
       "This property defines the name of the input data channel."},
      {"OzmString", (int32_t)offsetof(D, cUnit), "cUnit", "Value unit",
       "This property defines the expected unit of the values in the input data channel."},
      {"BOOL", (int32_t)offsetof(D, isRead), "isRead", "Read",
       "This property defines whether the data channel is read by the volume data source in order to produce "
       "output."},
      {"BOOL", (int32_t)offsetof(D, isForwarded), "isForwarded", "Forwarded",
       "This property defines whether the data channel is forwarded (unchanged) by the volume data source."},
      {"BOOL", (int32_t)offsetof(D, isOptional), "isOptional", "Optional",
       "This property defines whether the data channel can be omitted and the QBX will still be able to "
       "produce "
       "output."},
      {"BOOL", (int32_t)offsetof(D, isReplaceNoValue), "isReplaceNoValue", "Replace No Value",
       "This property defines whether or not to replace no values with the specified value."},
      {"R32", (int32_t)offsetof(D, rNoValue), "rNoValue", "No Value",
       "This property definse the no value to use on the input channel."},
      {"N64", (int32_t)offsetof(D, oChannelMapping), "oChannelMapping", "Volumedata mapping",
       "This property defines the mapping between the volume data channel and the volume data layout (data "
       "channels may be lower dimensional than the layout)."},
  };
  for (const Member_s &r : aMembers)
    OzmObjType_AddSubObj("OzmInputChannelDescriptor", r.szValueType, r.nOffset, r.szName, r.szDisplayName,
                         r.szDescription, 1, "Behavior", nullptr,
                         r.nOffset == (int32_t)offsetof(D, cName) || r.nOffset == (int32_t)offsetof(D, cUnit)
                             ? &OzmString_GetEmptyString()
                             : nullptr);
  OzmObjType_SetTypeEventHandlerByID(uType, OzmECCopySubObj_c::GetEventType(), &OnCopy);
  OzmGrowingList_RegisterValueListKind("OzmInputChannelDescriptorGrowingList", "OzmGrowingList",
                                       "Data channel descriptor list", "Data channel descriptor lists",
                                       "Data channel descriptor list", "OzmInputChannelDescriptor");
}

void OzmInputChannelDescriptor_UnregisterType()
{
  for (const char *szType : {"OzmInputChannelDescriptorGrowingList", "OzmInputChannelDescriptor"})
    if (OzmObjType_FindIDByName(szType, 1)) OzmObjType_UnregisterByName(szType, 0);
}

// --- Channel lists ---------------------------------------------------------------------------------------

void OzmQBXChannelList::Reset()
{
  m_nReadCount = 0;
  m_nForwardedCount = 0;
  for (Entry_s &r : m_aEntries) {
    r.eFormat = -1;
    r.nComponentCount = 1;
    r.cName.Clear();
    r.nInputIndex = -1;
    r.nPluginChannel = -1;
    r.nOutputChannel = -1;
  }
}

int32_t OzmQBXChannelList::ReserveEntry(bool isForwarded)
{
  const int32_t nUsed = m_nReadCount + m_nForwardedCount;
  if (nUsed >= c_nCapacity) return -1;
  if (isForwarded) {
    ++m_nForwardedCount;
    return nUsed;
  }
  for (int32_t i = nUsed; i > m_nReadCount; --i)
    m_aEntries[i] = m_aEntries[i - 1];
  return m_nReadCount++;
}

bool OzmQBXChannelList::AddFromDescriptor(int32_t nInputIndex, int32_t nPluginChannel,
                                          const OzmInputChannelDescriptor_c &rDescriptor,
                                          const char *szChannelName)
{
  if (rDescriptor.isRead) {
    const int32_t n = ReserveEntry(false);
    if (n < 0) return false;
    Entry_s &r = m_aEntries[n];
    r.eFormat = rDescriptor.eFormat;
    r.nComponentCount = rDescriptor.GetComponentCount();
    r.nInputIndex = nInputIndex;
    r.nPluginChannel = nPluginChannel;
    r.cName.Assign(szChannelName ? szChannelName : "");
    r.nOutputChannel = -1;
    r.isReplaceNoValue = rDescriptor.isReplaceNoValue ? 1 : 0;
    r.rNoValue = rDescriptor.rNoValue;
  }
  if (rDescriptor.isForwarded) {
    const int32_t n = ReserveEntry(true);
    if (n < 0) return false;
    Entry_s &r = m_aEntries[n];
    r.eFormat = -1;
    r.nComponentCount = rDescriptor.GetComponentCount();
    r.nInputIndex = nInputIndex;
    r.nPluginChannel = nPluginChannel;
    r.cName.Assign(szChannelName ? szChannelName : "");
    r.nOutputChannel = -1;
    r.isReplaceNoValue = 0;
    r.rNoValue = 0;
  }
  return true;
}

void OzmQBXChannelList::RemoveEntry(int32_t nPosition)
{
  const int32_t nUsed = m_nReadCount + m_nForwardedCount;
  if (nPosition < 0 || nPosition >= nUsed) return;
  if (nPosition < m_nReadCount)
    --m_nReadCount;
  else
    --m_nForwardedCount;
  for (int32_t i = nPosition; i < nUsed - 1; ++i)
    m_aEntries[i] = m_aEntries[i + 1];
}

bool OzmQBXChannelList::IsInputUsed(int32_t nInputIndex) const
{
  for (int32_t i = 0; i < m_nReadCount + m_nForwardedCount; ++i)
    if (m_aEntries[i].nInputIndex == nInputIndex) return true;
  return false;
}
