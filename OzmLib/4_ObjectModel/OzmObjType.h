#pragma once
// The object type registry: one record per registered type in a fixed table of 16-bit ids, handed
// out in registration order and never reused. Other libraries store values derived from the ids
// (sub-object ids, constants of generated proxy classes, mask settings), so the order of the
// registration calls is part of the contract.
//
// A new type starts from its base type's members, member aliases, published events, implemented
// interfaces, handler slots and type context; members and member aliases added to a base later are
// added to the types derived from it too. Type records never move: an OzmObjType_c* stays valid for
// the life of the registry.
//
// Registration runs during start-up on the initialising thread and takes no locks; afterwards the
// registry is only read, from any thread.

#include <cstdint>

#include "2_Misc/OzmBasicString.h"
#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "5_ProxyInterface/OzmObjectInterfaces.h"

class OzmBmp_c;
class OzmEnumValueList_c;
class OzmObjType_c;

// The value list of an enumerator (it belongs to the enumerator layer).
typedef OzmEnumValueList_c OzmEnumValueList_t;

constexpr int32_t OZMOBJTYPE_CAPACITY = 3300;

// Fixed ids of the types registered by the start-up.
enum : uint16_t
{
  OZMOBJTYPE_NONE = 0,
  OZMOBJTYPE_SUBOBJECT = 1, // "OzmSubObject"
  OZMOBJTYPE_OBJ = 2,       // "OzmObj"
  OZMOBJTYPE_OBJTYPE = 3,   // "OzmObjType"
  OZMOBJTYPE_EVENTTYPE = 4, // "OzmEventType"
  OZMOBJTYPE_VOID = 5,      // "void"
};

// Per-type data given at registration (the value list of an enumerator ...). Not owned by the registry.
class OzmObjTypeContext_c
{
public:
  virtual ~OzmObjTypeContext_c() = default;
};

// An engine interface that objects of a type offer.
class OzmObjTypeImplementedInterface_c
{
public:
  OzmBasicString_c sInterfaceName;
  OzmBasicString_c sFamily;
};

// A member of another object that a type shows under a name of its own: reached through the type's
// object-reference member pReference, it is the member pTarget of an object of type pTargetType. The
// option bytes belong to the proxy library; the engine hands them on unchanged.
class OzmForwardedProperty_c
{
public:
  OzmBasicString_c sForwardedName;
  const OzmSubObjType_c *pReference = nullptr;
  const OzmObjType_c *pTargetType = nullptr;
  const OzmSubObjType_c *pTarget = nullptr;
  uint8_t aOptions[3] = {0, 0, 0};
};

class OzmObjType_c : public Ozm::KavraLib::IObjectTypeDescriptor
{
public:
  OzmObjType_c();
  ~OzmObjType_c() override;
  OzmObjType_c(const OzmObjType_c &) = delete;
  OzmObjType_c &operator=(const OzmObjType_c &) = delete;

  // IObjectTypeDescriptor
  const char *GetName() const override { return m_sName.GetNonNullBuffer(); }
  const char *GetDescription() const override { return m_sDescription.GetNonNullBuffer(); }
  const char *GetCategoryName() const override;
  const Ozm::KavraLib::IObjectTypeDescriptor *GetBaseType() const override;
  bool IsSingleton() const override { return m_isSingleton != 0; }
  bool IsAbstract() const override;
  bool IsEnum() const override;
  uint16_t GetTypeID() const override { return m_uTypeID; }
  int32_t GetPropertyCount() const override { return m_lcOzmSubObjType.GetCount(); }
  const Ozm::KavraLib::IPropertyDescriptor *FindProperty(const char *szName) const override;
  const Ozm::KavraLib::IPropertyDescriptor *GetProperty(int32_t nIndex) const override;
  int32_t GetEnumValueCount() const override;
  Ozm::KavraLib::EnumValueInfo GetEnumValue(int32_t nIndex) const override;
  int32_t GetImplementedInterfaceCount() const override { return m_lcImplementedInterfaces.GetCount(); }
  Ozm::KavraLib::ImplementedInterfaceInfo GetImplementedInterface(int32_t nIndex) const override;
  bool IsFlagsEnum() const override;
  bool IsExposedInAPI() const override;
  uint32_t GetObjectSize() const override { return m_uObjectSize; }
  int32_t GetForwardedPropertyCount() const override;
  Ozm::KavraLib::ForwardedPropertyInfo GetForwardedProperty(int32_t nIndex) const override;
  int32_t GetPublishedEventCount() const override { return m_lcPublishedEvents.GetCount(); }
  Ozm::KavraLib::PublishedEventInfo GetPublishedEvent(int32_t nIndex) const override;
  const Ozm::KavraLib::IObjectTypeQueryResponseDescriptor *GetQueryResponseDescriptor() const override;
  const Ozm::KavraLib::IObjectTypeFunctionsDescriptor *GetFunctionsDescriptor() const override;
  int32_t GetDefaultInstanceCount() const override;
  Ozm::KavraLib::DefaultInstanceInfo GetDefaultInstance(int32_t nIndex) const override;
  virtual bool CanChangeParent() const { return m_isChangeParent != 0; }

  // Names. SetName enters the name into the name map (the first type under a name keeps it).
  void SetName(const char *szName);
  const char *GetPlainName() const { return m_sPlainName.GetNonNullBuffer(); } // without "Slider"/"Wheel"
  const char *GetDisplayName() const { return m_sDisplayName.GetNonNullBuffer(); }
  void SetDisplayName(const char *szText) { m_sDisplayName.Assign(szText); }
  const char *GetPluralDisplayName() const { return m_sPluralDisplayName.GetNonNullBuffer(); }
  void SetPluralDisplayName(const char *szText) { m_sPluralDisplayName.Assign(szText); }
  void SetDescription(const char *szText) { m_sDescription.Assign(szText); }
  void AddAlias(const char *szAlias);
  bool HasAlias(const char *szName) const;
  int32_t GetAliasCount() const { return m_lcAlias.GetCount(); }
  const char *GetAlias(int32_t nIndex) const { return m_lcAlias[nIndex].GetNonNullBuffer(); }

  uint16_t GetBaseTypeID() const { return m_uBaseTypeID; }
  void SetBaseTypeID(uint16_t uBase) { m_uBaseTypeID = uBase; } // the record only, not the base-id array
  void SetObjectSize(uint32_t uSize) { m_uObjectSize = uSize; }
  int32_t GetCategory() const { return m_nCategory; }
  int32_t SetCategory(const char *szCategory); // by name, fatal when not registered; returns the index
  OzmObjTypeContext_c *GetObjTypeContext() const { return m_pTypeContext; }
  void SetObjTypeContext(OzmObjTypeContext_c *pContext) { m_pTypeContext = pContext; }
  void SetIcons(OzmBmp_c *pIcon, OzmBmp_c *pDisabledIcon); // a null disabled icon takes the icon
  OzmBmp_c *GetOwnIcon() const { return m_pIcon; }
  OzmBmp_c *GetOwnDisabledIcon() const { return m_pDisabledIcon; }
  void SetSingleton(int32_t isSingleton) { m_isSingleton = isSingleton; }
  void SetChangeParent(int32_t isChangeParent) { m_isChangeParent = isChangeParent; }
  int32_t GetChangeParent() const { return m_isChangeParent; }
  // Object text may create objects of a type only below a base marked here (OzmObjType_IsTextCreatable).
  void SetTextCreatableBase(bool isBase) { m_isTextCreatableBase = isBase; }
  bool IsTextCreatableBase() const { return m_isTextCreatableBase; }

  // Members, in registration order (base type's first). The descriptors are shared with the types
  // they came from; readers get them const.
  int32_t GetSubObjCount() const { return m_lcOzmSubObjType.GetCount(); }
  const OzmSubObjType_c *GetSubObj(int32_t nIndex) const; // null outside the list
  const OzmSubObjType_c *FindSubObjByName(const char *szName) const;
  int32_t FindSubObjIndex(const char *szName) const; // -1 when none
  const char *ResolveSubObjName(const char *szName) const;
  // For registration functions: the member made this type's own (a copy when it came from another
  // type, taken over by the types derived from this one that still share it) and writable.
  OzmSubObjType_c *EditSubObj(int32_t nIndex);
  OzmSubObjType_c *EditSubObjByName(const char *szName); // fatal when the type has no such member
  int32_t GetSubObjAliasCount() const { return m_lcSubObjAlias.GetCount(); }
  const OzmSubObjAlias_c &GetSubObjAlias(int32_t nIndex) const { return m_lcSubObjAlias[nIndex]; }
  const OzmPropertyDescriptorHash_c &GetPropertyDescriptorHash() const { return m_oPropertyHash; }

  // Published events.
  void AddPublishedEvent(const OzmPublishedEvent_c &rEvent) { m_lcPublishedEvents.Append(rEvent); }
  const OzmPublishedEvent_c &GetPublishedEventRecord(int32_t nIndex) const
  {
    return m_lcPublishedEvents[nIndex];
  }

  // Implemented interfaces; names compared exactly.
  void AddImplementedInterface(const OzmObjTypeImplementedInterface_c &rEntry);
  const OzmObjTypeImplementedInterface_c &GetImplementedInterfaceRecord(int32_t nIndex) const
  {
    return m_lcImplementedInterfaces[nIndex];
  }
  void RemoveImplementedInterface(const char *szInterfaceName); // the first entry of that name
  void UpdateImplementedInterface(const OzmObjTypeImplementedInterface_c &rEntry,
                                  const OzmObjTypeImplementedInterface_c &rNewEntry);
  bool ImplementsInterface(const char *szInterfaceName) const;
  bool IsSerializable() const;

  // Forwarded properties; derived types do not take them over. The reference member is looked up on
  // this type, the target member on the target type (by default the type the reference requires); a
  // missing member is fatal.
  void AddForwardedProperty(const char *szForwardedName, const char *szReferenceName,
                            const char *szTargetTypeName, const char *szTargetName, int32_t nOption1,
                            int32_t nOption2, int32_t nOption3);
  const OzmForwardedProperty_c &GetForwardedPropertyRecord(int32_t nIndex) const
  {
    return m_lcForwardedProperties[nIndex];
  }

  // The value list of an enumerator type, or null: from the type context when that is a value list,
  // else the answer to "GetEnumList". The main thread keeps the last answer in a process-wide cache;
  // other threads get the answer in storage of their own, valid until their next question.
  const OzmEnumValueList_t *GetEnumValueList() const;

private:
  friend struct OzmObjTypeRegistryAccess;

  OzmBasicString_c m_sName;
  OzmBasicString_c m_sDisplayName;
  OzmBasicString_c m_sPluralDisplayName;
  OzmBasicString_c m_sDescription;
  OzmPropertyDescriptorHash_c m_oPropertyHash;
  OzmBasicString_c m_sPlainName;
  OzmObjTypeContext_c *m_pTypeContext = nullptr;
  int32_t m_nCategory = 0;
  uint32_t m_uObjectSize = 0;
  uint16_t m_uBaseTypeID = 0;
  uint16_t m_uTypeID = 0;
  OzmBmp_c *m_pIcon = nullptr;
  OzmBmp_c *m_pDisabledIcon = nullptr;
  OzmGrowingList_tc<OzmSubObjType_c *> m_lcOzmSubObjType;
  OzmGrowingList_tc<OzmBasicString_c> m_lcAlias;
  OzmGrowingList_tc<OzmSubObjAlias_c> m_lcSubObjAlias;
  int32_t m_isSingleton = 0;
  int32_t m_isChangeParent = 1;
  bool m_isTextCreatableBase = false;
  OzmGrowingList_tc<OzmPublishedEvent_c> m_lcPublishedEvents;
  OzmGrowingList_tc<OzmObjTypeImplementedInterface_c> m_lcImplementedInterfaces;
  OzmGrowingList_tc<OzmForwardedProperty_c> m_lcForwardedProperties;
};

// Registration. The base type name is resolved without allowMissing; a null category takes the base
// type's (index 0 without base); a null type context keeps the base type's. A full table is fatal.
uint16_t OzmObjType_Register(const char *szName, const char *szBaseName, uint32_t uObjectSize,
                             const char *szDisplayName, const char *szPluralDisplayName,
                             const char *szDescription, const char *szCategory,
                             OzmObjTypeContext_c *pTypeContext);
uint16_t OzmObjType_RegisterWithBaseID(const char *szName, uint16_t uBaseID, uint32_t uObjectSize,
                                       const char *szDisplayName, const char *szPluralDisplayName,
                                       const char *szDescription, const char *szCategory,
                                       OzmObjTypeContext_c *pTypeContext);
// Frees the slot (with isRecursive, every registered type derived from it first) and sets *pTypeID
// to 0. The calling thread's objects of the type, and of types derived from it, are deleted first (with
// notification); those that refuse deletion stay. The id is not handed out again; the name stays in the
// name map.
void OzmObjType_Unregister(uint16_t *pTypeID, int32_t isRecursive);
void OzmObjType_UnregisterByName(const char *szName, int32_t isRecursive);
void OzmObjType_AddAlias(const char *szTypeName, const char *szAlias);
void OzmObjType_AddAliasByTypeID(uint16_t uTypeID, const char *szAlias);

// Look-ups. Names are matched exactly. Without allowMissing an unknown name is fatal
// ("OzmObjType %s not found"); with it, 0 (also before start-up and after shut-down).
uint16_t OzmObjType_FindIDByName(const char *szName, int32_t isAllowMissing);
uint16_t OzmObjType_GetIDByName(const char *szName, int32_t isAllowMissing);
OzmObjType_c *OzmObjType_GetObjType(uint16_t uTypeID); // null for a free slot or an id outside the table
OzmObjType_c *OzmObjType_GetObjTypeByName(const char *szName);
int32_t OzmObjType_GetCount();                // bound for loops over ids; ids below it may be free
uint16_t OzmObjType_GetRootTypeID();          // "OzmObj"
uint16_t OzmObjType_GetSubObjectRootTypeID(); // "OzmSubObject"
bool OzmObjType_IsKindOf(uint16_t uTypeID, uint16_t uBaseTypeID);
// Whether the type or one of its bases is marked as a base of the types that object text may create.
bool OzmObjType_IsTextCreatable(uint16_t uTypeID);
uint16_t OzmObjType_GetCommonBaseTypeID(uint16_t uTypeID, uint16_t uOtherTypeID);
bool OzmObjType_IsCollectionType(uint16_t uTypeID);
// The engine's one name hash (OzmASCII_Hash64): 63 bits, 0 for a null or empty text.
uint64_t OzmObjType_HashName(const char *szText);

// The nearest icon on the base chain, the type itself first; the output is left alone when none has one.
void OzmObjType_GetIcon(const OzmObjType_c *pType, OzmBmp_c *pIcon);
void OzmObjType_GetDisabledIcon(const OzmObjType_c *pType, OzmBmp_c *pIcon);

// Forwarded properties by type name; nothing happens when the type is not registered.
void OzmObjType_AddForwardedProperty(const char *szTypeName, const char *szForwardedName,
                                     const char *szReferenceName, const char *szTargetTypeName,
                                     const char *szTargetName, int32_t nOption1, int32_t nOption2,
                                     int32_t nOption3);

// The flags of the member that covers the byte offset inside a value of the type, or'ed with the flags
// of the compound members that contain it, down to a member of the given value type. A member whose
// value type has size 0 covers one byte. Fatal when no member covers the offset.
uint32_t OzmObjType_GetRecursiveSubObjStatus(uint16_t uTypeID, uint16_t uValueTypeID, int64_t nOffset);

// Descriptor overrides: change the named member of a type (and, with isRecursive, of every type derived
// from it, directly or not) after registration. Without isRecursive only the type itself changes: the
// type gets a descriptor of its own when it shares the member with others. The caller keeps one cache
// per call site; the descriptors found stay in it until the registry changes or the cache is used for
// another type, name or recursion.
struct OzmSubObjOverrideCache
{
  static constexpr int32_t c_nMaxDescriptors = 192;
  static constexpr int32_t c_nMaxName = 63;
  int32_t nGeneration = -1; // -1: empty
  OzmSubObjType_c *apDescriptors[c_nMaxDescriptors] = {};
  int32_t nCount = 0;
  char aName[c_nMaxName + 1] = {}; // the resolved name
  uint16_t uTypeID = 0;
  int32_t isRecursive = 0;
};
// Sets bit 0x1 of the flags with a non-zero isReadOnly, else clears it.
void OzmObjType_SetSubObjReadOnly(OzmSubObjOverrideCache *pCache, uint16_t uTypeID, const char *szName,
                                  int32_t isReadOnly, int32_t isRecursive);
// Replaces the flags; the value type too when uValueTypeID is not 0, the display name when one is given.
void OzmObjType_OverrideSubObj(OzmSubObjOverrideCache *pCache, uint16_t uTypeID, const char *szName,
                               int32_t nFlags, int32_t isRecursive, const char *szDisplayName,
                               uint16_t uValueTypeID);

// What the type descriptor needs of the enumerator layer (value lists, "GetEnumList"), which installs
// itself when it registers its kinds. Until then no type has enumerator values.
class OzmEnumValueLayer_c
{
public:
  virtual ~OzmEnumValueLayer_c() = default;
  // The list of an enumerator value-list type context; null for every other context.
  virtual const OzmEnumValueList_t *GetContextList(const OzmObjTypeContext_c *pContext) const = 0;
  virtual bool IsFlagsContext(const OzmObjTypeContext_c *pContext) const = 0;
  // Triggers "GetEnumList" for the type (no owner object, no descriptor). The answer counts only when it
  // is not empty and every value has an internal value string; it is handed back in storage that
  // outlives the question: with isMainThread the process-wide cache list (its flags copied too), else
  // storage of the calling thread. Null, and that storage untouched, for every other answer.
  virtual const OzmEnumValueList_t *AskList(uint16_t uTypeID, bool isMainThread) = 0;
  virtual int32_t GetCount(const OzmEnumValueList_t *pList) const = 0;
  virtual Ozm::KavraLib::EnumValueInfo GetValue(const OzmEnumValueList_t *pList, int32_t nIndex) const = 0;
};
void OzmObjType_SetEnumValueLayer(OzmEnumValueLayer_c *pLayer); // null removes it
void OzmObjType_ResetEnumValueCache();

// The built-in instances that the descriptor of one type lists (the volume programs of the VM); the
// table stays the caller's. Null removes it.
void OzmObjType_SetDefaultInstances(const char *szTypeName, const Ozm::KavraLib::DefaultInstanceInfo *pTable,
                                    int32_t nCount);

// Base-type array: entry i is the base type id of type i (0 for none). Kind tests walk it, so they keep
// working for a type whose base has been unregistered.
const uint16_t *OzmObjType_GetBaseIDArray();
void OzmObjType_FreeBaseIDArray();
void OzmObjType_DestroyNameMap();
