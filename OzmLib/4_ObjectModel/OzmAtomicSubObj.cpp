#include "4_ObjectModel/OzmAtomicSubObj.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmSystem.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjStoreToken.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSliderObjTypeContext.h"
#include "4_ObjectModel/OzmSubObjText.h"
#include "4_ObjectModel/OzmSubObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr double c_rPI = 3.14159265358979323846;
constexpr double c_r2PI = 2.0 * c_rPI;

// Kind ids kept for other code.
struct KindIDs_s
{
  uint16_t uI8, uI16, uI32, uI64, uN8, uN16, uN32, uN64;
  uint16_t uEnum32, uEnum64, uObjRef, uThreadRef, uObjID, uBOOL, uActionBOOL, uR32, uR64;
};
KindIDs_s g_oIDs = {};

const int32_t c_aDefaultOne[2] = {1, 1};
const int32_t c_aDefaultZero[4] = {0, 0, 0, 0};
const uint64_t c_uDefaultU64 = 0;

// One registered kind.
struct Kind_s
{
  const char *szName;
  const char *szBase;
  uint32_t uSize;
  const char *szDisplayName;
  const char *szPluralDisplayName;
  const char *szDescription;
  uint16_t *pIDSlot; // where the step keeps the id, or null
};

void RegisterKind(const Kind_s &rKind, OzmObjTypeContext_c *pContext)
{
  const uint16_t uID = OzmObjType_Register(rKind.szName, rKind.szBase, rKind.uSize, rKind.szDisplayName,
                                           rKind.szPluralDisplayName, rKind.szDescription, "", pContext);
  if (rKind.pIDSlot) *rKind.pIDSlot = uID;
}

const Kind_s c_aAtomicKinds[] = {
    {"B8", "OzmSubObject", 1, "B8", "B8s", "8-bit bitfield value", nullptr},
    {"B16", "OzmSubObject", 2, "B16", "B16s", "16-bit bitfield value", nullptr},
    {"B32", "OzmSubObject", 4, "B32", "B32s", "32-bit bitfield value", nullptr},
    {"B64", "OzmSubObject", 8, "B64", "B64s", "64-bit bitfield value", nullptr},
    {"N8", "OzmSubObject", 1, "N8", "N8s", "8-bit signed integer", &g_oIDs.uN8},
    {"N16", "OzmSubObject", 2, "N16", "N16s", "16-bit signed integer", &g_oIDs.uN16},
    {"N32", "OzmSubObject", 4, "N32", "N32s", "32-bit signed integer", &g_oIDs.uN32},
    {"N64", "OzmSubObject", 8, "N64", "N64s", "64-bit signed integer", &g_oIDs.uN64},
    {"I8", "N8", 1, "I8", "I8", "8-bit signed integer", &g_oIDs.uI8},
    {"I16", "N16", 2, "I16", "I16", "16-bit signed integer", &g_oIDs.uI16},
    {"I32", "N32", 4, "I32", "I32", "32-bit signed integer", &g_oIDs.uI32},
    {"I64", "N64", 8, "I64", "I64", "64-bit signed integer", &g_oIDs.uI64},
    {"U8", "N8", 1, "U8", "U8", "8-bit unsigned integer", nullptr},
    {"U16", "N16", 2, "U16", "U16", "16-bit unsigned integer", nullptr},
    {"U32", "N32", 4, "U32", "U32", "32-bit unsigned integer", nullptr},
    {"U64", "N64", 8, "U64", "U64", "64-bit unsigned integer", nullptr},
    {"N64AsByteString", "N64", 8, "N64AsByteString", "N64AsByteStrings",
     "64-bit signed integer, which are printed as a number of bytes (e.g. '1.3MB'))", nullptr},
    {"N64AsVoxelCount", "N64", 8, "N64AsVoxelCount", "N64AsVoxelCount",
     "64-bit signed integer, which are printed as a number of voxels (e.g. '1.3 Megavoxels'))", nullptr},
    {"OzmEnum32", "I32", 4, "Enumerator", "Enumerators", "Enumerated value", &g_oIDs.uEnum32},
    {"OzmEnum64", "I64", 8, "Enumerator", "Enumerators", "Enumerated value", &g_oIDs.uEnum64},
    {"OzmObjRef", "OzmEnum64", 8, "Object reference", "Object references", "Object reference",
     &g_oIDs.uObjRef},
    {"OzmThreadRef", "OzmEnum64", 8, "Thread reference", "Thread references", "Thread reference",
     &g_oIDs.uThreadRef},
    {"BOOL", "OzmEnum32", 4, "Boolean", "Booleans", "Boolean value", &g_oIDs.uBOOL},
    {"ActionBOOL", "BOOL", 4, "Action boolean", "Action booleans", "Action", &g_oIDs.uActionBOOL},
    {"OzmSystemEnum32", "OzmEnum32", 4, "Enumerator", "Enumerators", "Enumerated value", nullptr},
};

const Kind_s c_oObjIDKind = {"OzmObjID",         "I64",         8, "Object ID", "Object IDs",
                             "Unique object ID", &g_oIDs.uObjID};

// A slider kind with its range. nShareWith names the earlier row whose context it uses (-1: its own).
struct Slider_s
{
  const char *szName;
  const char *szDescription;
  int32_t nShareWith;
  OzmSliderObjTypeContext_c oContext;
};

#define OZM_N32SLIDER(name, lo, hi)                                                                          \
  {                                                                                                          \
    "N32Slider" #name, "32-bit integer [" #lo ".." #hi "]", -1,                                              \
        OzmSliderObjTypeContext_c(lo, hi, 0, OZMSLIDER_STYLE_PLAIN, 0, 0)                                    \
  }

Slider_s g_aN32Sliders[] = {
    {"N32Slider", "32-bit integer", -1, OzmSliderObjTypeContext_c(0, 255, 0, OZMSLIDER_STYLE_PLAIN, 0, 0)},
    OZM_N32SLIDER(0_3, 0, 3),
    OZM_N32SLIDER(0_4, 0, 4),
    OZM_N32SLIDER(0_5, 0, 5),
    OZM_N32SLIDER(0_7, 0, 7),
    OZM_N32SLIDER(0_10, 0, 10),
    OZM_N32SLIDER(0_100, 0, 100),
    OZM_N32SLIDER(1_4, 1, 4),
    OZM_N32SLIDER(1_5, 1, 5),
    OZM_N32SLIDER(1_16, 1, 16),
    OZM_N32SLIDER(1_10, 1, 10),
    OZM_N32SLIDER(1_100, 1, 100),
    OZM_N32SLIDER(1_500, 1, 500),
    {"N32Slider0_255", "32-bit integer [0..255]", 0,
     OzmSliderObjTypeContext_c(0, 255, 0, OZMSLIDER_STYLE_PLAIN, 0, 0)},
    OZM_N32SLIDER(0_500, 0, 500),
    OZM_N32SLIDER(0_511, 0, 511),
    OZM_N32SLIDER(0_1000, 0, 1000),
    OZM_N32SLIDER(0_1023, 0, 1023),
    OZM_N32SLIDER(0_2047, 0, 2047),
    OZM_N32SLIDER(0_4095, 0, 4095),
    OZM_N32SLIDER(1_4096, 1, 4096),
    OZM_N32SLIDER(2_20000, 2, 20000),
    OZM_N32SLIDER(0_10000, 0, 10000),
    OZM_N32SLIDER(0_30000, 0, 30000),
    OZM_N32SLIDER(16_48, 16, 48),
    OZM_N32SLIDER(3_50, 3, 50),
};
#undef OZM_N32SLIDER
static_assert(sizeof(g_aN32Sliders) / sizeof(g_aN32Sliders[0]) == 26);

#define OZM_R32SLIDER(name, text, lo, hi, wrap, style)                                                       \
  {                                                                                                          \
    "R32Slider" #name, "32-bit floating point value [" text "]", -1,                                         \
        OzmSliderObjTypeContext_c(lo, hi, wrap, style, 0, 0)                                                 \
  }
#define OZM_R32SLIDER_PLAIN(name, lo, hi) OZM_R32SLIDER(name, #lo ".." #hi, lo, hi, 0, OZMSLIDER_STYLE_PLAIN)
#define OZM_R32SLIDER_SYMMETRIC(name, lo, hi)                                                                \
  OZM_R32SLIDER(name, "-" #lo ".." #hi, -lo, hi, 0, OZMSLIDER_STYLE_SYMMETRIC)

Slider_s g_aR32Sliders[] = {
    {"R32Slider", "32-bit floating point value", -1,
     OzmSliderObjTypeContext_c(0, 1, 0, OZMSLIDER_STYLE_PLAIN, 0, 0)},
    {"R32Slider0_1", "32-bit floating point value [0..1]", 0,
     OzmSliderObjTypeContext_c(0, 1, 0, OZMSLIDER_STYLE_PLAIN, 0, 0)},
    OZM_R32SLIDER_PLAIN(0_3, 0, 3),
    OZM_R32SLIDER(0_PI, "0..PI", 0, c_rPI, 1, OZMSLIDER_STYLE_PLAIN),
    OZM_R32SLIDER(0_2PI, "0..2 PI", 0, c_r2PI, 1, OZMSLIDER_STYLE_PLAIN),
    OZM_R32SLIDER(0_1PINoWrap, "0..1 PI", 0, c_rPI, 0, OZMSLIDER_STYLE_PLAIN),
    OZM_R32SLIDER(0_2PINoWrap, "0..2 PI", 0, c_r2PI, 0, OZMSLIDER_STYLE_PLAIN),
    OZM_R32SLIDER_PLAIN(0_5, 0, 5),
    OZM_R32SLIDER_PLAIN(0_10, 0, 10),
    OZM_R32SLIDER_PLAIN(0_25, 0, 25),
    OZM_R32SLIDER_PLAIN(1_25, 1, 25),
    OZM_R32SLIDER_PLAIN(1_10, 1, 10),
    OZM_R32SLIDER_PLAIN(1_4, 1, 4),
    OZM_R32SLIDER_PLAIN(4_25, 4, 25),
    OZM_R32SLIDER_PLAIN(4_40, 4, 40),
    OZM_R32SLIDER_PLAIN(4_50, 4, 50),
    OZM_R32SLIDER_PLAIN(0_24, 0, 24),
    OZM_R32SLIDER_PLAIN(0_50, 0, 50),
    OZM_R32SLIDER_PLAIN(0_60, 0, 60),
    OZM_R32SLIDER_PLAIN(0_90, 0, 90),
    OZM_R32SLIDER_PLAIN(0_100, 0, 100),
    OZM_R32SLIDER_PLAIN(0_180, 0, 180),
    OZM_R32SLIDER_PLAIN(0_250, 0, 250),
    OZM_R32SLIDER_PLAIN(0_360, 0, 360),
    OZM_R32SLIDER_PLAIN(0_500, 0, 500),
    OZM_R32SLIDER_PLAIN(0_1000, 0, 1000),
    OZM_R32SLIDER_PLAIN(0_5000, 0, 5000),
    OZM_R32SLIDER_SYMMETRIC(Minus1_1, 1, 1),
    OZM_R32SLIDER_SYMMETRIC(Minus20_20, 20, 20),
    OZM_R32SLIDER_SYMMETRIC(Minus100_100, 100, 100),
    OZM_R32SLIDER_SYMMETRIC(Minus1000_1000, 1000, 1000),
};
#undef OZM_R32SLIDER_SYMMETRIC
#undef OZM_R32SLIDER_PLAIN
#undef OZM_R32SLIDER
static_assert(sizeof(g_aR32Sliders) / sizeof(g_aR32Sliders[0]) == 31);

OzmWheelObjTypeContext_c g_oWheel1(1.0f, 0, 0);
OzmWheelObjTypeContext_c g_oWheel10(10.0f, 0, 0);
OzmWheelObjTypeContext_c g_oWheel100(100.0f, 0, 0);
OzmWheelObjTypeContext_c g_oWheel1000(1000.0f, 0, 0);
OzmWheelObjTypeContext_c g_oWheel2PI(6.2831855f, 1, 0);

struct Wheel_s
{
  const char *szName;
  const char *szBase;
  OzmWheelObjTypeContext_c *pContext;
};
const Wheel_s c_aR32Wheels[] = {
    {"R32Wheel", "R32", &g_oWheel10},
    {"R32Wheel1", "R32Wheel", &g_oWheel1},
    {"R32Wheel10", "R32Wheel", &g_oWheel10},
    {"R32Wheel100", "R32Wheel", &g_oWheel100},
    {"R32Wheel1000", "R32Wheel", &g_oWheel1000},
    {"R32Wheel2PI", "R32Wheel", &g_oWheel2PI},
};

void RegisterSliders(Slider_s *pSliders, int32_t nCount, const char *szFirstBase, const char *szDisplayName,
                     const char *szPluralDisplayName, uint32_t uSize)
{
  for (int32_t i = 0; i < nCount; ++i) {
    Slider_s &rRow = pSliders[i];
    OzmSliderObjTypeContext_c *pContext =
        rRow.nShareWith >= 0 ? &pSliders[rRow.nShareWith].oContext : &rRow.oContext;
    const Kind_s oKind = {rRow.szName,
                          i == 0 ? szFirstBase : pSliders[0].szName,
                          uSize,
                          szDisplayName,
                          szPluralDisplayName,
                          rRow.szDescription,
                          nullptr};
    RegisterKind(oKind, pContext);
  }
}

// --- Handlers ----------------------------------------------------------------------------------------

template <size_t WIDTH> void OnEndCreateZero(void *pValue, uint16_t, OzmEC_c *)
{
  memset(pValue, 0, WIDTH);
}

template <size_t WIDTH> void OnCopyBytes(void *pValue, uint16_t, OzmEC_c *pContext)
{
  const void *pSource = pContext ? static_cast<OzmECCopySubObj_c *>(pContext)->pSource : nullptr;
  if (pSource && pSource != pValue) memcpy(pValue, pSource, WIDTH);
}

void OnEndCreateR32(void *pValue, uint16_t, OzmEC_c *)
{
  *static_cast<float *>(pValue) = 0.0f;
}

void OnEndCreateR64(void *pValue, uint16_t, OzmEC_c *)
{
  *static_cast<double *>(pValue) = 0.0;
}

// Not finite (NaN, plus or minus infinity) becomes +0.0; -0.0 and every finite value stay.
void OnValidateR32(void *pValue, uint16_t, OzmEC_c *)
{
  float &r = *static_cast<float *>(pValue);
  if (!std::isfinite(r)) r = 0.0f;
}

void OnValidateR64(void *pValue, uint16_t, OzmEC_c *)
{
  double &r = *static_cast<double *>(pValue);
  if (!std::isfinite(r)) r = 0.0;
}

// A copy never takes over an object id.
void OnCopyObjID(void *, uint16_t, OzmEC_c *) {}

// Hashes like the generic handler unless the context asks to leave object ids out.
void OnCalculateHashObjID(void *pValue, uint16_t, OzmEC_c *pContext)
{
  if (!pContext) return;
  auto *pHash = static_cast<OzmECCalculateHash_c *>(pContext);
  if (pHash->nIgnoreObjIDs) return;
  const uint64_t h = OzmMem_HashBytes(pValue, 8);
  pHash->uHash ^= (h >> 21) | (h << 11);
}

// --- Text handlers -----------------------------------------------------------------------------------

constexpr const char *c_szMalformedNumber = "Malformed number";

// Integers: decimal, or the stored bytes. PRINTED is the type whose decimal form is written: int for the
// signed kinds up to 32 bits and for U8 and U16, unsigned for U32, the 64-bit types for 64-bit kinds.
template <typename STORED, typename PRINTED> void OnWriteInteger(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECTextWriter_c *pWriter = OzmSubObjText_AsWriter(pContext);
  if (!pWriter) return;
  if (pWriter->isBinary) {
    pWriter->pcOutput->Add(static_cast<const char *>(pValue), (int)sizeof(STORED));
    return;
  }
  STORED nValue;
  memcpy(&nValue, pValue, sizeof(STORED));
  pWriter->pcOutput->Add((PRINTED)nValue);
}

// The kinds up to 32 bits (U32 aside) parse a saturating 32-bit signed number and keep its low bytes, so
// -1 read into U8 gives 255 and 300 gives 44; U32 parses unsigned; 64-bit kinds parse 64-bit numbers.
template <typename STORED> bool ParseIntegerText(const char *szText, STORED *pValue)
{
  if constexpr (std::is_same_v<STORED, uint32_t>) {
    return OzmSubObjText_ParseUInt32(szText, pValue);
  } else if constexpr (std::is_same_v<STORED, uint64_t>) {
    return OzmSubObjText_ParseUInt64(szText, pValue);
  } else if constexpr (std::is_same_v<STORED, int64_t>) {
    return OzmSubObjText_ParseInt64(szText, pValue);
  } else {
    int32_t nValue = 0;
    if (!OzmSubObjText_ParseInt32(szText, &nValue)) return false;
    *pValue = (STORED)nValue;
    return true;
  }
}

// A refused text leaves the value as it was.
template <typename STORED> bool ReadIntegerValue(OzmECTextReader_c *pReader, STORED *pValue)
{
  if (pReader->isBinary) return OzmSubObjText_ReadBytes(pReader, pValue, (int64_t)sizeof(STORED));
  char acToken[OZMSUBOBJTEXT_NUMBER_BUFFER];
  if (!OzmSubObjText_NextNumberToken(pReader, acToken, c_szMalformedNumber)) return false;
  if (ParseIntegerText<STORED>(acToken, pValue)) return true;
  OzmSubObjText_Refuse(pReader, c_szMalformedNumber, acToken, (int64_t)strlen(acToken));
  return false;
}

template <typename STORED> void OnReadInteger(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECTextReader_c *pReader = OzmSubObjText_AsReader(pContext);
  if (!pReader) return;
  STORED nValue;
  if (ReadIntegerValue<STORED>(pReader, &nValue)) memcpy(pValue, &nValue, sizeof(STORED));
}

// Reals: "%.100g" on 17 significant digits (an R32 widened first), or the IEEE bytes.
template <typename REAL> void OnWriteReal(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECTextWriter_c *pWriter = OzmSubObjText_AsWriter(pContext);
  if (!pWriter) return;
  if (pWriter->isBinary) {
    pWriter->pcOutput->Add(static_cast<const char *>(pValue), (int)sizeof(REAL));
    return;
  }
  REAL rValue;
  memcpy(&rValue, pValue, sizeof(REAL));
  OzmSubObjText_AddReal(pWriter->pcOutput, (double)rValue);
}

template <typename REAL> void OnReadReal(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECTextReader_c *pReader = OzmSubObjText_AsReader(pContext);
  if (!pReader) return;
  if (pReader->isBinary) {
    REAL rValue;
    if (OzmSubObjText_ReadBytes(pReader, &rValue, (int64_t)sizeof(REAL)))
      memcpy(pValue, &rValue, sizeof(REAL));
    return;
  }
  char acToken[OZMSUBOBJTEXT_NUMBER_BUFFER];
  if (!OzmSubObjText_NextNumberToken(pReader, acToken, c_szMalformedNumber)) return;
  // "-inf" and "-nan" are written as one text but read as a sign and a word: join them again.
  if ((acToken[0] == '-' || acToken[0] == '+') && acToken[1] == 0) {
    const char c = **pReader->ppCursor;
    if (c == 'i' || c == 'I' || c == 'n' || c == 'N')
      OzmObjStore_CopyNextToken(acToken + 1, pReader->ppCursor, OZMSUBOBJTEXT_NUMBER_BUFFER - 2);
  }
  double dValue = 0;
  if (!OzmSubObjText_ParseDouble(acToken, &dValue)) {
    OzmSubObjText_Refuse(pReader, c_szMalformedNumber, acToken, (int64_t)strlen(acToken));
    return;
  }
  const REAL rValue = (REAL)dValue;
  memcpy(pValue, &rValue, sizeof(REAL));
}

// The id is taken like an I64 but given to the object being read rather than stored: kept when merging
// and an object of that id exists already. Only positive ids are taken; the others name no object.
void OnReadObjID(void *, uint16_t uValueType, OzmEC_c *pContext)
{
  OzmECTextReader_c *pReader = OzmSubObjText_AsReader(pContext);
  if (!pReader) return;
  int64_t nID = 0;
  if (!ReadIntegerValue<int64_t>(pReader, &nID)) return;
  if (nID <= 0) {
    char acText[24];
    OzmSubObjText_Refuse(pReader, "Invalid object id", acText, OzmASCII_Int64ToString(acText, nID));
    return;
  }
  if (uValueType == g_oIDs.uObjID && pReader->isMergeExistingIDs && OzmObj_GetOzmObjByID(nID)) {
    pReader->isIDExists = 1;
    return;
  }
  if (OzmObj_c *pOwner = pReader->pcSubObjOwner)
    pOwner->SetOzmObjID(nID, pReader->isCarrySubscriptions != 0, 0, pReader->plNewlyCreatedIDs);
}

// Kinds that share a handler of one event.
struct KindHandler_s
{
  const char *aszKinds[4];
  OzmSubObjEventHandler_t pHandler;
};

void SetHandlers(uint16_t uEvent, const KindHandler_s *pRows, int32_t nRows)
{
  for (int32_t i = 0; i < nRows; ++i)
    for (const char *szKind : pRows[i].aszKinds)
      if (szKind) OzmObjType_SetTypeEventHandlerByTypeNameAndID(szKind, uEvent, pRows[i].pHandler);
}

// The handlers of the atomic kinds, per event, by kind name.
void SetAtomicHandlers()
{
  const KindHandler_s aEndCreate[] = {
      {{"B8", "N8", "I8", "U8"}, &OnEndCreateZero<1>},
      {{"B16", "N16", "I16", "U16"}, &OnEndCreateZero<2>},
      {{"B32", "N32", "I32", "U32"}, &OnEndCreateZero<4>},
      {{"B64", "N64", "I64", "U64"}, &OnEndCreateZero<8>},
  };
  SetHandlers(OzmECEndCreate_c::GetEventType(), aEndCreate,
              (int32_t)(sizeof(aEndCreate) / sizeof(aEndCreate[0])));
  const KindHandler_s aCopy[] = {
      {{"B8", "N8", "I8", "U8"}, &OnCopyBytes<1>},
      {{"B16", "N16", "I16", "U16"}, &OnCopyBytes<2>},
      {{"B32", "N32", "I32", "U32"}, &OnCopyBytes<4>},
      {{"B64", "N64", "I64", "U64"}, &OnCopyBytes<8>},
      {{"BOOL"}, &OnCopyBytes<4>},
  };
  SetHandlers(OzmECCopySubObj_c::GetEventType(), aCopy, (int32_t)(sizeof(aCopy) / sizeof(aCopy[0])));
  const KindHandler_s aDescription[] = {
      {{"BOOL"}, &OzmBOOL_OnGetOzmSubObjTypeDescription},
      {{"OzmEnum32"}, &OzmEnum_OnGetOzmSubObjTypeDescription},
  };
  SetHandlers(OzmECGetOzmSubObjTypeDescription_c::GetEventType(), aDescription,
              (int32_t)(sizeof(aDescription) / sizeof(aDescription[0])));

  // Text forms. The U kinds derive from the N kinds, so their rows come after them.
  const KindHandler_s aWrite[] = {
      {{"B8", "N8", "I8"}, &OnWriteInteger<int8_t, int>},
      {{"U8"}, &OnWriteInteger<uint8_t, int>},
      {{"B16", "N16", "I16"}, &OnWriteInteger<int16_t, int>},
      {{"U16"}, &OnWriteInteger<uint16_t, int>},
      {{"B32", "N32", "I32"}, &OnWriteInteger<int32_t, int>},
      {{"U32"}, &OnWriteInteger<uint32_t, unsigned int>},
      {{"B64", "N64", "I64"}, &OnWriteInteger<int64_t, int64_t>},
      {{"U64"}, &OnWriteInteger<uint64_t, uint64_t>},
      {{"OzmEnum32"}, &OzmEnum_OnWriteASCII32},
      {{"OzmEnum64"}, &OzmEnum_OnWriteASCII64},
  };
  SetHandlers(OzmECWriteASCII_c::GetEventType(), aWrite, (int32_t)(sizeof(aWrite) / sizeof(aWrite[0])));
  const KindHandler_s aRead[] = {
      {{"B8", "N8", "I8"}, &OnReadInteger<int8_t>},     {{"U8"}, &OnReadInteger<uint8_t>},
      {{"B16", "N16", "I16"}, &OnReadInteger<int16_t>}, {{"U16"}, &OnReadInteger<uint16_t>},
      {{"B32", "N32", "I32"}, &OnReadInteger<int32_t>}, {{"U32"}, &OnReadInteger<uint32_t>},
      {{"B64", "N64", "I64"}, &OnReadInteger<int64_t>}, {{"U64"}, &OnReadInteger<uint64_t>},
      {{"OzmEnum32"}, &OzmEnum_OnReadASCII32},          {{"OzmEnum64"}, &OzmEnum_OnReadASCII64},
  };
  SetHandlers(OzmECReadASCII_c::GetEventType(), aRead, (int32_t)(sizeof(aRead) / sizeof(aRead[0])));
}

const char *const c_aszAtomicUnregisterOrder[] = {
    "N64AsByteString",
    "N64AsVoxelCount",
    // integer sliders are inserted here, "N32Slider" last
    "B8",
    "B16",
    "B32",
    "B64",
    "N8",
    "N16",
    "N32",
    "N64",
    "I8",
    "I16",
    "I32",
    "I64",
    "U8",
    "U16",
    "U32",
    "U64",
    "OzmThreadRef",
    "OzmObjRef",
    "OzmSystemEnum32",
    "OzmEnum32",
    "OzmEnum64",
    "OzmObjID",
    "ActionBOOL",
    "BOOL",
};

void UnregisterIfPresent(const char *szName)
{
  const uint16_t uID = OzmObjType_FindIDByName(szName, 1);
  if (uID && OzmObjType_GetObjType(uID)) OzmObjType_UnregisterByName(szName, 0);
}

constexpr const char *c_szTestSource = "5_AtomicStrippedObjects\\OzmIntegerSubObj";

void AppendFailure(char *pResult, int64_t nResultCapacity, const char *szText, int nLine)
{
  if (!pResult || nResultCapacity <= 0) return;
  const size_t nUsed = strnlen(pResult, (size_t)nResultCapacity - 1);
  snprintf(pResult + nUsed, (size_t)nResultCapacity - nUsed, "%s (%s:%d)", szText, c_szTestSource, nLine);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Registration steps

void OzmAtomicSubObj_RegisterTypes()
{
  for (const Kind_s &rKind : c_aAtomicKinds)
    RegisterKind(rKind, nullptr);
  RegisterSliders(g_aN32Sliders, (int32_t)(sizeof(g_aN32Sliders) / sizeof(g_aN32Sliders[0])), "N32",
                  "N32 slider", "N32 sliders", 4);
  SetAtomicHandlers();

  // Registered last so that it starts from I64's handlers, then cut off from creation and copying.
  RegisterKind(c_oObjIDKind, nullptr);
  OzmObjType_SetTypeEventHandlerByID(g_oIDs.uObjID, OzmECEndCreate_c::GetEventType(), nullptr);
  OzmObjType_SetTypeEventHandlerByID(g_oIDs.uObjID, OzmECCopySubObj_c::GetEventType(), &OnCopyObjID);
  OzmObjType_SetTypeEventHandlerByID(g_oIDs.uObjID, OzmECCalculateHash_c::GetEventType(),
                                     &OnCalculateHashObjID);
  OzmObjType_SetTypeEventHandlerByID(g_oIDs.uObjID, OzmECReadASCII_c::GetEventType(), &OnReadObjID);

  OzmObjType_AddSubObj(
      "OzmObj", "OzmObjID", (int32_t)offsetof(OzmObj_c, oSelf), "oSelf", "Object ID",
      "Object ID. This is guaranteed to be unique across objects, sessions and network computers",
      OZMSUBOBJ_SYSTEM | OZMSUBOBJ_NO_TEXT | OZMSUBOBJ_NOT_MODIFYING, "Bookkeeping", nullptr, nullptr);
}

void OzmAtomicSubObj_UnregisterTypes()
{
  UnregisterIfPresent(c_aszAtomicUnregisterOrder[0]);
  UnregisterIfPresent(c_aszAtomicUnregisterOrder[1]);
  const int32_t nSliders = (int32_t)(sizeof(g_aN32Sliders) / sizeof(g_aN32Sliders[0]));
  for (int32_t i = nSliders - 1; i >= 0; --i)
    UnregisterIfPresent(g_aN32Sliders[i].szName);
  for (size_t i = 2; i < sizeof(c_aszAtomicUnregisterOrder) / sizeof(c_aszAtomicUnregisterOrder[0]); ++i)
    UnregisterIfPresent(c_aszAtomicUnregisterOrder[i]);
  const uint16_t uR32 = g_oIDs.uR32, uR64 = g_oIDs.uR64;
  g_oIDs = {};
  g_oIDs.uR32 = uR32;
  g_oIDs.uR64 = uR64;
}

void OzmAtomicSubObj_RegisterR32Types()
{
  RegisterKind({"R32", "OzmSubObject", 4, "R32", "R32s", "32-bit floating point value", &g_oIDs.uR32},
               nullptr);
  RegisterSliders(g_aR32Sliders, (int32_t)(sizeof(g_aR32Sliders) / sizeof(g_aR32Sliders[0])), "R32",
                  "R32 slider", "R32 sliders", 4);
  for (const Wheel_s &rWheel : c_aR32Wheels)
    RegisterKind(
        {rWheel.szName, rWheel.szBase, 4, "R32 wheel", "R32 wheels", "32-bit floating point value", nullptr},
        rWheel.pContext);
  OzmObjType_SetTypeEventHandlerByID(g_oIDs.uR32, OzmECEndCreate_c::GetEventType(), &OnEndCreateR32);
  OzmObjType_SetTypeEventHandlerByID(g_oIDs.uR32, OzmECCopySubObj_c::GetEventType(), &OnCopyBytes<4>);
  OzmObjType_SetTypeEventHandlerByID(g_oIDs.uR32, OzmECValidate_c::GetEventType(), &OnValidateR32);
  OzmObjType_SetTypeEventHandlerByID(g_oIDs.uR32, OzmECWriteASCII_c::GetEventType(), &OnWriteReal<float>);
  OzmObjType_SetTypeEventHandlerByID(g_oIDs.uR32, OzmECReadASCII_c::GetEventType(), &OnReadReal<float>);
}

void OzmAtomicSubObj_UnregisterR32Types()
{
  for (size_t i = sizeof(c_aR32Wheels) / sizeof(c_aR32Wheels[0]); i-- > 0;)
    UnregisterIfPresent(c_aR32Wheels[i].szName);
  for (size_t i = sizeof(g_aR32Sliders) / sizeof(g_aR32Sliders[0]); i-- > 0;)
    UnregisterIfPresent(g_aR32Sliders[i].szName);
  UnregisterIfPresent("R32");
  g_oIDs.uR32 = 0;
}

void OzmAtomicSubObj_RegisterR64Types()
{
  static OzmWheelObjTypeContext_c s_oR64Wheel(10.0f, 0, 0);
  RegisterKind({"R64", "OzmSubObject", 8, "R64", "R64s", "64-bit floating point value", &g_oIDs.uR64},
               nullptr);
  RegisterKind({"R64Wheel", "R64", 8, "R64 wheel", "R64 wheels", "64-bit floating point value", nullptr},
               &s_oR64Wheel);
  OzmObjType_SetTypeEventHandlerByID(g_oIDs.uR64, OzmECEndCreate_c::GetEventType(), &OnEndCreateR64);
  OzmObjType_SetTypeEventHandlerByID(g_oIDs.uR64, OzmECValidate_c::GetEventType(), &OnValidateR64);
  OzmObjType_SetTypeEventHandlerByID(g_oIDs.uR64, OzmECWriteASCII_c::GetEventType(), &OnWriteReal<double>);
  OzmObjType_SetTypeEventHandlerByID(g_oIDs.uR64, OzmECReadASCII_c::GetEventType(), &OnReadReal<double>);
}

void OzmAtomicSubObj_UnregisterR64Types()
{
  UnregisterIfPresent("R64Wheel");
  UnregisterIfPresent("R64");
  g_oIDs.uR64 = 0;
}

// ---------------------------------------------------------------------------------------------------
// Ids and default cells

uint16_t OzmI8_GetTypeID()
{
  return g_oIDs.uI8;
}
uint16_t OzmI16_GetTypeID()
{
  return g_oIDs.uI16;
}
uint16_t OzmI32_GetTypeID()
{
  return g_oIDs.uI32;
}
uint16_t OzmI64_GetTypeID()
{
  return g_oIDs.uI64;
}
uint16_t OzmN8_GetTypeID()
{
  return g_oIDs.uN8;
}
uint16_t OzmN16_GetTypeID()
{
  return g_oIDs.uN16;
}
uint16_t OzmN32_GetTypeID()
{
  return g_oIDs.uN32;
}
uint16_t OzmN64_GetTypeID()
{
  return g_oIDs.uN64;
}
uint16_t OzmEnum32_GetTypeID()
{
  return g_oIDs.uEnum32;
}
uint16_t OzmEnum64_GetTypeID()
{
  return g_oIDs.uEnum64;
}
uint16_t OzmObjRef_GetTypeID()
{
  return g_oIDs.uObjRef;
}
uint16_t OzmThreadRef_GetTypeID()
{
  return g_oIDs.uThreadRef;
}
uint16_t OzmObjID_GetTypeID()
{
  return g_oIDs.uObjID;
}
uint16_t OzmBOOL_GetTypeID()
{
  return g_oIDs.uBOOL;
}
uint16_t OzmActionBOOL_GetTypeID()
{
  return g_oIDs.uActionBOOL;
}
uint16_t OzmR32_GetTypeID()
{
  return g_oIDs.uR32;
}
uint16_t OzmR64_GetTypeID()
{
  return g_oIDs.uR64;
}

const int32_t *OzmObjModel_GetDefaultTrue()
{
  return &c_aDefaultOne[0];
}
const int32_t *OzmObjModel_GetDefaultN32One()
{
  return &c_aDefaultOne[1];
}
const int32_t *OzmObjModel_GetDefaultFalse()
{
  return &c_aDefaultZero[0];
}
const int32_t *OzmObjModel_GetDefaultN32()
{
  return &c_aDefaultZero[1];
}
const int32_t *OzmObjModel_GetDefaultI32Zero()
{
  return &c_aDefaultZero[2];
}
const int32_t *OzmObjModel_GetDefaultU32()
{
  return &c_aDefaultZero[3];
}
const uint64_t *OzmObjModel_GetDefaultU64()
{
  return &c_uDefaultU64;
}

// ---------------------------------------------------------------------------------------------------
// Built-in test

int32_t OzmInteger_RunObfuscateTest(char *pResult, int64_t nResultCapacity)
{
  constexpr uint64_t c_uNoTopBit = 0x7FFFFFFFFFFFFFFFull;
  for (int64_t i = 0; i < 100000; ++i) {
    const int64_t nValue = (int64_t)((OzmVFS_GenerateRandomID() + (uint64_t)i + 10000) & c_uNoTopBit);
    const int64_t nKey = (int64_t)((OzmVFS_GenerateRandomID() + (uint64_t)i + 50000) & c_uNoTopBit);
    const int64_t nScrambled = OzmID_Obfuscate(nKey, nValue);
    if (nScrambled < 0) {
      AppendFailure(pResult, nResultCapacity, "Assert failed", __LINE__);
      return 2;
    }
    if (OzmID_Obfuscate(nKey, nScrambled) != nValue) {
      AppendFailure(pResult, nResultCapacity, "Applying obfuscation twice should restore original value",
                    __LINE__);
      return 2;
    }
  }
  return 3;
}
