#pragma once
// Values carried between engine storage and proxy values. The engine's layouts are never compiled in:
// every compound value type is found by name when the first interface binds, each field by its published
// name, and a field is reached as the value's address plus the offset its descriptor reports.
//
// Primitives take the address of one engine field. Compound converters take the address of the value.
// A field the engine lacks (or a type it does not register) leaves its slot null: a converter that needs
// that field raises NotSupportedException naming it.

#include "BLOB.h"
#include "ProxyCompositeValues.h"
#include "ProxyObject.h"
#include "ProxyString.h"
#include "ProxyValueTypes.h"

#include <cstdint>
#include <cstring>

namespace Ozm::KavraLib {
class IPropertyDescriptor;
class IOzmObjList;
} // namespace Ozm::KavraLib

namespace Ozm::ProxyLib {

class ProxyInterfaceImpl;

namespace EngineValue {

// Atomic kinds: exactly the field's width; BOOL is read from its first byte and written as 32-bit 0/1.
template <typename T> inline T Load(const void *pField)
{
  T v;
  memcpy(&v, pField, sizeof(T));
  return v;
}
template <typename T> inline void Store(void *pField, T v)
{
  memcpy(pField, &v, sizeof(T));
}
template <> inline bool Load<bool>(const void *pField)
{
  return *static_cast<const uint8_t *>(pField) != 0;
}
template <> inline void Store<bool>(void *pField, bool v)
{
  const int32_t n = v ? 1 : 0;
  memcpy(pField, &n, sizeof(n));
}

inline int8_t ReadInt8(const void *p)
{
  return Load<int8_t>(p);
}
inline uint8_t ReadUInt8(const void *p)
{
  return Load<uint8_t>(p);
}
inline int16_t ReadInt16(const void *p)
{
  return Load<int16_t>(p);
}
inline uint16_t ReadUInt16(const void *p)
{
  return Load<uint16_t>(p);
}
inline int32_t ReadInt32(const void *p)
{
  return Load<int32_t>(p);
}
inline uint32_t ReadUInt32(const void *p)
{
  return Load<uint32_t>(p);
}
inline int64_t ReadInt64(const void *p)
{
  return Load<int64_t>(p);
}
inline uint64_t ReadUInt64(const void *p)
{
  return Load<uint64_t>(p);
}
inline bool ReadBool(const void *p)
{
  return Load<bool>(p);
}
inline float ReadFloat(const void *p)
{
  return Load<float>(p);
}
inline double ReadDouble(const void *p)
{
  return Load<double>(p);
}
inline void WriteInt8(void *p, int8_t v)
{
  Store(p, v);
}
inline void WriteUInt8(void *p, uint8_t v)
{
  Store(p, v);
}
inline void WriteInt16(void *p, int16_t v)
{
  Store(p, v);
}
inline void WriteUInt16(void *p, uint16_t v)
{
  Store(p, v);
}
inline void WriteInt32(void *p, int32_t v)
{
  Store(p, v);
}
inline void WriteUInt32(void *p, uint32_t v)
{
  Store(p, v);
}
inline void WriteInt64(void *p, int64_t v)
{
  Store(p, v);
}
inline void WriteUInt64(void *p, uint64_t v)
{
  Store(p, v);
}
inline void WriteBool(void *p, bool v)
{
  Store(p, v);
}
inline void WriteFloat(void *p, float v)
{
  Store(p, v);
}
inline void WriteDouble(void *p, double v)
{
  Store(p, v);
}

// Strings go through the calling thread's engine string service.
OZM_PROXY_EXPORT ProxyString &ReadString(ProxyString &rResult, const void *pField);
OZM_PROXY_EXPORT void WriteString(void *pField, const ProxyString &s);

// The field is an engine ProxyBLOB. The result gets its own handle sharing the contents.
OZM_PROXY_EXPORT BLOB &ReadBLOB(BLOB &rResult, const void *pField);
OZM_PROXY_EXPORT void WriteBLOB(void *pField, const BLOB &rBLOB);

OZM_PROXY_EXPORT ObjectHandle &ReadObjectHandle(ObjectHandle &rResult, const void *pField);
OZM_PROXY_EXPORT void WriteObjectHandle(void *pField, const ObjectHandle &rHandle);
// -1 (or an id the engine no longer knows) reads as null; a null or invalid proxy writes -1.
OZM_PROXY_EXPORT ProxyObject *ReadObjectRef(const void *pField);
OZM_PROXY_EXPORT void WriteObjectRef(void *pField, const ProxyObject *pProxy);
OZM_PROXY_EXPORT void WriteObjectRefByRef(void *pField, ProxyObject *const &rpProxy);
// A single-child slot: the engine child list at the field. Reading gives the proxy of its first object or
// null; writing empties it and inserts the proxy's object (null leaves it empty).
OZM_PROXY_EXPORT ProxyObject *ReadSingleChild(const void *pField);
OZM_PROXY_EXPORT void WriteSingleChild(void *pField, ProxyObject *pProxy);
// The child list at the field through the collection's typed query; raises when the field is none.
OZM_PROXY_EXPORT Ozm::KavraLib::IOzmObjList *SingleChildSlot(const void *pField);
// Word 0 the thread, word 1 the scoped id.
OZM_PROXY_EXPORT FullObjectHandle &ReadFullObjectHandle(FullObjectHandle &rResult, const void *pField);
OZM_PROXY_EXPORT void WriteFullObjectHandle(void *pField, const FullObjectHandle &rHandle);

// The compound types: (function name, engine type name, proxy structure), in bind order.
#define OZM_ENGINE_VALUE_TYPES(X)                                                                            \
  X(EnumValue, "OzmEnumValue", Ozm::ProxyLib::EnumValue)                                                     \
  X(N32x2, "N32x2", Ozm::Util::IntVector2)                                                                   \
  X(R32x2, "R32x2", Ozm::Util::FloatVector2)                                                                 \
  X(N32x3, "N32x3", Ozm::Util::IntVector3)                                                                   \
  X(R32x3, "R32x3", Ozm::Util::FloatVector3)                                                                 \
  X(R64x2, "R64x2", Ozm::Util::DoubleVector2)                                                                \
  X(R64x3, "R64x3", Ozm::Util::DoubleVector3)                                                                \
  X(N32x4, "N32x4", Ozm::Util::IntVector4)                                                                   \
  X(R32x4, "R32x4", Ozm::Util::FloatVector4)                                                                 \
  X(R64x4, "R64x4", Ozm::Util::DoubleVector4)                                                                \
  X(R32x9, "R32x9", Ozm::Util::FloatMatrix3x3)                                                               \
  X(R32x16, "R32x16", Ozm::Util::FloatMatrix4x4)                                                             \
  X(R64x9, "R64x9", Ozm::Util::DoubleMatrix3x3)                                                              \
  X(R64x16, "R64x16", Ozm::Util::DoubleMatrix4x4)                                                            \
  X(N32Rectangle, "N32Rectangle", Ozm::Util::IntRectangle)                                                   \
  X(R32Rectangle, "R32Rectangle", Ozm::Util::FloatRectangle)                                                 \
  X(R64Rectangle, "R64Rectangle", Ozm::Util::DoubleRectangle)                                                \
  X(U64x2, "U64x2", Ozm::Util::ULongVector2)                                                                 \
  X(N64x2, "N64x2", Ozm::Util::LongVector2)                                                                  \
  X(U32x2, "U32x2", Ozm::Util::UIntVector2)                                                                  \
  X(U16x2, "U16x2", Ozm::Util::UShortVector2)                                                                \
  X(U8x2, "U8x2", Ozm::Util::ByteVector2)                                                                    \
  X(N16x2, "N16x2", Ozm::Util::ShortVector2)                                                                 \
  X(N8x2, "N8x2", Ozm::Util::SByteVector2)                                                                   \
  X(BOOLx2, "BOOLx2", Ozm::Util::BoolVector2)                                                                \
  X(U64x3, "U64x3", Ozm::Util::ULongVector3)                                                                 \
  X(N64x3, "N64x3", Ozm::Util::LongVector3)                                                                  \
  X(U32x3, "U32x3", Ozm::Util::UIntVector3)                                                                  \
  X(U16x3, "U16x3", Ozm::Util::UShortVector3)                                                                \
  X(U8x3, "U8x3", Ozm::Util::ByteVector3)                                                                    \
  X(N16x3, "N16x3", Ozm::Util::ShortVector3)                                                                 \
  X(N8x3, "N8x3", Ozm::Util::SByteVector3)                                                                   \
  X(BOOLx3, "BOOLx3", Ozm::Util::BoolVector3)                                                                \
  X(U64x4, "U64x4", Ozm::Util::ULongVector4)                                                                 \
  X(N64x4, "N64x4", Ozm::Util::LongVector4)                                                                  \
  X(U32x4, "U32x4", Ozm::Util::UIntVector4)                                                                  \
  X(U16x4, "U16x4", Ozm::Util::UShortVector4)                                                                \
  X(U8x4, "U8x4", Ozm::Util::ByteVector4)                                                                    \
  X(N16x4, "N16x4", Ozm::Util::ShortVector4)                                                                 \
  X(N8x4, "N8x4", Ozm::Util::SByteVector4)                                                                   \
  X(BOOLx4, "BOOLx4", Ozm::Util::BoolVector4)                                                                \
  X(R32Range, "R32Range", Ozm::Util::FloatRange)                                                             \
  X(R64Range, "R64Range", Ozm::Util::DoubleRange)                                                            \
  X(N32Range, "N32Range", Ozm::Util::IntRange)                                                               \
  X(GeologicDateTime, "OzmGeologicDateTime", Ozm::ProxyLib::GeologicDateTime)                                \
  X(GeologicTimeSpan, "OzmGeologicTimeSpan", Ozm::ProxyLib::GeologicTimeSpan)                                \
  X(RGBColor, "OzmRGBColor", Ozm::Util::RGBColor)                                                            \
  X(RGBAColor, "OzmRGBAColor", Ozm::Util::RGBAColor)                                                         \
  X(StringOzmStringPair, "OzmStringOzmStringPair", Ozm::ProxyLib::StringStringPair)                          \
  X(ObjComputerPolicyWithName, "OzmObjComputerPolicyWithName", Ozm::ProxyLib::ObjComputerPolicyWithName)     \
  X(Bmp, "OzmBmp", Ozm::ProxyLib::Bmp)                                                                       \
  X(NDBox, "OzmNDBox", Ozm::ProxyLib::NDBox)                                                                 \
  X(NDPos, "OzmNDPos", Ozm::ProxyLib::NDPos)                                                                 \
  X(IJKGridDefinition, "OzmIJKGridDefinition", Ozm::Util::IJKGridDefinition)                                 \
  X(Dimension, "OzmDimension", Ozm::ProxyLib::Dimension)                                                     \
  X(VolumeDataChannelDescriptor, "OzmVolumeDataChannelDescriptor",                                           \
    Ozm::ProxyLib::VolumeDataChannelDescriptor)                                                              \
  X(BoundingBox, "OzmBoundingBox", Ozm::ProxyLib::BoundingBox)                                               \
  X(NameValuePair, "OzmNameValuePair", Ozm::ProxyLib::NameValuePair)                                         \
  X(RL, "OzmRL", Ozm::ProxyLib::RL)                                                                          \
  X(RLSelectionState, "OzmRLSelectionState", Ozm::ProxyLib::RLSelectionState)                                \
  X(RenderStateResult, "OzmRenderStateResult", Ozm::ProxyLib::RenderStateResult)                             \
  X(ProbeTestResult, "OzmProbeTestResult", Ozm::ProxyLib::ProbeTestResult)                                   \
  X(MaterialLookupResult, "OzmMaterialLookupResult", Ozm::ProxyLib::MaterialLookupResult)                    \
  X(TransferFunctionLookupResult, "OzmTransferFunctionLookupResult",                                         \
    Ozm::ProxyLib::TransferFunctionLookupResult)                                                             \
  X(PropertyLookupResult, "OzmPropertyLookupResult", Ozm::ProxyLib::PropertyLookupResult)                    \
  X(VolumeIntersection, "OzmVolumeIntersection", Ozm::ProxyLib::VolumeIntersection)                          \
  X(Intersection, "OzmIntersection", Ozm::ProxyLib::Intersection)                                            \
  X(MouseState, "OzmMouseState", Ozm::ProxyLib::MouseState)                                                  \
  X(SetSubObjValueInfo, "OzmSetSubObjValueInfo", Ozm::ProxyLib::SetSubObjValueInfo)                          \
  X(DeserializeObjInfo, "OzmDeserializeObjInfo", Ozm::ProxyLib::DeserializeObjInfo)                          \
  X(CreateObjInfo, "OzmCreateObjInfo", Ozm::ProxyLib::CreateObjInfo)                                         \
  X(DeleteObjInfo, "OzmDeleteObjInfo", Ozm::ProxyLib::DeleteObjInfo)                                         \
  X(SetParentInfo, "OzmSetParentInfo", Ozm::ProxyLib::SetParentInfo)                                         \
  X(InputQBXDescriptor, "OzmInputQBXDescriptor", Ozm::ProxyLib::InputQBXDescriptor)                          \
  X(InputShapeDescriptor, "OzmInputShapeDescriptor", Ozm::ProxyLib::InputShapeDescriptor)                    \
  X(InputPropertyDescriptor, "OzmInputPropertyDescriptor", Ozm::ProxyLib::InputPropertyDescriptor)           \
  X(IJKRange, "OzmIJKRange", Ozm::ProxyLib::IJKRange)                                                        \
  X(Triangle, "OzmTriangle", Ozm::ProxyLib::Triangle)                                                        \
  X(CellConnection, "OzmCellConnection", Ozm::ProxyLib::CellConnection)                                      \
  X(Line, "OzmLine", Ozm::ProxyLib::Line)                                                                    \
  X(Tetrahedron, "OzmTetrahedron", Ozm::ProxyLib::Tetrahedron)                                               \
  X(DataValueLabel, "OzmDataValueLabel", Ozm::ProxyLib::DataValueLabel)                                      \
  X(AlphaHandle, "OzmAlphaHandle", Ozm::ProxyLib::AlphaHandle)                                               \
  X(ColorHandle, "OzmColorHandle", Ozm::ProxyLib::ColorHandle)                                               \
  X(ShapeLabel, "OzmShapeLabel", Ozm::ProxyLib::ShapeLabel)                                                  \
  X(N32N32Pair, "N32N32Pair", Ozm::ProxyLib::IntIntPair)                                                     \
  X(RemoteObjDesc, "OzmRemoteObjDesc", Ozm::ProxyLib::RemoteObjDesc)                                         \
  X(InputChannelDescriptor, "OzmInputChannelDescriptor", Ozm::ProxyLib::InputChannelDescriptor)              \
  X(QBXConnection, "OzmQBXConnection", Ozm::ProxyLib::QBXConnection)                                         \
  X(QBXConnection2D, "OzmQBXConnection2D", Ozm::ProxyLib::QBXConnection2D)                                   \
  X(QBXConnection3D, "OzmQBXConnection3D", Ozm::ProxyLib::QBXConnection3D)                                   \
  X(BrushStroke3D, "OzmBrushStroke3D", Ozm::ProxyLib::BrushStroke3D)                                         \
  X(QBXPolyhedraPrimitive, "OzmQBXPolyhedraPrimitive", Ozm::ProxyLib::QBXPolyhedraPrimitive)                 \
  X(QBXSpreadSeedPoint, "OzmQBXSpreadSeedPoint", Ozm::ProxyLib::QBXSpreadSeedPoint)                          \
  X(ThresholdRange, "OzmThresholdRange", Ozm::ProxyLib::ThresholdRange)                                      \
  X(ControllerTarget, "OzmControllerTarget", Ozm::ProxyLib::ControllerTarget)                                \
  X(LogRenderingSegment, "OzmLogRenderingSegment", Ozm::ProxyLib::LogRenderingSegment)                       \
  X(MaterialBLOB, "OzmMaterialBLOB", Ozm::ProxyLib::MaterialBLOB)                                            \
  X(SeismicLineIntersection, "OzmSeismicLineIntersection", Ozm::ProxyLib::SeismicLineIntersection)           \
  X(Sample3DReadout, "OzmSample3DReadout", Ozm::ProxyLib::Sample3DReadout)                                   \
  X(ClippingPlane, "OzmClippingPlane", Ozm::ProxyLib::ClippingPlane)                                         \
  X(RenderedIJKRange, "OzmRenderedIJKRange", Ozm::ProxyLib::RenderedIJKRange)                                \
  X(GridBackgroundPatch, "OzmGridBackgroundPatch", Ozm::ProxyLib::GridBackgroundPatch)                       \
  X(RenderExternalParameters, "OzmRenderExternalParameters", Ozm::ProxyLib::RenderExternalParameters)        \
  X(CaveViewport, "OzmCaveViewport", Ozm::ProxyLib::CaveViewport)                                            \
  X(BLOBListItem, "OzmBLOBListItem", Ozm::ProxyLib::BLOBListItem)                                            \
  X(N32OzmStringPair, "N32OzmStringPair", Ozm::ProxyLib::IntStringPair)                                      \
  X(CompositeTestSubObj, "OzmCompositeTestSubObj", Ozm::ProxyLib::CompositeTestSubObject)

#define OZM_ENGINE_VALUE_DECLARE(NAME, ENGINE, STRUCT)                                                       \
  OZM_PROXY_EXPORT void Bind##NAME(ProxyInterfaceImpl *pInterface);                                          \
  OZM_PROXY_EXPORT void Unbind##NAME();                                                                      \
  OZM_PROXY_EXPORT STRUCT &Read##NAME(STRUCT &rResult, const void *pValue);                                  \
  OZM_PROXY_EXPORT void Write##NAME(void *pValue, const STRUCT &rSource);
OZM_ENGINE_VALUE_TYPES(OZM_ENGINE_VALUE_DECLARE)
#undef OZM_ENGINE_VALUE_DECLARE

// The published name of field i of a compound type (null past its last field or for an unknown type), and
// the slot of one field (null when unbound or unknown), for checks.
OZM_PROXY_EXPORT const char *FieldName(const char *szEngineType, int i);
OZM_PROXY_EXPORT const Ozm::KavraLib::IPropertyDescriptor *FieldSlot(const char *szEngineType,
                                                                     const char *szField);

} // namespace EngineValue
} // namespace Ozm::ProxyLib
