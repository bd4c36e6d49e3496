#pragma once
// Property data sets: named collections of property data records. Records are found and created by name
// (case-sensitive); most callers name them after known shape property data roles through the ByRole forms.
// Where the records live is the set's storage strategy: in the strategy's own list (list storage), or, for
// a shape's own data, in child property objects (direct-properties storage, with shape data).
//
// Records of the list storage are owned one by one, so a record handed out stays at its address while
// other records come and go. Removing a record moves the last one into its place: the order of the rest
// is not kept.
//
// A set has no lock of its own and is used by one thread at a time; its change counter (1000 at
// construction) grows by one with every structural change and is not saved.

#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"

#include <cstdint>
#include <memory>
#include <vector>

class OzmBLOB_c;
class OzmFile_c;
class OzmObj_c;
class OzmProperty_c;
class OzmStrongObjRefList_c;
class OzmPropertyDataSetBase_c;
class OzmSerializedSource_c;
class OzmString_c;

class OzmPropertyDataSetStorageStrategy_c
{
public:
  virtual ~OzmPropertyDataSetStorageStrategy_c() = default;
  virtual OzmPropertyData_c *GetOrCreateOzmPropertyData(const char *szName, int32_t nFlags) = 0;
  virtual OzmPropertyData_c *FindOzmPropertyData(const char *szName) = 0;
  virtual OzmPropertyData_c *GetOzmPropertyData(int32_t nIndex) = 0;
  virtual int32_t GetOzmPropertyDataCount() = 0;
  virtual bool RemoveEmptyOzmPropertyData() = 0;
  virtual void RemoveAllOzmPropertyData() = 0;
  // Removes that one record (cleared first); false when it is not one of this storage's.
  virtual bool RemoveOzmPropertyData(OzmPropertyData_c *pcRecord) = 0;
};

class OzmPropertyDataSetListStorageStrategy_c : public OzmPropertyDataSetStorageStrategy_c
{
public:
  explicit OzmPropertyDataSetListStorageStrategy_c(OzmPropertyDataSetBase_c *pOwner) : m_pOwner(pOwner) {}
  ~OzmPropertyDataSetListStorageStrategy_c() override;

  OzmPropertyData_c *GetOrCreateOzmPropertyData(const char *szName, int32_t nFlags) override;
  OzmPropertyData_c *FindOzmPropertyData(const char *szName) override;
  OzmPropertyData_c *GetOzmPropertyData(int32_t nIndex) override;
  int32_t GetOzmPropertyDataCount() override { return (int32_t)m_lpcRecords.size(); }
  bool RemoveEmptyOzmPropertyData() override;
  void RemoveAllOzmPropertyData() override;
  bool RemoveOzmPropertyData(OzmPropertyData_c *pcRecord) override;

private:
  void RemoveAt(int32_t nIndex); // the last record takes its place

  OzmPropertyDataSetBase_c *m_pOwner;
  std::vector<std::unique_ptr<OzmPropertyData_c>> m_lpcRecords;
};

// Making a direct property object of a format as a child of a parent in one of its lists with a given id:
// the typed direct property classes install it; without them no direct property is made (null).
typedef OzmObj_c *(*OzmDirectPropertyCreate_t)(OzmObj_c *pParent, OzmStrongObjRefList_c *pList,
                                               int64_t nObjID, int32_t eType, int32_t nComponents,
                                               int32_t nFlags);
void OzmDirectProperty_SetCreator(OzmDirectPropertyCreate_t pfnCreate);
OzmObj_c *OzmDirectProperty_Create(OzmObj_c *pParent, OzmStrongObjRefList_c *pList, int64_t nObjID,
                                   int32_t eType, int32_t nComponents, int32_t nFlags);

// Records as the data of child direct property objects of a parent (a shape): each child's object name is
// its record's name, and a name always maps to the same child id (derived from the parent's id seed and
// the name's hash), so a child that exists with that id is taken over. Used on the parent's thread, and
// only while attached.
class OzmPropertyDataSetDirectPropertiesStorageStrategy_c : public OzmPropertyDataSetStorageStrategy_c
{
public:
  explicit OzmPropertyDataSetDirectPropertiesStorageStrategy_c(OzmPropertyDataSetBase_c *pOwner)
      : m_pOwner(pOwner)
  {}
  // The id seed comes from the parent's object id; Detach forgets parent and list.
  void Attach(OzmObj_c *pParent, OzmStrongObjRefList_c *pList);
  void Detach();
  bool IsAttached() const { return m_pList != nullptr; }

  OzmPropertyData_c *GetOrCreateOzmPropertyData(const char *szName, int32_t nFlags) override;
  OzmPropertyData_c *FindOzmPropertyData(const char *szName) override;
  OzmPropertyData_c *GetOzmPropertyData(int32_t nIndex) override;
  int32_t GetOzmPropertyDataCount() override;
  bool RemoveEmptyOzmPropertyData() override;
  void RemoveAllOzmPropertyData() override;
  bool RemoveOzmPropertyData(OzmPropertyData_c *pcRecord) override;

  OzmProperty_c *FindOzmProperty(const char *szName);
  OzmProperty_c *GetOzmProperty(int32_t nIndex);
  OzmProperty_c *GetOrCreateOzmProperty(const char *szName, int32_t nFlags);
  int64_t GetIDSeed() const { return m_nIDSeed; }

private:
  OzmPropertyDataSetBase_c *m_pOwner;
  OzmObj_c *m_pParent = nullptr;
  OzmStrongObjRefList_c *m_pList = nullptr;
  int64_t m_nIDSeed = -1;
};

class OzmPropertyDataSetBase_c
{
public:
  OzmPropertyDataSetBase_c() = default;
  OzmPropertyDataSetBase_c(const OzmPropertyDataSetBase_c &) = delete;
  OzmPropertyDataSetBase_c &operator=(const OzmPropertyDataSetBase_c &) = delete;

  // --- Virtual operations, in their order -------------------------------------------------------------
  virtual OzmPropertyDataSetStorageStrategy_c *GetDefaultStorageStrategy()
  {
    return GetStorageStrategy(nullptr);
  }
  virtual OzmPropertyDataSetStorageStrategy_c *GetStorageStrategy(const char *szName) = 0;
  virtual ~OzmPropertyDataSetBase_c() = default;
  virtual bool IsEmpty(); // no record with elements
  virtual OzmPropertyData_c *GetPropertyData(const OzmString_c &rName);
  virtual OzmPropertyData_c *GetPropertyData(const char *szName);
  virtual void Clear();
  virtual void AccessHook() {}
  virtual void GetDefaultPropertyDataFormat(int32_t *peType, int32_t *pnComponents, const char *szName);
  virtual void InitializePropertyData(OzmPropertyData_c *pcRecord, const char *szName);
  virtual OzmPropertyData_c *GetOrCreatePropertyData(const OzmString_c &rName, int32_t nFlags);
  virtual OzmPropertyData_c *GetOrCreatePropertyData(const char *szName, int32_t nFlags);

  // --- Operations -------------------------------------------------------------------------------------
  OzmPropertyData_c *FindPropertyData(const char *szName)
  {
    return GetStorage()->FindOzmPropertyData(szName);
  }
  OzmPropertyData_c *GetPropertyDataByIndexedRole(int32_t nRole);
  const OzmPropertyData_c *GetPropertyDataConst(const char *szName) { return GetPropertyData(szName); }
  OzmPropertyData_c *GetPropertyDataByRole(int32_t nRole);
  const OzmPropertyData_c *GetPropertyDataConstByRole(int32_t nRole) { return GetPropertyDataByRole(nRole); }
  int32_t GetPropertyDataElementCount(const char *szName);
  int32_t GetPropertyDataElementCountByRole(int32_t nRole);
  OzmPropertyData_c *GetOrCreatePropertyDataDefault(const char *szName)
  {
    return GetOrCreatePropertyData(szName, 1);
  }
  OzmPropertyData_c *GetOrCreatePropertyDataByRoleDefault(int32_t nRole)
  {
    return GetOrCreatePropertyDataByRole(nRole, 1);
  }
  OzmPropertyData_c *GetOrCreatePropertyDataByRole(int32_t nRole, int32_t nFlags);
  // Removes the record of the name; nothing when absent. Other records stay, empty ones too.
  void RemovePropertyData(const char *szName);
  void RemovePropertyDataByRole(int32_t nRole);
  // All records replaced by copies of the other's.
  void CopyPropertyDataFrom(OzmPropertyDataSetBase_c *pOther, int32_t nFlags);
  void SetFlagOnAllPropertyData(uint8_t uFlag); // the values-not-stored flag of every record
  void UnlockAllPropertyData();
  void UpdateAllValueRanges();
  void EnsureAllDataInMemory();
  void EnsurePropertiesSameSize(const char *szName, const char *szReferenceName, double rFill);
  void EnsurePropertiesSameSizeByRole(int32_t nRole, int32_t nReferenceRole, double rFill);

  int32_t GetPropertyDataCount() { return GetStorage()->GetOzmPropertyDataCount(); }
  OzmPropertyData_c *GetPropertyDataAt(int32_t nIndex) { return GetStorage()->GetOzmPropertyData(nIndex); }

  // Records in storage order, each serialized (tag 1009010) with its values; records with no elements
  // are skipped. The file form leaves out the values of records with the values-not-stored flag.
  void WriteSerializedRecordsToBLOB(OzmBLOB_c *pcBLOB);
  bool WriteSerializedRecords(OzmFile_c *pFile);
  // Replaces the records by those of a record stream. Set version 1009009 puts a 16-character role tag
  // before each record. False for a damaged stream: after a failed record the set is empty, after a bad
  // tag it keeps the records read before it.
  bool ReadSerializedRecordsFromMemory(const uint8_t *pBytes, int64_t nLength, bool isReadNow,
                                       uint32_t uSetVersion, uint16_t uOwnerTypeID);
  bool ReadSerializedRecords(OzmSerializedSource_c &rSource, int64_t nOffset, bool isReadNow,
                             uint32_t uSetVersion, uint16_t uOwnerTypeID);

  int32_t nChangeCounter = 1000;

protected:
  OzmPropertyDataSetStorageStrategy_c *GetStorage() { return GetDefaultStorageStrategy(); }
};

// A plain data set with list storage: the converted copies of cached property data and other scratch sets.
class OzmPropertyDataSetBinary_c : public OzmPropertyDataSetBase_c
{
public:
  OzmPropertyDataSetBinary_c() : m_oStorage(this) {}
  ~OzmPropertyDataSetBinary_c() override;
  OzmPropertyDataSetStorageStrategy_c *GetStorageStrategy(const char *) override { return &m_oStorage; }

private:
  OzmPropertyDataSetListStorageStrategy_c m_oStorage;
};
