#pragma once
// Compound values whose fields include strings, BLOBs, object references or full handles. Each member is
// named after the engine field it mirrors, in the engine type's field order; everything starts zero, null
// or empty, full handles at -1 and -1, nested ranges and rectangles empty.

#include "BLOB.h"
#include "ProxyObject.h"
#include "ProxyString.h"
#include "ProxyValueTypes.h"

#include <cstdint>

namespace Ozm::ProxyLib {

struct VCVoxelComponentsValue
{
  int32_t nValue = 0;
};
struct IntersectionTypeValue
{
  int32_t nValue = 0;
};

struct StringStringPair
{
  int64_t KeyHash = 0;
  ProxyString Key;
  ProxyString Value;
};

struct ObjComputerPolicyWithName
{
  ProxyString ComputerID;
  bool PersistantDataStorage = false;
};

struct Bmp
{
  ProxyObject *BmpObj = nullptr;
  Ozm::ProxyLib::BLOB BLOB;
  Ozm::Util::IntVector2 Size;
  int32_t Pitch = 0;
};

// One dimension of a volume data store: names and units as shown and as the store set them.
struct Dimension
{
  ProxyString Name, SystemName, Unit, SystemUnit;
  int32_t Size = 0;
  Ozm::Util::FloatRange Coordinate, SystemCoordinate;
  int32_t CubeCount = 0;
};

struct VolumeDataChannelDescriptor
{
  VCVoxelFormatValue Format;
  VCVoxelComponentsValue Components;
  ProxyString Name, SystemName, Unit, SystemUnit;
  Ozm::Util::FloatRange ValueRange, SystemValueRange;
  bool Discrete = false, Renderable = false, AllowLossyCompression = false;
  int64_t ChannelMapping = 0;
  int32_t MappedValues = 0;
  bool UseNoValue = false, SystemUseNoValue = false;
  float NoValue = 0, SystemNoValue = 0;
};

struct NameValuePair
{
  bool BitmapsAvailable = false, RenderAsWideButtons = false;
  int32_t EnumValueActive = 0;
  ProxyString VisibleName, InternalValue, VisibleValue, ToolTip;
  bool AnyChildren = false;
  ProxyString OzmRLContext;
  ProxyObject *LinkObjThread = nullptr;
  ProxyObject *LinkObj = nullptr;
  FullObjectHandle Target;
  int32_t NameValuePairParentThisRL = 0;
  bool Enabled = false, AnyValue = false, SetUsingCustomEvent = false;
  int32_t SortPriority = 0;
};

struct RLSelectionState
{
  int64_t Thread = 0;
  ProxyObject *Obj = nullptr;
  int32_t TimesSelected = 0;
};

struct RenderStateResult
{
  ProxyObject *RenderState = nullptr;
  Ozm::Util::FloatVector4 Color;
};

struct ProbeTestResult
{
  ProxyObject *Probe = nullptr;
  bool Inside = false;
};

struct MaterialLookupResult
{
  ProxyObject *Material = nullptr;
  Ozm::Util::FloatVector2 UV;
  Ozm::Util::FloatVector4 Color;
};

struct TransferFunctionLookupResult
{
  ProxyObject *TransferFunction = nullptr;
  float Value = 0;
  Ozm::Util::FloatVector4 TexelValue;
};

// One hit of a traced ray; element ids are negative for the kinds not hit.
struct Intersection
{
  Ozm::Util::DoubleVector3 RayGlobalStartPosition, RayGlobalEndPosition;
  IntersectionTypeValue IntersectionType;
  ProxyObject *ObjectHit = nullptr;
  ProxyObject *ViewInstanceHit = nullptr;
  Ozm::Util::FloatVector4 HitRGBAColor, AccumulatedRGBAColor;
  float LastAlphaHitChange = 0;
  int32_t LOD = 0;
  int32_t Point = 0, Line = 0, Polyline = 0, Triangle = 0, Polygon = 0, ShapeSpline = 0, GisPolygon = 0,
          Tetrahedron = 0, Polyhedron = 0, ShapeCellConnection = 0, Vertex = 0, AtomicElement = 0;
  bool FrontfaceHit = false;
  double PrimitiveValue = 0, VertexValue = 0;
  bool ShapePathLogMDDefined = false;
  double PathLogMD = 0;
  Ozm::Util::DoubleVector3 GlobalPosition, LogicalGlobalPosition, GlobalPositionBeforeUnwrap;
  Ozm::Util::FloatVector3 GlobalNormal;
  Ozm::Util::DoubleVector3 LocalPosition, LogicalLocalPosition;
  Ozm::Util::FloatVector3 LocalNormal;
};

struct MouseState
{
  Ozm::Util::IntVector2 Position, ScreenPosition, LastPosition, DragStartPosition;
  Ozm::Util::IntRectangle WindowArea;
  float Wheel = 0;
  bool LButtonDown = false, MButtonDown = false, RButtonDown = false, LHasButtonBeenDown = false,
       MHasButtonBeenDown = false, RHasButtonBeenDown = false, CtrlDown = false, ShiftDown = false;
};

struct SetSubObjValueInfo
{
  FullObjectHandle ObjTarget;
  ProxyString SubObj, InternalValue, VisibleValue;
};

struct DeserializeObjInfo
{
  ProxyObject *Parent = nullptr;
  ProxyString String;
};

struct CreateObjInfo
{
  ProxyObject *Parent = nullptr;
  int64_t NewObjID = 0;
  bool InsertFirst = false;
  ProxyString StrongObjRefContainer;
};

struct DeleteObjInfo
{
  FullObjectHandle ObjTarget;
};

struct SetParentInfo
{
  ProxyObject *ObjTarget = nullptr;
  ProxyObject *NewParent = nullptr;
};

// Engine enumerations carried as their 32-bit value.
#define OZM_PROXY_ENUM_VALUE(NAME)                                                                           \
  struct NAME##Value                                                                                         \
  {                                                                                                          \
    int32_t nValue = 0;                                                                                      \
  };
OZM_PROXY_ENUM_VALUE(Dimensions2D)
OZM_PROXY_ENUM_VALUE(Dimensions3D)
OZM_PROXY_ENUM_VALUE(Font)
OZM_PROXY_ENUM_VALUE(GlobalSampleFunction)
OZM_PROXY_ENUM_VALUE(HorizontalTextAlignment)
OZM_PROXY_ENUM_VALUE(IJKRangeMode)
OZM_PROXY_ENUM_VALUE(InputPropertyDescriptorPropertyType)
OZM_PROXY_ENUM_VALUE(InterpolationMode)
OZM_PROXY_ENUM_VALUE(LineStyle)
OZM_PROXY_ENUM_VALUE(LoadDataFormat)
OZM_PROXY_ENUM_VALUE(PathLogRenderMode)
OZM_PROXY_ENUM_VALUE(ProcessorPreference)
OZM_PROXY_ENUM_VALUE(ReadoutMethod)
OZM_PROXY_ENUM_VALUE(RenderCoordinateSystem)
OZM_PROXY_ENUM_VALUE(RenderedIJKRangeMode)
OZM_PROXY_ENUM_VALUE(Sample3DTargetChannel)
OZM_PROXY_ENUM_VALUE(ScreenUnits)
OZM_PROXY_ENUM_VALUE(TestEnum)
OZM_PROXY_ENUM_VALUE(TestFlags)
OZM_PROXY_ENUM_VALUE(ValueClippingMode)
OZM_PROXY_ENUM_VALUE(VerticalTextAlignment)
#undef OZM_PROXY_ENUM_VALUE

// One volume-data-store input a data-flow object expects.
struct InputQBXDescriptor
{
  ProxyString Name;
  ProxyString VisibleName;
  ProxyString Description;
  bool OptionalInput = false;
};

// One shape input.
struct InputShapeDescriptor
{
  ProxyString Name;
  ProxyString VisibleName;
  ProxyString Description;
  bool OptionalInput = false;
  bool RequiresMetadataForConfiguration = false;
  ProcessorPreferenceValue ProcessorPreference;
};

// One property input.
struct InputPropertyDescriptor
{
  ProxyString Name;
  ProxyString VisibleName;
  ProxyString Description;
  bool OptionalInput = false;
  bool RequiresMetadataForConfiguration = false;
  ProcessorPreferenceValue ProcessorPreference;
  InputPropertyDescriptorPropertyTypeValue PropertyType;
  bool AllowConversion = false;
  bool UnrollActiveElementSet = false;
};

// A subset of a grid of cells: minimum inclusive, maximum exclusive.
struct IJKRange
{
  IJKRangeModeValue SubsetMode;
  Ozm::Util::IntVector3 MinimumExtent;
  Ozm::Util::IntVector3 MaximumExtent;
};

// Shape primitives: vertex, cell or face ids.
struct Triangle
{
  int32_t Vertex0 = 0;
  int32_t Vertex1 = 0;
  int32_t Vertex2 = 0;
};

struct CellConnection
{
  int32_t LeftCell = 0;
  int32_t RightCell = 0;
  int32_t LeftFace = 0;
  int32_t RightFace = 0;
};

struct Line
{
  int32_t Vertex0 = 0;
  int32_t Vertex1 = 0;
};

struct Tetrahedron
{
  int32_t Vertex0 = 0;
  int32_t Vertex1 = 0;
  int32_t Vertex2 = 0;
  int32_t Vertex3 = 0;
};

// A text attached to a data value of a transfer function.
struct DataValueLabel
{
  double Position = 0;
  ProxyString String;
};

// An opacity keyframe of a transfer function.
struct AlphaHandle
{
  float Position = 0;
  float AlphaDown = 0;
  float AlphaUp = 0;
  InterpolationModeInclDefaultValue InterpolationMode;
};

// A text label inside a shape (the engine's ForceOrientationAlongX is not carried).
struct ShapeLabel
{
  ProxyString Text;
  Ozm::Util::DoubleVector3 Position;
  Ozm::Util::FloatVector3 Up;
  Ozm::Util::FloatVector3 Right;
  Ozm::Util::RGBAColor RGBAColor;
  ProxyObject *Icon = nullptr;
  float IconScale = 0;
  HorizontalTextAlignmentValue HorizontalAlignment;
  VerticalTextAlignmentValue VerticalAlignment;
  RenderCoordinateSystemValue SizeCoordinateSystem;
  ScreenUnitsValue ScreenSizeUnits;
  bool ForceOrientation = false;
  FontValue Font;
};

// Dictionary entries keyed by integers; the key hash is carried, never computed.
struct IntIntPair
{
  int64_t KeyHash = 0;
  int32_t Key = 0;
  int32_t Value = 0;
};

struct RemoteObjDesc
{
  FullObjectHandle Obj;
  ProxyString VisibleName;
};

// The expected format of one channel of one input volume data store.
struct InputChannelDescriptor
{
  VCVoxelFormatValue Format;
  VCVoxelComponentsValue Components;
  ProxyString Name;
  ProxyString Unit;
  bool Read = false;
  bool Forwarded = false;
  bool Optional = false;
  bool ReplaceNoValue = false;
  float NoValue = 0;
  int64_t ChannelMapping = 0;
};

// A reference to a volume data store.
struct QBXConnection
{
  ProxyObject *QBX = nullptr;
};

// A connection that also says how the store is read.
struct QBXConnection2D
{
  ProxyObject *QBX = nullptr;
  LoadDataFormatValue LoadVoxelFormat;
  ProxyString ChannelName;
  ReadoutMethodValue ReadoutMethod;
  float DimensionFactor0 = 0;
  float DimensionFactor1 = 0;
  float DimensionFactor2 = 0;
  float DimensionFactor3 = 0;
  float DimensionFactor4 = 0;
  float DimensionFactor5 = 0;
  Dimensions2DValue Dimensions;
};

struct QBXConnection3D
{
  ProxyObject *QBX = nullptr;
  LoadDataFormatValue LoadVoxelFormat;
  ProxyString ChannelName;
  ReadoutMethodValue ReadoutMethod;
  float DimensionFactor0 = 0;
  float DimensionFactor1 = 0;
  float DimensionFactor2 = 0;
  float DimensionFactor3 = 0;
  float DimensionFactor4 = 0;
  float DimensionFactor5 = 0;
  Dimensions3DValue Dimensions;
};

// One brush stroke applied to a volume.
struct BrushStroke3D
{
  float StartPos0 = 0;
  float StartPos1 = 0;
  float StartPos2 = 0;
  float StartPos3 = 0;
  float StartPos4 = 0;
  float StartPos5 = 0;
  float EndPos0 = 0;
  float EndPos1 = 0;
  float EndPos2 = 0;
  float EndPos3 = 0;
  float EndPos4 = 0;
  float EndPos5 = 0;
  float OuterVoxelRadius0 = 0;
  float OuterVoxelRadius1 = 0;
  float OuterVoxelRadius2 = 0;
  float OuterVoxelRadius3 = 0;
  float OuterVoxelRadius4 = 0;
  float OuterVoxelRadius5 = 0;
  float InnerRadiusFactor = 0;
  float Value = 0;
  bool Box = false;
};

// A primitive rasterised into a volume data store.
struct QBXPolyhedraPrimitive
{
  Ozm::Util::FloatVector3 Point0;
  Ozm::Util::FloatVector3 Point1;
  Ozm::Util::FloatVector3 Point2;
  Ozm::Util::FloatVector3 Point3;
  Ozm::Util::FloatVector3 Point4;
  Ozm::Util::FloatVector3 Point5;
  int32_t Point = 0;
  float Radius = 0;
  float Value = 0;
};

// A seed point of a spreading volume data source.
struct QBXSpreadSeedPoint
{
  NDPos Position;
  float Radius = 0;
  float Value = 0;
};

// One value range of a threshold.
struct ThresholdRange
{
  Ozm::Util::DoubleRange Range;
  bool LowInclusive = false;
  bool HighInclusive = false;
};

// An object (or parts PartMin up to PartMax of it; equal: all) a controller acts on.
struct ControllerTarget
{
  ProxyObject *TargetSceneObj = nullptr;
  int32_t PartMin = 0;
  int32_t PartMax = 0;
};

// How one interval of a path's logs is drawn.
struct LogRenderingSegment
{
  PathLogRenderModeValue PathLogRenderMode;
  RenderCoordinateSystemValue PathLogRadiusCoordinateSystem;
  bool ApplySceneScaleToSceneRadius = false;
  LineStyleValue LineStyle;
  float LineWeight = 0;
  float OutlineWeight = 0;
  Ozm::Util::DoubleRange Interval;
  double InnerRadius = 0;
  double OuterRadius = 0;
  Ozm::Util::DoubleRange InnerRadiusRange;
  Ozm::Util::DoubleRange OuterRadiusRange;
  Ozm::Util::DoubleRange RadiusPropertyValueRange;
  Ozm::Util::RGBAColor RGBAColor;
  Ozm::Util::RGBAColor OutlineRGBAColor;
  Ozm::Util::RGBAColor BackgroundRGBAColor;
  Ozm::Util::RGBAColor NoValueRGBAColor;
  ProxyObject *PathLogMDPropertyColor = nullptr;
  ProxyObject *PathLogValuePropertyColor = nullptr;
  ProxyObject *PathLogMDPropertyRadius = nullptr;
  ProxyObject *PathLogValuePropertyRadius = nullptr;
  ProxyObject *PathLogMDPropertyFilter = nullptr;
  ProxyObject *PathLogValuePropertyFilter = nullptr;
  ProxyObject *PathLogMDPropertyVectorX = nullptr;
  ProxyObject *PathLogValuePropertyVectorX = nullptr;
  ProxyObject *PathLogMDPropertyVectorY = nullptr;
  ProxyObject *PathLogValuePropertyVectorY = nullptr;
  ProxyObject *PathLogMDPropertyVectorZ = nullptr;
  ProxyObject *PathLogValuePropertyVectorZ = nullptr;
  ProxyObject *PathLogTexture = nullptr;
  bool PathLogTextureDiscrete = false;
  Ozm::Util::DoubleRange PathLogTextureMDRange;
  bool CloseEndPoints = false;
  Ozm::Util::FloatVector3 OverrideDiscNormal;
  ProxyObject *TransferFunction = nullptr;
  InterpolationModeValue InterpolateRadiusMode;
  InterpolationModeValue InterpolateColorMode;
  bool LogAtMidPoint = false;
  float InterpolateRadiusPowFactor = 0;
  float InterpolateColorPowFactor = 0;
  ValueClippingModeValue ValueClippingRadiusMode;
  ValueClippingModeValue ValueClippingColorMode;
};

// The texture data of an editable material.
struct MaterialBLOB
{
  int32_t Width = 0;
  int32_t Height = 0;
  Ozm::ProxyLib::BLOB BLOB;
};

// A crossing of a seismic line with another one.
struct SeismicLineIntersection
{
  Ozm::Util::DoubleVector2 Position;
  ProxyObject *SeismicLine = nullptr;
  double SeismicLinePosition = 0;
};

// The readout definition for one 3D object.
struct Sample3DReadout
{
  ProxyObject *MovableObjectTarget = nullptr;
  GlobalSampleFunctionValue ReadoutFunction;
  Ozm::Util::DoubleRange AllowedValueRange;
  Sample3DTargetChannelValue TargetChannel;
};

// Points with X x + Y y + Z z + T = 0, optionally kept up to date by an object's local XY plane.
struct ClippingPlane
{
  Ozm::Util::DoubleVector4 Plane;
  ProxyObject *PlaneProvider = nullptr;
};

// A slice or subvolume of a cell grid as drawn.
struct RenderedIJKRange
{
  RenderedIJKRangeModeValue SliceMode;
  Ozm::Util::IntVector3 MinimumExtent;
  Ozm::Util::IntVector3 MaximumExtent;
  Ozm::Util::DoubleVector3 Displacement;
  bool RenderTwoSided = false;
  bool RenderProperties = false;
  bool RenderFilter = false;
  bool RenderWireframe = false;
  bool RenderSurface = false;
  Ozm::Util::RGBAColor SurfaceColor;
  Ozm::Util::RGBAColor WireframeColor;
};

// One patch of a grid background: colours, extent, margins, numbers and labels.
struct GridBackgroundPatch
{
  Ozm::Util::RGBAColor BackgroundColor;
  Ozm::Util::RGBAColor LineColor;
  Ozm::Util::RGBAColor TopLineColor;
  Ozm::Util::RGBAColor TextColorX;
  Ozm::Util::RGBAColor TextColorY;
  Ozm::Util::RGBAColor TextBackgroundColorX;
  Ozm::Util::RGBAColor TextBackgroundColorY;
  Ozm::Util::RGBAColor TextLineColorX;
  Ozm::Util::RGBAColor TextLineColorY;
  Ozm::Util::RGBAColor CrosshairLabelColorX;
  Ozm::Util::RGBAColor CrosshairLabelColorY;
  Ozm::Util::RGBAColor CrosshairLineColorX;
  Ozm::Util::RGBAColor CrosshairLineColorY;
  Ozm::Util::RGBAColor CrosshairTextColorX;
  Ozm::Util::RGBAColor CrosshairTextColorY;
  Ozm::Util::DoubleRange PhysicalRangeX;
  Ozm::Util::DoubleRange PhysicalRangeY;
  Ozm::Util::FloatVector2 LogicalRangeScale;
  Ozm::Util::FloatVector2 LogicalRangeOffset;
  float LeftMargin = 0;
  float BottomMargin = 0;
  float RightMargin = 0;
  float TopMargin = 0;
  bool EnableLeftNumbers = false;
  bool EnableBottomNumbers = false;
  bool EnableRightNumbers = false;
  bool EnableTopNumbers = false;
  ProxyString LabelX;
  ProxyString LabelY;
  bool EnableLeftLabel = false;
  bool EnableBottomLabel = false;
  bool EnableRightLabel = false;
  bool EnableTopLabel = false;
  bool DrawBorder = false;
};

// What an external renderer is handed during a render pass.
struct RenderExternalParameters
{
  int32_t RenderContextIdentifier = 0;
  ProxyString DepthPeelShaderDeclarations;
  ProxyString LightingShaderFunction;
  uint64_t LightingShaderHash = 0;
  Ozm::Util::FloatVector2 ViewportScale;
};

// One viewport of a cave display.
struct CaveViewport
{
  Ozm::Util::DoubleVector3 ViewBottomLeft;
  Ozm::Util::DoubleVector3 ViewBottomRight;
  Ozm::Util::DoubleVector3 ViewTopLeft;
  Ozm::Util::FloatRectangle Viewport;
};

struct BLOBListItem
{
  Ozm::ProxyLib::BLOB BLOB;
  ProxyString String;
};

struct IntStringPair
{
  int64_t KeyHash = 0;
  int32_t Key = 0;
  ProxyString Value;
};

// A record exercising every accessor kind.
struct CompositeTestSubObject
{
  ProxyString StringValue;
  int64_t LongValue = 0;
  ProxyObject *WeakReferenceValue = nullptr;
  Ozm::Util::FloatRectangle FloatRectangleValue;
  TestEnumValue EnumValue;
  TestFlagsValue Flags;
};

} // namespace Ozm::ProxyLib
