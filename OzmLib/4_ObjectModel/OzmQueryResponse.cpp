#include "4_ObjectModel/OzmQueryResponse.h"

#include <cstddef>
#include <memory>

#include "2_Misc/OzmDebug.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjFunctions.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static const char *const c_szSource = "4_ObjectModel\\OzmQueryResponse";

namespace {

// Committed sets by owner type id; the map owns them.
QueryResponseFunctionsBase_c *g_apByOwner[OZMOBJTYPE_CAPACITY] = {};

void FillArgument(QueryResponseFunctionArg_c &rArgument, const char *szValueTypeName, int64_t nOffset,
                  const char *szName, const char *szDescription, int32_t nFlags,
                  OzmSubObjTypeContext_c *pTypeContext)
{
  rArgument.sValueTypeName.Assign(szValueTypeName);
  rArgument.nOffset = nOffset;
  rArgument.sName.Assign(szName);
  rArgument.sDescription.Assign(szDescription);
  rArgument.nFlags = nFlags;
  rArgument.pTypeContext = pTypeContext;
}

OzmString_c MemberName(const OzmString_c &sPrefix, const QueryResponseFunctionArg_c &rArgument)
{
  OzmString_c sMember(sPrefix);
  sMember.Add(rArgument.sName);
  return sMember;
}

// A field must lie inside the context, past the event-context part that the engine itself maintains.
void CheckField(const QueryResponseFunctionsBase_c &rSet, const QueryResponseFunctionArg_c &rArgument,
                const OzmString_c &sPrefix)
{
  const OzmObjType_c *pContextType = OzmObjType_GetObjType(rSet.uContextTypeID);
  const uint16_t uValueType = OzmObjType_FindIDByName(rArgument.sValueTypeName.GetNonNullBuffer(), 0);
  const int64_t nSize =
      OzmObjType_GetObjType(uValueType) ? OzmObjType_GetObjType(uValueType)->GetObjectSize() : 0;
  if (rArgument.nOffset < (int64_t)sizeof(OzmEC_c) ||
      rArgument.nOffset + nSize > pContextType->GetObjectSize())
    OZM_ERROR(c_szSource, "Query response %s: %s at offset %lld is no field of %s",
              rSet.sName.GetNonNullBuffer(), MemberName(sPrefix, rArgument).GetNonNullBuffer(),
              (long long)rArgument.nOffset, pContextType->GetName());
}

void RegisterMember(const QueryResponseFunctionsBase_c &rSet, QueryResponseFunctionArg_c &rArgument,
                    const OzmString_c &sPrefix, int32_t nExtraFlags)
{
  const uint16_t uValueType = OzmObjType_FindIDByName(rArgument.sValueTypeName.GetNonNullBuffer(), 0);
  const OzmString_c sMember = MemberName(sPrefix, rArgument);
  OzmObjType_AddSubObjByIDs(
      rSet.uContextTypeID, uValueType, (int32_t)rArgument.nOffset, sMember.GetNonNullBuffer(),
      sMember.GetNonNullBuffer(), rArgument.sDescription.GetNonNullBuffer(),
      (rArgument.nFlags ? rArgument.nFlags : OZMFUNCTIONARG_DEFAULT_FLAGS) | nExtraFlags, "Behavior",
      rArgument.pTypeContext, nullptr);
  rArgument.uContextTypeID = rSet.uContextTypeID;
  rArgument.sRegisteredName = sMember;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The common context

void OzmECQueryResponse_c::RegisterProperties()
{
  OzmObjType_AddSubObj(GetTypeName(), "OzmObjRef", (int32_t)offsetof(OzmECQueryResponse_c, oTargetObject),
                       "oTargetObject", "Target object", "The object that will be queried", 0x124E00, "Data",
                       nullptr, nullptr);
}

void OzmECQueryResponse_RegisterClass()
{
  OzmECQueryResponse_c::RegisterClass(
      "QueryResponse", "This event is triggered on an object to perform a query operation.", "Abstract");
}

void OzmECQueryResponse_UnregisterClass()
{
  OzmQueryResponse_DeleteAll();
  OzmECQueryResponse_c::UnregisterClass();
}

void OzmQueryResponse_DeleteAll()
{
  for (QueryResponseFunctionsBase_c *&p : g_apByOwner) {
    delete p;
    p = nullptr;
  }
}

const QueryResponseFunctionsBase_c *OzmQueryResponse_FindByOwnerType(uint16_t uOwnerTypeID)
{
  return uOwnerTypeID < OZMOBJTYPE_CAPACITY ? g_apByOwner[uOwnerTypeID] : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Records

const Ozm::KavraLib::IPropertyDescriptor *QueryResponseFunctionArg_c::GetSubObjType() const
{
  const OzmObjType_c *pType = uContextTypeID ? OzmObjType_GetObjType(uContextTypeID) : nullptr;
  return pType ? pType->FindSubObjByName(sRegisteredName.GetNonNullBuffer()) : nullptr;
}

QueryResponseFunction_c::QueryResponseFunction_c() : lcArguments("lcArguments")
{
  FillArgument(oResult, "void", 0, "Response", "Undocumented", 0, nullptr);
}

const Ozm::KavraLib::IQueryResponseFunctionArgDescriptor *
QueryResponseFunction_c::GetArgument(int32_t nIndex) const
{
  return nIndex >= 0 && nIndex < lcArguments.GetCount() ? &lcArguments[nIndex] : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The descriptor set

const Ozm::KavraLib::IObjectTypeDescriptor *QueryResponseFunctionsBase_c::GetObjectType() const
{
  return OzmObjType_GetObjType(uOwnerTypeID);
}

const Ozm::KavraLib::IObjectTypeDescriptor *QueryResponseFunctionsBase_c::GetQueryResponseType() const
{
  return uContextTypeID ? OzmObjType_GetObjType(uContextTypeID) : nullptr;
}

// An index outside the list answers null: the caller may come from another library.
const Ozm::KavraLib::IQueryResponseFunctionDescriptor *
QueryResponseFunctionsBase_c::GetFunction(int32_t nIndex) const
{
  return nIndex >= 0 && nIndex < lcFunctions.GetCount() ? &lcFunctions[nIndex] : nullptr;
}

Ozm::KavraLib::IOzmObj *QueryResponseFunctionsBase_c::CreateQueryResponse() const
{
  if (!isRegistered || !OzmObjType_GetObjType(uContextTypeID)) return nullptr;
  return OzmObj_Create(nullptr, uContextTypeID);
}

void QueryResponseFunctionsBase_c::DeleteQueryResponse(Ozm::KavraLib::IOzmObj *pContext) const
{
  OzmObj_c *pObj = static_cast<OzmObj_c *>(pContext);
  if (pObj && uContextTypeID && OzmObjType_IsKindOf(pObj->GetOzmObjType(), uContextTypeID))
    OzmObj_DeleteOzmObj(pObj, 1);
}

int32_t QueryResponseFunctionsBase_c::ExecuteQueryResponse(Ozm::KavraLib::IOzmObj *pContext,
                                                           Ozm::KavraLib::IOzmObj *pTarget) const
{
  OzmObj_c *pObj = static_cast<OzmObj_c *>(pContext);
  if (!pObj || !pTarget || !uContextTypeID || !OzmObjType_IsKindOf(pObj->GetOzmObjType(), uContextTypeID))
    return -1;
  OzmEC_c::TriggerOnTarget(static_cast<OzmEC_c *>(pObj), static_cast<OzmObj_c *>(pTarget), 0);
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// The builder

QueryResponseFunctions_c::QueryResponseFunctions_c(const char *szName, const char *szOwnerTypeName)
{
  sName.Assign(szName);
  sContextTypeName.Assign("OzmEC");
  sContextTypeName.Add(szName);
  uOwnerTypeID = OzmObjType_FindIDByName(szOwnerTypeName, 0);
}

void QueryResponseFunctions_c::AddFunction(const char *szName, const char *szDescription)
{
  QueryResponseFunction_c *pFunction = lcFunctions.AddNew();
  pFunction->sName.Assign(szName);
  pFunction->sDescription.Assign(szDescription);
}

void QueryResponseFunctions_c::AddArgument(const char *szValueTypeName, int64_t nOffset, const char *szName,
                                           const char *szDescription, int32_t nFlags,
                                           OzmSubObjTypeContext_c *pTypeContext)
{
  if (!lcFunctions.GetCount())
    OZM_ERROR(c_szSource, "Query response %s: argument %s before any function", sName.GetNonNullBuffer(),
              szName ? szName : "");
  FillArgument(*lcFunctions.GetLast()->lcArguments.AddNew(), szValueTypeName, nOffset, szName, szDescription,
               nFlags, pTypeContext);
}

void QueryResponseFunctions_c::SetResult(const char *szValueTypeName, int64_t nOffset, const char *szName,
                                         const char *szDescription, int32_t nFlags,
                                         OzmSubObjTypeContext_c *pTypeContext)
{
  if (!lcFunctions.GetCount())
    OZM_ERROR(c_szSource, "Query response %s: result %s before any function", sName.GetNonNullBuffer(),
              szName ? szName : "");
  QueryResponseFunction_c &rFunction = *lcFunctions.GetLast();
  FillArgument(rFunction.oResult, szValueTypeName, nOffset, szName, szDescription, nFlags, pTypeContext);
  rFunction.isResultSet = true;
}

void QueryResponseFunctions_c::Commit()
{
  if (isRegistered) return;
  isRegistered = true; // the builder commits once, whatever follows
  std::unique_ptr<QueryResponseFunctionsBase_c> pSet(new QueryResponseFunctionsBase_c(*this));
  pSet->isRegistered = false;
  pSet->uContextTypeID = OzmObjType_FindIDByName(sContextTypeName.GetNonNullBuffer(), 0);
  auto Prefix = [](const QueryResponseFunction_c &rFunction, int32_t i) {
    OzmString_c sPrefix(rFunction.sName);
    sPrefix.Add("_");
    sPrefix.Add(i);
    sPrefix.Add("_");
    return sPrefix;
  };
  // Checked first: a broken declaration registers nothing.
  for (int32_t i = 0; i < pSet->lcFunctions.GetCount(); ++i) {
    QueryResponseFunction_c &rFunction = pSet->lcFunctions[i];
    // Without a result the member would land on the object's own header.
    if (!rFunction.isResultSet)
      OZM_ERROR(c_szSource, "Query response %s: function %s declares no result", sName.GetNonNullBuffer(),
                rFunction.sName.GetNonNullBuffer());
    QueryResponseFunctionArg_c &rResult = rFunction.oResult;
    if (rResult.sValueTypeName == "void") rResult.sValueTypeName.Assign("ActionBOOL");
    const OzmString_c sPrefix = Prefix(rFunction, i);
    for (int32_t a = 0; a < rFunction.lcArguments.GetCount(); ++a)
      CheckField(*pSet, rFunction.lcArguments[a], sPrefix);
    CheckField(*pSet, rResult, sPrefix);
  }
  for (int32_t i = 0; i < pSet->lcFunctions.GetCount(); ++i) {
    QueryResponseFunction_c &rFunction = pSet->lcFunctions[i];
    QueryResponseFunctionArg_c &rResult = rFunction.oResult;
    if (!rResult.sDescription.IsEmpty()) rResult.sDescription.Prepend(" RETURNS:");
    rResult.sDescription.Prepend(rFunction.sDescription);
    const OzmString_c sPrefix = Prefix(rFunction, i);
    for (int32_t a = 0; a < rFunction.lcArguments.GetCount(); ++a)
      RegisterMember(*pSet, rFunction.lcArguments[a], sPrefix, OZMSUBOBJ_NOT_READABLE);
    RegisterMember(*pSet, rResult, sPrefix, OZMSUBOBJ_READONLY);
  }
  pSet->isRegistered = true;
  if (!g_apByOwner[uOwnerTypeID]) g_apByOwner[uOwnerTypeID] = pSet.release(); // else the first set stays
}
