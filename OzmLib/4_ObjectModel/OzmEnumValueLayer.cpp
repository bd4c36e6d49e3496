#include "4_ObjectModel/OzmEnumValueLayer.h"

#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"

namespace {

class EnumValueLayer_c final : public OzmEnumValueLayer_c
{
public:
  const OzmEnumValueList_t *GetContextList(const OzmObjTypeContext_c *pContext) const override
  {
    const auto *pList = dynamic_cast<const OzmEnumValueListOzmObjTypeContext_c *>(pContext);
    return pList ? &pList->cValueList : nullptr;
  }

  bool IsFlagsContext(const OzmObjTypeContext_c *pContext) const override
  {
    const auto *pList = dynamic_cast<const OzmEnumValueListOzmObjTypeContext_c *>(pContext);
    return pList && pList->isFlagsEnum != 0;
  }

  const OzmEnumValueList_t *AskList(uint16_t uTypeID, bool isMainThread) override
  {
    const OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
    if (!pType) return nullptr;
    // A scratch value of the type's width: the handlers read it, and no object owns it.
    alignas(16) unsigned char aValue[64] = {};
    if (pType->GetObjectSize() > sizeof(aValue)) return nullptr;
    OzmReusableEC_tc<OzmECGetEnumList_c> oAsk;
    const OzmEnumValueList_c *pAnswer =
        OzmEnum_RequestEnumList(oAsk.Get(), aValue, uTypeID, nullptr, nullptr);
    if (!pAnswer || pAnswer->GetCount() == 0) return nullptr;
    for (int32_t i = 0; i < pAnswer->GetCount(); ++i)
      if (!pAnswer->GetValue(i)->cInternalValueString.GetNonNullBuffer()[0]) return nullptr;
    OzmEnumValueList_c &rStore = isMainThread ? m_cMainThreadCache : t_cThreadStore;
    rStore = *pAnswer;
    return &rStore;
  }

  int32_t GetCount(const OzmEnumValueList_t *pList) const override { return pList ? pList->GetCount() : 0; }

  Ozm::KavraLib::EnumValueInfo GetValue(const OzmEnumValueList_t *pList, int32_t nIndex) const override
  {
    const OzmEnumValue_c *pValue = pList ? pList->GetValue(nIndex) : nullptr;
    if (!pValue) return {nullptr, nullptr, 0};
    return {pValue->cInternalValueString.GetNonNullBuffer(), pValue->cDescription.GetNonNullBuffer(),
            pValue->iInternalValue};
  }

private:
  OzmEnumValueList_c m_cMainThreadCache;
  static inline thread_local OzmEnumValueList_c t_cThreadStore;
};

EnumValueLayer_c *g_pLayer = nullptr;

} // namespace

void OzmEnumValueLayer_Install()
{
  if (!g_pLayer) g_pLayer = new EnumValueLayer_c;
  OzmObjType_SetEnumValueLayer(g_pLayer);
}

void OzmEnumValueLayer_Remove()
{
  OzmObjType_SetEnumValueLayer(nullptr);
  OzmObjType_ResetEnumValueCache();
  delete g_pLayer;
  g_pLayer = nullptr;
}
