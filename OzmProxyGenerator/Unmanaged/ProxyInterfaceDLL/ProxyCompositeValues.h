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

} // namespace Ozm::ProxyLib
