#pragma once
// Volume metadata items: typed values with a name, grouped in categories that act as namespaces
// ("SurveyCoordinateSystem" / "Origin" ...). Every item is an engine object of one of fourteen kinds held as
// an owned child in a strong-reference list: the volume data store's "lpcQBXMetadataList", which clients
// edit, and the copy inside the store's volume data layout, which plug-ins and data sources read.
//
// Within a list an item is identified by its kind, category and name, compared byte for byte. Every item
// holds three value sets: the visible value (published "Value"), the value at the last change notice (to
// detect client changes) and the system value (published "SystemValue", what the store or its plug-in
// reported). A system update replaces the visible value only when the reported value differs from the
// previous report, so a client's override survives repeated identical reports.
//
// Lists and items are used on the thread that owns them; nothing here takes a lock.

#include "0_BasicTypes/OzmQBXMetadataLookup.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"

#include <cstdint>

class OzmStrongObjRefContainer_c;

// One value of every kind, in kind order.
struct OzmQBXMetadataValueSet_s
{
  int32_t nInt = 0;
  int32_t anIntVector2[2] = {};
  int32_t anIntVector3[3] = {};
  int32_t anIntVector4[4] = {};
  float rFloat = 0;
  float arFloatVector2[2] = {};
  float arFloatVector3[3] = {};
  float arFloatVector4[4] = {};
  double dDouble = 0;
  double adDoubleVector2[2] = {};
  double adDoubleVector3[3] = {};
  double adDoubleVector4[4] = {};
  OzmString_c cString;
  OzmBLOB_c cBLOB; // unused in the system value set

  void ClearNumbers();
};

class OzmQBXMetadata_c : public OzmObj_tc<OzmQBXMetadata_c, OzmNamedObj_c>, public OzmQBXMetadataEntry_c
{
public:
  OzmQBXMetadata_c() = default;
  OzmQBXMetadata_c(const OzmQBXMetadata_c &rOther);
  ~OzmQBXMetadata_c() override;

  // --- Operations of OzmQBXMetadata_c, in their order --------------------------------------------------
  const char *GetCategory() const override; // "" when none
  const char *GetName() const override;     // "" when none

  // --- OzmQBXMetadataEntry_c ----------------------------------------------------------------------------
  int32_t GetMetadataType() const override { return Type; }

  void SetCategory(const char *szCategory);
  // The system value of the item's kind: true when the item changed. Components are compared exactly, a
  // NaN always counting as a change; texts byte for byte (null as empty). The BLOB kind always changes.
  bool SetSystemValue(const void *pValues);

  int32_t Type = eOzmQBXMetadataType_Int;
  OzmString_c cCategory;
  OzmQBXMetadataValueSet_s cValue;
  OzmQBXMetadataValueSet_s cPublishedValue;
  OzmQBXMetadataValueSet_s cSystemValue;

  // --- Lists --------------------------------------------------------------------------------------------
  // The first item of the kind, category and name in list order, or null.
  static OzmQBXMetadata_c *FindMetadata(const OzmStrongObjRefContainer_c *pList, int32_t eKind,
                                        const char *szCategory, const char *szName);
  // That item; an item of the same category and name but another kind is deleted and replaced by a new one
  // of the kind (a child of the list's owner, in the list). Never null.
  static OzmQBXMetadata_c *FindOrCreateMetadata(OzmStrongObjRefContainer_c *pList, int32_t eKind,
                                                const char *szCategory, const char *szName);
  // FindOrCreateMetadata followed by SetSystemValue; vectors take their components in order.
  static bool SetMetadataInt(OzmStrongObjRefContainer_c *pList, const char *szCategory, const char *szName,
                             int32_t nValue);
  static bool SetMetadataFloat(OzmStrongObjRefContainer_c *pList, const char *szCategory, const char *szName,
                               float rValue);
  static bool SetMetadataDouble(OzmStrongObjRefContainer_c *pList, const char *szCategory, const char *szName,
                                double dValue);
  static bool SetMetadataString(OzmStrongObjRefContainer_c *pList, const char *szCategory, const char *szName,
                                const char *szValue);
  static bool SetMetadataBLOB(OzmStrongObjRefContainer_c *pList, const char *szCategory, const char *szName,
                              const OzmBLOB_c *pValue);
  // Kinds 1-3 (integers), 5-7 (floats), 9-11 (doubles): components from pValues.
  static bool SetMetadataVector(OzmStrongObjRefContainer_c *pList, int32_t eKind, const char *szCategory,
                                const char *szName, const void *pValues);
  // The visible value of the item of that kind, category and name; zeros (an empty text, a null BLOB)
  // when there is none.
  static int32_t GetMetadataInt(const OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                const char *szName);
  static float GetMetadataFloat(const OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                const char *szName);
  static double GetMetadataDouble(const OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                  const char *szName);
  static const char *GetMetadataString(const OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                       const char *szName);
  static const OzmBLOB_c *GetMetadataBLOB(const OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                          const char *szName);
  static void GetMetadataVector(const OzmStrongObjRefContainer_c *pList, int32_t eKind,
                                const char *szCategory, const char *szName, void *pValues);
  // Deletes every item whose name (when given) and category (when given) match; true when one went.
  static bool RemoveMetadata(OzmStrongObjRefContainer_c *pList, const char *szCategory, const char *szName);
  // Sets the visible value of every source item (of the category, when given) as system value of its twin
  // in the destination; true when any destination item changed. Fatal "Unknown metadata type" for an item
  // whose kind is outside 0 to 13.
  static bool CopyMetadata(OzmStrongObjRefContainer_c *pDestination,
                           const OzmStrongObjRefContainer_c *pSource, const char *szCategory);
  // The kind of a registered type id; 0 for none of the fourteen.
  static int32_t GetKindOfType(uint16_t uTypeID);

  // Registration: "QBXMetadataType", the event "QBXMetadataChanged" with its context, "QBXMetadata" and the
  // fourteen kinds. Unregistration: the kinds from BLOB down, the base, the event, the enumerator.
  static void RegisterType();
  static void UnregisterType();
};

// Sent to an item's parent when a client changed the item's value (at the item's next update).
class OzmECQBXMetadataChanged_c : public OzmEC_tc<OzmECQBXMetadataChanged_c>
{
};

// The bytes of one value of a kind, and the address of the kind's member in a value set.
int32_t OzmQBXMetadata_GetValueSize(int32_t eKind);
void *OzmQBXMetadata_GetValueAddress(OzmQBXMetadataValueSet_s *pSet, int32_t eKind);
