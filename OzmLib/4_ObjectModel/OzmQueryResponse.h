#pragma once
// Query responses: a synchronous question put to one object through the event system. The caller makes
// a context of the owner's query-response type, sets the target and the argument members, triggers the
// context's event on the target and reads the answers back from the same context; the owner class's
// handler of that event does the work.
//
// The declaring code registers its context type (derived from "OzmECQueryResponse") with its fields at
// offsets of its own choosing and describes its functions with a QueryResponseFunctions_c builder. The
// commit registers every argument and result as a member of the context type named
// "<function>_<index>_<argument>", so clients bind them by name; several functions may describe one field.
//
// Declarations run during type registration on the initialising thread; the map is not locked and only
// read afterwards. A query runs synchronously on the thread that owns the context and the target.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "5_ProxyInterface/OzmObjectInterfaces.h"

class OzmSubObjTypeContext_c;

// The common context of every query ("OzmECQueryResponse", event "QueryResponse").
class OzmECQueryResponse_c : public OzmEC_tc<OzmECQueryResponse_c>
{
public:
  static void RegisterProperties(); // "oTargetObject"

  int64_t oTargetObject = -1; // the object that is queried
};

// A concrete query-response context: type "OzmEC" + name (base "OzmECQueryResponse", category
// "ProxyLib") with its own event type named name.
template <typename DERIVED> class OzmECQueryResponse_tc : public OzmObj_tc<DERIVED, OzmECQueryResponse_c>
{
public:
  OzmECQueryResponse_tc() { this->eOriginalEventType = s_uEventType; }

  static uint16_t GetEventType() { return s_uEventType; }
  static const char *GetTypeName() { return s_oNames.aTypeName; }

  // Registers the type with its allocator and the event, then DERIVED::RegisterProperties.
  static void RegisterClass(const char *szName, const char *szDescription)
  {
    OzmEC_FillNames(s_oNames, szName);
    const uint16_t uType = OzmEC_RegisterContextType(s_oNames.aTypeName, OzmECQueryResponse_c::GetTypeName(),
                                                     (uint32_t)sizeof(DERIVED), s_oNames.aTypeName,
                                                     s_oNames.aTypeName, szDescription, "ProxyLib",
                                                     &OzmObj_tc<DERIVED, OzmECQueryResponse_c>::Alloc);
    OzmObj_tc<DERIVED, OzmECQueryResponse_c>::SetStaticOzmObjType(uType);
    s_uEventType = OzmEventType_Register(szName, uType, 0);
    DERIVED::RegisterProperties();
  }
  static void UnregisterClass()
  {
    OzmEC_UnregisterContextClass(OzmObj_tc<DERIVED, OzmECQueryResponse_c>::GetStaticOzmObjTypeSlot(),
                                 &s_uEventType);
  }
  static void RegisterProperties() {}

private:
  static inline uint16_t s_uEventType = 0;
  static inline OzmECRegistration_s s_oNames = {};
};

// One argument or result of a query-response function.
class QueryResponseFunctionArg_c : public Ozm::KavraLib::IQueryResponseFunctionArgDescriptor
{
public:
  const char *GetName() const override { return sName.GetNonNullBuffer(); }
  // Looked up by the registered name on the context type at every call; null before the commit.
  const Ozm::KavraLib::IPropertyDescriptor *GetSubObjType() const override;

  uint16_t uContextTypeID = 0; // once committed
  OzmString_c sRegisteredName; // "<function>_<index>_<argument>" once committed
  OzmString_c sValueTypeName;
  OzmString_c sName;
  OzmString_c sDescription;
  int64_t nOffset = 0; // of the field in the context object
  int32_t nFlags = 0;  // 0: OZMFUNCTIONARG_DEFAULT_FLAGS
  OzmSubObjTypeContext_c *pTypeContext = nullptr;
};

class QueryResponseFunction_c : public Ozm::KavraLib::IQueryResponseFunctionDescriptor
{
public:
  QueryResponseFunction_c();
  const char *GetName() const override { return sName.GetTextOrNull(); }
  const char *GetDescription() const override { return sDescription.GetTextOrNull(); }
  int32_t GetArgumentCount() const override { return lcArguments.GetCount(); }
  const Ozm::KavraLib::IQueryResponseFunctionArgDescriptor *GetArgument(int32_t nIndex) const override;
  const Ozm::KavraLib::IQueryResponseFunctionArgDescriptor *GetResult() const override { return &oResult; }

  OzmGrowingList_tc<QueryResponseFunctionArg_c> lcArguments;
  QueryResponseFunctionArg_c oResult; // "void" "Response" at offset 0 until SetResult
  OzmString_c sName;
  OzmString_c sDescription;
  bool isResultSet = false;
};

// The query-response functions of one owner type.
class QueryResponseFunctionsBase_c : public Ozm::KavraLib::IObjectTypeQueryResponseDescriptor
{
public:
  QueryResponseFunctionsBase_c() : lcFunctions("lcFunctions") {}
  QueryResponseFunctionsBase_c(const QueryResponseFunctionsBase_c &rOther) = default;
  ~QueryResponseFunctionsBase_c() override = default;

  // IObjectTypeQueryResponseDescriptor
  const Ozm::KavraLib::IObjectTypeDescriptor *GetObjectType() const override;
  const Ozm::KavraLib::IObjectTypeDescriptor *GetQueryResponseType() const override;
  int32_t GetFunctionCount() const override { return lcFunctions.GetCount(); }
  const Ozm::KavraLib::IQueryResponseFunctionDescriptor *GetFunction(int32_t nIndex) const override;
  Ozm::KavraLib::IOzmObj *CreateQueryResponse() const override;
  void DeleteQueryResponse(Ozm::KavraLib::IOzmObj *pContext) const override;
  int32_t ExecuteQueryResponse(Ozm::KavraLib::IOzmObj *pContext,
                               Ozm::KavraLib::IOzmObj *pTarget) const override;

  OzmGrowingList_tc<QueryResponseFunction_c> lcFunctions;
  OzmString_c sName;            // the query-response name, which is also the event name
  OzmString_c sContextTypeName; // "OzmEC" + name
  uint16_t uContextTypeID = 0;  // once committed
  uint16_t uOwnerTypeID = 0;    // the type whose objects answer
  bool isRegistered = false;
};

// The declaration. The owner type, the context type and its event type are registered before. The
// destructor commits (Commit may run earlier; it runs once): it registers the members and keeps a copy
// in the map. A second set for an owner that has one is not kept.
class QueryResponseFunctions_c : public QueryResponseFunctionsBase_c
{
public:
  QueryResponseFunctions_c(const char *szName, const char *szOwnerTypeName);
  ~QueryResponseFunctions_c() override { Commit(); }
  QueryResponseFunctions_c(const QueryResponseFunctions_c &) = delete;
  QueryResponseFunctions_c &operator=(const QueryResponseFunctions_c &) = delete;

  void AddFunction(const char *szName, const char *szDescription);
  // To the function added last. A function without a value declares a "void" result named after itself
  // with an empty description: it becomes an "ActionBOOL" member that requests the function.
  void AddArgument(const char *szValueTypeName, int64_t nOffset, const char *szName,
                   const char *szDescription, int32_t nFlags, OzmSubObjTypeContext_c *pTypeContext);
  void SetResult(const char *szValueTypeName, int64_t nOffset, const char *szName, const char *szDescription,
                 int32_t nFlags, OzmSubObjTypeContext_c *pTypeContext);
  void Commit();
};

// Start-up (base library, before any owner declares query responses): "OzmECQueryResponse" with
// "oTargetObject" and the event "QueryResponse". Shut-down: every committed set, then the type and
// the event.
void OzmECQueryResponse_RegisterClass();
void OzmECQueryResponse_UnregisterClass();
void OzmQueryResponse_DeleteAll();

// The set committed for exactly this type (query responses are not inherited), or null.
const QueryResponseFunctionsBase_c *OzmQueryResponse_FindByOwnerType(uint16_t uOwnerTypeID);
