#pragma once
// Connections: the link from an owning object to one property or shape it takes data from. A connection
// follows the connected object's part count and current contents hash, keeps per part the hash of the data
// it holds, asks the shape data cache for missing data (one request per hash, for all parts at once) and
// hands delivered data to its kind. The copy-data kinds keep a private copy of every delivered part, so a
// producer can read its inputs while they change; a deep copy (CopyFrom) is a detached snapshot.
//
// A connection is a plain value embedded in its owner. It subscribes the owner, not itself, to the
// connected object's events; the owner's class handles the relayed events and calls the Handle...
// operations. It is used on the owner's thread only.
//
// The virtual operations keep their order.

#include <cstdint>
#include <memory>
#include <vector>

#include "0_BasicTypes/OzmInputDescriptors.h"
#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmFullObjID.h"

class OzmEC_c;
class OzmECDeliverPropertyData_c;
class OzmObj_c;
class OzmPropertyData_c;
class OzmShapeDataBinary_c;

// Subscription of an owner (by id) to an event of an observed object, relayed to the owner's handler of the
// event's relay twin. The calling thread's event relay by default; an empty set subscribes to nothing.
struct OzmPropertyBaseConnectionRelay_s
{
  void (*pfnSubscribe)(int64_t nObservedID, uint16_t uEventType, int64_t nSubscriberID,
                       const char *szLabel) = nullptr;
  void (*pfnUnsubscribe)(int64_t nObservedID, uint16_t uEventType, int64_t nSubscriberID) = nullptr;
};
void OzmPropertyBaseConnection_SetRelay(const OzmPropertyBaseConnectionRelay_s &rRelay);

// What the shape connections need of the shape data model and of the shape side of the cache. Installed by
// the engine start (KavraModule_InstallHooks); a missing entry is fatal. Until the shape subsystem exists
// the fallbacks give a shape part no copy (null) and let every delivery meet any requirement; requests go
// to the shape data cache.
struct OzmShapeConnectionHooks_s
{
  OzmShapeDataBinary_c *(*pfnCreate)(const char *szDebugName) = nullptr;
  void (*pfnDelete)(OzmShapeDataBinary_c *pData) = nullptr;
  void (*pfnCopy)(OzmShapeDataBinary_c *pTo, const OzmShapeDataBinary_c *pFrom) = nullptr; // whole copy
  bool (*pfnMeetsRequirement)(const OzmShapeDataBinary_c *pData, int32_t nTypeCode,
                              uint8_t isAllowConversion) = nullptr;
  // One part of a shape data request: the connected object's key, the part, the request's fields (the
  // descriptor, the requester, the hash) and whether the cache may answer at once.
  void (*pfnRequestShapeData)(const OzmFullObjID_g &gTarget, int32_t nPart,
                              const OzmInputShapeDescriptor_c &rDescriptor, const OzmFullObjID_g &gFrom,
                              uint64_t uContentsHash, const char *szText, bool isImmediate) = nullptr;
};
void OzmShapeConnection_SetHooks(const OzmShapeConnectionHooks_s &rHooks);
const OzmShapeConnectionHooks_s &OzmShapeConnection_GetHooks();

// The value range of a part as a copy-data property connection reports it. 80 bytes.
struct OzmPropertyConnectionValueRange_s
{
  uint8_t isValid;
  uint8_t aReserved[3]; // left as they are
  int32_t iPart;
  int32_t nCount;
  int32_t nReserved; // left as it is
  double arMin[4];
  double arMax[4];
};
static_assert(sizeof(OzmPropertyConnectionValueRange_s) == 80);

class OzmPropertyBaseConnection_c
{
public:
  OzmPropertyBaseConnection_c(OzmObj_c *pOwner, int32_t isAutoRequest, int32_t isPostRequests,
                              int32_t isDropStale);
  OzmPropertyBaseConnection_c(const OzmPropertyBaseConnection_c &rOther);
  OzmPropertyBaseConnection_c &operator=(const OzmPropertyBaseConnection_c &) = delete;

  // --- Virtual operations, in their order ---------------------------------------------------------------
  virtual void SubscribeOzmPropertyBase(int64_t nObjID);
  virtual void UnsubscribeOzmPropertyBase(int64_t nObjID);
  // Sends a data request for the connected object; answers the hash requested.
  virtual uint64_t CreateRequest();
  virtual void ReleasePart(int32_t) {}
  virtual void OnPartCountChanged(int32_t) {}
  // Unsubscribes the owner; the kinds release their parts.
  virtual ~OzmPropertyBaseConnection_c();

  // --- Operations ---------------------------------------------------------------------------------------
  // Follows the connected id, the connected object's part count and hash; true when anything changed.
  bool Update();
  // True when a request is pending or was sent now.
  bool RequestDataIfStale();
  // Update, then RequestDataIfStale with auto-request; answers Update's result.
  bool UpdateAndRequest();
  // Relayed events of the connected object; false (nothing done) for events of another object.
  bool HandleContentsChanged(const OzmEC_c *pEvent);
  bool HandleDataInvalidated(const OzmEC_c *pEvent);
  bool HandleObjectDeleted(const OzmEC_c *pEvent);
  bool SetPartCount(int32_t nCount);
  void ReleaseParts();
  bool DropPart(int32_t nIndex);
  // The hash all parts hold; 0 without parts or when they differ.
  uint64_t GetDeliveredHash() const;
  uint64_t GetPendingRequestHash() const { return uPendingRequestHash; }
  OzmObj_c *GetConnectedObject() const;
  // Whether a delivery of (source, hash, part) is for this connection; records it when it is.
  bool AcceptDeliveredPart(int64_t nSourceID, uint64_t uHash, int32_t nPart);

  void SetConnectedID(int64_t nObjID) { nConnectedID = nObjID; }
  int64_t GetConnectedID() const { return nConnectedID; }
  int64_t GetSubscribedID() const { return nSubscribedID; }
  uint64_t GetCurrentHash() const { return uCurrentHash; }
  int32_t GetPartCount() const { return nPartCount; }
  uint64_t GetPartHash(int32_t nPart) const;
  OzmObj_c *GetOwner() const { return pOwner; }
  bool IsAutoRequest() const { return isAutoRequest == 1; }

protected:
  // The event's object: the relayed event's original target (its source when that is unset).
  static int64_t EventObjectID(const OzmEC_c *pEvent);
  // Copies the state of another connection except owner and subscription (deep copies).
  void TakeStateFrom(const OzmPropertyBaseConnection_c &rOther);

  int64_t nSubscribedID = -1;
  uint64_t uCurrentHash = 0;
  uint64_t uPendingRequestHash = 0;
  OzmGrowingList_tc<uint64_t> luDeliveredHashes{"OzmPropertyBaseConnection_c::_lcDeliveredHashes"};
  int32_t isDropStale = 0;
  int32_t isAutoRequest = 0;
  int32_t isPostRequests = 0;
  int32_t nPartCount = 0;
  OzmObj_c *pOwner = nullptr;
  int64_t nConnectedID = -1;
};

class OzmPropertyConnection_c : public OzmPropertyBaseConnection_c
{
public:
  OzmPropertyConnection_c(OzmObj_c *pOwner, const OzmInputPropertyDescriptor_c &rDescriptor,
                          int32_t isAutoRequest, int32_t isPostRequests, int32_t isDropStale);
  OzmPropertyConnection_c(const OzmPropertyConnection_c &rOther) = default;

  uint64_t CreateRequest() override;
  // Accepts the delivered record for the part; the plain connection keeps nothing.
  virtual bool StorePart(const OzmPropertyData_c &, int32_t, int32_t) { return true; }

  // "DeliverPropertyData": whether the data were stored.
  bool OnDeliverPropertyData(const OzmECDeliverPropertyData_c *pEvent);
  const OzmInputPropertyDescriptor_c &GetDescriptor() const { return oDescriptor; }

protected:
  OzmInputPropertyDescriptor_c oDescriptor;
};

// The copy-data kinds of both connections: a private copy of every delivered part, made on first use, and
// one empty copy handed out for parts outside the count. OPS makes (Create), frees (Deleter_s) and copies
// (Copy) the part records of its kind and names them. A copy-constructed connection takes no part data:
// only a connection that holds none is copied that way; one that does is copied with CopyFrom.
template <typename BASE, typename DATA, typename OPS> class OzmCopyDataConnection_tc : public BASE
{
public:
  using BASE::BASE;
  OzmCopyDataConnection_tc(const OzmCopyDataConnection_tc &rOther);
  ~OzmCopyDataConnection_tc() override;

  void ReleasePart(int32_t nPart) override;
  void OnPartCountChanged(int32_t nCount) override;

  // The part's copy, created empty on first use; past the part count the connection's one empty record.
  DATA *GetPartData(int32_t nPart);
  // A detached deep copy of the other connection: no owner, not subscribed.
  void CopyFrom(const OzmCopyDataConnection_tc &rOther);

protected:
  typedef std::unique_ptr<DATA, typename OPS::Deleter_s> Copy_t;
  void FreeCopies();
  Copy_t pcEmpty;
  std::vector<Copy_t> lpcCopies; // one per part, null until made
};

// The part records of property connections: property data records of their own.
struct OzmPropertyDataCopyOps_s
{
  struct Deleter_s
  {
    void operator()(OzmPropertyData_c *pData) const;
  };
  static OzmPropertyData_c *Create(const char *szDebugName);
  static void Copy(OzmPropertyData_c *pTo, const OzmPropertyData_c *pFrom);
  static constexpr const char *c_szEmptyName = "OzmCopyDataPropertyConnection_c::_pcEmptyOzmPropertyData";
  static constexpr const char *c_szPartName = "OzmCopyDataPropertyConnection_c::_apcOzmPropertyData";
};

// Compiled once, in OzmPropertyConnection.cpp.
extern template class OzmCopyDataConnection_tc<OzmPropertyConnection_c, OzmPropertyData_c,
                                               OzmPropertyDataCopyOps_s>;

class OzmCopyDataPropertyConnection_c
    : public OzmCopyDataConnection_tc<OzmPropertyConnection_c, OzmPropertyData_c, OzmPropertyDataCopyOps_s>
{
public:
  using OzmCopyDataConnection_tc::OzmCopyDataConnection_tc;

  bool StorePart(const OzmPropertyData_c &rData, int32_t nPart, int32_t) override;

  OzmPropertyData_c *GetPropertyData(int32_t nPart) { return GetPartData(nPart); }
  void GetValueRange(int32_t nPart, OzmPropertyConnectionValueRange_s *pRange);
};

class OzmShapeConnection_c : public OzmPropertyBaseConnection_c
{
public:
  OzmShapeConnection_c(OzmObj_c *pOwner, const OzmInputShapeDescriptor_c &rDescriptor, int32_t isAutoRequest,
                       int32_t isPostRequests, int32_t isDropStale);
  OzmShapeConnection_c(const OzmShapeConnection_c &rOther) = default;

  void SubscribeOzmPropertyBase(int64_t nObjID) override;
  void UnsubscribeOzmPropertyBase(int64_t nObjID) override;
  uint64_t CreateRequest() override;
  virtual bool StorePart(const OzmShapeDataBinary_c *, bool, int32_t) { return true; }
  virtual void SetRequestedShapeType(int32_t nTypeCode, uint8_t isAllowConversion);

  // "DeliverShapeData" in its fields: whether the data were stored.
  bool OnDeliverShapeData(uint64_t uHash, const OzmFullObjID_g &gFrom, int32_t nPart,
                          const OzmShapeDataBinary_c *pData);
  const OzmInputShapeDescriptor_c &GetDescriptor() const { return oDescriptor; }

protected:
  OzmInputShapeDescriptor_c oDescriptor;
};

// The part records of shape connections: the shape data model's, through the shape connection hooks.
struct OzmShapeDataCopyOps_s
{
  struct Deleter_s
  {
    void operator()(OzmShapeDataBinary_c *pData) const;
  };
  static OzmShapeDataBinary_c *Create(const char *szDebugName); // null without a shape data model
  static void Copy(OzmShapeDataBinary_c *pTo, const OzmShapeDataBinary_c *pFrom);
  static constexpr const char *c_szEmptyName = "OzmCopyDataShapeConnection_c::_pcEmptyShapeData";
  static constexpr const char *c_szPartName = "OzmCopyDataShapeConnection_c::_apcShapeData";
};

extern template class OzmCopyDataConnection_tc<OzmShapeConnection_c, OzmShapeDataBinary_c,
                                               OzmShapeDataCopyOps_s>;

class OzmCopyDataShapeConnection_c
    : public OzmCopyDataConnection_tc<OzmShapeConnection_c, OzmShapeDataBinary_c, OzmShapeDataCopyOps_s>
{
public:
  using OzmCopyDataConnection_tc::OzmCopyDataConnection_tc;
  OzmCopyDataShapeConnection_c(const OzmCopyDataShapeConnection_c &rOther) = default;
  ~OzmCopyDataShapeConnection_c() override;

  bool StorePart(const OzmShapeDataBinary_c *pData, bool isCheck, int32_t nPart) override;
  void SetRequestedShapeType(int32_t nTypeCode, uint8_t isAllowConversion) override;

  OzmShapeDataBinary_c *GetShapeData(int32_t nPart) { return GetPartData(nPart); }
};

// A data-flow object's shape input.
class OzmInputShape_c : public OzmCopyDataShapeConnection_c
{
public:
  using OzmCopyDataShapeConnection_c::OzmCopyDataShapeConnection_c;
  // The connection's current hash is not 0 and every part holds it.
  bool IsDataCurrent() const { return uCurrentHash != 0 && GetDeliveredHash() == uCurrentHash; }
};
