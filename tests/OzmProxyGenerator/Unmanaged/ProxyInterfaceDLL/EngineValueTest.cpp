// Engine values over the real engine's registry: the compound types bound at start-up, their defaults, the
// round trip of every bound field bit for bit at the engine's own offsets, the nested layouts, and the
// primitives for BOOL, object references, full handles and BLOB fields.
#include "EngineValue.h"

#include "5_ProxyInterface/OzmComponentInterfaces.h"
#include "5_ProxyInterface/OzmObjListInterfaces.h"
#include "5_ProxyInterface/OzmObjectInterfaces.h"
#include "5_ProxyInterface/OzmObjectModelInterfaces.h"
#include "5_ProxyInterface/OzmProxyBLOB.h"
#include "GrowingList.h"
#include "ProxyInterface.h"
#include "ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Ozm::ProxyLib;
using namespace Ozm::Util;
using Ozm::KavraLib::IObjectTypeDescriptor;
using Ozm::KavraLib::IPropertyDescriptor;
using ProxyTest::Main;
using ProxyTest::MessageOf;

namespace {

std::vector<unsigned char> Pattern(size_t nSize, bool isBoolWords)
{
  std::vector<unsigned char> l(nSize);
  uint32_t s = 12345;
  for (size_t i = 0; i < nSize; ++i) {
    s = s * 214013u + 2531011u;
    l[i] = (unsigned char)(s >> 16);
  }
  if (isBoolWords)
    for (size_t i = 0; i + 4 <= nSize; i += 4) {
      const int32_t n = (int32_t)((i / 4) % 2);
      memcpy(&l[i], &n, 4);
    }
  return l;
}

struct RoundTripRow
{
  const char *szEngineType;
  size_t nBoundBytes; // the bytes the bound fields cover
  bool isBoolWords;
  void (*pfnCopy)(const void *pFrom, void *pTo); // read from one value, write into the other
  const char *szReference = nullptr;             // an object reference field: -1 in the pattern
};

template <typename S, S &(*READ)(S &, const void *), void (*WRITE)(void *, const S &)>
void CopyThrough(const void *pFrom, void *pTo)
{
  S s;
  WRITE(pTo, READ(s, pFrom));
}

#define ROW(NAME, ENGINE, STRUCT, BYTES, BOOLS, ...)                                                         \
  {                                                                                                          \
    ENGINE, BYTES, BOOLS, CopyThrough<STRUCT, EngineValue::Read##NAME, EngineValue::Write##NAME>,            \
        __VA_ARGS__                                                                                          \
  }

const RoundTripRow c_aRows[] = {
    ROW(N32x2, "N32x2", IntVector2, 8, false),
    ROW(R32x2, "R32x2", FloatVector2, 8, false),
    ROW(N32x3, "N32x3", IntVector3, 12, false),
    ROW(R32x3, "R32x3", FloatVector3, 12, false),
    ROW(R64x2, "R64x2", DoubleVector2, 16, false),
    ROW(R64x3, "R64x3", DoubleVector3, 24, false),
    ROW(N32x4, "N32x4", IntVector4, 16, false),
    ROW(R32x4, "R32x4", FloatVector4, 16, false),
    ROW(R64x4, "R64x4", DoubleVector4, 32, false),
    ROW(R32x9, "R32x9", FloatMatrix3x3, 36, false),
    ROW(R32x16, "R32x16", FloatMatrix4x4, 64, false),
    ROW(R64x9, "R64x9", DoubleMatrix3x3, 72, false),
    ROW(R64x16, "R64x16", DoubleMatrix4x4, 128, false),
    ROW(N32Rectangle, "N32Rectangle", IntRectangle, 16, false),
    ROW(R32Rectangle, "R32Rectangle", FloatRectangle, 16, false),
    ROW(R64Rectangle, "R64Rectangle", DoubleRectangle, 32, false),
    ROW(U64x2, "U64x2", ULongVector2, 16, false),
    ROW(N64x2, "N64x2", LongVector2, 16, false),
    ROW(U32x2, "U32x2", UIntVector2, 8, false),
    ROW(U16x2, "U16x2", UShortVector2, 4, false),
    ROW(U8x2, "U8x2", ByteVector2, 2, false),
    ROW(N16x2, "N16x2", ShortVector2, 4, false),
    ROW(N8x2, "N8x2", SByteVector2, 2, false),
    ROW(BOOLx2, "BOOLx2", BoolVector2, 8, true),
    ROW(U64x3, "U64x3", ULongVector3, 24, false),
    ROW(N64x3, "N64x3", LongVector3, 24, false),
    ROW(U32x3, "U32x3", UIntVector3, 12, false),
    ROW(U16x3, "U16x3", UShortVector3, 6, false),
    ROW(U8x3, "U8x3", ByteVector3, 3, false),
    ROW(N16x3, "N16x3", ShortVector3, 6, false),
    ROW(N8x3, "N8x3", SByteVector3, 3, false),
    ROW(BOOLx3, "BOOLx3", BoolVector3, 12, true),
    ROW(U64x4, "U64x4", ULongVector4, 32, false),
    ROW(N64x4, "N64x4", LongVector4, 32, false),
    ROW(U32x4, "U32x4", UIntVector4, 16, false),
    ROW(U16x4, "U16x4", UShortVector4, 8, false),
    ROW(U8x4, "U8x4", ByteVector4, 4, false),
    ROW(N16x4, "N16x4", ShortVector4, 8, false),
    ROW(N8x4, "N8x4", SByteVector4, 4, false),
    ROW(BOOLx4, "BOOLx4", BoolVector4, 16, true),
    ROW(R32Range, "R32Range", FloatRange, 8, false),
    ROW(R64Range, "R64Range", DoubleRange, 16, false),
    ROW(N32Range, "N32Range", IntRange, 8, false),
    ROW(GeologicDateTime, "OzmGeologicDateTime", GeologicDateTime, 8, false),
    ROW(GeologicTimeSpan, "OzmGeologicTimeSpan", GeologicTimeSpan, 8, false),
    ROW(RGBColor, "OzmRGBColor", RGBColor, 12, false),
    ROW(RGBAColor, "OzmRGBAColor", RGBAColor, 16, false),
    ROW(NDBox, "OzmNDBox", NDBox, 48, false),
    ROW(NDPos, "OzmNDPos", NDPos, 24, false),
    ROW(IJKGridDefinition, "OzmIJKGridDefinition", IJKGridDefinition, 96, false),
    ROW(BoundingBox, "OzmBoundingBox", BoundingBox, 48, false),
    ROW(RL, "OzmRL", RL, 16, false, "Obj"),
    ROW(RLSelectionState, "OzmRLSelectionState", RLSelectionState, 20, false, "Obj"),
    ROW(PropertyLookupResult, "OzmPropertyLookupResult", PropertyLookupResult, 16, false, "Property"),
};

const IObjectTypeDescriptor *Type(const char *szName)
{
  return Main()->FindEngineType(szName);
}

// A value of the engine type, zeroed: the converters reach it through the engine's offsets. (Some types
// report no size of their own.)
std::vector<unsigned char> Value(const char *szType)
{
  const IObjectTypeDescriptor *p = Type(szType);
  EXPECT_NE(p, nullptr) << szType;
  size_t nSize = p ? p->GetObjectSize() : 0;
  for (int32_t i = 0; p && i < p->GetPropertyCount(); ++i)
    nSize = std::max(nSize, (size_t)p->GetProperty(i)->GetOffset() + 16);
  return std::vector<unsigned char>(nSize, 0);
}

} // namespace

TEST(EngineValueTest, EveryBoundFieldRoundTripsBitForBit)
{
  for (const RoundTripRow &r : c_aRows) {
    SCOPED_TRACE(r.szEngineType);
    const IObjectTypeDescriptor *pType = Type(r.szEngineType);
    ASSERT_NE(pType, nullptr);
    const size_t nSize = pType->GetObjectSize();
    std::vector<unsigned char> lSource = Pattern(nSize, r.isBoolWords);
    if (r.szReference) // an id of no object would come back as -1
      memset(&lSource[(size_t)pType->FindProperty(r.szReference)->GetOffset()], 0xFF, sizeof(int64_t));
    std::vector<unsigned char> lZeros(nSize, 0x00), lOnes(nSize, 0xFF);
    r.pfnCopy(lSource.data(), lZeros.data());
    r.pfnCopy(lSource.data(), lOnes.data());
    size_t nWritten = 0;
    for (size_t i = 0; i < nSize; ++i)
      if (lZeros[i] == lOnes[i]) {
        ++nWritten;
        EXPECT_EQ(lZeros[i], lSource[i]) << "byte " << i;
      }
    EXPECT_EQ(nWritten, r.nBoundBytes);
  }
}

// Every field of every compound type the engine registers is bound to the engine's own descriptor, except
// in the types the engine reserves without fields so far (listed), whose fields are all unbound.
TEST(EngineValueTest, EveryFieldOfEveryRegisteredTypeIsBound)
{
  Main();
  const std::set<std::string> lReservedWithoutFields = {"OzmRenderStateResult",
                                                        "OzmProbeTestResult",
                                                        "OzmMaterialLookupResult",
                                                        "OzmTransferFunctionLookupResult",
                                                        "OzmMouseState"};
  // Fields a later module registers on a type that already has its others.
  const std::set<std::string> lRegisteredLater = {"OzmVolumeIntersection.VB"};
#define OZM_ENGINE_NAME(NAME, ENGINE, STRUCT) ENGINE,
  const char *const aszTypes[] = {OZM_ENGINE_VALUE_TYPES(OZM_ENGINE_NAME)};
#undef OZM_ENGINE_NAME
  std::set<std::string> lWithoutFields;
  int nBound = 0;
  for (const char *szType : aszTypes) {
    SCOPED_TRACE(szType);
    const IObjectTypeDescriptor *pType = Type(szType);
    ASSERT_NE(EngineValue::FieldName(szType, 0), nullptr);
    int nTypeBound = 0, nFields = 0;
    for (int i = 0; const char *szField = EngineValue::FieldName(szType, i); ++i, ++nFields) {
      const IPropertyDescriptor *pSlot = EngineValue::FieldSlot(szType, szField);
      EXPECT_EQ(pSlot, pType ? pType->FindProperty(szField) : nullptr) << szField;
      if (lRegisteredLater.count(std::string(szType) + "." + szField)) {
        EXPECT_EQ(pSlot, nullptr) << szField;
        --nFields;
      }
      nTypeBound += pSlot ? 1 : 0;
    }
    if (pType && nTypeBound == 0) {
      lWithoutFields.insert(szType);
      EXPECT_EQ(pType->GetPropertyCount(), 0);
    } else if (pType) {
      EXPECT_EQ(nTypeBound, nFields) << "a registered type with fields has them all";
    }
    nBound += nTypeBound;
  }
  EXPECT_EQ(lWithoutFields, lReservedWithoutFields);
  EXPECT_GE(nBound, 247);
  EXPECT_EQ(EngineValue::FieldName("OzmRL", 2), nullptr);
  EXPECT_EQ(EngineValue::FieldName("NoSuchType", 0), nullptr);
}

TEST(EngineValueTest, EveryFieldOfTheRegisteredTypesIsBound)
{
  Main();
  for (const RoundTripRow &r : c_aRows) {
    const IObjectTypeDescriptor *pType = Type(r.szEngineType);
    ASSERT_NE(pType, nullptr) << r.szEngineType;
    for (const char *szField : {"X", "Y", "Min", "Max", "R", "Time", "Min0", "Max5"}) {
      const IPropertyDescriptor *pEngine = pType->FindProperty(szField);
      if (pEngine) {
        EXPECT_EQ(EngineValue::FieldSlot(r.szEngineType, szField), pEngine)
            << r.szEngineType << "." << szField;
      }
    }
  }
  EXPECT_NE(EngineValue::FieldSlot("OzmEnumValue", "Description"), nullptr);
}

TEST(EngineValueTest, DefaultsAreEmptyRangesAndIdentityMatrices)
{
  const IntRectangle oIntRect;
  const DoubleRectangle oDoubleRect;
  EXPECT_EQ(oIntRect.Min.X, 1);
  EXPECT_EQ(oIntRect.Min.Y, 1);
  EXPECT_EQ(oIntRect.Max.X, 0);
  EXPECT_EQ(oDoubleRect.Min.Y, 1.0);
  EXPECT_EQ(oDoubleRect.Max.X, 0.0);
  EXPECT_EQ(FloatRectangle().Min.X, 1.0f);
  EXPECT_EQ(IntRange().Min, 1);
  EXPECT_EQ(IntRange().Max, 0);
  EXPECT_EQ(FloatRange().Min, 1.0f);
  EXPECT_EQ(DoubleRange().Max, 0.0);
  const DoubleMatrix3x3 m3;
  const double ad3[9] = {m3.X.X, m3.X.Y, m3.X.Z, m3.Y.X, m3.Y.Y, m3.Y.Z, m3.Z.X, m3.Z.Y, m3.Z.Z};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(ad3[i], i % 4 == 0 ? 1.0 : 0.0) << i;
  const FloatMatrix4x4 m4;
  const float *pf = &m4.X.X;
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(pf[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  EXPECT_EQ(RGBAColor().A, 0);
  const IJKGridDefinition oGrid;
  EXPECT_EQ(oGrid.Origin.X, 0.0);
  EXPECT_EQ(oGrid.IUnitStep.X, 1.0);
  EXPECT_EQ(oGrid.JUnitStep.Y, 1.0);
  EXPECT_EQ(oGrid.KUnitStep.Z, 1.0);
  EXPECT_EQ(oGrid.KUnitStep.X, 0.0);
  EXPECT_EQ(GeologicDateTime().nTicks, 0);
}

TEST(EngineValueTest, DoubleMatrix3x3KeepsTheEngineVectorOrder)
{
  std::vector<unsigned char> l = Value("R64x9");
  const IObjectTypeDescriptor *pMatrix = Type("R64x9");
  const IObjectTypeDescriptor *pVector = Type("R64x3");
  double v = 1;
  for (const char *szRow : {"X", "Y", "Z"})
    for (const char *szCol : {"X", "Y", "Z"}) {
      const int64_t nOffset =
          pMatrix->FindProperty(szRow)->GetOffset() + pVector->FindProperty(szCol)->GetOffset();
      memcpy(&l[nOffset], &v, sizeof v);
      v += 1;
    }
  DoubleMatrix3x3 m;
  EngineValue::ReadR64x9(m, l.data());
  const double ad[9] = {m.X.X, m.X.Y, m.X.Z, m.Y.X, m.Y.Y, m.Y.Z, m.Z.X, m.Z.Y, m.Z.Z};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(ad[i], i + 1.0);
  std::vector<unsigned char> lBack(l.size(), 0);
  EngineValue::WriteR64x9(lBack.data(), m);
  EXPECT_EQ(lBack, l);
}

TEST(EngineValueTest, SpecialFloatsAndOutOfRangeColoursPassUnchanged)
{
  std::vector<unsigned char> l = Value("R64Range");
  DoubleRange oRange;
  oRange.Min = -0.0;
  oRange.Max = std::nan("0x5");
  EngineValue::WriteR64Range(l.data(), oRange);
  DoubleRange oBack;
  EngineValue::ReadR64Range(oBack, l.data());
  EXPECT_TRUE(std::signbit(oBack.Min));
  EXPECT_EQ(memcmp(&oBack.Max, &oRange.Max, sizeof(double)), 0);

  std::vector<unsigned char> lColour = Value("OzmRGBAColor");
  const RGBAColor oColour{-1, 256, 100000, 7};
  EngineValue::WriteRGBAColor(lColour.data(), oColour);
  RGBAColor oColourBack;
  EngineValue::ReadRGBAColor(oColourBack, lColour.data());
  EXPECT_EQ(oColourBack.R, -1);
  EXPECT_EQ(oColourBack.G, 256);
  EXPECT_EQ(oColourBack.B, 100000);
  EXPECT_EQ(oColourBack.A, 7);

  std::vector<unsigned char> lBox = Value("OzmNDBox");
  NDBox oBox;
  oBox.Min0 = -5;
  oBox.Max0 = 7;
  EngineValue::WriteNDBox(lBox.data(), oBox);
  NDBox oBoxBack;
  EngineValue::ReadNDBox(oBoxBack, lBox.data());
  EXPECT_EQ(oBoxBack.Min0, -5);
  EXPECT_EQ(oBoxBack.Max0, 7);
}

TEST(EngineValueTest, BoolIsReadFromTheFirstByteAndWrittenAsAWord)
{
  int32_t n = 0x0100; // first byte 0
  EXPECT_FALSE(EngineValue::ReadBool(&n));
  n = 1;
  EXPECT_TRUE(EngineValue::ReadBool(&n));
  n = -1;
  EngineValue::WriteBool(&n, false);
  EXPECT_EQ(n, 0);
  EngineValue::WriteBool(&n, true);
  EXPECT_EQ(n, 1);
}

TEST(EngineValueTest, GeologicValuesCompareRawTicks)
{
  GeologicTimeSpan a, b;
  a.nTicks = b.nTicks = INT64_MAX;
  EXPECT_TRUE(a == b);
  b.nTicks = INT64_MIN;
  EXPECT_TRUE(a != b);
  GeologicDateTime c, d;
  d.nTicks = 1;
  EXPECT_FALSE(c == d);
}

// A field or type the engine lacks is refused naming the field, and nothing is written.
TEST(EngineValueTest, MissingFieldsAreRefusedByName)
{
  Main();
  unsigned char aValue[256] = {};
  ColorHandle oHandle;
  oHandle.Position = 2;
  EXPECT_EQ(MessageOf([&] { EngineValue::WriteColorHandle(aValue, oHandle); }),
            "Field not supported by the engine: OzmColorHandle.Position");
  for (unsigned char c : aValue)
    ASSERT_EQ(c, 0);
  EXPECT_EQ(MessageOf([&] { EngineValue::ReadColorHandle(oHandle, aValue); }),
            "Field not supported by the engine: OzmColorHandle.Position");
}

TEST(EngineValueTest, ObjectReferencesAndHandles)
{
  ProxyObject *pProxy = ProxyTest::NewObject();
  int64_t nField = -1;
  EXPECT_EQ(EngineValue::ReadObjectRef(&nField), nullptr);
  EngineValue::WriteObjectRef(&nField, pProxy);
  EXPECT_EQ(nField, pProxy->ScopedID());
  EXPECT_EQ(EngineValue::ReadObjectRef(&nField), pProxy);
  EngineValue::WriteObjectRef(&nField, nullptr);
  EXPECT_EQ(nField, -1);

  // A live object without a proxy yet reads as a new proxy of it.
  const int64_t nID = pProxy->ScopedID();
  Ozm::KavraLib::IOzmObj *pObj = pProxy->GetOzmObj();
  pProxy->DetachEngineObject();
  delete pProxy;
  nField = nID;
  ProxyObject *pNew = EngineValue::ReadObjectRef(&nField);
  ASSERT_NE(pNew, nullptr);
  EXPECT_EQ(pNew->GetOzmObj(), pObj);

  // References inside compound values take the same path.
  std::vector<unsigned char> lLookup = Value("OzmPropertyLookupResult");
  PropertyLookupResult oLookup;
  oLookup.Property = pNew;
  oLookup.Index = 3;
  EngineValue::WritePropertyLookupResult(lLookup.data(), oLookup);
  PropertyLookupResult oLookupBack;
  EngineValue::ReadPropertyLookupResult(oLookupBack, lLookup.data());
  EXPECT_EQ(oLookupBack.Property, pNew);
  EXPECT_EQ(oLookupBack.Index, 3);
  std::vector<unsigned char> lRL = Value("OzmRL");
  RL oRL;
  oRL.Thread = 5;
  oRL.Obj = pNew;
  EngineValue::WriteRL(lRL.data(), oRL);
  RL oRLBack;
  EngineValue::ReadRL(oRLBack, lRL.data());
  EXPECT_EQ(oRLBack.Thread, 5);
  EXPECT_EQ(oRLBack.Obj, pNew);

  // After the object is gone the references read as null.
  pNew->Delete();
  EXPECT_EQ(EngineValue::ReadObjectRef(&nField), nullptr);
  EngineValue::ReadRL(oRLBack, lRL.data());
  EXPECT_EQ(oRLBack.Obj, nullptr);

  int64_t aFull[2] = {0, 0};
  EngineValue::WriteFullObjectHandle(aFull, FullObjectHandle(42, 7));
  EXPECT_EQ(aFull[0], 7);
  EXPECT_EQ(aFull[1], 42);
  FullObjectHandle oFull;
  EngineValue::ReadFullObjectHandle(oFull, aFull);
  EXPECT_EQ(oFull, FullObjectHandle(42, 7));

  int64_t nHandleField = 0;
  EngineValue::WriteObjectHandle(&nHandleField, ObjectHandle(int64_t(99)));
  ObjectHandle oHandle;
  EXPECT_EQ(EngineValue::ReadObjectHandle(oHandle, &nHandleField).nScopedID, 99);
}

TEST(EngineValueTest, BLOBFieldsAreCopiedOnReadAndAssignedOnWrite)
{
  Main();
  Ozm::KavraLib::ProxyBLOBFactory *pFactory = ProxyInterface::GetProxyBLOBFactory();
  ASSERT_NE(pFactory, nullptr);
  Ozm::KavraLib::ProxyBLOB *pField = pFactory->CreateEmptyBLOB();
  pField->Resize(4);
  const char acBytes[4] = {1, 2, 3, 4};
  pField->CopyFrom(acBytes);
  {
    BLOB oRead;
    EngineValue::ReadBLOB(oRead, pField);
    ASSERT_EQ(oRead.Size(), 4);
    static_cast<char *>(oRead.LockBuffer())[0] = 9;
    oRead.UnlockBuffer();
    EXPECT_EQ(static_cast<const char *>(pField->GetBuffer())[0], 1); // unchanged until written back
    EngineValue::WriteBLOB(pField, oRead);
    EXPECT_EQ(static_cast<const char *>(pField->GetBuffer())[0], 9);
    EngineValue::WriteBLOB(pField, BLOB());
    EXPECT_EQ(pField->GetAllocatedSize(), 0);
  }
  pFactory->DeleteBLOB(pField);
}

// String members of a real engine object, through the engine's string accessor.
TEST(EngineValueTest, StringFieldsRoundTrip)
{
  ProxyObject *pMessage = ProxyTest::NewObject("OzmECGenericMessage");
  const IObjectTypeDescriptor *pType = Type("OzmECGenericMessage");
  char *pObj = reinterpret_cast<char *>(pMessage->GetOzmObj());
  void *pSubject = pObj + pType->FindProperty("Subject")->GetOffset();
  void *pBody = pObj + pType->FindProperty("Message")->GetOffset();
  EngineValue::WriteString(pBody, "other member");

  const std::string sLong(1000, 'x');
  const char *const aszTexts[] = {"a", "", "\xC3\xA9t\xC3\xA9 UTF-8 bytes", sLong.c_str(), "short again", ""};
  ProxyString s;
  EXPECT_EQ(std::string(EngineValue::ReadString(s, pSubject)), "") << "a new member reads empty";
  for (const char *szText : aszTexts) {
    SCOPED_TRACE(std::string(szText).substr(0, 20));
    EngineValue::WriteString(pSubject, szText);
    EXPECT_EQ(std::string(EngineValue::ReadString(s, pSubject)), szText);
    EXPECT_EQ(std::string(EngineValue::ReadString(s, pBody)), "other member");
  }
  // Exactly the string's bytes, not up to a terminator of the engine's choosing.
  EngineValue::WriteString(pSubject, ProxyString("abcdef", 3));
  EXPECT_EQ(std::string(EngineValue::ReadString(s, pSubject)), "abc");

  // Off the interface's thread the conversion is refused (no engine call).
  std::string sRefusal;
  std::thread([&] { sRefusal = MessageOf([&] { EngineValue::ReadString(s, pSubject); }); }).join();
  EXPECT_FALSE(sRefusal.empty());
  pMessage->Delete();
}

// A child list used as a single-child slot: reads its first object, writes replace the contents.
TEST(EngineValueTest, SingleChildSlotReadsAndReplaces)
{
  ProxyObject *pOwner = ProxyTest::NewObject();
  void *pSlot =
      reinterpret_cast<char *>(pOwner->GetOzmObj()) + Type("OzmObj")->FindProperty("Child")->GetOffset();
  Ozm::KavraLib::IOzmObjList *pList = EngineValue::SingleChildSlot(pSlot);
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(EngineValue::ReadSingleChild(pSlot), nullptr);

  ProxyObject *pFirst = ProxyTest::NewObject();
  EngineValue::WriteSingleChild(pSlot, pFirst);
  EXPECT_EQ(EngineValue::ReadSingleChild(pSlot), pFirst);
  EXPECT_EQ(pFirst->Parent(), pOwner);

  // Writing the child it already holds keeps it (it is not released and re-inserted).
  EngineValue::WriteSingleChild(pSlot, pFirst);
  ASSERT_TRUE(pFirst->IsValid());
  EXPECT_EQ(pList->GetCount(), 1);
  EXPECT_EQ(EngineValue::ReadSingleChild(pSlot), pFirst);

  const int64_t nFirstID = pFirst->ScopedID();
  ProxyObject *pSecond = ProxyTest::NewObject();
  EngineValue::WriteSingleChild(pSlot, pSecond);
  EXPECT_EQ(pList->GetCount(), 1);
  EXPECT_EQ(EngineValue::ReadSingleChild(pSlot), pSecond);
  EXPECT_EQ(ProxyObject::StaticFind(nFirstID), nullptr) << "the replaced child is released";

  // A proxy that is not valid where it is used (another thread's) is refused and the slot keeps its child.
  ProxyObject *pThird = ProxyTest::NewObject();
  ProxyTest::OnAuxThread([&](ProxyInterfaceImpl *) {
    EXPECT_FALSE(MessageOf([&] { EngineValue::WriteSingleChild(pSlot, pThird); }).empty());
  });
  EXPECT_EQ(EngineValue::ReadSingleChild(pSlot), pSecond);
  pThird->Delete();

  const int64_t nSecondID = pSecond->ScopedID();
  EngineValue::WriteSingleChild(pSlot, nullptr);
  EXPECT_EQ(pList->GetCount(), 0);
  EXPECT_EQ(EngineValue::ReadSingleChild(pSlot), nullptr);
  EXPECT_EQ(ProxyObject::StaticFind(nSecondID), nullptr);
  pOwner->Delete();
}

// Element lists size their elements by the value type's size: every registered compound type covers its
// members (the property lookup result reported 0 for its three).
TEST(EngineValueTest, EveryCompoundTypeCoversItsMembers)
{
#define OZM_ENGINE_NAME(NAME, ENGINE, STRUCT) ENGINE,
  const char *const aszTypes[] = {OZM_ENGINE_VALUE_TYPES(OZM_ENGINE_NAME)};
#undef OZM_ENGINE_NAME
  int nChecked = 0;
  for (const char *szType : aszTypes) {
    const IObjectTypeDescriptor *pType = Type(szType);
    if (!pType) continue; // not registered by this engine: refused field by field (see above)
    for (int32_t i = 0; i < pType->GetPropertyCount(); ++i) {
      const IPropertyDescriptor *pMember = pType->GetProperty(i);
      const uint32_t uWidth = pMember->GetObjectType()->GetObjectSize();
      EXPECT_LE((uint64_t)pMember->GetOffset() + uWidth, pType->GetObjectSize())
          << szType << "." << pMember->GetName();
      ++nChecked;
    }
  }
  EXPECT_GT(nChecked, 150);
}

// Compound values holding strings, in a real engine list: the network configuration's computer policies.
TEST(EngineValueTest, CompoundStringFieldsRoundTripInEngineLists)
{
  ProxyObject *pConfig = ProxyTest::NewObject("OzmConfigNetwork");
  const IPropertyDescriptor *pMember = Type("OzmConfigNetwork")->FindProperty("ObjComputerPolicyWithName");
  ASSERT_NE(pMember, nullptr);
  auto *pField = reinterpret_cast<Ozm::KavraLib::ICollectionBaseOzmSubObj *>(
      reinterpret_cast<char *>(pConfig->GetOzmObj()) + pMember->GetOffset());
  ASSERT_NE(pField->Collection(), nullptr);
  GrowingList<ObjComputerPolicyWithName> l(pField->Collection(), pConfig->GetOzmObj(), pMember,
                                           EngineValue::ReadObjComputerPolicyWithName,
                                           EngineValue::WriteObjComputerPolicyWithName, false);
  const std::string sLong(300, 'h');
  const ObjComputerPolicyWithName aPolicies[] = {{"host-1", true}, {"", false}, {sLong.c_str(), true}};
  for (const ObjComputerPolicyWithName &r : aPolicies)
    l.Add(r);
  ASSERT_EQ(l.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const ObjComputerPolicyWithName oBack = l.Item(i);
    EXPECT_EQ(std::string(oBack.ComputerID), std::string(aPolicies[i].ComputerID)) << i;
    EXPECT_EQ(oBack.PersistantDataStorage, aPolicies[i].PersistantDataStorage) << i;
  }
  l.SetItem(1, {"renamed", true}); // an element's string replaced in place
  EXPECT_EQ(std::string(l.Item(1).ComputerID), "renamed");
  EXPECT_EQ(std::string(l.Item(2).ComputerID), sLong);
  l.Clear();
  pConfig->Delete();
}

// The compound types the engine does not register yet, or registers without fields, refuse by name and
// write nothing.
TEST(EngineValueTest, UnboundCompoundTypesRefuseNamingTheirFirstField)
{
  Main();
  unsigned char aValue[512] = {};
  struct Row_s
  {
    std::function<void()> fRead, fWrite;
    const char *szMessage;
  };
#define OZM_UNBOUND(NAME, STRUCT, FIELD)                                                                     \
  Row_s                                                                                                      \
  {                                                                                                          \
    [&] {                                                                                                    \
      STRUCT o;                                                                                              \
      EngineValue::Read##NAME(o, aValue);                                                                    \
    },                                                                                                       \
        [&] { EngineValue::Write##NAME(aValue, STRUCT()); },                                                 \
        "Field not supported by the engine: Ozm" #NAME "." FIELD                                             \
  }
  const Row_s aRows[] = {
      OZM_UNBOUND(RenderStateResult, RenderStateResult, "RenderState"),
      OZM_UNBOUND(VolumeIntersection, VolumeIntersection, "VB"),
      OZM_UNBOUND(MouseState, MouseState, "Position"),
      OZM_UNBOUND(ShapeLabel, ShapeLabel, "Text"),
      OZM_UNBOUND(LogRenderingSegment, LogRenderingSegment, "PathLogRenderMode"),
      OZM_UNBOUND(GridBackgroundPatch, GridBackgroundPatch, "BackgroundColor"),
      OZM_UNBOUND(CompositeTestSubObj, CompositeTestSubObject, "StringValue"),
  };
#undef OZM_UNBOUND
  for (const Row_s &r : aRows) {
    SCOPED_TRACE(r.szMessage);
    EXPECT_EQ(MessageOf(r.fRead), r.szMessage);
    EXPECT_EQ(MessageOf(r.fWrite), r.szMessage);
    for (unsigned char c : aValue)
      ASSERT_EQ(c, 0);
  }
}
