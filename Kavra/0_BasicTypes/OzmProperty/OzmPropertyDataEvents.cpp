#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static const char *const c_szSource = "0_BasicTypes\\OzmProperty\\OzmPropertyDataEvents";

namespace {

const char *const c_szGuardPrefix = "OzmECThreadGuard_tc GetOzmTLSOzmEC(): ";
const char *const c_szStackPrefix = "OzmECStackThreadGuard_tc GetOzmTLSOzmECStack(): ";
const char *const c_szStackTopPrefix = "OzmECStackThreadGuard_tc GetOzmTLSStackTop(): ";

// The published members of a context type, in registration order.
struct Member_s
{
  const char *szValueType;
  int32_t nOffset;
  const char *szName;
  const char *szDisplayName;
  const char *szDescription;
};

template <typename EC> void AddMembers(const Member_s *pMembers, int32_t nCount)
{
  for (int32_t i = 0; i < nCount; ++i)
    OzmObjType_AddSubObj(EC::GetTypeName(), pMembers[i].szValueType, pMembers[i].nOffset, pMembers[i].szName,
                         pMembers[i].szDisplayName, pMembers[i].szDescription, 0, "Behavior", nullptr,
                         nullptr);
}

// The thread's hash-changed events, one per nesting depth reached; the thread slot holds it.
struct HashChangedStack_s
{
  std::vector<std::unique_ptr<OzmECContentsHashChanged_c>> lpEvents;
};

HashChangedStack_s *GetHashChangedStack()
{
  return static_cast<HashChangedStack_s *>(OzmECContentsHashChanged_GetOzmTLSOzmECStack()->Get());
}

int32_t GetHashChangedTop()
{
  return (int32_t)(intptr_t)OzmECContentsHashChanged_GetOzmTLSStackTop()->Get();
}

void SetHashChangedTop(int32_t nTop)
{
  OzmECContentsHashChanged_GetOzmTLSStackTop()->Set((void *)(intptr_t)nTop);
}

// Thread exit (or the teardown of the thread's object space): the thread's events go.
void ReleaseHashChangedStack()
{
  const std::unique_ptr<HashChangedStack_s> pStack(GetHashChangedStack());
  if (!pStack) return;
  // From the deepest nesting level down.
  while (!pStack->lpEvents.empty())
    pStack->lpEvents.pop_back();
  OzmECContentsHashChanged_GetOzmTLSOzmECStack()->Set(nullptr);
  SetHashChangedTop(0);
}

// The thread's hash-calculation event and whether a calculation holds it; the thread slot holds it.
struct CalculateGuard_s
{
  std::unique_ptr<OzmECCalculateContentsHash_c> pContext;
  bool isInUse = false;
};

void ReleaseCalculateGuard()
{
  OzmECNamedThreadSlot_c *pSlot = OzmECCalculateContentsHash_GetOzmTLSOzmEC();
  const std::unique_ptr<CalculateGuard_s> pGuard(static_cast<CalculateGuard_s *>(pSlot->Get()));
  if (!pGuard) return;
  pSlot->Set(nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Contexts

OzmECRequestPropertyData_c::OzmECRequestPropertyData_c()
{
  // A request names no input; it asks for plain data, converted and unrolled where needed.
  oRequestedData.cName.Clear();
  oRequestedData.cVisibleName.Clear();
  oRequestedData.cDescription.Clear();
  oRequestedData.isOptionalInput = 0;
  oRequestedData.isRequiresMetadataForConfiguration = 0;
  oRequestedData.eProcessorPreference = 0;
  oRequestedData.ePropertyType = 0;
  oRequestedData.isAllowConversion = 1;
  oRequestedData.isUnrollActiveElementSet = 1;
}

void OzmECRequestPropertyData_c::RegisterProperties()
{
  const Member_s aMembers[] = {
      {"U64", (int32_t)offsetof(OzmECRequestPropertyData_c, uContentsHash), "uContentsHash", "Property hash",
       "This property defines the hash value of the property data which should be produced"},
  };
  AddMembers<OzmECRequestPropertyData_c>(aMembers, 1);
}

OzmECDeliverPropertyData_c::OzmECDeliverPropertyData_c()
    : cPropertyData("OzmECDeliverPropertyData_c::_cOzmPropertyData")
{}

OzmECDeliverPropertyData_c::OzmECDeliverPropertyData_c(const OzmECDeliverPropertyData_c &rOther)
    : OzmEC_tc<OzmECDeliverPropertyData_c>(rOther), uContentsHash(rOther.uContentsHash), gFrom(rOther.gFrom),
      cPropertyData("OzmECDeliverPropertyData_c::_cOzmPropertyData"), iPart(rOther.iPart)
{
  cPropertyData.Assign(rOther.cPropertyData);
}

void OzmECDeliverPropertyData_c::RegisterProperties()
{
  const Member_s aMembers[] = {
      {"OzmFullObjID", (int32_t)offsetof(OzmECDeliverPropertyData_c, gFrom), "gFrom", "From",
       "This property describes who the property data was sent from"},
      // The registered text has two blanks before its last word.
      {"U64", (int32_t)offsetof(OzmECDeliverPropertyData_c, uContentsHash), "uContentsHash", "Hash value",
       "This property contains the property data hash value which corresponds to the  data"},
      {"I32", (int32_t)offsetof(OzmECDeliverPropertyData_c, iPart), "iPart", "Part",
       "This property contains the property part that is delivered"},
  };
  AddMembers<OzmECDeliverPropertyData_c>(aMembers, 3);
}

void OzmECUpdatePropertyBasePercentageComplete_c::RegisterProperties()
{
  const Member_s aMembers[] = {
      {"U64", (int32_t)offsetof(OzmECUpdatePropertyBasePercentageComplete_c, uContentsHash), "uContentsHash",
       "Hash value", "This property contains the hash value of the data whose progress is updated"},
      {"R32", (int32_t)offsetof(OzmECUpdatePropertyBasePercentageComplete_c, rCompleteFactor),
       "rCompleteFactor", "Percentage complete",
       "This property contains the updated percentage complete for the data production"},
  };
  AddMembers<OzmECUpdatePropertyBasePercentageComplete_c>(aMembers, 2);
}

// ---------------------------------------------------------------------------------------------------
// Per-thread slots

OzmECNamedThreadSlot_c::OzmECNamedThreadSlot_c(const char *szPrefix, const char *szTypeName)
{
  snprintf(m_aName, sizeof(m_aName), "%s%s", szPrefix, szTypeName);
  m_pSlot = std::make_unique<OzmTLS>(m_aName);
}

OzmECNamedThreadSlot_c::~OzmECNamedThreadSlot_c() = default;

void *OzmECNamedThreadSlot_c::Get() const
{
  return m_pSlot->Get();
}

void OzmECNamedThreadSlot_c::Set(void *pValue)
{
  m_pSlot->Set(pValue);
}

OzmECNamedThreadSlot_c *OzmECCalculateContentsHash_GetOzmTLSOzmEC()
{
  static OzmECNamedThreadSlot_c s_oSlot(c_szGuardPrefix, "OzmECCalculateContentsHash");
  return &s_oSlot;
}

OzmECNamedThreadSlot_c *OzmECContentsHashChanged_GetOzmTLSOzmECStack()
{
  static OzmECNamedThreadSlot_c s_oSlot(c_szStackPrefix, "OzmECContentsHashChanged");
  return &s_oSlot;
}

OzmECNamedThreadSlot_c *OzmECContentsHashChanged_GetOzmTLSStackTop()
{
  static OzmECNamedThreadSlot_c s_oSlot(c_szStackTopPrefix, "OzmECContentsHashChanged");
  return &s_oSlot;
}

OzmECCalculateContentsHashScope::OzmECCalculateContentsHashScope()
{
  OzmECNamedThreadSlot_c *pSlot = OzmECCalculateContentsHash_GetOzmTLSOzmEC();
  auto *pGuard = static_cast<CalculateGuard_s *>(pSlot->Get());
  if (!pGuard) {
    auto pNew = std::make_unique<CalculateGuard_s>();
    pSlot->Set(pNew.get());
    pGuard = pNew.release(); // the thread's, until ReleaseCalculateGuard
    OzmReusableECGuard_c::RegisterECTLS(&ReleaseCalculateGuard);
  }
  if (pGuard->isInUse) {
    m_pNested = std::make_unique<OzmECCalculateContentsHash_c>();
    m_pContext = m_pNested.get();
    return;
  }
  if (!pGuard->pContext) pGuard->pContext = std::make_unique<OzmECCalculateContentsHash_c>();
  pGuard->isInUse = true;
  m_pContext = pGuard->pContext.get();
}

OzmECCalculateContentsHashScope::~OzmECCalculateContentsHashScope()
{
  m_pContext->ResetForReuse();
  OzmReusableEC_ResetBase(m_pContext);
  if (m_pNested) return; // the nested context goes with the scope
  auto *pGuard = static_cast<CalculateGuard_s *>(OzmECCalculateContentsHash_GetOzmTLSOzmEC()->Get());
  OZM_ASSERT(pGuard && pGuard->pContext.get() == m_pContext, c_szSource);
  pGuard->isInUse = false;
}

OzmECContentsHashChangedScope::OzmECContentsHashChangedScope()
{
  HashChangedStack_s *pStack = GetHashChangedStack();
  if (!pStack) {
    auto pNew = std::make_unique<HashChangedStack_s>();
    OzmECContentsHashChanged_GetOzmTLSOzmECStack()->Set(pNew.get());
    pStack = pNew.release(); // the thread's, until ReleaseHashChangedStack
    SetHashChangedTop(0);
    OzmReusableECGuard_c::RegisterStackTLS(&ReleaseHashChangedStack);
  }
  const int32_t nTop = GetHashChangedTop();
  if (nTop == (int32_t)pStack->lpEvents.size())
    pStack->lpEvents.push_back(std::make_unique<OzmECContentsHashChanged_c>());
  m_pContext = pStack->lpEvents[nTop].get();
  SetHashChangedTop(nTop + 1);
}

OzmECContentsHashChangedScope::~OzmECContentsHashChangedScope()
{
  const int32_t nTop = GetHashChangedTop();
  const HashChangedStack_s *pStack = GetHashChangedStack();
  OZM_ASSERT(pStack && nTop > 0 && pStack->lpEvents[nTop - 1].get() == m_pContext, c_szSource);
  m_pContext->ResetForReuse();
  OzmReusableEC_ResetBase(m_pContext);
  SetHashChangedTop(nTop - 1);
}

int32_t OzmECContentsHashChanged_GetStackLength()
{
  const HashChangedStack_s *pStack = GetHashChangedStack();
  return pStack ? (int32_t)pStack->lpEvents.size() : 0;
}

int32_t OzmECContentsHashChanged_GetStackTop()
{
  return GetHashChangedTop();
}

// ---------------------------------------------------------------------------------------------------
// Registration

void OzmPropertyDataEvents_RegisterTypes()
{
  OzmECContentsHashChanged_c::RegisterClass("ContentsHashChanged", "");
  OzmECContentsHashChanged_GetOzmTLSOzmECStack();
  OzmECContentsHashChanged_GetOzmTLSStackTop();
  OzmECCalculateContentsHash_c::RegisterClass("CalculateContentsHash", "");
  OzmECCalculateContentsHash_GetOzmTLSOzmEC();
  OzmECNotifyPropertyBaseDataInvalidated_c::RegisterClass("NotifyPropertyBaseDataInvalidated", "");
  OzmECPropertyMetaDataDeliveredToSelf_c::RegisterClass("PropertyMetaDataDeliveredToSelf", "");
  OzmECRequestPropertyData_c::RegisterClassWithBase("RequestPropertyData", "", "ProxyLib", "OzmECTwoWay");
  OzmECDeliverPropertyData_c::RegisterClass("DeliverPropertyData", "");
  OzmECNotifyPropertyMetaDataChanged_c::RegisterClass("NotifyPropertyMetaDataChanged", "");
  OzmECUpdatePropertyBasePercentageComplete_c::RegisterClass("UpdatePropertyBasePercentageComplete", "");
}

void OzmPropertyDataEvents_UnregisterTypes()
{
  OzmECUpdatePropertyBasePercentageComplete_c::UnregisterClass();
  OzmECNotifyPropertyMetaDataChanged_c::UnregisterClass();
  OzmECDeliverPropertyData_c::UnregisterClass();
  OzmECRequestPropertyData_c::UnregisterClass();
  OzmECNotifyPropertyBaseDataInvalidated_c::UnregisterClass();
  OzmECPropertyMetaDataDeliveredToSelf_c::UnregisterClass();
  OzmECCalculateContentsHash_c::UnregisterClass();
  OzmECContentsHashChanged_c::UnregisterClass();
}
