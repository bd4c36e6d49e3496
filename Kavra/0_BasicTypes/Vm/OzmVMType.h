#pragma once
// The VM types: the twelve types of the variables, constants and command arguments of VM programs. Each is
// an engine object of type "OzmVMType", created once at engine module start in a table indexed by its
// enumerator value ("OzmVMTypeEnum" names the same types for properties and the proxy API) and deleted at
// module stop. Their object ids are hashes of their internal names, the same in every run.
//
// The table is filled at module start on the starting thread, whose object table holds the objects, and is
// read-only afterwards.

#include <cstdint>

#include "2_SceneObjects/OzmSceneObj.h"
#include "3_Collections/OzmString.h"

// Widens (minimum, maximum) by another pair of values of the type.
typedef void (*OzmVMTypeRangeMerge_t)(void *pMin, void *pMax, const void *pOtherMin, const void *pOtherMax);

// The enumerator values, which index the table (entry 0 holds no type).
enum OzmVMTypeEnum_e : int32_t
{
  eOzmVMTypeNone = 0,
  eOzmVMTypeFloat = 1,
  eOzmVMTypeInt = 2,
  eOzmVMTypeBool = 3,
  eOzmVMTypeVoxelRef = 4,
  eOzmVMTypeTransferFunction1DRef = 5,
  eOzmVMTypeTexelRef = 6,
  eOzmVMTypeContext2D = 7,
  eOzmVMTypeContext3D = 8,
  eOzmVMTypeUVWIterator = 9,
  eOzmVMTypeHorizonRef = 10,
  eOzmVMTypePropertyRef = 11,
  eOzmVMTypePropertyIterator = 12,
};
constexpr int32_t OZMVMTYPE_TABLE_SIZE = 13;

class OzmVMType_c : public OzmObj_tc<OzmVMType_c, OzmSceneObj_c>
{
public:
  OzmVMType_c() = default;
  OzmVMType_c(const OzmVMType_c &rOther) : OzmObj_tc<OzmVMType_c, OzmSceneObj_c>(rOther) {}
  ~OzmVMType_c() override;

  // The visible name.
  void GetTypeDisplayName(OzmString_c *pText) const override;

  // Creates the type object without parent in the calling thread, its id the 63-bit hash of
  // "__________OzmVMType__________" followed by the internal name, and fills it in. A null range merge does
  // nothing.
  static OzmVMType_c *Create(const char *szInternalName, const char *szVisibleName, uint32_t uSize,
                             int32_t eCategoryValue, int32_t isSystemOnlyType, int32_t eEnumValue,
                             OzmVMTypeRangeMerge_t pMerge);
  // The type of an enumerator value; null for 0, for values outside the table and before module start.
  static OzmVMType_c *GetByIndex(int32_t eEnumValue);

  // Storage of a variable of that shape: components x size x rows.
  int64_t GetBytesPerElement(int32_t nComponents, int32_t nRows) const;
  void MergeRange(void *pMin, void *pMax, const void *pOtherMin, const void *pOtherMax) const
  {
    pRangeMerge(pMin, pMax, pOtherMin, pOtherMax);
  }

  OzmString_c cInternalName; // the look-up name ("Float", "Int" ...)
  OzmString_c cVisibleName;  // registered "cVisibleName": shown and printed ("R32", "Int32" ...)
  uint32_t nSize = 0;        // registered "nSize": bytes of one element
  int32_t eCategory = 0;     // registered "eCategory": 0 values and iterators, 1 references and contexts
  int32_t eEnumValue = 0;    // index in the table, the OzmVMTypeEnum value
  OzmVMTypeRangeMerge_t pRangeMerge = nullptr;
};

// The first table entry whose internal name equals the text (case-sensitive). An unknown name is fatal
// ("OzmVMType_GetFromName(): Illegal input"): callers pass names of the table only. FindFromName answers
// null instead, for names that come from outside.
OzmVMType_c *OzmVMType_GetFromName(const char *szInternalName);
OzmVMType_c *OzmVMType_FindFromName(const char *szInternalName);
// The object id of the type of an enumerator value; -1 for 0 and values without a type.
int64_t OzmVMType_GetObjID(int32_t eEnumValue);
// The object id every run gives the type of an internal name.
int64_t OzmVMType_MakeObjID(const char *szInternalName);

uint16_t OzmVMType_GetTypeID();     // "OzmVMType", 0 while not registered
uint16_t OzmVMTypeEnum_GetTypeID(); // "OzmVMTypeEnum", 0 while not registered

// Engine module start, right after the VM program's step: the type "OzmVMType", the twelve type objects in
// the calling thread (which must have an object table), then the enumerator "OzmVMTypeEnum". The stop
// deletes the objects and unregisters the enumerator and the type.
void OzmVMType_RegisterTypes();
void OzmVMType_UnregisterTypes();
