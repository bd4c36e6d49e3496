#pragma once
// Map members: associative containers whose entries are pair records (key hash, key, value) held in a
// growing list inside the map. Every combination of key and value kind that a map class uses gets one
// generated pair type with three registered members, so that entries are copied, addressed and described
// like any other value. Maps have no text of their own: writing one appends nothing and reading one
// consumes nothing, so a read map keeps its entries.
//
// The pair-type registry is process-wide, built during start-up on the initialising thread and read
// afterwards; a map belongs to its owner's thread.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "5_ProxyInterface/OzmCollectionInterfaces.h"

// The common part of every map value.
class OzmMapSubObject_c : public Ozm::KavraLib::ICollectionBaseOzmSubObj
{
public:
  ~OzmMapSubObject_c() override = default;
  void SetExternallyChanged(bool isChanged) override { m_isExternallyChanged = isChanged; }
  bool IsExternallyChanged() const override { return m_isExternallyChanged; }

  virtual OzmGrowingListBase_c &GetEntries() = 0;
  virtual const OzmGrowingListBase_c &GetEntries() const = 0;
  // The pair type of the entries (registered on first use).
  virtual uint16_t GetPairTypeID() const = 0;
  // An empty map of the same class in raw memory (the copies an event context keeps of a member).
  virtual OzmMapSubObject_c *ConstructEmptyAt(void *pMemory) const = 0;
  int32_t GetCount() const { return GetEntries().GetCount(); }

private:
  bool m_isExternallyChanged = false;
};

// A map from strings to strings, its entries in insertion order.
struct OzmStringOzmStringPair_s
{
  int64_t nKeyHash;
  OzmString_c cKey;
  OzmString_c cValue;
};

class OzmStringOzmStringMap_c : public OzmMapSubObject_c
{
public:
  OzmGrowingListBase_c &GetEntries() override { return m_lcEntries; }
  const OzmGrowingListBase_c &GetEntries() const override { return m_lcEntries; }
  uint16_t GetPairTypeID() const override;
  OzmMapSubObject_c *ConstructEmptyAt(void *pMemory) const override;

  void Set(const char *szKey, const char *szValue); // replaces the value of a key already present
  const OzmString_c *Find(const char *szKey) const; // null when absent
  bool Remove(const char *szKey);                   // false when absent
  const OzmStringOzmStringPair_s &GetEntry(int32_t nIndex) const { return m_lcEntries[nIndex]; }
  static int64_t HashKey(const char *szKey);

private:
  OzmGrowingList_tc<OzmStringOzmStringPair_s> m_lcEntries{"OzmStringOzmStringMap_c entries"};
};

// The map step (id 292), after the edit-mode contexts: the kind "OzmMapSubObject" (the size of a map value)
// with its handlers. The reverse unregisters every pair type in registry order, empties the pair-type
// registry, then unregisters the kind.
void OzmMapSubObject_RegisterType();
void OzmMapSubObject_UnregisterType();
uint16_t OzmMapSubObject_GetTypeID(); // 0 while not registered

// The pair type of a key kind and a value kind: the first registered for the two, else a new type named
// after both (each cut to what follows its last "_") and "Pair", with the members "nKeyHash" (N64, at 0),
// "cKey" and "cValue" at the given offsets. Offsets and size of later calls for the same kinds are not
// looked at.
uint16_t OzmMapSubObj_GetPairType(uint16_t uKeyType, uint16_t uValueType, int32_t nKeyOffset,
                                  int32_t nValueOffset, uint32_t uPairSize);
int32_t OzmMapSubObj_GetPairTypeCount(); // entries of the pair-type registry

// The string-map step: the pair type "OzmStringOzmStringPair" (id 294), which the start-up asks for at its
// place. "OzmString" and "N64" must be registered.
uint16_t OzmStringOzmStringMap_RegisterPairType();
