#pragma once
// Finding a volume metadata item by type, category and name. The items and their container live
// elsewhere; the lookup sees them only through the two small read interfaces below.

#include <cstdint>

// The fourteen metadata types, numbered as the item classes are registered.
enum OzmQBXMetadataType_e : int32_t
{
  eOzmQBXMetadataType_Int = 0,
  eOzmQBXMetadataType_IntVector2 = 1,
  eOzmQBXMetadataType_IntVector3 = 2,
  eOzmQBXMetadataType_IntVector4 = 3,
  eOzmQBXMetadataType_Float = 4,
  eOzmQBXMetadataType_FloatVector2 = 5,
  eOzmQBXMetadataType_FloatVector3 = 6,
  eOzmQBXMetadataType_FloatVector4 = 7,
  eOzmQBXMetadataType_Double = 8,
  eOzmQBXMetadataType_DoubleVector2 = 9,
  eOzmQBXMetadataType_DoubleVector3 = 10,
  eOzmQBXMetadataType_DoubleVector4 = 11,
  eOzmQBXMetadataType_String = 12,
  eOzmQBXMetadataType_BLOB = 13,
};

constexpr int32_t kOzmQBXMetadataTypeCount = 14;

// Registered type names, indexed by metadata type.
extern const char *const gOzmQBXMetadataTypeNames[kOzmQBXMetadataTypeCount];

// The metadata type of a registered type name; 0 for a name that is not one of the fourteen (or null).
int32_t OzmQBXMetadata_GetTypeFromName(const char *sTypeName);

// What the lookup reads of one metadata item.
class OzmQBXMetadataEntry_c
{
public:
  virtual ~OzmQBXMetadataEntry_c() = default;
  virtual int32_t GetMetadataType() const = 0; // 0 .. 13
  virtual const char *GetName() const = 0;     // "" when the item has no name
  virtual const char *GetCategory() const = 0; // "" when the item has no category
};

// What the lookup reads of the owning container: its size and its items in order.
class OzmQBXMetadataContainer_c
{
public:
  virtual ~OzmQBXMetadataContainer_c() = default;
  virtual int32_t GetCount() const = 0;
  virtual OzmQBXMetadataEntry_c *GetEntry(int32_t iEntry) const = 0; // 0 <= iEntry < GetCount()
};

// The first item in container order with this metadata type, name and category (exact,
// case-sensitive), or null. Both texts must not be null. The container is only read.
OzmQBXMetadataEntry_c *OzmQBXMetadata_FindEntry(const OzmQBXMetadataContainer_c &rContainer,
                                                int32_t eMetadataType, const char *sCategory,
                                                const char *sName);
