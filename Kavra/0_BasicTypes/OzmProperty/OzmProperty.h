#pragma once
// The property: per-element data of a shape or another object. Its bulk data is one embedded property data
// record of N elements, each of 1 to 4 components of one atomic type; the record's header (type, component
// count, 2-D layout, value ranges, undefined values) is published as members of the object, and its value
// list as "cData".
//
// The class is abstract: the typed kinds (OzmTypedProperty.h) only register themselves, and the objects
// that exist at run time are their subclasses elsewhere, which fix the element type and component count in
// their constructors through SetInputBlockAndFormat.
//
// Two element counts: nInternalElementCount (elements stored) and nLogicalSize (elements seen by clients).
// They differ only with an active element set, an integer scalar property whose value i is the logical
// index of internal element i; then only the active elements are stored and every other logical element
// reads as undefined.
//
// A property is used on the thread that owns it; OzmNewUniqueHashValue may be called from any thread.

#include <cstdint>
#include <memory>

#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "3_Collections/OzmString.h"

class OzmTexture_c;
class OzmPropertyQueryResponse_c;

// The texture made from a property's values and the cached-data hash it was made for. The cache holds one
// reference of the texture.
struct OzmPropertyTextureCache_s
{
  OzmPropertyTextureCache_s() = default;
  OzmPropertyTextureCache_s(const OzmPropertyTextureCache_s &) = delete;
  OzmPropertyTextureCache_s &operator=(const OzmPropertyTextureCache_s &) = delete;
  ~OzmPropertyTextureCache_s();
  void ReleaseTexture();

  OzmTexture_c *pcTexture = nullptr;
  uint64_t uHash = 0;
};

class OzmProperty_c : public OzmObj_tc<OzmProperty_c, OzmPropertyBase_c>
{
public:
  OzmProperty_c();
  ~OzmProperty_c() override;

  // --- Operations of OzmObj_c ------------------------------------------------------------------------
  bool IsReadLocked() const override;  // the value list's pins
  bool IsWriteLocked() const override; // a direct property whose value list is locked for writing

  // --- Operations of OzmDataFlowObject_c and OzmPropertyBase_c -------------------------------------------
  OzmDataFlowInputBlock_c *GetInputs() override { return pcInputBlock; }
  void GetDataFileExtension(OzmString_c *pExtension) const override; // ".opd"
  void EnsureDataInMemory() override;
  void OnCachedDataCurrent() override;
  // The cache's current data of part 0 reached the entry: taken over through AcceptDeliveredData.
  void OnCacheEntryUpdated() override;

  // --- Operations of OzmProperty_c, in their order ---------------------------------------------------------
  virtual bool IsPerElementProperty() const { return true; }
  virtual int32_t GetElementCount();
  // A subclass that shows another object's record returns it; none here.
  virtual OzmPropertyData_c *GetSharedPropertyData() { return nullptr; }

  // --- Format and counts ---------------------------------------------------------------------------------
  // Called by every concrete class's constructor; the record takes the format at "EndCreate".
  void SetInputBlockAndFormat(OzmDataFlowInputBlock_c *pcInputs, int32_t nComponents, int32_t eElementType);
  int32_t UpdateInternalElementCount();
  // The value list's element count no longer matches the record's.
  void SetElementCount(int32_t nCount);
  // The value list inserted (positive) or removed elements while an active element set is given.
  void MoveLogicalSize(int64_t nDelta);

  // --- Value edits -----------------------------------------------------------------------------------------
  void OnValuesChanged(); // after every change of the values through the value list
  void MarkDataChanged(); // direct edits and restores: new direct hash, ranges stale, new contents hash

  // --- Active element set ----------------------------------------------------------------------------------
  // A missing set (id given, no such object) counts as none.
  bool HasActiveElementSet() const;
  int32_t GetActiveElementCount() const;
  const uint32_t *GetActiveElementIndices() const;
  const int32_t *GetActiveElementInverseMap() const;
  int32_t GetActiveElementInverseMapSize() const;
  void UpdateActiveElementSetSubscription();

  // --- Data from the cache -------------------------------------------------------------------------------
  void AcceptDeliveredData(const OzmPropertyData_c &rDelivered, const OzmPropertyData_c *pcSecondary,
                           const OzmBLOB_c *pcBLOB);

  // --- Derived values ------------------------------------------------------------------------------------
  // An 8-bit image of the values (1 byte per texel for one component, else 4); none while no data is cached.
  OzmTexture_c *GetTexture();
  double GetMaxMagnitude();

  // --- Value ranges (OzmPropertyValueRange.cpp) ------------------------------------------------------------
  // Recomputes stale ranges and publishes them; true when they changed.
  bool UpdateActualValueRanges();
  void SetActualValueRanges(const OzmPropertyDataValueRanges_s &rRanges);
  void PublishActualMinValues(const OzmPropertyDataValueRanges_s &rRanges, int32_t nComponents);
  void PublishActualMaxValues(const OzmPropertyDataValueRanges_s &rRanges, int32_t nComponents);

  // --- Value query (OzmPropertyValueQuery.cpp) -------------------------------------------------------------
  // Component c of element e as a double: logical elements through the active element set unless isDirect;
  // every element outside the stored ones reads as rNoValueAsDouble.
  double ReadComponentAsDouble(int64_t nElement, int32_t nComponent, bool isDirect) const;
  void AnswerValueQuery(OzmPropertyQueryResponse_c *pQuery);

  // --- Accessors -------------------------------------------------------------------------------------------
  OzmPropertyData_c &GetPropertyData() { return cPropertyData; }
  const OzmPropertyData_c &GetPropertyData() const { return cPropertyData; }
  int32_t GetElementType() const { return eElementType; }
  int32_t GetComponentCount() const { return nComponentCount; }
  bool IsPublishingRanges() const { return isPublishingRanges != 0; }
  // The record's published header fields inside this object (the members point there).
  int32_t *RecordField(int32_t nOffset) { return (int32_t *)((char *)&cPropertyData + nOffset); }
  double *NoValueAsDoubleMember();

  // The fields, in their order. Member registrations take their offsets from here.
  OzmDataFlowInputBlock_c *pcInputBlock = nullptr;     // not owned; none without inputs
  std::unique_ptr<OzmPropertyTextureCache_s> pcTextureCache; // made by GetTexture
  OzmPropertyData_c cPropertyData;
  uint64_t uDirectContentsHash = 0;
  OzmString_c cCommand;
  int64_t oActiveElementSet = -1;
  int32_t nInternalElementCount = 0;
  int32_t nLogicalSize = 0;
  int32_t isWritable = 0;
  int64_t oCopyFromProperty = -1;
  uint64_t uCopyFromHash = 0;
  int32_t isCopyFromInProgress = 0;
  int32_t isMaintainActualValueRange = 0;
  int32_t nComponentCount = 0;
  int32_t eElementType = eOzmPropertyTypeMissing;
  int32_t isIsNoValueReadOnly = 0;
  OzmPropertyDataUndefinedValues_s oUndefinedSnapshot;
  int32_t isUndefinedSnapshotValid = 0;
  int64_t oSubscribedActiveElementSet = -1;
  int32_t isPublishingRanges = 0; // the update-step handlers do nothing while set
};

// The property behind an object, or null.
OzmProperty_c *OzmProperty_Cast(OzmObj_c *pObj);
const OzmProperty_c *OzmProperty_Cast(const OzmObj_c *pObj);
uint16_t OzmProperty_GetTypeID(); // "OzmProperty", 0 while not registered

// A fresh 64-bit value for data that was edited directly; any thread.
uint64_t OzmNewUniqueHashValue();

// The tables of an active element set, which its own class builds (rebuilt when its contents hash changed).
// Installed by the engine start (KavraModule_InstallHooks); a missing entry is fatal. Until the set's class
// exists the fallbacks give a set no index table. The element count of a set is that of its own record.
struct OzmActiveElementSetAccess_s
{
  bool (*pfnHasIndexTable)(OzmObj_c *pcSet) = nullptr; // built and holding at least one active element
  const uint32_t *(*pfnGetIndices)(OzmObj_c *pcSet) = nullptr;
  const int32_t *(*pfnGetInverseMap)(OzmObj_c *pcSet) = nullptr;
  int32_t (*pfnGetInverseMapSize)(OzmObj_c *pcSet) = nullptr;
};
void OzmProperty_SetActiveElementSetAccess(const OzmActiveElementSetAccess_s &rAccess);

// What serialization needs of the object-file writer and of the cache's data files. The property skips
// its value list in object files and has the cache write and restore the registered data of each part.
// Installed by the engine start (KavraModule_InstallHooks); a missing entry is fatal. Until their owners
// exist the fallbacks skip, write and restore nothing.
struct OzmPropertySerializationHooks_s
{
  void (*pfnSkipSubObj)(OzmEC_c *pcContext, const OzmSubObjType_c *pcDescriptor) = nullptr;
  void (*pfnSerializePart)(OzmObj_c *pcObj, int32_t nPart, OzmEC_c *pcContext) = nullptr;
  void (*pfnDeserializePart)(OzmObj_c *pcObj, int32_t nPart, OzmEC_c *pcContext) = nullptr;
};
void OzmProperty_SetSerializationHooks(const OzmPropertySerializationHooks_s &rHooks);

// Engine module step "OzmProperty", after the property base: the category "PropertyObjects", the type
// "OzmProperty" and its handlers, the thirty typed kinds with their members, the members of "OzmProperty"
// and of the value type "OzmPropertyLookupResult" (when that type is registered). Needs "OzmPropertyType"
// and the property data events.
void OzmProperty_RegisterTypes();
// Module stop: the typed kinds, then "OzmProperty" (the query-response type goes before, see
// OzmPropertyValueQuery.h).
void OzmProperty_UnregisterTypes();
