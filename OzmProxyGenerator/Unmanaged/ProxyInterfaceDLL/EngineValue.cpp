#include "EngineValue.h"

#include "5_ProxyInterface/OzmObjListInterfaces.h"
#include "5_ProxyInterface/OzmObjectInterfaces.h"
#include "5_ProxyInterface/OzmProxyBLOB.h"
#include "5_ProxyInterface/OzmStringInterfaces.h"
#include "ProxyException.h"
#include "ProxyInterface.h"

#include <cstring>
#include <string>
#include <type_traits>

using Ozm::KavraLib::IObjectTypeDescriptor;
using Ozm::KavraLib::IOzmObj;
using Ozm::KavraLib::IPropertyDescriptor;
using Ozm::KavraLib::ProxyBLOB;

namespace Ozm::ProxyLib::EngineValue {

namespace {

constexpr int kMaxFields = 40;

// The descriptor slots of one compound type: written only while the first interface binds.
struct TypeSlots
{
  const char *szEngineType;
  const char *aszFields[kMaxFields];
  const IPropertyDescriptor *apSlots[kMaxFields];

  int FieldCount() const
  {
    int n = 0;
    while (n < kMaxFields && aszFields[n])
      ++n;
    return n;
  }

  void Bind(ProxyInterfaceImpl *pInterface)
  {
    const IObjectTypeDescriptor *pType = pInterface->FindEngineType(szEngineType);
    if (!pType) return;
    for (int i = 0; i < FieldCount(); ++i)
      apSlots[i] = pType->FindProperty(aszFields[i]);
  }

  // Refuses before anything is written when a field has no descriptor.
  void RequireAll(const void *pValue) const
  {
    for (int i = 0; i < FieldCount(); ++i)
      (void)At(pValue, i);
  }

  // The address of field i in the value; a field without a descriptor is refused, naming it.
  template <typename P> P *At(P *pValue, int i) const
  {
    const IPropertyDescriptor *pSlot = apSlots[i];
    if (!pSlot)
      NotSupportedException(
          (std::string("Field not supported by the engine: ") + szEngineType + "." + aszFields[i]).c_str())
          .Raise();
    typedef std::conditional_t<std::is_const_v<P>, const char, char> Byte_t;
    return reinterpret_cast<Byte_t *>(pValue) + pSlot->GetOffset();
  }
};

#define OZM_SLOTS(VAR, ENGINE, ...) TypeSlots VAR = {ENGINE, {__VA_ARGS__}, {}};

OZM_SLOTS(s_EnumValue, "OzmEnumValue", "InternalValue", "InternalValueHigh", "VisibleValue",
          "InternalValueString", "Description")
OZM_SLOTS(s_N32x2, "N32x2", "X", "Y")
OZM_SLOTS(s_R32x2, "R32x2", "X", "Y")
OZM_SLOTS(s_N32x3, "N32x3", "X", "Y", "Z")
OZM_SLOTS(s_R32x3, "R32x3", "X", "Y", "Z")
OZM_SLOTS(s_R64x2, "R64x2", "X", "Y")
OZM_SLOTS(s_R64x3, "R64x3", "X", "Y", "Z")
OZM_SLOTS(s_N32x4, "N32x4", "X", "Y", "Z", "T")
OZM_SLOTS(s_R32x4, "R32x4", "X", "Y", "Z", "T")
OZM_SLOTS(s_R64x4, "R64x4", "X", "Y", "Z", "T")
OZM_SLOTS(s_R32x9, "R32x9", "X", "Y", "Z")
OZM_SLOTS(s_R32x16, "R32x16", "X", "Y", "Z", "T")
OZM_SLOTS(s_R64x9, "R64x9", "X", "Y", "Z")
OZM_SLOTS(s_R64x16, "R64x16", "X", "Y", "Z", "T")
OZM_SLOTS(s_N32Rectangle, "N32Rectangle", "Min", "Max")
OZM_SLOTS(s_R32Rectangle, "R32Rectangle", "Min", "Max")
OZM_SLOTS(s_R64Rectangle, "R64Rectangle", "Min", "Max")
#define OZM_SLOTS_234(KIND)                                                                                  \
  OZM_SLOTS(s_##KIND##x2, #KIND "x2", "X", "Y")                                                              \
  OZM_SLOTS(s_##KIND##x3, #KIND "x3", "X", "Y", "Z")                                                         \
  OZM_SLOTS(s_##KIND##x4, #KIND "x4", "X", "Y", "Z", "T")
OZM_SLOTS_234(U64)
OZM_SLOTS_234(N64)
OZM_SLOTS_234(U32)
OZM_SLOTS_234(U16)
OZM_SLOTS_234(U8)
OZM_SLOTS_234(N16)
OZM_SLOTS_234(N8)
OZM_SLOTS_234(BOOL)
OZM_SLOTS(s_R32Range, "R32Range", "Min", "Max")
OZM_SLOTS(s_R64Range, "R64Range", "Min", "Max")
OZM_SLOTS(s_N32Range, "N32Range", "Min", "Max")
OZM_SLOTS(s_GeologicDateTime, "OzmGeologicDateTime", "Time")
OZM_SLOTS(s_GeologicTimeSpan, "OzmGeologicTimeSpan", "Time")
OZM_SLOTS(s_RGBColor, "OzmRGBColor", "R", "G", "B")
OZM_SLOTS(s_RGBAColor, "OzmRGBAColor", "R", "G", "B", "A")
OZM_SLOTS(s_NDBox, "OzmNDBox", "Min0", "Min1", "Min2", "Min3", "Min4", "Min5", "Max0", "Max1", "Max2", "Max3",
          "Max4", "Max5")
OZM_SLOTS(s_NDPos, "OzmNDPos", "Pos0", "Pos1", "Pos2", "Pos3", "Pos4", "Pos5")
OZM_SLOTS(s_IJKGridDefinition, "OzmIJKGridDefinition", "Origin", "IUnitStep", "JUnitStep", "KUnitStep")
OZM_SLOTS(s_BoundingBox, "OzmBoundingBox", "Min", "Max")
OZM_SLOTS(s_RL, "OzmRL", "Thread", "Obj")
OZM_SLOTS(s_PropertyLookupResult, "OzmPropertyLookupResult", "Property", "Index", "PropertyValue")
OZM_SLOTS(s_VolumeIntersection, "OzmVolumeIntersection", "VB", "VoxelPosition0", "VoxelPosition1",
          "VoxelPosition2", "VoxelPosition3", "VoxelPosition4", "VoxelPosition5", "VoxelPos3D", "Normal",
          "LOD", "VoxelFormat", "Value", "ReadoutType")
OZM_SLOTS(s_ColorHandle, "OzmColorHandle", "Position", "RGBColorDown", "RGBColorUp", "InterpolationMode")

// Types described member by member: each member's C++ type picks the primitive of its engine field.
template <typename M> struct MemberKind
{
  static void Read(M &r, const void *p) { r = Load<M>(p); }
  static void Write(void *p, const M &v) { Store<M>(p, v); }
};
#define OZM_MEMBER_KIND(TYPE, READ, WRITE)                                                                   \
  template <> struct MemberKind<TYPE>                                                                        \
  {                                                                                                          \
    typedef TYPE T;                                                                                          \
    static void Read(T &r, const void *p) { READ; }                                                          \
    static void Write(void *p, const T &v) { WRITE; }                                                        \
  };
OZM_MEMBER_KIND(ProxyString, ReadString(r, p), WriteString(p, v))
OZM_MEMBER_KIND(ProxyObject *, r = ReadObjectRef(p), WriteObjectRef(p, v))
OZM_MEMBER_KIND(FullObjectHandle, ReadFullObjectHandle(r, p), WriteFullObjectHandle(p, v))
OZM_MEMBER_KIND(BLOB, ReadBLOB(r, p), WriteBLOB(p, v))
OZM_MEMBER_KIND(Ozm::Util::IntVector2, ReadN32x2(r, p), WriteN32x2(p, v))
OZM_MEMBER_KIND(Ozm::Util::FloatVector2, ReadR32x2(r, p), WriteR32x2(p, v))
OZM_MEMBER_KIND(Ozm::Util::FloatVector3, ReadR32x3(r, p), WriteR32x3(p, v))
OZM_MEMBER_KIND(Ozm::Util::DoubleVector3, ReadR64x3(r, p), WriteR64x3(p, v))
OZM_MEMBER_KIND(Ozm::Util::FloatVector4, ReadR32x4(r, p), WriteR32x4(p, v))
OZM_MEMBER_KIND(Ozm::Util::FloatRange, ReadR32Range(r, p), WriteR32Range(p, v))
OZM_MEMBER_KIND(Ozm::Util::IntRectangle, ReadN32Rectangle(r, p), WriteN32Rectangle(p, v))
// Engine enumerations: their 32-bit value.
OZM_MEMBER_KIND(VCVoxelFormatValue, r.nValue = Load<int32_t>(p), Store<int32_t>(p, v.nValue))
OZM_MEMBER_KIND(VCVoxelComponentsValue, r.nValue = Load<int32_t>(p), Store<int32_t>(p, v.nValue))
OZM_MEMBER_KIND(IntersectionTypeValue, r.nValue = Load<int32_t>(p), Store<int32_t>(p, v.nValue))
#undef OZM_MEMBER_KIND

template <typename S> struct Member
{
  const char *szName; // the published field name, which is also the member's
  void (*pfnRead)(S &, const void *);
  void (*pfnWrite)(void *, const S &);
};
template <typename S, typename M, M S::*P> void ReadMember(S &r, const void *p)
{
  MemberKind<M>::Read(r.*P, p);
}
template <typename S, typename M, M S::*P> void WriteMember(void *p, const S &r)
{
  MemberKind<M>::Write(p, r.*P);
}
#define OZM_M(M)                                                                                             \
  {                                                                                                          \
#M, &ReadMember < S, decltype(S::M), &S::M>, &WriteMember < S, decltype(S::M), &S::M>                    \
  }

template <typename S, size_t N> TypeSlots SlotsOf(const char *szEngineType, const Member<S> (&aMembers)[N])
{
  static_assert(N <= kMaxFields);
  TypeSlots oSlots = {szEngineType, {}, {}};
  for (size_t i = 0; i < N; ++i)
    oSlots.aszFields[i] = aMembers[i].szName;
  return oSlots;
}

#define OZM_MEMBERWISE_TYPE(NAME, ENGINE, STRUCT, ...)                                                       \
  namespace NAME##Members                                                                                    \
  {                                                                                                          \
    typedef STRUCT S;                                                                                        \
    const Member<S> c_a[] = {__VA_ARGS__};                                                                   \
  }                                                                                                          \
  TypeSlots s_##NAME = SlotsOf(ENGINE, NAME##Members::c_a);

OZM_MEMBERWISE_TYPE(StringOzmStringPair, "OzmStringOzmStringPair", StringStringPair, OZM_M(KeyHash),
                    OZM_M(Key), OZM_M(Value))
OZM_MEMBERWISE_TYPE(ObjComputerPolicyWithName, "OzmObjComputerPolicyWithName", ObjComputerPolicyWithName,
                    OZM_M(ComputerID), OZM_M(PersistantDataStorage))
OZM_MEMBERWISE_TYPE(Bmp, "OzmBmp", Bmp, OZM_M(BmpObj), OZM_M(BLOB), OZM_M(Size), OZM_M(Pitch))
OZM_MEMBERWISE_TYPE(Dimension, "OzmDimension", Dimension, OZM_M(Name), OZM_M(SystemName), OZM_M(Unit),
                    OZM_M(SystemUnit), OZM_M(Size), OZM_M(Coordinate), OZM_M(SystemCoordinate),
                    OZM_M(CubeCount))
OZM_MEMBERWISE_TYPE(VolumeDataChannelDescriptor, "OzmVolumeDataChannelDescriptor",
                    VolumeDataChannelDescriptor, OZM_M(Format), OZM_M(Components), OZM_M(Name),
                    OZM_M(SystemName), OZM_M(Unit), OZM_M(SystemUnit), OZM_M(ValueRange),
                    OZM_M(SystemValueRange), OZM_M(Discrete), OZM_M(Renderable), OZM_M(AllowLossyCompression),
                    OZM_M(ChannelMapping), OZM_M(MappedValues), OZM_M(UseNoValue), OZM_M(SystemUseNoValue),
                    OZM_M(NoValue), OZM_M(SystemNoValue))
OZM_MEMBERWISE_TYPE(NameValuePair, "OzmNameValuePair", NameValuePair, OZM_M(BitmapsAvailable),
                    OZM_M(RenderAsWideButtons), OZM_M(EnumValueActive), OZM_M(VisibleName),
                    OZM_M(InternalValue), OZM_M(VisibleValue), OZM_M(ToolTip), OZM_M(AnyChildren),
                    OZM_M(OzmRLContext), OZM_M(LinkObjThread), OZM_M(LinkObj), OZM_M(Target),
                    OZM_M(NameValuePairParentThisRL), OZM_M(Enabled), OZM_M(AnyValue),
                    OZM_M(SetUsingCustomEvent), OZM_M(SortPriority))
OZM_MEMBERWISE_TYPE(RLSelectionState, "OzmRLSelectionState", RLSelectionState, OZM_M(Thread), OZM_M(Obj),
                    OZM_M(TimesSelected))
OZM_MEMBERWISE_TYPE(RenderStateResult, "OzmRenderStateResult", RenderStateResult, OZM_M(RenderState),
                    OZM_M(Color))
OZM_MEMBERWISE_TYPE(ProbeTestResult, "OzmProbeTestResult", ProbeTestResult, OZM_M(Probe), OZM_M(Inside))
OZM_MEMBERWISE_TYPE(MaterialLookupResult, "OzmMaterialLookupResult", MaterialLookupResult, OZM_M(Material),
                    OZM_M(UV), OZM_M(Color))
OZM_MEMBERWISE_TYPE(TransferFunctionLookupResult, "OzmTransferFunctionLookupResult",
                    TransferFunctionLookupResult, OZM_M(TransferFunction), OZM_M(Value), OZM_M(TexelValue))
OZM_MEMBERWISE_TYPE(Intersection, "OzmIntersection", Intersection, OZM_M(RayGlobalStartPosition),
                    OZM_M(RayGlobalEndPosition), OZM_M(IntersectionType), OZM_M(ObjectHit),
                    OZM_M(ViewInstanceHit), OZM_M(HitRGBAColor), OZM_M(AccumulatedRGBAColor),
                    OZM_M(LastAlphaHitChange), OZM_M(LOD), OZM_M(Point), OZM_M(Line), OZM_M(Polyline),
                    OZM_M(Triangle), OZM_M(Polygon), OZM_M(ShapeSpline), OZM_M(GisPolygon),
                    OZM_M(Tetrahedron), OZM_M(Polyhedron), OZM_M(ShapeCellConnection), OZM_M(Vertex),
                    OZM_M(AtomicElement), OZM_M(FrontfaceHit), OZM_M(PrimitiveValue), OZM_M(VertexValue),
                    OZM_M(ShapePathLogMDDefined), OZM_M(PathLogMD), OZM_M(GlobalPosition),
                    OZM_M(LogicalGlobalPosition), OZM_M(GlobalPositionBeforeUnwrap), OZM_M(GlobalNormal),
                    OZM_M(LocalPosition), OZM_M(LogicalLocalPosition), OZM_M(LocalNormal))
OZM_MEMBERWISE_TYPE(MouseState, "OzmMouseState", MouseState, OZM_M(Position), OZM_M(ScreenPosition),
                    OZM_M(LastPosition), OZM_M(DragStartPosition), OZM_M(WindowArea), OZM_M(Wheel),
                    OZM_M(LButtonDown), OZM_M(MButtonDown), OZM_M(RButtonDown), OZM_M(LHasButtonBeenDown),
                    OZM_M(MHasButtonBeenDown), OZM_M(RHasButtonBeenDown), OZM_M(CtrlDown), OZM_M(ShiftDown))
OZM_MEMBERWISE_TYPE(SetSubObjValueInfo, "OzmSetSubObjValueInfo", SetSubObjValueInfo, OZM_M(ObjTarget),
                    OZM_M(SubObj), OZM_M(InternalValue), OZM_M(VisibleValue))
OZM_MEMBERWISE_TYPE(DeserializeObjInfo, "OzmDeserializeObjInfo", DeserializeObjInfo, OZM_M(Parent),
                    OZM_M(String))
OZM_MEMBERWISE_TYPE(CreateObjInfo, "OzmCreateObjInfo", CreateObjInfo, OZM_M(Parent), OZM_M(NewObjID),
                    OZM_M(InsertFirst), OZM_M(StrongObjRefContainer))
OZM_MEMBERWISE_TYPE(DeleteObjInfo, "OzmDeleteObjInfo", DeleteObjInfo, OZM_M(ObjTarget))
OZM_MEMBERWISE_TYPE(SetParentInfo, "OzmSetParentInfo", SetParentInfo, OZM_M(ObjTarget), OZM_M(NewParent))
#undef OZM_MEMBERWISE_TYPE
#undef OZM_M

#define OZM_SLOT_POINTER(NAME, ENGINE, STRUCT) &s_##NAME,
TypeSlots *const c_apAllSlots[] = {OZM_ENGINE_VALUE_TYPES(OZM_SLOT_POINTER)};
#undef OZM_SLOT_POINTER

// Types whose fields all have one atomic kind: the members in field order.
template <typename S, typename C, size_t N>
S &ReadFlat(S &r, const void *pValue, const TypeSlots &rSlots, C S::*const (&amMembers)[N])
{
  r = S();
  for (size_t i = 0; i < N; ++i)
    r.*amMembers[i] = Load<C>(rSlots.At(pValue, (int)i));
  return r;
}

template <typename S, typename C, size_t N>
void WriteFlat(void *pValue, const S &r, const TypeSlots &rSlots, C S::*const (&amMembers)[N])
{
  rSlots.RequireAll(pValue);
  for (size_t i = 0; i < N; ++i)
    Store<C>(rSlots.At(pValue, (int)i), r.*amMembers[i]);
}

#define OZM_MEMBERS2(S, C) constexpr C S::*const c_am##S[] = {&S::X, &S::Y};
#define OZM_MEMBERS3(S, C) constexpr C S::*const c_am##S[] = {&S::X, &S::Y, &S::Z};
#define OZM_MEMBERS4(S, C) constexpr C S::*const c_am##S[] = {&S::X, &S::Y, &S::Z, &S::T};
#define OZM_MEMBERS234(PREFIX, C)                                                                            \
  OZM_MEMBERS2(PREFIX##Vector2, C) OZM_MEMBERS3(PREFIX##Vector3, C) OZM_MEMBERS4(PREFIX##Vector4, C)

using namespace Ozm::Util;
OZM_MEMBERS234(Int, int32_t)
OZM_MEMBERS234(Float, float)
OZM_MEMBERS234(Double, double)
OZM_MEMBERS234(Long, int64_t)
OZM_MEMBERS234(ULong, uint64_t)
OZM_MEMBERS234(UInt, uint32_t)
OZM_MEMBERS234(UShort, uint16_t)
OZM_MEMBERS234(Short, int16_t)
OZM_MEMBERS234(Byte, uint8_t)
OZM_MEMBERS234(SByte, int8_t)
OZM_MEMBERS234(Bool, bool)
constexpr int32_t IntRange::*const c_amIntRange[] = {&IntRange::Min, &IntRange::Max};
constexpr float FloatRange::*const c_amFloatRange[] = {&FloatRange::Min, &FloatRange::Max};
constexpr double DoubleRange::*const c_amDoubleRange[] = {&DoubleRange::Min, &DoubleRange::Max};
constexpr int32_t RGBColor::*const c_amRGBColor[] = {&RGBColor::R, &RGBColor::G, &RGBColor::B};
constexpr int32_t RGBAColor::*const c_amRGBAColor[] = {&RGBAColor::R, &RGBAColor::G, &RGBAColor::B,
                                                       &RGBAColor::A};
constexpr int64_t GeologicDateTime::*const c_amGeologicDateTime[] = {&GeologicDateTime::nTicks};
constexpr int64_t GeologicTimeSpan::*const c_amGeologicTimeSpan[] = {&GeologicTimeSpan::nTicks};
constexpr int32_t NDBox::*const c_amNDBox[] = {&NDBox::Min0, &NDBox::Min1, &NDBox::Min2, &NDBox::Min3,
                                               &NDBox::Min4, &NDBox::Min5, &NDBox::Max0, &NDBox::Max1,
                                               &NDBox::Max2, &NDBox::Max3, &NDBox::Max4, &NDBox::Max5};
constexpr float NDPos::*const c_amNDPos[] = {&NDPos::Pos0, &NDPos::Pos1, &NDPos::Pos2,
                                             &NDPos::Pos3, &NDPos::Pos4, &NDPos::Pos5};
constexpr DoubleVector3 IJKGridDefinition::*const c_amIJKGridDefinition[] = {
    &IJKGridDefinition::Origin, &IJKGridDefinition::IUnitStep, &IJKGridDefinition::JUnitStep,
    &IJKGridDefinition::KUnitStep};
constexpr DoubleVector3 BoundingBox::*const c_amBoundingBox[] = {&BoundingBox::Min, &BoundingBox::Max};
constexpr FloatVector3 FloatMatrix3x3::*const c_amFloatMatrix3x3[] = {&FloatMatrix3x3::X, &FloatMatrix3x3::Y,
                                                                      &FloatMatrix3x3::Z};
constexpr FloatVector4 FloatMatrix4x4::*const c_amFloatMatrix4x4[] = {&FloatMatrix4x4::X, &FloatMatrix4x4::Y,
                                                                      &FloatMatrix4x4::Z, &FloatMatrix4x4::T};
constexpr DoubleVector3 DoubleMatrix3x3::*const c_amDoubleMatrix3x3[] = {
    &DoubleMatrix3x3::X, &DoubleMatrix3x3::Y, &DoubleMatrix3x3::Z};
constexpr DoubleVector4 DoubleMatrix4x4::*const c_amDoubleMatrix4x4[] = {
    &DoubleMatrix4x4::X, &DoubleMatrix4x4::Y, &DoubleMatrix4x4::Z, &DoubleMatrix4x4::T};
constexpr IntVector2 IntRectangle::*const c_amIntRectangle[] = {&IntRectangle::Min, &IntRectangle::Max};
constexpr FloatVector2 FloatRectangle::*const c_amFloatRectangle[] = {&FloatRectangle::Min,
                                                                      &FloatRectangle::Max};
constexpr DoubleVector2 DoubleRectangle::*const c_amDoubleRectangle[] = {&DoubleRectangle::Min,
                                                                         &DoubleRectangle::Max};

// Types made of vectors: each part through its own slot, its components through the vector type's.
template <typename S, typename V, size_t N>
S &ReadNested(S &r, const void *pValue, const TypeSlots &rSlots, V S::*const (&amParts)[N],
              V &(*pfnRead)(V &, const void *))
{
  r = S();
  for (size_t i = 0; i < N; ++i)
    pfnRead(r.*amParts[i], rSlots.At(pValue, (int)i));
  return r;
}

template <typename S, typename V, size_t N>
void WriteNested(void *pValue, const S &r, const TypeSlots &rSlots, V S::*const (&amParts)[N],
                 void (*pfnWrite)(void *, const V &))
{
  rSlots.RequireAll(pValue);
  for (size_t i = 0; i < N; ++i)
    pfnWrite(rSlots.At(pValue, (int)i), r.*amParts[i]);
}

} // namespace

// --- Primitives -------------------------------------------------------------------------------------------

namespace {

// The calling thread's engine string service; an engine without one is refused plainly.
const Ozm::KavraLib::IOzmString *StringService()
{
  const Ozm::KavraLib::IOzmString *pService = ProxyInterface::Instance()->GetStringService();
  if (!pService) NotSupportedException("The engine provides no string service.").Raise();
  return pService;
}

} // namespace

ProxyString &ReadString(ProxyString &rResult, const void *pField)
{
  const Ozm::KavraLib::IOzmString *pService = StringService();
  rResult = EngineCallGuard([&] { return pService->GetText(pField); });
  return rResult;
}

void WriteString(void *pField, const ProxyString &s)
{
  const Ozm::KavraLib::IOzmString *pService = StringService();
  // An empty string clears the field (non-null text, length 0); otherwise exactly its bytes.
  EngineCallGuard([&] { pService->SetText(pField, s.c_str(), s.Length()); });
}

BLOB &ReadBLOB(BLOB &rResult, const void *pField)
{
  rResult = *static_cast<const ProxyBLOB *>(pField);
  return rResult;
}

void WriteBLOB(void *pField, const BLOB &rBLOB)
{
  ProxyBLOB *pTarget = static_cast<ProxyBLOB *>(pField);
  if (rBLOB.EngineBLOB())
    pTarget->Assign(*rBLOB.EngineBLOB());
  else
    pTarget->Clear();
}

ProxyObject *ReadSingleChild(const void *pField)
{
  Ozm::KavraLib::IOzmObjList *pSlot = SingleChildSlot(pField);
  Ozm::KavraLib::IOzmObj *pChild =
      EngineCallGuard([&] { return pSlot->GetCount() != 0 ? pSlot->GetObj(0) : nullptr; });
  return pChild ? ProxyObject::StaticFindOrCreate(pChild) : nullptr;
}

void WriteSingleChild(void *pField, ProxyObject *pProxy)
{
  Ozm::KavraLib::IOzmObjList *pSlot = SingleChildSlot(pField);
  // A proxy whose object is gone is refused before the slot changes.
  if (pProxy) pProxy->EnsureValid();
  Ozm::KavraLib::IOzmObj *pChild = pProxy ? pProxy->GetOzmObj() : nullptr;
  EngineCallGuard([&] {
    // The child already in the slot stays: releasing it first would insert a destroyed object.
    if (pChild && pSlot->IndexOf(pChild) >= 0) {
      for (int32_t i = pSlot->GetCount() - 1; i >= 0; --i)
        if (pSlot->GetObj(i) != pChild) pSlot->DeleteObjAt(i);
      return;
    }
    pSlot->ReleaseAll();
    if (pChild) pSlot->InsertObj(0, pChild);
  });
}

Ozm::KavraLib::IOzmObjList *SingleChildSlot(const void *pField)
{
  // The field is the engine's collection; its typed query answers the child list (never a cast).
  auto *pCollection = const_cast<Ozm::KavraLib::ICollectionBaseOzmSubObj *>(
      static_cast<const Ozm::KavraLib::ICollectionBaseOzmSubObj *>(pField));
  Ozm::KavraLib::IOzmObjList *pSlot = pCollection ? pCollection->OzmObjList() : nullptr;
  if (!pSlot) NotSupportedException("The field is not a child slot.").Raise();
  return pSlot;
}

ObjectHandle &ReadObjectHandle(ObjectHandle &rResult, const void *pField)
{
  rResult = ObjectHandle(Load<int64_t>(pField));
  return rResult;
}

void WriteObjectHandle(void *pField, const ObjectHandle &rHandle)
{
  Store<int64_t>(pField, rHandle.nScopedID);
}

ProxyObject *ReadObjectRef(const void *pField)
{
  const int64_t nID = Load<int64_t>(pField);
  if (nID == -1) return nullptr;
  return ProxyObject::StaticFind(nID);
}

void WriteObjectRef(void *pField, const ProxyObject *pProxy)
{
  Store<int64_t>(pField, pProxy && pProxy->IsValid() ? pProxy->ScopedID() : -1);
}

void WriteObjectRefByRef(void *pField, ProxyObject *const &rpProxy)
{
  WriteObjectRef(pField, rpProxy);
}

FullObjectHandle &ReadFullObjectHandle(FullObjectHandle &rResult, const void *pField)
{
  const char *p = static_cast<const char *>(pField);
  rResult.nThreadID = Load<int64_t>(p);
  rResult.nScopedID = Load<int64_t>(p + 8);
  return rResult;
}

void WriteFullObjectHandle(void *pField, const FullObjectHandle &rHandle)
{
  char *p = static_cast<char *>(pField);
  Store<int64_t>(p, rHandle.nThreadID);
  Store<int64_t>(p + 8, rHandle.nScopedID);
}

// --- Binds
// --------------------------------------------------------------------------------------------------

#define OZM_BIND(NAME, ENGINE, STRUCT)                                                                       \
  void Bind##NAME(ProxyInterfaceImpl *pInterface)                                                            \
  {                                                                                                          \
    s_##NAME.Bind(pInterface);                                                                               \
  }                                                                                                          \
  void Unbind##NAME() {}
OZM_ENGINE_VALUE_TYPES(OZM_BIND)
#undef OZM_BIND

const IPropertyDescriptor *FieldSlot(const char *szEngineType, const char *szField)
{
  for (const TypeSlots *pSlots : c_apAllSlots) {
    if (strcmp(pSlots->szEngineType, szEngineType) != 0) continue;
    for (int i = 0; i < pSlots->FieldCount(); ++i)
      if (strcmp(pSlots->aszFields[i], szField) == 0) return pSlots->apSlots[i];
  }
  return nullptr;
}

// --- Compound converters
// ------------------------------------------------------------------------------------

#define OZM_FLAT(NAME, STRUCT)                                                                               \
  STRUCT &Read##NAME(STRUCT &r, const void *p)                                                               \
  {                                                                                                          \
    return ReadFlat(r, p, s_##NAME, c_am##STRUCT);                                                           \
  }                                                                                                          \
  void Write##NAME(void *p, const STRUCT &r)                                                                 \
  {                                                                                                          \
    WriteFlat(p, r, s_##NAME, c_am##STRUCT);                                                                 \
  }
#define OZM_FLAT234(KIND, PREFIX)                                                                            \
  OZM_FLAT(KIND##x2, PREFIX##Vector2) OZM_FLAT(KIND##x3, PREFIX##Vector3) OZM_FLAT(KIND##x4, PREFIX##Vector4)

OZM_FLAT(N32x2, IntVector2)
OZM_FLAT(N32x3, IntVector3)
OZM_FLAT(N32x4, IntVector4)
OZM_FLAT(R32x2, FloatVector2)
OZM_FLAT(R32x3, FloatVector3)
OZM_FLAT(R32x4, FloatVector4)
OZM_FLAT(R64x2, DoubleVector2)
OZM_FLAT(R64x3, DoubleVector3)
OZM_FLAT(R64x4, DoubleVector4)
OZM_FLAT234(U64, ULong)
OZM_FLAT234(N64, Long)
OZM_FLAT234(U32, UInt)
OZM_FLAT234(U16, UShort)
OZM_FLAT234(U8, Byte)
OZM_FLAT234(N16, Short)
OZM_FLAT234(N8, SByte)
OZM_FLAT234(BOOL, Bool)
OZM_FLAT(R32Range, FloatRange)
OZM_FLAT(R64Range, DoubleRange)
OZM_FLAT(N32Range, IntRange)
OZM_FLAT(GeologicDateTime, GeologicDateTime)
OZM_FLAT(GeologicTimeSpan, GeologicTimeSpan)
OZM_FLAT(RGBColor, RGBColor)
OZM_FLAT(RGBAColor, RGBAColor)
OZM_FLAT(NDBox, NDBox)
OZM_FLAT(NDPos, NDPos)

#define OZM_NESTED(NAME, STRUCT, PART)                                                                       \
  STRUCT &Read##NAME(STRUCT &r, const void *p)                                                               \
  {                                                                                                          \
    return ReadNested(r, p, s_##NAME, c_am##STRUCT, Read##PART);                                             \
  }                                                                                                          \
  void Write##NAME(void *p, const STRUCT &r)                                                                 \
  {                                                                                                          \
    WriteNested(p, r, s_##NAME, c_am##STRUCT, Write##PART);                                                  \
  }

// "R32x9" holds "R32x3SliderMinus1_1" vectors, laid out as "R32x3".
OZM_NESTED(R32x9, FloatMatrix3x3, R32x3)
OZM_NESTED(R32x16, FloatMatrix4x4, R32x4)
OZM_NESTED(R64x9, DoubleMatrix3x3, R64x3)
OZM_NESTED(R64x16, DoubleMatrix4x4, R64x4)
OZM_NESTED(N32Rectangle, IntRectangle, N32x2)
OZM_NESTED(R32Rectangle, FloatRectangle, R32x2)
OZM_NESTED(R64Rectangle, DoubleRectangle, R64x2)
OZM_NESTED(IJKGridDefinition, IJKGridDefinition, R64x3)
OZM_NESTED(BoundingBox, BoundingBox, R64x3)

// Member-described types: a fresh structure, then every field in order; writes refuse before any field
// is written when one is unbound.
template <typename S, size_t N>
S &ReadMembers(S &r, const void *pValue, const TypeSlots &rSlots, const Member<S> (&aMembers)[N])
{
  r = S();
  for (size_t i = 0; i < N; ++i)
    aMembers[i].pfnRead(r, rSlots.At(pValue, (int)i));
  return r;
}

template <typename S, size_t N>
void WriteMembers(void *pValue, const S &r, const TypeSlots &rSlots, const Member<S> (&aMembers)[N])
{
  rSlots.RequireAll(pValue);
  for (size_t i = 0; i < N; ++i)
    aMembers[i].pfnWrite(rSlots.At(pValue, (int)i), r);
}

#define OZM_MEMBERWISE(NAME, STRUCT)                                                                         \
  STRUCT &Read##NAME(STRUCT &r, const void *p)                                                               \
  {                                                                                                          \
    return ReadMembers(r, p, s_##NAME, NAME##Members::c_a);                                                  \
  }                                                                                                          \
  void Write##NAME(void *p, const STRUCT &r)                                                                 \
  {                                                                                                          \
    WriteMembers(p, r, s_##NAME, NAME##Members::c_a);                                                        \
  }
OZM_MEMBERWISE(StringOzmStringPair, StringStringPair)
OZM_MEMBERWISE(ObjComputerPolicyWithName, ObjComputerPolicyWithName)
OZM_MEMBERWISE(Bmp, Bmp)
OZM_MEMBERWISE(Dimension, Dimension)
OZM_MEMBERWISE(VolumeDataChannelDescriptor, VolumeDataChannelDescriptor)
OZM_MEMBERWISE(NameValuePair, NameValuePair)
OZM_MEMBERWISE(RLSelectionState, RLSelectionState)
OZM_MEMBERWISE(RenderStateResult, RenderStateResult)
OZM_MEMBERWISE(ProbeTestResult, ProbeTestResult)
OZM_MEMBERWISE(MaterialLookupResult, MaterialLookupResult)
OZM_MEMBERWISE(TransferFunctionLookupResult, TransferFunctionLookupResult)
OZM_MEMBERWISE(Intersection, Intersection)
OZM_MEMBERWISE(MouseState, MouseState)
OZM_MEMBERWISE(SetSubObjValueInfo, SetSubObjValueInfo)
OZM_MEMBERWISE(DeserializeObjInfo, DeserializeObjInfo)
OZM_MEMBERWISE(CreateObjInfo, CreateObjInfo)
OZM_MEMBERWISE(DeleteObjInfo, DeleteObjInfo)
OZM_MEMBERWISE(SetParentInfo, SetParentInfo)
#undef OZM_MEMBERWISE

RL &ReadRL(RL &r, const void *p)
{
  r = RL();
  r.Thread = Load<int64_t>(s_RL.At(p, 0));
  r.Obj = ReadObjectRef(s_RL.At(p, 1));
  return r;
}

void WriteRL(void *p, const RL &r)
{
  s_RL.RequireAll(p);
  Store<int64_t>(s_RL.At(p, 0), r.Thread);
  WriteObjectRef(s_RL.At(p, 1), r.Obj);
}

PropertyLookupResult &ReadPropertyLookupResult(PropertyLookupResult &r, const void *p)
{
  const TypeSlots &s = s_PropertyLookupResult;
  r = PropertyLookupResult();
  r.Property = ReadObjectRef(s.At(p, 0));
  r.Index = Load<int32_t>(s.At(p, 1));
  r.PropertyValue = Load<float>(s.At(p, 2));
  return r;
}

void WritePropertyLookupResult(void *p, const PropertyLookupResult &r)
{
  const TypeSlots &s = s_PropertyLookupResult;
  s.RequireAll(p);
  WriteObjectRef(s.At(p, 0), r.Property);
  Store<int32_t>(s.At(p, 1), r.Index);
  Store<float>(s.At(p, 2), r.PropertyValue);
}

EnumValue &ReadEnumValue(EnumValue &r, const void *p)
{
  r = EnumValue();
  r.InternalValue = Load<int64_t>(s_EnumValue.At(p, 0));
  r.InternalValueHigh = Load<int64_t>(s_EnumValue.At(p, 1));
  ProxyString s;
  r.VisibleValue = ReadString(s, s_EnumValue.At(p, 2));
  r.InternalValueString = ReadString(s, s_EnumValue.At(p, 3));
  r.Description = ReadString(s, s_EnumValue.At(p, 4));
  return r;
}

void WriteEnumValue(void *p, const EnumValue &r)
{
  s_EnumValue.RequireAll(p);
  Store<int64_t>(s_EnumValue.At(p, 0), r.InternalValue);
  Store<int64_t>(s_EnumValue.At(p, 1), r.InternalValueHigh);
  WriteString(s_EnumValue.At(p, 2), r.VisibleValue);
  WriteString(s_EnumValue.At(p, 3), r.InternalValueString);
  WriteString(s_EnumValue.At(p, 4), r.Description);
}

VolumeIntersection &ReadVolumeIntersection(VolumeIntersection &r, const void *p)
{
  const TypeSlots &s = s_VolumeIntersection;
  r = VolumeIntersection();
  r.VB = ReadObjectRef(s.At(p, 0));
  float *apPositions[] = {&r.VoxelPosition0, &r.VoxelPosition1, &r.VoxelPosition2,
                          &r.VoxelPosition3, &r.VoxelPosition4, &r.VoxelPosition5};
  for (int i = 0; i < 6; ++i)
    *apPositions[i] = Load<float>(s.At(p, 1 + i));
  ReadR32x3(r.VoxelPos3D, s.At(p, 7));
  ReadR32x3(r.Normal, s.At(p, 8));
  r.LOD = Load<int32_t>(s.At(p, 9));
  r.VoxelFormat.nValue = Load<int32_t>(s.At(p, 10));
  r.Value = Load<float>(s.At(p, 11));
  r.ReadoutType.nValue = Load<int32_t>(s.At(p, 12));
  return r;
}

void WriteVolumeIntersection(void *p, const VolumeIntersection &r)
{
  s_VolumeIntersection.RequireAll(p);
  const TypeSlots &s = s_VolumeIntersection;
  WriteObjectRef(s.At(p, 0), r.VB);
  const float afPositions[] = {r.VoxelPosition0, r.VoxelPosition1, r.VoxelPosition2,
                               r.VoxelPosition3, r.VoxelPosition4, r.VoxelPosition5};
  for (int i = 0; i < 6; ++i)
    Store<float>(s.At(p, 1 + i), afPositions[i]);
  WriteR32x3(s.At(p, 7), r.VoxelPos3D);
  WriteR32x3(s.At(p, 8), r.Normal);
  Store<int32_t>(s.At(p, 9), r.LOD);
  Store<int32_t>(s.At(p, 10), r.VoxelFormat.nValue);
  Store<float>(s.At(p, 11), r.Value);
  Store<int32_t>(s.At(p, 12), r.ReadoutType.nValue);
}

ColorHandle &ReadColorHandle(ColorHandle &r, const void *p)
{
  const TypeSlots &s = s_ColorHandle;
  r = ColorHandle();
  r.Position = Load<float>(s.At(p, 0));
  ReadRGBColor(r.RGBColorDown, s.At(p, 1));
  ReadRGBColor(r.RGBColorUp, s.At(p, 2));
  r.InterpolationMode.nValue = Load<int32_t>(s.At(p, 3));
  return r;
}

void WriteColorHandle(void *p, const ColorHandle &r)
{
  s_ColorHandle.RequireAll(p);
  const TypeSlots &s = s_ColorHandle;
  Store<float>(s.At(p, 0), r.Position);
  WriteRGBColor(s.At(p, 1), r.RGBColorDown);
  WriteRGBColor(s.At(p, 2), r.RGBColorUp);
  Store<int32_t>(s.At(p, 3), r.InterpolationMode.nValue);
}

} // namespace Ozm::ProxyLib::EngineValue
