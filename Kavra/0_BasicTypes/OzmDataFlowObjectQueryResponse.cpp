#include "0_BasicTypes/OzmDataFlowObjectQueryResponse.h"

#include <cstddef>

#include "0_BasicTypes/OzmDataFlowObject.h"
#include "0_BasicTypes/OzmInputDescriptors.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// The type an "Input" member points at. The input kinds register after this type, so the id is looked up
// whenever it is asked for (0 while the kind is not registered).
class InputKindContext_c : public OzmSubObjTypeContextObjRef_c
{
public:
  explicit InputKindContext_c(uint16_t (*pfnKind)()) : OzmSubObjTypeContextObjRef_c(0, 1), m_pfnKind(pfnKind)
  {}
  uint16_t GetRequiredObjType() const override
  {
    // The field too, for readers that take it directly.
    const_cast<InputKindContext_c *>(this)->uRequiredObjType = m_pfnKind();
    return uRequiredObjType;
  }

private:
  uint16_t (*m_pfnKind)();
};

InputKindContext_c g_oQBXContext(&OzmDataFlowObject_GetQBXKind);
InputKindContext_c g_oShapeContext(&OzmDataFlowObject_GetShapeKind);
InputKindContext_c g_oPropertyContext(&OzmDataFlowObject_GetPropertyKind);

constexpr int32_t c_nNameFlags = 0x20e00;
constexpr int32_t c_nInputFlags = 0x20000;

void AddError(const OzmString_c &rText)
{
  OzmObj_AddErrorMessage(1, rText.GetNonNullBuffer());
}

void AddNotFound(const char *szKind, const OzmString_c &rName)
{
  OzmString_c cText("Input ");
  cText.Add(szKind);
  cText.Add(" with name \"");
  cText.Add(rName);
  cText.Add("\" does not exist");
  AddError(cText);
}

// The target's error line: its name, ": ", then the text.
void AddTargetError(OzmObj_c *pTarget, const OzmString_c &rText)
{
  OzmString_c cLine;
  if (auto *pNamed = dynamic_cast<OzmNamedObj_c *>(pTarget)) {
    cLine.Add(pNamed->GetName());
    cLine.Add(": ");
  }
  cLine.Add(rText);
  AddError(cLine);
}

// The registered name of a type, else the name it would be registered under.
void AddTypeName(OzmString_c *pText, uint16_t uType, const char *szFallback)
{
  const OzmObjType_c *pType = uType ? OzmObjType_GetObjType(uType) : nullptr;
  pText->Add(pType ? pType->GetName() : szFallback);
}

// A property set into an input: accepted when its type fits the descriptor's, else reported.
void CheckPropertyType(OzmObj_c *pTarget, const OzmString_c &rName,
                       const OzmInputPropertyDescriptor_c &rInput, OzmObj_c *pProperty)
{
  const uint16_t uActual = pProperty->GetOzmObjType();
  const char *szExpected = OzmInputPropertyType_GetClassName(rInput.ePropertyType);
  const uint16_t uExpected = szExpected ? OzmObj_FindRegisteredTypeID(szExpected) : 0;
  OzmString_c cExpectedName;
  if (szExpected)
    AddTypeName(&cExpectedName, uExpected, szExpected);
  else
    cExpectedName.Add(rInput.ePropertyType); // a code outside the enumerator names no class
  OzmString_c cText("Input property with name \"");
  cText.Add(rName);
  cText.Add("\" cannot be set to an object of type ");
  AddTypeName(&cText, uActual, "");
  if (rInput.isAllowConversion) {
    const uint16_t uGroup =
        OzmObj_FindRegisteredTypeID(OzmInputPropertyType_GetConversionClassName(rInput.ePropertyType));
    if (uGroup && OzmObjType_IsKindOf(uActual, uGroup)) return;
    cText.Add(" because that input's type is ");
    cText.Add(cExpectedName);
    cText.Add("; conversion is allowed but not supported between the two types");
  } else {
    if (uExpected && OzmObjType_IsKindOf(uActual, uExpected)) return;
    cText.Add(" because conversion is not allowed and that input's type is ");
    cText.Add(cExpectedName);
  }
  AddTargetError(pTarget, cText);
}

void OnQueryEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  if (auto *pQuery = dynamic_cast<OzmDataFlowObjectQueryResponse_c *>(pObj)) pQuery->oInput = -1;
}

void OnQueryUpdate(OzmObj_c *pObj, OzmEC_c *)
{
  OzmDataFlowObjectQueryResponse_Validate(dynamic_cast<OzmDataFlowObjectQueryResponse_c *>(pObj));
}

void OnServe(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmDataFlowObjectQueryResponse_Serve(pObj, dynamic_cast<OzmDataFlowObjectQueryResponse_c *>(pContext));
}

} // namespace

OzmDataFlowObjectQueryResponse_c::~OzmDataFlowObjectQueryResponse_c() = default;

uint16_t OzmDataFlowObjectQueryResponse_c::GetQueryKind() const
{
  if (!cQBXName.IsEmpty()) return OzmDataFlowObject_GetQBXKind();
  if (!cShapeName.IsEmpty()) return OzmDataFlowObject_GetShapeKind();
  if (!cPropertyName.IsEmpty()) return OzmDataFlowObject_GetPropertyKind();
  return 0;
}

const OzmString_c *OzmDataFlowObjectQueryResponse_c::GetQueryName() const
{
  if (!cQBXName.IsEmpty()) return &cQBXName;
  if (!cShapeName.IsEmpty()) return &cShapeName;
  if (!cPropertyName.IsEmpty()) return &cPropertyName;
  return nullptr;
}

void OzmDataFlowObjectQueryResponse_Validate(OzmDataFlowObjectQueryResponse_c *pQuery)
{
  if (!pQuery || !pQuery->GetQueryName()) return;
  OzmObj_c *pTarget = OzmObj_GetOzmObjByID(pQuery->oTargetObject);
  if (!pTarget) return;
  // An object that is no data-flow object has no inputs: every name is unknown to it.
  OzmDataFlowObject_c *pFlow = OzmDataFlowObject_Cast(pTarget);
  if (!pQuery->cQBXName.IsEmpty() &&
      (!pFlow || pFlow->FindQBXInputIndex(pQuery->cQBXName.GetNonNullBuffer()) < 0)) {
    AddNotFound("QBX", pQuery->cQBXName);
    return;
  }
  if (!pQuery->cShapeName.IsEmpty() &&
      (!pFlow || pFlow->FindShapeInputIndex(pQuery->cShapeName.GetNonNullBuffer()) < 0)) {
    AddNotFound("shape", pQuery->cShapeName);
    return;
  }
  if (pQuery->cPropertyName.IsEmpty()) return;
  const int32_t i = pFlow ? pFlow->FindPropertyInputIndex(pQuery->cPropertyName.GetNonNullBuffer()) : -1;
  if (i < 0) {
    AddNotFound("property", pQuery->cPropertyName);
    return;
  }
  if (!pQuery->isSetInputProperty || pQuery->oInput == -1) return;
  OzmObj_c *pProperty = OzmObj_GetOzmObjByID(pQuery->oInput);
  if (!pProperty) return;
  CheckPropertyType(pTarget, pQuery->cPropertyName, pFlow->cInputDescriptors.lcInputPropertyDescriptors[i],
                    pProperty);
}

void OzmDataFlowObjectQueryResponse_Serve(OzmObj_c *pObj, OzmDataFlowObjectQueryResponse_c *pQuery)
{
  OzmDataFlowObject_c *pFlow = OzmDataFlowObject_Cast(pObj);
  if (!pFlow || !pQuery) return;
  const bool isSet = pQuery->IsSet();
  const OzmString_c *pName = pQuery->GetQueryName();
  int64_t *pReference =
      pFlow->FindInputReference(pQuery->GetQueryKind(), pName ? pName->GetNonNullBuffer() : nullptr);
  if (!pReference) return;
  if (isSet)
    pFlow->SetInputReference(pReference, pQuery->oInput);
  else
    pQuery->oInput = *pReference;
}

void OzmDataFlowObjectQueryResponse_RegisterType()
{
  typedef OzmDataFlowObjectQueryResponse_c Query_c;
  Query_c::RegisterClass("DataFlowObjectQueryResponse",
                         "This event is triggered on an object to perform a query operation.");
  for (InputKindContext_c *p : {&g_oQBXContext, &g_oShapeContext, &g_oPropertyContext})
    p->GetRequiredObjType();

  struct Function_s
  {
    const char *szName;
    const char *szDescription;
    int32_t nNameOffset;
    const char *szNameDescription;
    const char *szInputType;
    InputKindContext_c *pInputContext;
    const char *szInputDescription;
    int32_t nMarkerOffset; // -1: a get, whose result is the input
  };
  const int32_t nInput = (int32_t)offsetof(Query_c, oInput);
  const Function_s aFunctions[] = {
      {"GetInputQBX", "Get the input QBX with the given name.", (int32_t)offsetof(Query_c, cQBXName),
       "The name of the input QBX to get", "OzmQBX", &g_oQBXContext, "The input QBX with the given name", -1},
      {"SetInputQBX", "Set the input QBX with the given name to the given QBX.",
       (int32_t)offsetof(Query_c, cQBXName), "The name of the input QBX to set", "OzmQBX", &g_oQBXContext,
       "The input QBX to set", (int32_t)offsetof(Query_c, isSetInputQBX)},
      {"GetInputShape", "Get the input shape with the given name.", (int32_t)offsetof(Query_c, cShapeName),
       "The name of the input shape to get", "OzmShape", &g_oShapeContext,
       "The input shape with the given name", -1},
      {"SetInputShape", "Set the input shape with the given name to the given shape.",
       (int32_t)offsetof(Query_c, cShapeName), "The name of the input shape to set", "OzmShape",
       &g_oShapeContext, "The input shape to set", (int32_t)offsetof(Query_c, isSetInputShape)},
      {"GetInputProperty", "Get the input property with the given name.",
       (int32_t)offsetof(Query_c, cPropertyName), "The name of the input property to get", "OzmProperty",
       &g_oPropertyContext, "The input property with the given name", -1},
      {"SetInputProperty", "Set the input property with the given name to the given property.",
       (int32_t)offsetof(Query_c, cPropertyName), "The name of the input property to set", "OzmProperty",
       &g_oPropertyContext, "The input property to set", (int32_t)offsetof(Query_c, isSetInputProperty)},
  };
  {
    QueryResponseFunctions_c oFunctions("DataFlowObjectQueryResponse", "OzmDataFlowObject");
    for (const Function_s &f : aFunctions) {
      oFunctions.AddFunction(f.szName, f.szDescription);
      oFunctions.AddArgument("OzmString", f.nNameOffset, "Name", f.szNameDescription, c_nNameFlags, nullptr);
      if (f.nMarkerOffset < 0) {
        oFunctions.SetResult("OzmObjRef", nInput, "Input", f.szInputDescription, c_nInputFlags,
                             f.pInputContext);
      } else {
        oFunctions.AddArgument("OzmObjRef", nInput, "Input", f.szInputDescription, c_nInputFlags,
                               f.pInputContext);
        oFunctions.SetResult("void", f.nMarkerOffset, f.szName, "", c_nInputFlags, nullptr);
      }
    }
  }
  const uint16_t uQuery = Query_c::GetStaticOzmObjType();
  OzmObjType_SetEventHandlerByID(uQuery, OzmECEndCreate_c::GetEventType(), &OnQueryEndCreate);
  OzmObjType_SetEventHandlerByID(uQuery, OzmECUpdateInternalData_c::GetEventType(), &OnQueryUpdate);
  OzmObjType_SetEventHandlerByID(OzmDataFlowObject_GetTypeID(), Query_c::GetEventType(), &OnServe);
}

void OzmDataFlowObjectQueryResponse_UnregisterType()
{
  OzmDataFlowObjectQueryResponse_c::UnregisterClass();
}
