#include "4_ObjectModel/OzmObjFunctions.h"

#include <cstdio>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

static const char *const c_szSource = "4_ObjectModel\\OzmObjFunctions";

namespace {

uint16_t g_uCallTypeID = 0; // "OzmFunctionCall"

// Committed descriptors by call type id and by owner type id. Every descriptor is in the call-type map,
// which owns it; the owner map holds the first one committed for each owner.
OzmObjFunctionsBase_c *g_apByCallType[OZMOBJTYPE_CAPACITY] = {};
const OzmObjFunctionsBase_c *g_apByOwner[OZMOBJTYPE_CAPACITY] = {};

OzmGrowingList_tc<OzmObjFunctionsBase_c::OzmObjFunctionDelegate_c *> *g_plDelegates = nullptr;

const char *TypeName(uint16_t uTypeID)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
  return pType ? pType->GetName() : "(unregistered type)";
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// OzmFunctionCall_c

void *OzmFunctionCall_c::operator new(size_t nSize)
{
  return OzmMem_MallocFn(nSize);
}

void OzmFunctionCall_c::operator delete(void *p)
{
  OzmMem_FreeFn(p);
}

OzmFunctionCall_c::~OzmFunctionCall_c()
{
  // A descriptor that is gone took its layout along: the blocks are then left as they are.
  if (!isArgumentsConstructed || !pDescriptor ||
      OzmObjFunctions_FindByCallType(GetOzmObjType()) != pDescriptor)
    return;
  isArgumentsConstructed = 0;
  for (int32_t j = pDescriptor->GetFunctionCount() - 1; j >= 0; --j) {
    const OzmObjFunctionsBase_c::FunctionRecord_c &rFunction = pDescriptor->GetFunctionRecord(j);
    if (rFunction.pFinaliser) rFunction.pFinaliser((char *)this + rFunction.nBlockOffset);
  }
}

void OzmFunctionCall_c::Alloc(OzmObj_c *, OzmEC_c *pContext)
{
  OzmObj_StoreAllocated(pContext, new OzmFunctionCall_c());
}

void *OzmFunctionCall_c::GetArguments(int32_t nIndex) const
{
  if (!pDescriptor || nIndex < 0 || nIndex >= pDescriptor->GetFunctionCount()) return nullptr;
  return (char *)this + pDescriptor->GetFunctionRecord(nIndex).nBlockOffset;
}

void *OzmFunctionCall_c::FindArgument(const char *szName, uint16_t uValueTypeID) const
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(GetOzmObjType());
  const OzmSubObjType_c *pMember = pType && szName ? pType->FindSubObjByName(szName) : nullptr;
  if (!pMember || !OzmObjType_IsKindOf(pMember->GetTypeID(), uValueTypeID)) return nullptr;
  return (char *)this + pMember->GetOffset();
}

// ---------------------------------------------------------------------------------------------------
// Records

const Ozm::KavraLib::IPropertyDescriptor *OzmObjFunctionsBase_c::ArgumentRecord_c::GetSubObjType() const
{
  return pSubObjType;
}

const Ozm::KavraLib::IFunctionArgDescriptor *
OzmObjFunctionsBase_c::FunctionRecord_c::GetArgument(int32_t nIndex) const
{
  return nIndex >= 0 && nIndex < lcArguments.GetCount() ? &lcArguments[nIndex] : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// OzmObjFunctionsBase_c

OzmObjFunctionsBase_c::OzmObjFunctionsBase_c(uint16_t uOwnerTypeID) : m_uOwnerTypeID(uOwnerTypeID) {}

const Ozm::KavraLib::IObjectTypeDescriptor *OzmObjFunctionsBase_c::GetObjectType() const
{
  return OzmObjType_GetObjType(m_uOwnerTypeID);
}

const Ozm::KavraLib::IObjectTypeDescriptor *OzmObjFunctionsBase_c::GetFunctionCallType() const
{
  return m_uCallTypeID ? OzmObjType_GetObjType(m_uCallTypeID) : nullptr;
}

const Ozm::KavraLib::IFunctionDescriptor *OzmObjFunctionsBase_c::GetFunction(int32_t nIndex) const
{
  return nIndex >= 0 && nIndex < m_lcFunctions.GetCount() ? &m_lcFunctions[nIndex] : nullptr;
}

Ozm::KavraLib::IOzmObj *
OzmObjFunctionsBase_c::CreateFunctionCall(const Ozm::KavraLib::IFunctionDescriptor *pFunction) const
{
  for (int32_t i = 0; pFunction && i < m_lcFunctions.GetCount(); ++i)
    if (&m_lcFunctions[i] == pFunction) return CreateFunctionCallByIndex(i);
  return nullptr;
}

// A call for an index outside the list could only fail later, so it is not made.
Ozm::KavraLib::IOzmObj *OzmObjFunctionsBase_c::CreateFunctionCallByIndex(int32_t nIndex) const
{
  if (!m_isRegistered || !m_uCallTypeID || !OzmObjType_GetObjType(m_uCallTypeID) || nIndex < 0 ||
      nIndex >= m_lcFunctions.GetCount())
    return nullptr;
  OzmObj_c *pObj = OzmObj_Create(nullptr, m_uCallTypeID);
  OzmFunctionCall_c *pCall = static_cast<OzmFunctionCall_c *>(pObj);
  pCall->nFunctionIndex = nIndex;
  return pCall;
}

OzmFunctionCall_c *OzmObjFunctionsBase_c::CreateFunctionCallByName(const char *szName) const
{
  const int32_t nIndex = FindFunction(szName);
  return nIndex >= 0
             ? static_cast<OzmFunctionCall_c *>(static_cast<OzmObj_c *>(CreateFunctionCallByIndex(nIndex)))
             : nullptr;
}

// Only call objects of this set are deleted here: any other object stays with its owner.
void OzmObjFunctionsBase_c::DeleteFunctionCall(Ozm::KavraLib::IOzmObj *pCall) const
{
  OzmObj_c *pObj = static_cast<OzmObj_c *>(pCall);
  if (pObj && m_uCallTypeID && pObj->GetOzmObjType() == m_uCallTypeID) OzmObj_DeleteOzmObj(pObj, 1);
}

Ozm::KavraLib::IOzmObj *OzmObjFunctionsBase_c::InvokeFunction(Ozm::KavraLib::IOzmObj *pCall,
                                                              Ozm::KavraLib::IOzmObj *pTarget) const
{
  const char *szOwner = TypeName(m_uOwnerTypeID);
  if (!pCall) return OzmECException_c::CreateArgumentNull("function call");
  OzmObj_c *pCallObj = static_cast<OzmObj_c *>(pCall);
  char aText[512];
  if (!m_uCallTypeID || pCallObj->GetOzmObjType() != m_uCallTypeID) {
    snprintf(aText, sizeof(aText), "A %s object is no call of the functions of %s",
             TypeName(pCallObj->GetOzmObjType()), szOwner);
    return OzmECException_c::CreateInvalidArgument(aText);
  }
  OzmFunctionCall_c *pFunctionCall = static_cast<OzmFunctionCall_c *>(pCallObj);
  const int32_t nIndex = pFunctionCall->nFunctionIndex;
  if (nIndex < 0 || nIndex >= m_lcFunctions.GetCount()) {
    snprintf(aText, sizeof(aText), "%s has no function %d", szOwner, nIndex);
    return OzmECException_c::CreateArgumentOutOfRange(aText);
  }
  if (!pFunctionCall->isArgumentsConstructed)
    return OzmECException_c::CreateInvalidOperation("The arguments of the call were never constructed");
  if (!pTarget) return OzmECException_c::CreateArgumentNull("target");
  OzmObj_c *pTargetObj = static_cast<OzmObj_c *>(pTarget);
  if (!OzmObjType_IsKindOf(pTargetObj->GetOzmObjType(), m_uOwnerTypeID)) {
    snprintf(aText, sizeof(aText), "The target of %s.%s is a %s, not a %s", szOwner,
             m_lcFunctions[nIndex].GetName(), TypeName(pTargetObj->GetOzmObjType()), szOwner);
    return OzmECException_c::CreateInvalidArgument(aText);
  }

  const FunctionRecord_c &rFunction = m_lcFunctions[nIndex];
  pFunctionCall->nTargetID = pTarget->GetScopedID();
  // Whatever the thread had noted before belongs to someone else, not to this function.
  OzmObj_ClearErrorMessage();
  rFunction.pDelegate->Call(pTargetObj, (char *)pFunctionCall + rFunction.nBlockOffset);
  return OzmECException_c::CreateFromThreadError();
}

int32_t OzmObjFunctionsBase_c::FindFunction(const char *szName) const
{
  if (!szName) return -1;
  for (int32_t i = 0; i < m_lcFunctions.GetCount(); ++i)
    if (m_lcFunctions[i].sName == OzmBasicStringKey(szName)) return i;
  return -1;
}

void OzmObjFunctionsBase_c::AppendFunction(const char *szName, const char *szDescription,
                                           OzmObjFunctionDelegateMember_c *pDelegate, int32_t nBlockSize,
                                           int32_t nBlockAlignment, BlockFn_t pInitialiser,
                                           BlockFn_t pFinaliser)
{
  OzmObjFunctions_AddDelegate(pDelegate);
  if (m_isRegistered)
    OZM_ERROR(c_szSource, "Function %s declared for %s after its functions were registered",
              szName ? szName : "", TypeName(m_uOwnerTypeID));
  FunctionRecord_c *pFunction = m_lcFunctions.AddNew();
  pFunction->sName.Assign(szName);
  pFunction->sDescription.Assign(szDescription);
  pFunction->pDelegate = pDelegate;
  pFunction->nBlockSize = nBlockSize;
  pFunction->nBlockAlignment = nBlockAlignment > 0 ? nBlockAlignment : 1;
  pFunction->pInitialiser = pInitialiser;
  pFunction->pFinaliser = pFinaliser;
  m_pLastDelegate = pDelegate;
}

void OzmObjFunctionsBase_c::AddArgument(const char *szName, const char *szDescription,
                                        const char *szValueTypeName, int32_t nRelativeOffset, bool isInput,
                                        bool isOutput, OzmSubObjTypeContext_c *pTypeContext, int32_t nFlags)
{
  const char *szOwner = TypeName(m_uOwnerTypeID);
  if (m_isRegistered || m_lcFunctions.GetCount() == 0)
    OZM_ERROR(c_szSource, "Argument %s of %s declared %s", szName ? szName : "", szOwner,
              m_isRegistered ? "after the functions were registered" : "before any function");
  FunctionRecord_c &rFunction = *m_lcFunctions.GetLast();
  const uint16_t uValueType = OzmObjType_FindIDByName(szValueTypeName, 0);
  const int64_t nSize =
      OzmObjType_GetObjType(uValueType) ? OzmObjType_GetObjType(uValueType)->GetObjectSize() : 0;
  if (nRelativeOffset < 0 || nRelativeOffset + nSize > rFunction.nBlockSize)
    OZM_ERROR(c_szSource, "Argument %s of %s.%s lies outside the function's argument structure",
              szName ? szName : "", szOwner, rFunction.GetName());
  const int32_t k = rFunction.lcArguments.GetCount();
  if (m_pLastDelegate && k < m_pLastDelegate->nArgumentCount) {
    // The member function reads the value as its parameter type: the widths must agree.
    if (nSize && m_pLastDelegate->aArgumentSizes[k] != (uint32_t)nSize)
      OZM_ERROR(c_szSource, "Argument %s of %s.%s: %s has %lld bytes, the parameter %u", szName ? szName : "",
                szOwner, rFunction.GetName(), szValueTypeName, (long long)nSize,
                m_pLastDelegate->aArgumentSizes[k]);
    m_pLastDelegate->aArgumentOffsets[k] = nRelativeOffset;
  }
  ArgumentRecord_c *pArgument = rFunction.lcArguments.AddNew();
  pArgument->sName.Assign(szName);
  pArgument->sDescription.Assign(szDescription);
  pArgument->sValueTypeName.Assign(szValueTypeName);
  pArgument->nRelativeOffset = nRelativeOffset;
  pArgument->nFlags = nFlags;
  pArgument->pTypeContext = pTypeContext;
  pArgument->isInput = isInput;
  pArgument->isOutput = isOutput;
}

void OzmObjFunctionsBase_c::RegisterFunctionsType()
{
  if (m_isRegistered || m_isCommitStarted) return;
  m_isCommitStarted = true;
  const OzmObjType_c *pOwner = OzmObjType_GetObjType(m_uOwnerTypeID);
  if (!pOwner)
    OZM_ERROR(c_szSource, "Functions declared for type %u, which is not registered",
              (unsigned)m_uOwnerTypeID);
  if (!g_uCallTypeID || !OzmObjType_GetObjType(g_uCallTypeID))
    OZM_ERROR(c_szSource, "Functions of %s: \"OzmFunctionCall\" is not registered", pOwner->GetName());

  // Blocks follow the call's own members, each at its structure's alignment.
  int64_t nOffset = (int64_t)sizeof(OzmFunctionCall_c);
  for (int32_t j = 0; j < m_lcFunctions.GetCount(); ++j) {
    FunctionRecord_c &rFunction = m_lcFunctions[j];
    const OzmObjFunctionDelegateMember_c *pMember =
        dynamic_cast<const OzmObjFunctionDelegateMember_c *>(rFunction.pDelegate);
    if (pMember && pMember->nArgumentCount > rFunction.lcArguments.GetCount())
      OZM_ERROR(c_szSource, "Function %s of %s takes %d arguments but declares %d", rFunction.GetName(),
                pOwner->GetName(), pMember->nArgumentCount, rFunction.lcArguments.GetCount());
    nOffset =
        (nOffset + rFunction.nBlockAlignment - 1) / rFunction.nBlockAlignment * rFunction.nBlockAlignment;
    rFunction.nBlockOffset = (int32_t)nOffset;
    for (int32_t a = 0; a < rFunction.lcArguments.GetCount(); ++a)
      rFunction.lcArguments[a].nAbsoluteOffset =
          rFunction.nBlockOffset + rFunction.lcArguments[a].nRelativeOffset;
    nOffset += rFunction.nBlockSize;
    if (nOffset > INT32_MAX)
      OZM_ERROR(c_szSource, "Functions of %s: the call is too large", pOwner->GetName());
  }
  m_nCallSize = (int32_t)nOffset;

  OzmString_c sName(pOwner->GetName());
  sName.Add("Functions");
  m_uCallTypeID = OzmObjType_RegisterWithBaseID(sName.GetNonNullBuffer(), g_uCallTypeID,
                                                (uint32_t)m_nCallSize, sName.GetNonNullBuffer(),
                                                sName.GetNonNullBuffer(), "", "ProxyLib", nullptr);
  OzmObjType_SetEventHandlerByID(m_uCallTypeID, OzmECAlloc_c::GetEventType(), &OzmObjFunctions_AllocCall);
  OzmObjType_SetEventHandlerByID(m_uCallTypeID, OzmECEndCreate_c::GetEventType(),
                                 &OzmObjFunctions_InitArguments);

  for (int32_t j = 0; j < m_lcFunctions.GetCount(); ++j) {
    FunctionRecord_c &rFunction = m_lcFunctions[j];
    for (int32_t a = 0; a < rFunction.lcArguments.GetCount(); ++a) {
      ArgumentRecord_c &rArgument = rFunction.lcArguments[a];
      OzmString_c sMember(rFunction.GetName());
      sMember.Add("_");
      sMember.Add(j);
      sMember.Add("_");
      sMember.Add(rArgument.GetName());
      OzmObjType_AddSubObjByIDs(m_uCallTypeID,
                                OzmObjType_FindIDByName(rArgument.sValueTypeName.GetNonNullBuffer(), 0),
                                rArgument.nAbsoluteOffset, sMember.GetNonNullBuffer(),
                                sMember.GetNonNullBuffer(), rArgument.sDescription.GetNonNullBuffer(),
                                rArgument.nFlags ? rArgument.nFlags : OZMFUNCTIONARG_DEFAULT_FLAGS,
                                "Behavior", rArgument.pTypeContext, nullptr);
      rArgument.sRegisteredName.Assign(sMember.GetNonNullBuffer());
    }
  }
  const OzmObjType_c *pCallType = OzmObjType_GetObjType(m_uCallTypeID);
  for (int32_t j = 0; j < m_lcFunctions.GetCount(); ++j)
    for (int32_t a = 0; a < m_lcFunctions[j].lcArguments.GetCount(); ++a) {
      ArgumentRecord_c &rArgument = m_lcFunctions[j].lcArguments[a];
      rArgument.pSubObjType = pCallType->FindSubObjByName(rArgument.sRegisteredName.GetNonNullBuffer());
    }

  m_isRegistered = true;
  OzmObjFunctionsBase_c *pCopy = new OzmObjFunctionsBase_c(*this);
  g_apByCallType[m_uCallTypeID] = pCopy; // a new id: the key is always new
  if (!g_apByOwner[m_uOwnerTypeID]) g_apByOwner[m_uOwnerTypeID] = pCopy;
}

// ---------------------------------------------------------------------------------------------------
// Process-wide state

void OzmObjFunctions_RegisterCallType()
{
  if (g_uCallTypeID && OzmObjType_GetObjType(g_uCallTypeID)) return;
  g_uCallTypeID = OzmEC_RegisterContextType(
      "OzmFunctionCall", "OzmEC", (uint32_t)sizeof(OzmFunctionCall_c), "OzmFunctionCall", "OzmFunctionCalls",
      "Call a named function on target object", "ProxyLib", &OzmFunctionCall_c::Alloc);
  OzmFunctionCall_c::SetStaticOzmObjType(g_uCallTypeID);
}

void OzmObjFunctions_UnregisterAll()
{
  const bool isAlive = OzmObjModel_IsAlive();
  if (g_uCallTypeID && isAlive && OzmObjType_GetObjType(g_uCallTypeID))
    OzmObjType_Unregister(&g_uCallTypeID, 0);
  g_uCallTypeID = 0;
  OzmFunctionCall_c::SetStaticOzmObjType(0);
  for (int32_t i = 0; i < OZMOBJTYPE_CAPACITY; ++i) {
    if (!g_apByCallType[i]) continue;
    uint16_t uCallType = (uint16_t)i;
    if (isAlive && OzmObjType_GetObjType(uCallType)) OzmObjType_Unregister(&uCallType, 0);
    delete g_apByCallType[i];
    g_apByCallType[i] = nullptr;
  }
  for (const OzmObjFunctionsBase_c *&p : g_apByOwner)
    p = nullptr;
  if (g_plDelegates) {
    for (int32_t i = 0; i < g_plDelegates->GetCount(); ++i)
      delete (*g_plDelegates)[i];
    delete g_plDelegates;
    g_plDelegates = nullptr;
  }
}

uint16_t OzmFunctionCall_GetTypeID()
{
  return g_uCallTypeID;
}

const OzmObjFunctionsBase_c *OzmObjFunctions_FindByOwnerType(uint16_t uOwnerTypeID)
{
  return uOwnerTypeID < OZMOBJTYPE_CAPACITY ? g_apByOwner[uOwnerTypeID] : nullptr;
}

const OzmObjFunctionsBase_c *OzmObjFunctions_FindByCallType(uint16_t uCallTypeID)
{
  return uCallTypeID < OZMOBJTYPE_CAPACITY ? g_apByCallType[uCallTypeID] : nullptr;
}

void OzmObjFunctions_AddDelegate(OzmObjFunctionsBase_c::OzmObjFunctionDelegate_c *pDelegate)
{
  if (!g_plDelegates)
    g_plDelegates =
        new OzmGrowingList_tc<OzmObjFunctionsBase_c::OzmObjFunctionDelegate_c *>("OzmObjFunctions delegates");
  g_plDelegates->Append(pDelegate);
}

void OzmObjFunctions_AllocCall(OzmObj_c *, OzmEC_c *pContext)
{
  const OzmObjFunctionsBase_c *pSet =
      OzmObjFunctions_FindByCallType(static_cast<OzmECAlloc_c *>(pContext)->uRequestedType);
  if (!pSet) return; // the factory reports the type it could not allocate
  const int32_t nSize = pSet->GetCallSize();
  void *pMemory = OzmMem_MallocFn((uint64_t)nSize);
  OzmMem_Zero(pMemory, nSize);
  OzmFunctionCall_c *pCall = ::new (pMemory) OzmFunctionCall_c();
  pCall->pDescriptor = pSet;
  OzmObj_StoreAllocated(pContext, pCall);
}

void OzmObjFunctions_InitArguments(OzmObj_c *pObj, OzmEC_c *)
{
  OzmFunctionCall_c *pCall = static_cast<OzmFunctionCall_c *>(pObj);
  if (!pCall || pCall->isArgumentsConstructed || !pCall->pDescriptor) return;
  const OzmObjFunctionsBase_c *pSet = pCall->pDescriptor;
  for (int32_t j = 0; j < pSet->GetFunctionCount(); ++j) {
    const OzmObjFunctionsBase_c::FunctionRecord_c &rFunction = pSet->GetFunctionRecord(j);
    if (rFunction.pInitialiser) rFunction.pInitialiser((char *)pCall + rFunction.nBlockOffset);
  }
  pCall->isArgumentsConstructed = 1;
}
