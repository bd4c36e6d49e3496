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

constexpr int kMaxFields = 48;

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
  static void Read(M &r, const void *p)
  {
    if constexpr (requires { r.nValue; }) // an engine enumeration: its 32-bit value
      r.nValue = Load<int32_t>(p);
    else
      r = Load<M>(p);
  }
  static void Write(void *p, const M &v)
  {
    if constexpr (requires { v.nValue; })
      Store<int32_t>(p, v.nValue);
    else
      Store<M>(p, v);
  }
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
OZM_MEMBER_KIND(Ozm::Util::IntVector3, ReadN32x3(r, p), WriteN32x3(p, v))
OZM_MEMBER_KIND(Ozm::Util::DoubleVector2, ReadR64x2(r, p), WriteR64x2(p, v))
OZM_MEMBER_KIND(Ozm::Util::DoubleVector4, ReadR64x4(r, p), WriteR64x4(p, v))
OZM_MEMBER_KIND(Ozm::Util::RGBColor, ReadRGBColor(r, p), WriteRGBColor(p, v))
OZM_MEMBER_KIND(Ozm::Util::RGBAColor, ReadRGBAColor(r, p), WriteRGBAColor(p, v))
OZM_MEMBER_KIND(Ozm::Util::DoubleRange, ReadR64Range(r, p), WriteR64Range(p, v))
OZM_MEMBER_KIND(Ozm::Util::FloatRectangle, ReadR32Rectangle(r, p), WriteR32Rectangle(p, v))
OZM_MEMBER_KIND(NDPos, ReadNDPos(r, p), WriteNDPos(p, v))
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
OZM_MEMBERWISE_TYPE(InputQBXDescriptor, "OzmInputQBXDescriptor", InputQBXDescriptor, OZM_M(Name),
                    OZM_M(VisibleName), OZM_M(Description), OZM_M(OptionalInput))
OZM_MEMBERWISE_TYPE(InputShapeDescriptor, "OzmInputShapeDescriptor", InputShapeDescriptor, OZM_M(Name),
                    OZM_M(VisibleName), OZM_M(Description), OZM_M(OptionalInput),
                    OZM_M(RequiresMetadataForConfiguration), OZM_M(ProcessorPreference))
OZM_MEMBERWISE_TYPE(InputPropertyDescriptor, "OzmInputPropertyDescriptor", InputPropertyDescriptor,
                    OZM_M(Name), OZM_M(VisibleName), OZM_M(Description), OZM_M(OptionalInput),
                    OZM_M(RequiresMetadataForConfiguration), OZM_M(ProcessorPreference), OZM_M(PropertyType),
                    OZM_M(AllowConversion), OZM_M(UnrollActiveElementSet))
OZM_MEMBERWISE_TYPE(IJKRange, "OzmIJKRange", IJKRange, OZM_M(SubsetMode), OZM_M(MinimumExtent),
                    OZM_M(MaximumExtent))
OZM_MEMBERWISE_TYPE(Triangle, "OzmTriangle", Triangle, OZM_M(Vertex0), OZM_M(Vertex1), OZM_M(Vertex2))
OZM_MEMBERWISE_TYPE(CellConnection, "OzmCellConnection", CellConnection, OZM_M(LeftCell), OZM_M(RightCell),
                    OZM_M(LeftFace), OZM_M(RightFace))
OZM_MEMBERWISE_TYPE(Line, "OzmLine", Line, OZM_M(Vertex0), OZM_M(Vertex1))
OZM_MEMBERWISE_TYPE(Tetrahedron, "OzmTetrahedron", Tetrahedron, OZM_M(Vertex0), OZM_M(Vertex1),
                    OZM_M(Vertex2), OZM_M(Vertex3))
OZM_MEMBERWISE_TYPE(DataValueLabel, "OzmDataValueLabel", DataValueLabel, OZM_M(Position), OZM_M(String))
OZM_MEMBERWISE_TYPE(AlphaHandle, "OzmAlphaHandle", AlphaHandle, OZM_M(Position), OZM_M(AlphaDown),
                    OZM_M(AlphaUp), OZM_M(InterpolationMode))
OZM_MEMBERWISE_TYPE(ShapeLabel, "OzmShapeLabel", ShapeLabel, OZM_M(Text), OZM_M(Position), OZM_M(Up),
                    OZM_M(Right), OZM_M(RGBAColor), OZM_M(Icon), OZM_M(IconScale), OZM_M(HorizontalAlignment),
                    OZM_M(VerticalAlignment), OZM_M(SizeCoordinateSystem), OZM_M(ScreenSizeUnits),
                    OZM_M(ForceOrientation), OZM_M(Font))
OZM_MEMBERWISE_TYPE(N32N32Pair, "N32N32Pair", IntIntPair, OZM_M(KeyHash), OZM_M(Key), OZM_M(Value))
OZM_MEMBERWISE_TYPE(RemoteObjDesc, "OzmRemoteObjDesc", RemoteObjDesc, OZM_M(Obj), OZM_M(VisibleName))
OZM_MEMBERWISE_TYPE(InputChannelDescriptor, "OzmInputChannelDescriptor", InputChannelDescriptor,
                    OZM_M(Format), OZM_M(Components), OZM_M(Name), OZM_M(Unit), OZM_M(Read), OZM_M(Forwarded),
                    OZM_M(Optional), OZM_M(ReplaceNoValue), OZM_M(NoValue), OZM_M(ChannelMapping))
OZM_MEMBERWISE_TYPE(QBXConnection, "OzmQBXConnection", QBXConnection, OZM_M(QBX))
OZM_MEMBERWISE_TYPE(QBXConnection2D, "OzmQBXConnection2D", QBXConnection2D, OZM_M(QBX),
                    OZM_M(LoadVoxelFormat), OZM_M(ChannelName), OZM_M(ReadoutMethod), OZM_M(DimensionFactor0),
                    OZM_M(DimensionFactor1), OZM_M(DimensionFactor2), OZM_M(DimensionFactor3),
                    OZM_M(DimensionFactor4), OZM_M(DimensionFactor5), OZM_M(Dimensions))
OZM_MEMBERWISE_TYPE(QBXConnection3D, "OzmQBXConnection3D", QBXConnection3D, OZM_M(QBX),
                    OZM_M(LoadVoxelFormat), OZM_M(ChannelName), OZM_M(ReadoutMethod), OZM_M(DimensionFactor0),
                    OZM_M(DimensionFactor1), OZM_M(DimensionFactor2), OZM_M(DimensionFactor3),
                    OZM_M(DimensionFactor4), OZM_M(DimensionFactor5), OZM_M(Dimensions))
OZM_MEMBERWISE_TYPE(BrushStroke3D, "OzmBrushStroke3D", BrushStroke3D, OZM_M(StartPos0), OZM_M(StartPos1),
                    OZM_M(StartPos2), OZM_M(StartPos3), OZM_M(StartPos4), OZM_M(StartPos5), OZM_M(EndPos0),
                    OZM_M(EndPos1), OZM_M(EndPos2), OZM_M(EndPos3), OZM_M(EndPos4), OZM_M(EndPos5),
                    OZM_M(OuterVoxelRadius0), OZM_M(OuterVoxelRadius1), OZM_M(OuterVoxelRadius2),
                    OZM_M(OuterVoxelRadius3), OZM_M(OuterVoxelRadius4), OZM_M(OuterVoxelRadius5),
                    OZM_M(InnerRadiusFactor), OZM_M(Value), OZM_M(Box))
OZM_MEMBERWISE_TYPE(QBXPolyhedraPrimitive, "OzmQBXPolyhedraPrimitive", QBXPolyhedraPrimitive, OZM_M(Point0),
                    OZM_M(Point1), OZM_M(Point2), OZM_M(Point3), OZM_M(Point4), OZM_M(Point5), OZM_M(Point),
                    OZM_M(Radius), OZM_M(Value))
OZM_MEMBERWISE_TYPE(QBXSpreadSeedPoint, "OzmQBXSpreadSeedPoint", QBXSpreadSeedPoint, OZM_M(Position),
                    OZM_M(Radius), OZM_M(Value))
OZM_MEMBERWISE_TYPE(ThresholdRange, "OzmThresholdRange", ThresholdRange, OZM_M(Range), OZM_M(LowInclusive),
                    OZM_M(HighInclusive))
OZM_MEMBERWISE_TYPE(ControllerTarget, "OzmControllerTarget", ControllerTarget, OZM_M(TargetSceneObj),
                    OZM_M(PartMin), OZM_M(PartMax))
OZM_MEMBERWISE_TYPE(
    LogRenderingSegment, "OzmLogRenderingSegment", LogRenderingSegment, OZM_M(PathLogRenderMode),
    OZM_M(PathLogRadiusCoordinateSystem), OZM_M(ApplySceneScaleToSceneRadius), OZM_M(LineStyle),
    OZM_M(LineWeight), OZM_M(OutlineWeight), OZM_M(Interval), OZM_M(InnerRadius), OZM_M(OuterRadius),
    OZM_M(InnerRadiusRange), OZM_M(OuterRadiusRange), OZM_M(RadiusPropertyValueRange), OZM_M(RGBAColor),
    OZM_M(OutlineRGBAColor), OZM_M(BackgroundRGBAColor), OZM_M(NoValueRGBAColor),
    OZM_M(PathLogMDPropertyColor), OZM_M(PathLogValuePropertyColor), OZM_M(PathLogMDPropertyRadius),
    OZM_M(PathLogValuePropertyRadius), OZM_M(PathLogMDPropertyFilter), OZM_M(PathLogValuePropertyFilter),
    OZM_M(PathLogMDPropertyVectorX), OZM_M(PathLogValuePropertyVectorX), OZM_M(PathLogMDPropertyVectorY),
    OZM_M(PathLogValuePropertyVectorY), OZM_M(PathLogMDPropertyVectorZ), OZM_M(PathLogValuePropertyVectorZ),
    OZM_M(PathLogTexture), OZM_M(PathLogTextureDiscrete), OZM_M(PathLogTextureMDRange), OZM_M(CloseEndPoints),
    OZM_M(OverrideDiscNormal), OZM_M(TransferFunction), OZM_M(InterpolateRadiusMode),
    OZM_M(InterpolateColorMode), OZM_M(LogAtMidPoint), OZM_M(InterpolateRadiusPowFactor),
    OZM_M(InterpolateColorPowFactor), OZM_M(ValueClippingRadiusMode), OZM_M(ValueClippingColorMode))
OZM_MEMBERWISE_TYPE(MaterialBLOB, "OzmMaterialBLOB", MaterialBLOB, OZM_M(Width), OZM_M(Height), OZM_M(BLOB))
OZM_MEMBERWISE_TYPE(SeismicLineIntersection, "OzmSeismicLineIntersection", SeismicLineIntersection,
                    OZM_M(Position), OZM_M(SeismicLine), OZM_M(SeismicLinePosition))
OZM_MEMBERWISE_TYPE(Sample3DReadout, "OzmSample3DReadout", Sample3DReadout, OZM_M(MovableObjectTarget),
                    OZM_M(ReadoutFunction), OZM_M(AllowedValueRange), OZM_M(TargetChannel))
OZM_MEMBERWISE_TYPE(ClippingPlane, "OzmClippingPlane", ClippingPlane, OZM_M(Plane), OZM_M(PlaneProvider))
OZM_MEMBERWISE_TYPE(RenderedIJKRange, "OzmRenderedIJKRange", RenderedIJKRange, OZM_M(SliceMode),
                    OZM_M(MinimumExtent), OZM_M(MaximumExtent), OZM_M(Displacement), OZM_M(RenderTwoSided),
                    OZM_M(RenderProperties), OZM_M(RenderFilter), OZM_M(RenderWireframe),
                    OZM_M(RenderSurface), OZM_M(SurfaceColor), OZM_M(WireframeColor))
OZM_MEMBERWISE_TYPE(GridBackgroundPatch, "OzmGridBackgroundPatch", GridBackgroundPatch,
                    OZM_M(BackgroundColor), OZM_M(LineColor), OZM_M(TopLineColor), OZM_M(TextColorX),
                    OZM_M(TextColorY), OZM_M(TextBackgroundColorX), OZM_M(TextBackgroundColorY),
                    OZM_M(TextLineColorX), OZM_M(TextLineColorY), OZM_M(CrosshairLabelColorX),
                    OZM_M(CrosshairLabelColorY), OZM_M(CrosshairLineColorX), OZM_M(CrosshairLineColorY),
                    OZM_M(CrosshairTextColorX), OZM_M(CrosshairTextColorY), OZM_M(PhysicalRangeX),
                    OZM_M(PhysicalRangeY), OZM_M(LogicalRangeScale), OZM_M(LogicalRangeOffset),
                    OZM_M(LeftMargin), OZM_M(BottomMargin), OZM_M(RightMargin), OZM_M(TopMargin),
                    OZM_M(EnableLeftNumbers), OZM_M(EnableBottomNumbers), OZM_M(EnableRightNumbers),
                    OZM_M(EnableTopNumbers), OZM_M(LabelX), OZM_M(LabelY), OZM_M(EnableLeftLabel),
                    OZM_M(EnableBottomLabel), OZM_M(EnableRightLabel), OZM_M(EnableTopLabel),
                    OZM_M(DrawBorder))
OZM_MEMBERWISE_TYPE(RenderExternalParameters, "OzmRenderExternalParameters", RenderExternalParameters,
                    OZM_M(RenderContextIdentifier), OZM_M(DepthPeelShaderDeclarations),
                    OZM_M(LightingShaderFunction), OZM_M(LightingShaderHash), OZM_M(ViewportScale))
OZM_MEMBERWISE_TYPE(CaveViewport, "OzmCaveViewport", CaveViewport, OZM_M(ViewBottomLeft),
                    OZM_M(ViewBottomRight), OZM_M(ViewTopLeft), OZM_M(Viewport))
OZM_MEMBERWISE_TYPE(BLOBListItem, "OzmBLOBListItem", BLOBListItem, OZM_M(BLOB), OZM_M(String))
OZM_MEMBERWISE_TYPE(N32OzmStringPair, "N32OzmStringPair", IntStringPair, OZM_M(KeyHash), OZM_M(Key),
                    OZM_M(Value))
OZM_MEMBERWISE_TYPE(CompositeTestSubObj, "OzmCompositeTestSubObj", CompositeTestSubObject, OZM_M(StringValue),
                    OZM_M(LongValue), OZM_M(WeakReferenceValue), OZM_M(FloatRectangleValue), OZM_M(EnumValue),
                    OZM_M(Flags))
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

const char *FieldName(const char *szEngineType, int i)
{
  for (const TypeSlots *pSlots : c_apAllSlots)
    if (strcmp(pSlots->szEngineType, szEngineType) == 0)
      return i >= 0 && i < pSlots->FieldCount() ? pSlots->aszFields[i] : nullptr;
  return nullptr;
}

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
OZM_MEMBERWISE(InputQBXDescriptor, InputQBXDescriptor)
OZM_MEMBERWISE(InputShapeDescriptor, InputShapeDescriptor)
OZM_MEMBERWISE(InputPropertyDescriptor, InputPropertyDescriptor)
OZM_MEMBERWISE(IJKRange, IJKRange)
OZM_MEMBERWISE(Triangle, Triangle)
OZM_MEMBERWISE(CellConnection, CellConnection)
OZM_MEMBERWISE(Line, Line)
OZM_MEMBERWISE(Tetrahedron, Tetrahedron)
OZM_MEMBERWISE(DataValueLabel, DataValueLabel)
OZM_MEMBERWISE(AlphaHandle, AlphaHandle)
OZM_MEMBERWISE(ShapeLabel, ShapeLabel)
OZM_MEMBERWISE(N32N32Pair, IntIntPair)
OZM_MEMBERWISE(RemoteObjDesc, RemoteObjDesc)
OZM_MEMBERWISE(InputChannelDescriptor, InputChannelDescriptor)
OZM_MEMBERWISE(QBXConnection, QBXConnection)
OZM_MEMBERWISE(QBXConnection2D, QBXConnection2D)
OZM_MEMBERWISE(QBXConnection3D, QBXConnection3D)
OZM_MEMBERWISE(BrushStroke3D, BrushStroke3D)
OZM_MEMBERWISE(QBXPolyhedraPrimitive, QBXPolyhedraPrimitive)
OZM_MEMBERWISE(QBXSpreadSeedPoint, QBXSpreadSeedPoint)
OZM_MEMBERWISE(ThresholdRange, ThresholdRange)
OZM_MEMBERWISE(ControllerTarget, ControllerTarget)
OZM_MEMBERWISE(LogRenderingSegment, LogRenderingSegment)
OZM_MEMBERWISE(MaterialBLOB, MaterialBLOB)
OZM_MEMBERWISE(SeismicLineIntersection, SeismicLineIntersection)
OZM_MEMBERWISE(Sample3DReadout, Sample3DReadout)
OZM_MEMBERWISE(ClippingPlane, ClippingPlane)
OZM_MEMBERWISE(RenderedIJKRange, RenderedIJKRange)
OZM_MEMBERWISE(GridBackgroundPatch, GridBackgroundPatch)
OZM_MEMBERWISE(RenderExternalParameters, RenderExternalParameters)
OZM_MEMBERWISE(CaveViewport, CaveViewport)
OZM_MEMBERWISE(BLOBListItem, BLOBListItem)
OZM_MEMBERWISE(N32OzmStringPair, IntStringPair)
OZM_MEMBERWISE(CompositeTestSubObj, CompositeTestSubObject)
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
