#pragma once
// Remote object references: a member that points at an object that may live in another thread or another
// application instance of the workgroup, by full object id. The member keeps the list of candidates (objects
// of a required base type in the main threads of all workgroup applications), which it asks for with
// "RequestRemoteObjDescList" and receives with "DeliverRemoteObjDescList"; its owner is subscribed to the
// deletion and id change of every candidate; old and new targets hear of a change of the choice
// ("ChangeRemoteObjRefCount").
//
// Everything runs on the thread that owns the object; other threads and instances are reached only through
// posted events. No locks.

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmFullObjID.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

#include <cstdint>

class OzmObj_c;
class OzmSubObjType_c;

// One candidate.
class OzmRemoteObjDesc_c
{
public:
  OzmFullObjID_g gObj;
  OzmString_c cVisibleName;
};
typedef OzmGrowingList_tc<OzmRemoteObjDesc_c, int32_t, 4> OzmRemoteObjDescGrowingList_t;

// The member context that names the required base type of the candidates.
class OzmRemoteObjRefSubObjContext_c : public OzmSubObjTypeContext_c
{
public:
  explicit OzmRemoteObjRefSubObjContext_c(const char *szBaseType) : szBaseObjType(szBaseType) {}
  const char *szBaseObjType;
};

// The member. Only gObj is published as the value ("OzmRemoteObjRef"); the candidate list is published as a
// second member, the internal name followed by "Present".
class OzmRemoteObjRef_c
{
public:
  OzmRemoteObjRef_c();
  ~OzmRemoteObjRef_c();
  OzmRemoteObjRef_c(const OzmRemoteObjRef_c &) = delete;
  OzmRemoteObjRef_c &operator=(const OzmRemoteObjRef_c &) = delete;

  // Registers the two members on the owner type at the member's position.
  static void RegisterMember(const char *szOwnerType, int32_t nPosition, const char *szInternalName,
                             const char *szDisplayName, const char *szDescription, int32_t nFlags,
                             const char *szCategory, OzmRemoteObjRefSubObjContext_c *pContext);

  bool IsNull() const { return gObj.nObjID == -1; }
  void Set(int64_t nThreadID, int64_t nObjID) { gObj.Set(nThreadID, nObjID); }
  void Reset();
  OzmObj_c *GetOwner(); // the owner object in the calling thread, or null
  void ResolveOwner();

  // Asks the main threads of the workgroup for the candidates.
  void RequestList();
  // RequestList when none was made yet or the last is more than 3000 ms old; nothing while the thread
  // reads objects from a text.
  void RequestListIfStale();
  // The target change told to the old and the new target, then the staleness test; once at a time.
  void Update();
  void SyncRefCounts();
  void Subscribe(const OzmRemoteObjDesc_c &rCandidate);
  void UnsubscribeAll();
  // Drops the candidate with that full id and the owner's subscription to it.
  void RemoveCandidate(const OzmFullObjID_g &gObject);

  const OzmRemoteObjDescGrowingList_t &GetCandidates() const { return lcCandidates; }
  OzmRemoteObjDescGrowingList_t &GetCandidates() { return lcCandidates; }
  int32_t GetDisplacement() const { return nDisplacement; }

  // The fields, in their order.
  const char *szLabel = "(OzmRemoteObjRef_c)";
  OzmFullObjID_g gObj;
  OzmRemoteObjDescGrowingList_t lcCandidates{"_lcOzmRemoteObjDesc"};
  OzmFullObjID_g gPrevious;
  int64_t nOwnerID = -1;
  int32_t nDisplacement = -1;
  const OzmRemoteObjRefSubObjContext_c *pMemberContext = nullptr;
  uint32_t uLastRequestMs = 0;
  int32_t isInUpdate = 0;
  OzmGrowingList_tc<OzmFullObjID_g, int32_t, 0> lgSubscribe{"_lgSubscribe"};
};

class OzmECRequestRemoteObjDescList_c : public OzmEC_tc<OzmECRequestRemoteObjDescList_c, OzmECTwoWay_c>
{
public:
  static void RegisterProperties();
  OzmString_c cBaseObjType;
  int32_t iReplyToDisplacement = -1;
};

class OzmECDeliverRemoteObjDescList_c : public OzmEC_tc<OzmECDeliverRemoteObjDescList_c>
{
public:
  static void RegisterProperties();
  int32_t iReplyToDisplacement = -1;
  OzmRemoteObjDescGrowingList_t lcRemoteObjDesc{"_lcOzmRemoteObjDesc"};
};

class OzmECChangeRemoteObjRefCount_c : public OzmEC_tc<OzmECChangeRemoteObjRefCount_c>
{
public:
  static void RegisterProperties();
  OzmFullObjID_g gUser;
  int32_t iUserDisplacement = -1;
  int32_t isIncRefCount = 0;
};

// The engine module's registration step (first type "OzmRemoteObjDesc") and its reverse.
void OzmRemoteObjRef_RegisterTypes();
void OzmRemoteObjRef_UnregisterTypes();
