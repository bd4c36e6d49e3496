#pragma once
// Sub-object descriptors: the named members of registered types (where a member lies in its owner,
// its value type, names, category, flags and defaults) and their registration.
//
// One descriptor per member: a type derived from the type that registered a member holds the very
// same descriptor in its list, so every reader (the proxy library, event contexts, serialization)
// sees one address per member. Descriptors live in the registry's bucket store and never move.
// A type that edits an inherited member (EditSubObj) gets its own descriptor for it, shared in turn
// by the types derived from it.
//
// Internal names are stored without their lower-case type prefix: "cNDBox" is "NDBox", "isSealed"
// is "Sealed". Look-ups by name drop the prefix of the name asked for and ignore ASCII case.
//
// Registration runs during start-up on the initialising thread; afterwards everything here is read
// without locks from any thread.

#include <cstdint>

#include "2_Misc/OzmBasicString.h"
#include "3_Collections/OzmGrowingList.h"
#include "5_ProxyInterface/OzmObjectInterfaces.h"

class OzmObjType_c;

// Sub-object flag bits.
enum : int32_t
{
  OZMSUBOBJ_READONLY = 0x1,
  OZMSUBOBJ_NOT_READABLE = 0x2,
  OZMSUBOBJ_NOT_LISTED = 0x4,
  OZMSUBOBJ_SYSTEM = 0x8, // an empty category becomes "System"
  OZMSUBOBJ_HIDDEN = 0x10,
  OZMSUBOBJ_SHOW_SYSTEM = 0x20,
  OZMSUBOBJ_SHOW_SYSTEM_READONLY = 0x40,
  OZMSUBOBJ_ARRAY_ELEMENT = 0x80,
  OZMSUBOBJ_NO_TEXT = 0x100,
  OZMSUBOBJ_NOT_MODIFYING = 0x200,
  OZMSUBOBJ_PRIVATE = 0x400,
  OZMSUBOBJ_CONSTANT = 0x800,
  OZMSUBOBJ_EXPAND = 0x1000, // registers the members of the compound value instead; never stored
  OZMSUBOBJ_NO_MASK_ENUM = 0x2000,
  OZMSUBOBJ_ACCESSMODE = 0x4000,
  OZMSUBOBJ_NOT_CLONABLE = 0x8000,
  OZMSUBOBJ_VOLATILE = 0x10000,
  OZMSUBOBJ_NO_LIBRARY_NOTIFY = 0x20000,
  OZMSUBOBJ_MAIN_THREAD_WRITE = 0x40000,
  OZMSUBOBJ_PROXYLIB_CACHED = 0x80000,
  OZMSUBOBJ_WRITABLE_WHEN_READONLY = 0x100000,
  OZMSUBOBJ_FUNCTION_ARGUMENT = 0x200000,
};

// Per-member data given at registration (a slider range, the type an object reference requires ...).
// Not owned by the registry.
class OzmSubObjTypeContext_c
{
public:
  virtual ~OzmSubObjTypeContext_c() = default;
  // The object type that an object-reference context requires; 0 for every other context.
  virtual uint16_t GetRequiredObjType() const { return 0; }
};

// Sub-object id: index | (type id << 16); the index is the member's position in that type's list.
// Stored by object masks and hard-coded in generated proxy classes.
constexpr int32_t OZMSUBOBJ_MAX_INDEX = 0x7FFF; // readers take the index from bits 0 to 14
constexpr uint32_t OzmSubObjID_Make(uint16_t uTypeID, int32_t nIndex)
{
  return (uint32_t)nIndex | ((uint32_t)uTypeID << 16);
}
constexpr uint16_t OzmSubObjID_GetTypeID(uint32_t uSubObjID)
{
  return (uint16_t)((uSubObjID >> 16) & 0x7FFF);
}
constexpr int32_t OzmSubObjID_GetIndex(uint32_t uSubObjID)
{
  return (int32_t)(uSubObjID & 0x7FFF);
}

class OzmSubObjType_c : public Ozm::KavraLib::IPropertyDescriptor
{
public:
  OzmSubObjType_c() = default;
  OzmSubObjType_c(const OzmSubObjType_c &) = default; // copies every field
  OzmSubObjType_c &operator=(const OzmSubObjType_c &) = default;
  ~OzmSubObjType_c() override = default;

  // IPropertyDescriptor
  const char *GetName() const override { return m_sInternalName.GetNonNullBuffer(); }
  const Ozm::KavraLib::IObjectTypeDescriptor *GetObjectType() const override;
  int64_t GetOffset() const override { return m_nOffset; }
  uint32_t GetFlags() const override { return (uint32_t)m_nFlags; }
  const char *GetDescription() const override { return m_sDescription.GetNonNullBuffer(); }
  const Ozm::KavraLib::IObjectTypeDescriptor *GetElementObjectType() const override;
  const Ozm::KavraLib::IObjectTypeDescriptor *GetContainedObjectType() const override;
  int32_t GetConstructorPriority() const override { return m_nCtorPriority; }
  bool IsCollection() const override;

  uint16_t GetTypeID() const { return m_uTypeID; }
  void SetTypeID(uint16_t uTypeID) { m_uTypeID = uTypeID; }
  void SetOffset(int32_t nOffset) { m_nOffset = nOffset; }
  const char *GetInternalName() const { return m_sInternalName.GetNonNullBuffer(); }
  void SetInternalName(const char *szName); // stored as given; recomputes the name hash
  const char *GetDisplayName() const { return m_sDisplayName.GetNonNullBuffer(); }
  void SetDisplayName(const char *szText) { m_sDisplayName.Assign(szText); }
  void SetDescription(const char *szText) { m_sDescription.Assign(szText); }
  int32_t GetCategory() const { return m_nCategory; }
  void SetCategory(const char *szCategory); // by name; null or empty gives index 0
  void SetFlags(int32_t nFlags) { m_nFlags = nFlags; }
  OzmSubObjTypeContext_c *GetTypeContext() const { return m_pTypeContext; }
  void SetTypeContext(OzmSubObjTypeContext_c *pContext) { m_pTypeContext = pContext; }
  const void *GetUserData() const { return m_pDefaultValue; } // the member's static default value
  void SetUserData(const void *pDefaultValue) { m_pDefaultValue = pDefaultValue; }
  void SetConstructorPriority(int32_t nPriority) { m_nCtorPriority = nPriority; }
  uint64_t GetNameHash() const { return m_uNameHash; }       // OzmSubObjType_HashMemberName of the name
  uint16_t GetOwnerTypeID() const { return m_uOwnerTypeID; } // the type that registered (or edited) it
  void SetOwnerTypeID(uint16_t uTypeID) { m_uOwnerTypeID = uTypeID; }

  // The internal name after a leading "is", or else after the leading run of a to z.
  const char *GetNameWithoutPrefix() const;
  // The name without its prefix equals the internal name, ignoring ASCII case.
  bool IsNamed(const char *szName) const;
  // The decimal number that follows the base name (compared without prefix, ignoring case) at the start
  // of the internal name, 0 when none follows; -1 when the internal name does not start with it.
  int32_t GetArrayIndex(const char *szBaseName) const;
  bool IsSameMember(const OzmSubObjType_c &rOther) const;

private:
  int32_t m_nCtorPriority = -1;
  uint16_t m_uTypeID = 0;
  uint16_t m_uOwnerTypeID = 0;
  int32_t m_nOffset = 0;
  OzmBasicString_c m_sInternalName;
  OzmBasicString_c m_sDisplayName;
  OzmBasicString_c m_sDescription;
  int32_t m_nCategory = 0;
  int32_t m_nFlags = 0;
  OzmSubObjTypeContext_c *m_pTypeContext = nullptr;
  const void *m_pDefaultValue = nullptr;
  uint64_t m_uNameHash = 0;
};

// Another name under which a member of a type is found; both names without prefix.
class OzmSubObjAlias_c
{
public:
  OzmBasicString_c sCurrentName;
  OzmBasicString_c sAliasName;
};

// Per-type look-up of members and member aliases by name hash: 64 buckets chained by index. An entry
// names a position in its own type's member list. Filled at registration only.
class OzmPropertyDescriptorHash_c
{
public:
  struct Entry_s
  {
    uint64_t uNameHash;
    int32_t nIndex; // position in the type's member list
    int32_t nNext;  // next entry of the bucket, -1 at the end
  };

  OzmPropertyDescriptorHash_c();
  void Add(uint64_t uNameHash, int32_t nIndex); // at the head of its bucket
  int32_t Find(uint64_t uNameHash) const;       // index of the newest entry with the hash, or -1
  void Assign(const OzmPropertyDescriptorHash_c &rOther);
  int32_t GetEntryCount() const { return m_lcEntries.GetCount(); }

private:
  int32_t m_aBucket[64];
  OzmGrowingList_tc<Entry_s, int32_t, 8> m_lcEntries;
};

// Start of the name after the leading run of the characters a to z.
const char *OzmSubObjType_SkipPrefix(const char *szName);
// Both names without their prefixes are equal, ignoring ASCII case.
bool OzmSubObjType_IsSameName(const char *szA, const char *szB);
// The key of member names: the engine's name hash of the name without its prefix, taken in upper case.
uint64_t OzmSubObjType_HashMemberName(const char *szName);

// Registration. Type names are resolved without allowMissing (the value type first): an unknown name is
// fatal. The category name may be null or empty; type context and default value may be null.
void OzmObjType_AddSubObj(const char *szOwnerType, const char *szValueType, int32_t nOffset,
                          const char *szInternalName, const char *szDisplayName, const char *szDescription,
                          int32_t nFlags, const char *szCategory, OzmSubObjTypeContext_c *pContext,
                          const void *pDefaultValue);
// One row of a member table, in the argument order of OzmObjType_AddSubObj's rest; the rows are added in
// table order.
struct OzmSubObjRegistration_s
{
  const char *szValueType;
  int32_t nOffset;
  const char *szInternalName;
  const char *szDisplayName;
  int32_t nFlags;
  const char *szCategory;
  const void *pDefaultValue;
  OzmSubObjTypeContext_c *pContext;
  const char *szDescription;
};
void OzmObjType_AddSubObjs(const char *szOwnerType, const OzmSubObjRegistration_s *pRows, int32_t nRows);
void OzmObjType_AddOrderedSubObj(int32_t nCtorPriority, const char *szOwnerType, const char *szValueType,
                                 int32_t nOffset, const char *szInternalName, const char *szDisplayName,
                                 const char *szDescription, int32_t nFlags, const char *szCategory,
                                 OzmSubObjTypeContext_c *pContext, const void *pDefaultValue);
void OzmObjType_AddSubObjByIDs(uint16_t uOwnerType, uint16_t uValueType, int32_t nOffset,
                               const char *szInternalName, const char *szDisplayName,
                               const char *szDescription, int32_t nFlags, const char *szCategory,
                               OzmSubObjTypeContext_c *pContext, const void *pDefaultValue);
// The body of all of them: adds the member to the owner and to every registered type derived from it.
void OzmObjType_AddSubObjByTypeID(int32_t nCtorPriority, uint16_t uOwnerType, uint16_t uValueType,
                                  int32_t nOffset, const char *szInternalName, const char *szDisplayName,
                                  const char *szDescription, int32_t nFlags, const char *szCategory,
                                  OzmSubObjTypeContext_c *pContext, const void *pDefaultValue);
// nCount members named name + ("_" when the name ends in a digit) + i, at nFirstOffset + i x nStride.
void OzmObjType_AddSubObjArray(const char *szOwnerType, const char *szValueType, int32_t nFirstOffset,
                               int32_t nStride, int32_t nCount, const char *szName, const char *szDisplayName,
                               const char *szDescription, int32_t nFlags, const char *szCategory,
                               OzmSubObjTypeContext_c *pContext, const void *pDefaultValue);
void OzmObjType_AddSubObjArrayByTypeID(uint16_t uOwnerType, uint16_t uValueType, int32_t nFirstOffset,
                                       int32_t nStride, int32_t nCount, const char *szName,
                                       const char *szDisplayName, const char *szDescription, int32_t nFlags,
                                       const char *szCategory, OzmSubObjTypeContext_c *pContext,
                                       const void *pDefaultValue);
void OzmObjType_AddSubObjAlias(const char *szType, const char *szCurrentName, const char *szAlias);
void OzmObjType_AddSubObjAliasByTypeID(uint16_t uType, const char *szCurrentName, const char *szAlias);

// The internal name of the member that the name stands for (members first, then member aliases), else
// the name itself.
const char *OzmObjType_ResolveSubObjName(uint16_t uType, const char *szName);
// By name, then by the name that the member aliases give; null when none.
const OzmSubObjType_c *OzmObjType_FindSubObj(uint16_t uType, const char *szName);
// The same inside a compound value: the member's address, or null.
void *OzmObjType_FindSubObjOfValue(void *pValue, uint16_t uValueType, const char *szName,
                                   const OzmSubObjType_c **ppSubObj);
// The member that a sub-object id names, or null for an id whose type or index does not exist.
const OzmSubObjType_c *OzmObjType_GetSubObjBySubObjID(uint32_t uSubObjID);
