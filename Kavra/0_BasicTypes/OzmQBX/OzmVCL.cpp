#include "0_BasicTypes/OzmQBX/OzmVCL.h"

#include "1_CubeData/OzmAxisMapping.h"
#include "2_Misc/OzmDebug.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmStringSubObj.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

// Member offsets of the records (engine strings make them non-standard-layout; GCC lays them out plainly).
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr const char *c_szSource = "0_BasicTypes\\OzmQBX\\OzmVCL";

uint16_t g_uChannelDescriptorType = 0;

// The engine's content hash: values enter one by one, integers through the 64-bit key mix.
class Hasher_c
{
public:
  void Add(uint64_t k)
  {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ull;
    k ^= k >> 33;
    m_uHash = std::rotl(m_uHash ^ k, 27) * 5 + 0x52dce729;
  }
  void Add(int32_t n) { Add((uint64_t)(uint32_t)n); }
  void Add(int64_t n) { Add((uint64_t)n); }
  void Add(float r)
  {
    uint32_t u;
    memcpy(&u, &r, sizeof u);
    Add((uint64_t)u);
  }
  void Add(const OzmString_c &r) { Add(OzmObjType_HashName(r.GetNonNullBuffer()) + 1); }
  void Add(const OzmR32Range_s &r)
  {
    Add(r.rMin);
    Add(r.rMax);
  }
  uint64_t Get() const { return m_uHash & 0x7FFFFFFFFFFFFFFFull; }

private:
  uint64_t m_uHash = 0xFF51AFD7ED558CCDull;
};

// NaN counts as different, so a NaN report always goes through.
bool IsSameFloat(float a, float b)
{
  return a == b;
}
bool IsSameRange(const OzmR32Range_s &a, const OzmR32Range_s &b)
{
  return IsSameFloat(a.rMin, b.rMin) && IsSameFloat(a.rMax, b.rMax);
}

const OzmSubObjType_c *DescriptorOf(const OzmNamedObj_c *pOwner, const void *pMember)
{
  return pOwner ? pOwner->GetOzmSubObjTypeFromPtr(pMember) : nullptr;
}

// The owner's change handling for the member kinds the scene object has no setter of (no update step, as
// the merges call it): store, mark modified unless the member says otherwise, then either note the change
// for the end of edit mode or notify it now.
template <typename VALUE, typename EQUAL>
void SetWithChangeHandling(OzmNamedObj_c *pOwner, VALUE *pMember, const VALUE &rNew, EQUAL isEqual)
{
  if (isEqual(*pMember, rNew)) return;
  const VALUE oOld = *pMember;
  *pMember = rNew;
  if (!pOwner) return;
  const OzmSubObjType_c *pDescriptor = DescriptorOf(pOwner, pMember);
  OzmObjHoldScope_c oHold(pOwner);
  if (pDescriptor && !(pDescriptor->GetFlags() & OZMSUBOBJ_NOT_MODIFYING)) pOwner->SetModified(true);
  if (pOwner->GetEditModeCounter())
    pOwner->SetChangedDuringEditMode(true);
  else {
    OzmObj_NotifyChange(pOwner, 1);
    if (!(pOwner->uFlags & OZMOBJ_DELETING)) pOwner->ReportSubObjChanged(pDescriptor, pMember, &oOld);
  }
}

void SetRange(OzmNamedObj_c *pOwner, OzmR32Range_s *pMember, const OzmR32Range_s &rNew)
{
  SetWithChangeHandling(pOwner, pMember, rNew, &IsSameRange);
}
void SetFloat(OzmNamedObj_c *pOwner, float *pMember, float rNew)
{
  SetWithChangeHandling(pOwner, pMember, rNew, &IsSameFloat);
}
void SetInt(OzmNamedObj_c *pOwner, int32_t *pMember, int32_t nNew)
{
  if (pOwner)
    pOwner->SetInt32SubObjWithNotify(DescriptorOf(pOwner, pMember), pMember, nNew, false, false);
  else
    *pMember = nNew;
}
void SetText(OzmNamedObj_c *pOwner, OzmString_c *pMember, const char *szNew)
{
  if (pOwner)
    pOwner->SetStringSubObjWithNotify(DescriptorOf(pOwner, pMember), pMember, szNew, false, false);
  else
    pMember->Assign(szNew ? szNew : "");
}

// Margins are client values: sums of them are taken in 64 bits and brought back within int32.
int32_t ClampToInt32(int64_t n)
{
  return n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : (int32_t)n;
}

bool IsDiscreteFormat(int32_t eFormat)
{
  return eFormat == OZMVOXELFORMAT_1BIT || eFormat == OZMVOXELFORMAT_U32 || eFormat == OZMVOXELFORMAT_U64;
}

// The cube count of the layer's chunk arithmetic: (size - margins - 1) / brick + 1, at least 1.
int32_t CubeCount(int32_t nSize, int32_t nBrick, int32_t nNegative, int32_t nPositive)
{
  if (nBrick < 1) return 0;
  const int64_t n = ((int64_t)nSize - nNegative - nPositive - 1) / nBrick + 1;
  return n < 1 ? 1 : n > INT32_MAX ? INT32_MAX : (int32_t)n;
}

// Copies keep every field; raw memory gets a record with its defaults first.
template <typename RECORD> void OnCopyRecord(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pCopy = static_cast<OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  if (pCopy->isConstruct) new (pValue) RECORD();
  if (pCopy->pSource && pCopy->pSource != pValue)
    *static_cast<RECORD *>(pValue) = *static_cast<const RECORD *>(pCopy->pSource);
}

struct Member_s
{
  const char *szValueType;
  int32_t nOffset;
  const char *szName;
  const char *szDisplayName;
  int32_t nFlags;
  const char *szDescription;
};

void AddMembers(const char *szType, const Member_s *pMembers, int32_t nMembers)
{
  for (int32_t i = 0; i < nMembers; ++i) {
    const Member_s &m = pMembers[i];
    const bool isString = strcmp(m.szValueType, "OzmString") == 0;
    const bool isRange = strcmp(m.szValueType, "R32Range") == 0;
    OzmObjType_AddSubObj(szType, m.szValueType, m.nOffset, m.szName, m.szDisplayName, m.szDescription,
                         m.nFlags, "Behavior", nullptr,
                         isString  ? (const void *)&OzmString_GetEmptyString()
                         : isRange ? (const void *)OzmObjModel_GetDefaultR32Range()
                                   : nullptr);
  }
}

const char c_szNoValueDescription[] = "This property specifies the 'No Value' for this channel. For "
                                      "quantized types it is the float representation "
                                      "of the no value. When read in the quantized format no values are "
                                      "represented with all bits set. When read "
                                      "as float no values are replaced with the value of this property.";

} // namespace

// --- OzmDimension ----------------------------------------------------------------------------------------

void OzmDimension::SetDefaults(int32_t nDimension)
{
  cName.Assign(OzmVC_GetAxisName(nDimension));
  cSystemName.Clear();
  cUnit.Clear();
  cSystemUnit.Clear();
  nSize = 100;
  cCoordinate = {0, 0};
  cSystemCoordinate = {0, 0};
  nCubeCount = 0;
}

uint64_t OzmDimension::Hash() const
{
  Hasher_c h;
  h.Add(cName);
  h.Add(cUnit);
  h.Add(cCoordinate);
  return h.Get();
}

void OzmDimension::RegisterType()
{
  typedef OzmDimension D;
  const uint16_t uDimension = OzmObjType_Register(
      "OzmDimension", "OzmSubObject", (uint32_t)sizeof(D), "Ozm volume data source dimension",
      "Ozm volume data source dimensions", "This is a dimension in a volume data source", "", nullptr);
  const Member_s aDimension[] = {
      {"OzmString", (int32_t)offsetof(D, cName), "cName", "Name", 0,
       "This property defines the name of the dimension (e.g. 'Time')."},
      {"OzmString", (int32_t)offsetof(D, cSystemName), "cSystemName", "System name", 1,
       "This property defines the name of the dimension set by the QBX before any user override."},
      {"OzmString", (int32_t)offsetof(D, cUnit), "cUnit", "Unit", 0,
       "This property defines the unit of the dimension (e.g. 'ms')."},
      {"OzmString", (int32_t)offsetof(D, cSystemUnit), "cSystemUnit", "System unit", 1,
       "This property defines the unit of the dimension set by the QBX before any user override."},
      {"N32Slider1_4096", (int32_t)offsetof(D, nSize), "nSize", "Size", 0,
       "This property defines the size (in voxels) of the dimension"},
      {"R32Range", (int32_t)offsetof(D, cCoordinate), "cCoordinate", "Local coordinates", 0,
       "This property defines the minimum and maximum coordinate along this dimension."},
      {"R32Range", (int32_t)offsetof(D, cSystemCoordinate), "cSystemCoordinate", "System local coordinates",
       1,
       "This property defines the minimum and maximum coordinate along this dimension set by the QBX before "
       "any "
       "user override."},
      {"N32", (int32_t)offsetof(D, nCubeCount), "nCubeCount", "Cube count", 1,
       "This read-only parameter shows the resulting number of cubes along this dimension"},
  };
  AddMembers("OzmDimension", aDimension, (int32_t)(sizeof aDimension / sizeof aDimension[0]));
  OzmObjType_SetTypeEventHandlerByID(uDimension, OzmECCopySubObj_c::GetEventType(), &OnCopyRecord<D>);

  typedef OzmVolumeDataChannelDescriptor_c C;
  g_uChannelDescriptorType = OzmObjType_Register(
      "OzmVolumeDataChannelDescriptor", "OzmSubObject", (uint32_t)sizeof(C), "Volume data channel descriptor",
      "Volume data channel descriptors",
      "This is a description of a volume data channel from a volume data source. The information about the "
      "primay channel is directly available on the volume data source.",
      "", nullptr);
  char szSystemNoValue[sizeof c_szNoValueDescription + 48];
  snprintf(szSystemNoValue, sizeof szSystemNoValue, "%s Set by the QBX before any user override",
           c_szNoValueDescription);
  const Member_s aChannel[] = {
      {"OzmVCVoxelFormat", (int32_t)offsetof(C, eFormat), "eFormat", "Voxel format", 1,
       "This property defines which format to use for the data channel."},
      {"OzmVCVoxelComponents", (int32_t)offsetof(C, eComponents), "eComponents", "Voxel components", 1,
       "This property defines how many vector components the data channel has."},
      {"OzmString", (int32_t)offsetof(C, cName), "cName", "Value name", 0,
       "This property defines the name of the values found in the data channel"},
      {"OzmString", (int32_t)offsetof(C, cSystemName), "cSystemName", "System value name", 1,
       "This property defines the name of the values found in the data channel set by the QBX before any "
       "user "
       "override."},
      {"OzmString", (int32_t)offsetof(C, cUnit), "cUnit", "Value unit", 0,
       "This property defines the unit of the values found in the data channel"},
      {"OzmString", (int32_t)offsetof(C, cSystemUnit), "cSystemUnit", "System value unit", 1,
       "This property defines the unit of the values found in the data channel set by the QBX before any "
       "user "
       "override."},
      {"R32Range", (int32_t)offsetof(C, cValueRange), "cValueRange", "Value range", 0,
       "This property defines the minimum and maximum values found in the data channel"},
      {"R32Range", (int32_t)offsetof(C, cSystemValueRange), "cSystemValueRange", "System value range", 1,
       "This property defines the minimum and maximum values found in the data channel set by the QBX before "
       "any "
       "user override"},
      {"BOOL", (int32_t)offsetof(C, isUseNoValue), "isUseNoValue", "Use No Value", 0,
       "This property enables 'No Values' for this channel."},
      {"BOOL", (int32_t)offsetof(C, isSystemUseNoValue), "isSystemUseNoValue", "System Use No Value", 1,
       "This property enables 'No Values' for this channel, set by the QBX before any user override"},
      {"R32", (int32_t)offsetof(C, rNoValue), "rNoValue", "No Value", 0, c_szNoValueDescription},
      {"R32", (int32_t)offsetof(C, rSystemNoValue), "rSystemNoValue", "System No Value", 1, szSystemNoValue},
      {"BOOL", (int32_t)offsetof(C, isDiscrete), "isDiscrete", "Discrete data", 1,
       "This property defines whether the voxel values should be taken to be discrete or not. When true, it "
       "does "
       "not make sense to interpolate between adjacent voxel values as for instance when doing trilinearly "
       "interpolated readouts"},
      {"BOOL", (int32_t)offsetof(C, isRenderable), "isRenderable", "Renderable data", 1,
       "This property defines whether the voxel values are renderable or not and should be padded to fit in "
       "hardware textures."},
      {"BOOL", (int32_t)offsetof(C, isAllowLossyCompression), "isAllowLossyCompression",
       "Allow lossy compression", 1,
       "This property defines whether the voxel values can be compressed with a lossy compression algorithm, "
       "which is only the case if the data is more or less continous in nature."},
      {"N64", (int32_t)offsetof(C, oChannelMapping), "oChannelMapping", "Volumedata mapping", 1,
       "This property defines the mapping between the volume data channel and the volume data layout (data "
       "channels may be lower dimensional than the layout)."},
      {"N32", (int32_t)offsetof(C, nMappedValues), "nMappedValues", "Mapped value count", 1,
       "This property defines how many values are mapped when there is an active mapping (e.g. per trace)."},
  };
  AddMembers("OzmVolumeDataChannelDescriptor", aChannel, (int32_t)(sizeof aChannel / sizeof aChannel[0]));
  OzmObjType_AddSubObjAlias("OzmVolumeDataChannelDescriptor", "cSystemValueRange", "cPluginValueRange");
  OzmObjType_SetTypeEventHandlerByID(g_uChannelDescriptorType, OzmECCopySubObj_c::GetEventType(),
                                     &OnCopyRecord<C>);

  OzmGrowingList_RegisterValueListKind("OzmVolumeDataChannelDescriptorGrowingList", "OzmGrowingList",
                                       "Data channel descriptor list", "Data channel descriptor lists",
                                       "Data channel descriptor list", "OzmVolumeDataChannelDescriptor");
}

void OzmDimension::UnregisterTypes()
{
  const char *const aszTypes[] = {"OzmVolumeDataChannelDescriptorGrowingList",
                                  "OzmVolumeDataChannelDescriptor", "OzmDimension"};
  for (const char *szType : aszTypes)
    if (OzmObjType_FindIDByName(szType, 1)) OzmObjType_UnregisterByName(szType, 0);
  g_uChannelDescriptorType = 0;
}

uint16_t OzmVolumeDataChannelDescriptor_GetTypeID()
{
  return g_uChannelDescriptorType;
}

// --- OzmVolumeDataChannelDescriptor_c ----------------------------------------------------------------------

bool OzmVolumeDataChannelDescriptor_c::IsDiscrete() const
{
  return isDiscrete || IsDiscreteFormat(eFormat);
}

bool OzmVolumeDataChannelDescriptor_c::IsAllowingLossyCompression() const
{
  return isAllowLossyCompression && isRenderable && !IsDiscrete() && eFormat != OZMVOXELFORMAT_R64;
}

int32_t OzmVolumeDataChannelDescriptor_c::GetComponentCount() const
{
  return OzmVC_GetComponentCount((OzmVCVoxelComponents_e)eComponents);
}

void OzmVolumeDataChannelDescriptor_c::UpdateFrom(const OzmVolumeDataChannelDescriptor_c &rSource,
                                                  bool isForce)
{
  eFormat = rSource.eFormat;
  eComponents = OzmVC_GetComponentsEnum(rSource.GetComponentCount());
  if (isForce || rSource.cName != cSystemName) {
    cName = rSource.cName;
    cSystemName = rSource.cName;
  }
  if (isForce || rSource.cUnit != cSystemUnit) {
    cUnit = rSource.cUnit;
    cSystemUnit = rSource.cUnit;
  }
  if (isForce || !IsSameRange(rSource.cValueRange, cSystemValueRange)) {
    cValueRange = rSource.cValueRange;
    cSystemValueRange = rSource.cValueRange;
  }
  isDiscrete = rSource.IsDiscrete() ? 1 : 0;
  isRenderable = rSource.isRenderable;
  isAllowLossyCompression = rSource.IsAllowingLossyCompression() ? 1 : 0;
  oChannelMapping = rSource.oChannelMapping;
  nMappedValues = rSource.nMappedValues;
  if (isForce || (isSystemUseNoValue != 0) != (rSource.isUseNoValue != 0)) {
    isUseNoValue = rSource.isUseNoValue;
    isSystemUseNoValue = rSource.isUseNoValue;
  }
  if (isForce || !IsSameFloat(rSource.rNoValue, rSystemNoValue)) {
    rNoValue = rSource.rNoValue;
    rSystemNoValue = rSource.rNoValue;
  }
}

uint64_t OzmVolumeDataChannelDescriptor_c::Hash() const
{
  Hasher_c h;
  h.Add(eFormat);
  h.Add(eComponents);
  h.Add(cName);
  h.Add(cUnit);
  h.Add(cValueRange);
  h.Add(nMappedValues);
  return h.Get();
}

// --- OzmVCL_c --------------------------------------------------------------------------------------------

OzmVCL_c::OzmVCL_c() = default;

void OzmVCL_c::SetDefaults(OzmNamedObj_c *pNewOwner)
{
  pOwner = pNewOwner;
  nNegativeMargin = 4;
  nPositiveMargin = 4;
  eFullVCSize = OZMVCSIZE_128;
  eLODLevels = 2;
  isForceFullResolutionDimension = 0;
  iFullResolutionDimension = -1;
  isCreate2DLODs = 0;
  eDimensions = OZMDIMENSION_3;
  eVoxelFormat = OZMVOXELFORMAT_U8;
  eVoxelComponents = OZMVOXELCOMPONENTS_1;
  isDiscreteData = 0;
  cValueName.Clear();
  cSystemValueName.Clear();
  cValueUnit.Clear();
  cSystemValueUnit.Clear();
  cValueRange = {0, 1};
  cSystemValueRange = {0, 1};
  isUseNoValue = isSystemUseNoValue = 0;
  rNoValue = rSystemNoValue = 0;
  for (int32_t d = 0; d < 6; ++d)
    acDimension[d].SetDefaults(d);
}

int32_t OzmVCL_c::GetDimensionCount() const
{
  return eDimensions >= 1 && eDimensions <= 6 ? eDimensions : 0;
}

int32_t OzmVCL_c::GetFullChunkSize() const
{
  return eFullVCSize >= 0 && eFullVCSize < 31 ? 1 << eFullVCSize : 0;
}

int32_t OzmVCL_c::GetBrickSize() const
{
  return ClampToInt32((int64_t)GetFullChunkSize() - nNegativeMargin - nPositiveMargin);
}

void OzmVCL_c::UpdateCubeCounts()
{
  int64_t nTotal = 1;
  for (int32_t d = 0; d < GetDimensionCount(); ++d) {
    acDimension[d].nCubeCount = GetCubeCount(d);
    if (acDimension[d].nSize > 0 && __builtin_mul_overflow(nTotal, (int64_t)acDimension[d].nSize, &nTotal))
      nTotal = INT64_MAX;
  }
  nTotalVoxelCount = nTotal;
}

int32_t OzmVCL_c::GetCubeCount(int32_t nDimension) const
{
  if (nDimension < 0 || nDimension >= GetDimensionCount()) return 1;
  return CubeCount(acDimension[nDimension].nSize, GetBrickSize(), nNegativeMargin, nPositiveMargin);
}

int64_t OzmVCL_c::GetTotalCubeCount() const
{
  int64_t nTotal = 1;
  for (int32_t d = 0; d < GetDimensionCount(); ++d)
    if (__builtin_mul_overflow(nTotal, (int64_t)GetCubeCount(d), &nTotal)) return INT64_MAX;
  return nTotal;
}

int32_t OzmVCL_c::GetCubeFirstVoxel(int32_t i) const
{
  return ClampToInt32((int64_t)i * GetBrickSize() - nNegativeMargin);
}

int32_t OzmVCL_c::GetCubeEndVoxel(int32_t i) const
{
  return ClampToInt32((int64_t)i * GetBrickSize() + GetFullChunkSize() - nNegativeMargin);
}

bool OzmVCL_c::HasInvalidDimension() const
{
  for (int32_t d = 0; d < GetDimensionCount(); ++d)
    if (acDimension[d].nSize < 1) return true;
  return false;
}

void OzmVCL_c::Validate()
{
  for (int32_t d = 0; d < GetDimensionCount(); ++d) {
    int32_t &n = acDimension[d].nSize;
    n = n < 1 ? 1 : n > 1000000 ? 1000000 : n;
  }
  if (eVoxelFormat == OZMVOXELFORMAT_1BIT)
    cValueRange = {0, 1};
  else if (cValueRange.rMin == cValueRange.rMax)
    cValueRange.rMax = cValueRange.rMin + 1;
}

bool OzmVCL_c::IsAxisMappingAvailable(OzmAxisMappingIndex_e eIndex) const
{
  const OzmAxisMapping *p = OzmAxisMapping_GetByIndex(eIndex);
  return p && p->nLastDimension < GetDimensionCount() && aisAxisMappingAvailable[(int32_t)eIndex];
}

int32_t OzmVCL_c::GetFixedVoxelIndex(int32_t nDimension, const float arRelativePosition[6],
                                     OzmAxisMappingIndex_e eAxisMapping, int32_t *pSize) const
{
  const int32_t nSize = nDimension >= 0 && nDimension < 6 ? acDimension[nDimension].nSize : 0;
  if (pSize) *pSize = nSize;
  const OzmAxisMapping *p = OzmAxisMapping_GetByIndex(eAxisMapping);
  if (nSize <= 0 || (p && OzmAxisMapping_UsesDimension(p, nDimension))) return -1;
  const float r = (float)nSize * arRelativePosition[nDimension];
  // Truncation, kept inside the dimension (also for positions outside 0 to 1 and NaN).
  const int32_t nIndex = r >= (float)nSize ? nSize : r > 0 ? (int32_t)r : 0;
  return nIndex < nSize - 1 ? nIndex : nSize - 1;
}

void OzmVCL_c::CopyFrom(const OzmVCL_c &rOther)
{
  isDiscreteData = rOther.isDiscreteData;
  nNegativeMargin = rOther.nNegativeMargin;
  nPositiveMargin = rOther.nPositiveMargin;
  eFullVCSize = rOther.eFullVCSize;
  eLODLevels = rOther.eLODLevels;
  isCreate2DLODs = rOther.isCreate2DLODs;
  eDimensions = rOther.eDimensions;
  cValueRange = rOther.cValueRange;
  cSystemValueRange = rOther.cSystemValueRange;
  isUseNoValue = rOther.isUseNoValue;
  isSystemUseNoValue = rOther.isSystemUseNoValue;
  rNoValue = rOther.rNoValue;
  rSystemNoValue = rOther.rSystemNoValue;
  for (int32_t d = 0; d < 6; ++d)
    MergeDimension(d, rOther.acDimension[d], true);
  memcpy(aisAxisMappingAvailable, rOther.aisAxisMappingAvailable, sizeof aisAxisMappingAvailable);
  eVoxelFormat = rOther.eVoxelFormat;
  eVoxelComponents = rOther.eVoxelComponents;
  nTotalVoxelCount = rOther.nTotalVoxelCount;
}

bool OzmVCL_c::Assign(const OzmVCL_c &rOther, bool isWithValues)
{
  const bool isChanged = !IsHashEqual(rOther, isWithValues);
  nNegativeMargin = rOther.nNegativeMargin;
  nPositiveMargin = rOther.nPositiveMargin;
  eFullVCSize = rOther.eFullVCSize;
  eLODLevels = rOther.eLODLevels;
  isCreate2DLODs = rOther.isCreate2DLODs;
  eDimensions = rOther.eDimensions;
  eVoxelFormat = rOther.eVoxelFormat;
  eVoxelComponents = rOther.eVoxelComponents;
  cValueRange = rOther.cValueRange;
  cSystemValueRange = rOther.cSystemValueRange;
  memcpy(aisAxisMappingAvailable, rOther.aisAxisMappingAvailable, sizeof aisAxisMappingAvailable);
  for (int32_t d = 0; d < GetDimensionCount(); ++d)
    MergeDimension(d, rOther.acDimension[d], true);
  return isChanged;
}

bool OzmVCL_c::IsHashEqual(const OzmVCL_c &rOther, bool isWithValues) const
{
  return isWithValues ? GetFullLayoutHash() == rOther.GetFullLayoutHash()
                      : GetLayoutHash() == rOther.GetLayoutHash();
}

uint64_t OzmVCL_c::GetLayoutHash() const
{
  Hasher_c h;
  h.Add(nNegativeMargin);
  h.Add(nPositiveMargin);
  h.Add(eFullVCSize);
  h.Add(eLODLevels);
  h.Add(isForceFullResolutionDimension);
  h.Add(iFullResolutionDimension);
  h.Add(isCreate2DLODs);
  h.Add(eDimensions);
  h.Add(eVoxelFormat);
  h.Add(eVoxelComponents);
  h.Add(isDiscreteData);
  for (int32_t d = 0; d < GetDimensionCount(); ++d)
    h.Add(acDimension[d].nSize);
  for (const OzmVolumeDataChannelDescriptor_c &r : lcVolumeDataChannelDescriptor)
    h.Add(r.Hash());
  return h.Get();
}

uint64_t OzmVCL_c::GetFullLayoutHash() const
{
  Hasher_c h;
  h.Add(GetLayoutHash());
  h.Add(cValueRange);
  h.Add(isUseNoValue);
  if (isUseNoValue) h.Add(rNoValue);
  return h.Get();
}

uint64_t OzmVCL_c::GetDimensionsHash() const
{
  Hasher_c h;
  for (int32_t d = 0; d < GetDimensionCount(); ++d)
    h.Add(acDimension[d].Hash());
  return h.Get();
}

void OzmVCL_c::MergePrimaryChannel(const OzmVolumeDataChannelDescriptor_c &rSource, bool isWithFormat,
                                   bool isForce)
{
  if (isWithFormat) eVoxelFormat = rSource.eFormat;
  eVoxelComponents = OzmVC_GetComponentsEnum(rSource.GetComponentCount());
  if (isForce || rSource.cName != cSystemValueName) {
    cValueName = rSource.cName;
    cSystemValueName = rSource.cName;
  }
  if (isForce || rSource.cUnit != cSystemValueUnit) {
    cValueUnit = rSource.cUnit;
    cSystemValueUnit = rSource.cUnit;
  }
  if (isForce || !IsSameRange(rSource.cValueRange, cSystemValueRange)) {
    cValueRange = rSource.cValueRange;
    cSystemValueRange = rSource.cValueRange;
  }
  isDiscreteData = rSource.IsDiscrete() ? 1 : 0;
  if (isForce || (isSystemUseNoValue != 0) != (rSource.isUseNoValue != 0)) {
    isUseNoValue = rSource.isUseNoValue;
    isSystemUseNoValue = rSource.isUseNoValue;
  }
  if (isForce || !IsSameFloat(rSource.rNoValue, rSystemNoValue)) {
    rNoValue = rSource.rNoValue;
    rSystemNoValue = rSource.rNoValue;
  }
}

void OzmVCL_c::MergeDimension(int32_t nDimension, const OzmDimension &rSource, bool isForce)
{
  if (nDimension < 0 || nDimension >= 6) return;
  OzmDimension &r = acDimension[nDimension];
  if (isForce || rSource.cName != r.cSystemName) {
    SetText(pOwner, &r.cName, rSource.cName.GetNonNullBuffer());
    r.cSystemName = r.cName;
  }
  if (isForce || rSource.cUnit != r.cSystemUnit) {
    SetText(pOwner, &r.cUnit, rSource.cUnit.GetNonNullBuffer());
    r.cSystemUnit = r.cUnit;
  }
  SetInt(pOwner, &r.nSize, rSource.nSize);
  if (isForce || !IsSameRange(rSource.cCoordinate, r.cSystemCoordinate)) {
    SetRange(pOwner, &r.cCoordinate, rSource.cCoordinate);
    r.cSystemCoordinate = r.cCoordinate;
  }
}

void OzmVCL_c::SetSystemValueName(const char *szText)
{
  if (cSystemValueName.IsEqual(szText, false)) return;
  SetText(pOwner, &cValueName, szText);
  cSystemValueName = cValueName;
}

void OzmVCL_c::SetSystemValueUnit(const char *szText)
{
  if (cSystemValueUnit.IsEqual(szText, false)) return;
  SetText(pOwner, &cValueUnit, szText);
  cSystemValueUnit = cValueUnit;
}

void OzmVCL_c::SetSystemValueRange(const OzmR32Range_s &rRange)
{
  if (IsSameRange(rRange, cSystemValueRange)) return;
  SetRange(pOwner, &cValueRange, rRange);
  cSystemValueRange = cValueRange;
}

void OzmVCL_c::SetSystemUseNoValue(int32_t isFlag)
{
  if (isFlag == isSystemUseNoValue) return;
  SetInt(pOwner, &isUseNoValue, isFlag);
  isSystemUseNoValue = isUseNoValue;
}

void OzmVCL_c::SetSystemNoValue(float rValue)
{
  if (IsSameFloat(rValue, rSystemNoValue)) return;
  SetFloat(pOwner, &rNoValue, rValue);
  rSystemNoValue = rNoValue;
}

void OzmVCL_c::RegisterProperties(const char *szType, int32_t nOffset, int32_t r, bool isWithFormat,
                                  const char *szStatistics, const char *szLayout, const char *szDimensions,
                                  const char *szDimensionGroups, const char *szDataFormat, const char *szLOD)
{
  typedef OzmVCL_c V;
  struct Row_s
  {
    bool isFormatField;
    const char *szValueType;
    int32_t nOffset;
    const char *szName;
    const char *szDisplayName;
    int32_t nFlags;
    const char *szCategory;
    const char *szDescription;
  };
  const char *szDiscrete =
      "This property defines whether the voxel values should be taken to be discrete or not. "
      "When true, it does not make sense to interpolate between adjacent voxel values as for "
      "instance when doing trilinearly interpolated readouts";
  char szNoValue[sizeof c_szNoValueDescription + 64];
  snprintf(szNoValue, sizeof szNoValue, "%s Changing the value NoValue will invalidate the QBX.",
           c_szNoValueDescription);
  char szSystemNoValue[sizeof c_szNoValueDescription + 64];
  snprintf(szSystemNoValue, sizeof szSystemNoValue, "%s Set by the QBX before any user override",
           c_szNoValueDescription);
  const Row_s aRows[] = {
      {true, "OzmVCVoxelFormat", (int32_t)offsetof(V, eVoxelFormat), "eVoxelFormat", "Voxel format", 1,
       szDataFormat, "This property defines which format to use for representing voxels"},
      {true, "OzmVCVoxelComponents", (int32_t)offsetof(V, eVoxelComponents), "eVoxelComponents",
       "Voxel components", 0x4001, szDataFormat, "This property defines how many components each voxel has"},
      {true, "BOOL", (int32_t)offsetof(V, isDiscreteData), "isDiscreteData", "Discrete data", r, szDataFormat,
       szDiscrete},
      {false, "OzmString", (int32_t)offsetof(V, cValueName), "cValueName", "Value name", r, szDataFormat,
       "This property defines the name of the values found in the data (e.g. Amplitude)."},
      {false, "OzmString", (int32_t)offsetof(V, cSystemValueName), "cSystemValueName", "System value name", 1,
       szDataFormat,
       "This property defines the name of the values found in the data set by the QBX before any user "
       "override."},
      {false, "OzmString", (int32_t)offsetof(V, cValueUnit), "cValueUnit", "Value unit", r, szDataFormat,
       "This property defines the unit of the values found in the data (e.g. bar*m)"},
      {false, "OzmString", (int32_t)offsetof(V, cSystemValueUnit), "cSystemValueUnit", "System value unit", 1,
       szDataFormat,
       "This property defines the unit of the values found in the data set by the QBX before any user "
       "override."},
      {false, "R32Range", (int32_t)offsetof(V, cValueRange), "cValueRange", "Value range", r + 0x84000,
       szDataFormat,
       "This property defines the estimated minimum and maximum values for the QBX. It is used for "
       "converting "
       "between U8, U16 and R32 representations of the data where the integer representation's minimum and "
       "maximum values map to the minimum and maximum of the value range. Values outside the value range "
       "will be "
       "clipped when converting from R32 to U16 or U8, but will be preserved everywhere else. Changing the "
       "value "
       "range will invalidate the QBX since it changes the interpretation of quantized and/or "
       "wavelet-compressed "
       "data."},
      {false, "R32Range", (int32_t)offsetof(V, cSystemValueRange), "cSystemValueRange", "System value range",
       0x84001, szDataFormat,
       "This property defines the estimated minimum and maximum values for the QBX set by the QBX before any "
       "user "
       "override."},
      {false, "BOOL", (int32_t)offsetof(V, isUseNoValue), "isUseNoValue", "Use No Value", r, szDataFormat,
       "This property enables 'No Values' for this channel."},
      {false, "BOOL", (int32_t)offsetof(V, isSystemUseNoValue), "isSystemUseNoValue", "System Use No Value",
       1, szDataFormat,
       "This property enables 'No Values' for this channel, set by the QBX before any user override"},
      {false, "R32", (int32_t)offsetof(V, rNoValue), "rNoValue", "No Value", r + 0x4000, szDataFormat,
       szNoValue},
      {false, "R32", (int32_t)offsetof(V, rSystemNoValue), "rSystemNoValue", "System No Value", 0x4001,
       szDataFormat, szSystemNoValue},
      {false, "OzmVCSize", (int32_t)offsetof(V, eFullVCSize), "eFullVCSize", "Full chunk size", r, szLayout,
       "This property defines the full size of a volume chunk, including positive and negative margins"},
      {false, "N32", (int32_t)offsetof(V, nNegativeMargin), "nNegativeMargin", "Negative margin (voxels)", r,
       szLayout, "This property defines the voxel margin on the negative side of cubes"},
      {false, "N32", (int32_t)offsetof(V, nPositiveMargin), "nPositiveMargin", "Positive margin (voxels)", r,
       szLayout, "This property defines the voxel margin on the positive side of cubes"},
      {false, "OzmLODLevels", (int32_t)offsetof(V, eLODLevels), "eLODLevels", "LOD levels", r, szLOD,
       "This property defines how many level-of-detail versions to create for the volume"},
      {false, "BOOL", (int32_t)offsetof(V, isCreate2DLODs), "isCreate2DLODs", "Create 2D LODs", r, szLOD,
       "This property defines if level-of-detail versions should be created for 2D dimension groups"},
      {false, "BOOL", (int32_t)offsetof(V, isForceFullResolutionDimension), "isForceFullResolutionDimension",
       "Force Full Resolution Dimension", 1, szLOD,
       "This property defines if any dimension is forced to full resolution"},
      {false, "I32", (int32_t)offsetof(V, iFullResolutionDimension), "iFullResolutionDimension",
       "Full Resolution Dimension", 1, szLOD,
       "This property specifies which dimension is forced to be full resolution, or is set to -1"},
      {false, "OzmDimensionality", (int32_t)offsetof(V, eDimensions), "eDimensions", "Dimensions", r + 0x4000,
       szDimensions, "This property defines the number of dimensions for the dataset"},
  };
  for (const Row_s &rRow : aRows) {
    if (rRow.isFormatField && !isWithFormat) continue;
    const bool isString = strcmp(rRow.szValueType, "OzmString") == 0;
    OzmObjType_AddSubObj(szType, rRow.szValueType, nOffset + rRow.nOffset, rRow.szName, rRow.szDisplayName,
                         rRow.szDescription, rRow.nFlags, rRow.szCategory, nullptr,
                         isString ? &OzmString_GetEmptyString() : nullptr);
    if (strcmp(rRow.szName, "cSystemValueRange") == 0)
      OzmObjType_AddSubObjAlias(szType, "cSystemValueRange", "cPluginValueRange");
  }
  OzmObjType_AddSubObjArray(szType, "OzmDimension", nOffset + (int32_t)offsetof(V, acDimension),
                            (int32_t)sizeof(OzmDimension), 6, "acDimension", "Dimension",
                            "This property defines the behavior of this dimension", r + 0x85000, szDimensions,
                            nullptr, nullptr);
  OzmObjType_AddSubObj(
      szType, "OzmVolumeDataChannelDescriptorGrowingList",
      nOffset + (int32_t)offsetof(V, lcVolumeDataChannelDescriptor), "lcVolumeDataChannelDescriptor",
      "Channel descriptors",
      "This property is a list of descriptors of the volume data channels in this volume data "
      "source.",
      0x4000, szDataFormat, nullptr, nullptr);
  OzmObjType_AddSubObj(
      szType, "U64", nOffset + (int32_t)offsetof(V, uContentsHash), "uContentsHash", "Contents hash",
      "This property is a hash value that changes every time any data in the QBX is changed.", 0,
      szStatistics, nullptr, nullptr);
  static const int32_t s_isFalse = 0;
  for (int32_t i = 0; i < kOzmAxisMapping_Count; ++i) {
    const OzmAxisMapping *p = OzmAxisMapping_GetByIndex((OzmAxisMappingIndex_e)i);
    OZM_ASSERT_MSG(p, c_szSource, "The axis mapping table must be built before the layout properties");
    char szName[64], szDescription[160];
    snprintf(szName, sizeof szName, "is%sAvailable", p->szName);
    snprintf(
        szDescription, sizeof szDescription,
        "This property determines whether the %dD axis mapping %s is available for this Volume data source",
        p->nDimensionCount, p->szDisplayName);
    OzmObjType_AddSubObj(szType, "BOOL", nOffset + (int32_t)(offsetof(V, aisAxisMappingAvailable) + 4 * i),
                         szName, p->szDisplayName, szDescription, 8, szDimensionGroups, nullptr, &s_isFalse);
  }
  OzmObjType_AddSubObj(szType, "N64AsVoxelCount", nOffset + (int32_t)offsetof(V, nTotalVoxelCount),
                       "nTotalVoxelCount", "Total voxel count",
                       "This property describes the total number of voxels in the volume box", 1,
                       szStatistics, nullptr, nullptr);
}

int32_t OzmVCL_GetCubeCount(int32_t nSize, OzmVCSize_e eSize, int32_t nNegativeMargin,
                            int32_t nPositiveMargin)
{
  const int32_t nFull = (int32_t)eSize >= 0 && (int32_t)eSize < 31 ? 1 << (int32_t)eSize : 0;
  return CubeCount(nSize, ClampToInt32((int64_t)nFull - nNegativeMargin - nPositiveMargin), nNegativeMargin,
                   nPositiveMargin);
}
