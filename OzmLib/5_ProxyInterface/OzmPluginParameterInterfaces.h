#pragma once
// What a plug-in and the engine share about the plug-in's parameters: the descriptor row of the parameter
// table that a factory hands out row by row, and the access interfaces through which a plug-in instance
// reads and writes the values by name while the engine calls it. The rows are copied whole and the
// interfaces are called by their position in the table of virtual operations, so the layouts and the
// declaration order below are a binary contract: append, never insert or reorder.
//
// An access interface lives on the engine's stack for one call into the plug-in; the plug-in never keeps
// it. Names are compared exactly; a name that matches no parameter is not an error: getters answer zero
// (every component), null for texts and BLOBs, and setters do nothing.

#include "5_ProxyInterface/OzmPluginInterfaces.h"
#include "5_ProxyInterface/OzmProxyBLOB.h"
#include "5_ProxyInterface/OzmVolumeDataInterfaces.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace Ozm::KavraLib {

// Type codes of a parameter row.
enum PluginParameterType : int32_t
{
  PARAMETER_INT = 0,
  PARAMETER_INT_VECTOR2 = 1,
  PARAMETER_INT_VECTOR3 = 2,
  PARAMETER_INT_VECTOR4 = 3,
  PARAMETER_FLOAT = 4,
  PARAMETER_FLOAT_VECTOR2 = 5,
  PARAMETER_FLOAT_VECTOR3 = 6,
  PARAMETER_FLOAT_VECTOR4 = 7,
  PARAMETER_DOUBLE = 8,
  PARAMETER_DOUBLE_VECTOR2 = 9,
  PARAMETER_DOUBLE_VECTOR3 = 10,
  PARAMETER_DOUBLE_VECTOR4 = 11,
  PARAMETER_STRING = 12,
  PARAMETER_BLOB = 13,
  PARAMETER_BOOL = 14,
  PARAMETER_END = 15, // ends a factory's table
};

// One row of a plug-in's parameter table (96 bytes). The texts belong to the plug-in and outlive its
// registration. The default sits in the representation of the type; the bytes it does not use are zero.
struct PluginParameterDescriptor
{
  int32_t eType; // PluginParameterType
  int32_t nPadding0;
  const char *szName; // the key through which the plug-in reads and writes the value
  const char *szDisplayName;
  const char *szDescription; // the empty text where there is none
  double rValueMin;
  double rValueMax;
  double rValueStep;
  uint32_t uFlags; // bit 10: a change raises no parameter-change event
  int32_t nPadding1;
  union Default_u
  {
    int32_t anInt[4];
    float arFloat[4];
    double arDouble[4];
    const char *szString;
    uint8_t isBool;
    uint8_t aBytes[32];
  } oDefault;
};
static_assert(sizeof(PluginParameterDescriptor) == 96);
static_assert(offsetof(PluginParameterDescriptor, szName) == 8);
static_assert(offsetof(PluginParameterDescriptor, szDisplayName) == 16);
static_assert(offsetof(PluginParameterDescriptor, szDescription) == 24);
static_assert(offsetof(PluginParameterDescriptor, rValueMin) == 32);
static_assert(offsetof(PluginParameterDescriptor, rValueMax) == 40);
static_assert(offsetof(PluginParameterDescriptor, rValueStep) == 48);
static_assert(offsetof(PluginParameterDescriptor, uFlags) == 56);
static_assert(offsetof(PluginParameterDescriptor, oDefault) == 64);

// Summary of one part of a property input (80 bytes).
struct PropertyPartInfo
{
  uint8_t isValid;
  uint8_t aPadding[3];
  int32_t nPart;
  int32_t nElementCount;
  int32_t nReserved;
  double arMin[4]; // per component
  double arMax[4];
};
static_assert(sizeof(PropertyPartInfo) == 80);
static_assert(offsetof(PropertyPartInfo, arMin) == 16);
static_assert(offsetof(PropertyPartInfo, arMax) == 48);

// Summary of one part of a shape input (128 bytes).
struct ShapePartInfo
{
  uint8_t isValid;
  uint8_t aPadding[3];
  int32_t nPart;
  // vertices, points, lines, polylines, triangles, polygons, GIS polygons, tetrahedra, polyhedra, cell
  // connections, spline curves, spline surfaces
  int32_t anElementCount[12];
  double arBoxMin[3];
  double arBoxMax[3];
  double arOrigin[3]; // of the relativised float vertices
};
static_assert(sizeof(ShapePartInfo) == 128);
static_assert(offsetof(ShapePartInfo, arBoxMin) == 56);
static_assert(offsetof(ShapePartInfo, arBoxMax) == 80);
static_assert(offsetof(ShapePartInfo, arOrigin) == 104);

// The parameter access common to every plug-in kind. Vector getters answer a pointer to the components
// (zeros for a missing parameter), vector setters read the components from the pointer. The flag and
// limit setters and SetBLOB answer the parameter (opaque) or null.
class AccessCommonPluginParameterInterface
{
public:
  // The host's inputs, as the plug-in context answers them.
  virtual uint64_t GetInputShapeContentsHash(int32_t nShapeInput) = 0;
  virtual uint64_t GetInputPropertyContentsHash(int32_t nPropertyInput) = 0;
  virtual int32_t GetInputShapePartCount(int32_t nShapeInput) = 0;
  virtual ShapePartInfo GetInputShapePartInfo(int32_t nShapeInput, int32_t nPart) = 0;
  virtual int32_t GetInputPropertyPartCount(int32_t nPropertyInput) = 0;
  virtual PropertyPartInfo GetInputPropertyPartInfo(int32_t nPropertyInput, int32_t nPart) = 0;

  virtual bool GetBool(const char *szName) = 0;
  virtual int32_t GetInt(const char *szName) = 0;
  virtual const int32_t *GetIntVector2(const char *szName) = 0;
  virtual const int32_t *GetIntVector3(const char *szName) = 0;
  virtual const int32_t *GetIntVector4(const char *szName) = 0;
  virtual float GetFloat(const char *szName) = 0;
  virtual const float *GetFloatVector2(const char *szName) = 0;
  virtual const float *GetFloatVector3(const char *szName) = 0;
  virtual const float *GetFloatVector4(const char *szName) = 0;
  virtual double GetDouble(const char *szName) = 0;
  virtual const double *GetDoubleVector2(const char *szName) = 0;
  virtual const double *GetDoubleVector3(const char *szName) = 0;
  virtual const double *GetDoubleVector4(const char *szName) = 0;
  virtual const char *GetString(const char *szName) = 0; // "" for an empty value, null when missing
  virtual ProxyBLOB *GetBLOB(const char *szName) = 0;    // owned by the parameter

  virtual void SetBool(bool isValue, const char *szName) = 0;
  virtual void SetInt(int32_t nValue, const char *szName) = 0;
  virtual void SetIntVector2(const int32_t *pnValue, const char *szName) = 0;
  virtual void SetIntVector3(const int32_t *pnValue, const char *szName) = 0;
  virtual void SetIntVector4(const int32_t *pnValue, const char *szName) = 0;
  virtual void SetFloat(float rValue, const char *szName) = 0;
  virtual void SetFloatVector2(const float *prValue, const char *szName) = 0;
  virtual void SetFloatVector3(const float *prValue, const char *szName) = 0;
  virtual void SetFloatVector4(const float *prValue, const char *szName) = 0;
  virtual void SetDouble(double rValue, const char *szName) = 0;
  virtual void SetDoubleVector2(const double *prValue, const char *szName) = 0;
  virtual void SetDoubleVector3(const double *prValue, const char *szName) = 0;
  virtual void SetDoubleVector4(const double *prValue, const char *szName) = 0;
  virtual void SetString(const char *szValue, const char *szName) = 0;
  virtual void *SetBLOB(const ProxyBLOB *pValue, const char *szName) = 0; // copies the contents

  virtual bool GetFlag0(const char *szName) = 0;
  virtual bool GetFlag1(const char *szName) = 0;
  virtual bool GetFlag2(const char *szName) = 0;
  virtual bool GetFlag3(const char *szName) = 0;
  virtual bool GetFlag4(const char *szName) = 0;
  virtual bool GetFlag5(const char *szName) = 0;
  virtual bool GetFlag6(const char *szName) = 0;
  virtual bool GetFlag10(const char *szName) = 0;
  virtual void *SetFlag0(bool isSet, const char *szName) = 0;
  virtual void *SetFlag1(bool isSet, const char *szName) = 0;
  virtual void *SetFlag2(bool isSet, const char *szName) = 0;
  virtual void *SetFlag3(bool isSet, const char *szName) = 0;
  virtual void *SetFlag4(bool isSet, const char *szName) = 0;
  virtual void *SetFlag5(bool isSet, const char *szName) = 0;
  virtual void *SetFlag6(bool isSet, const char *szName) = 0;
  virtual void *SetFlag10(bool isSet, const char *szName) = 0;

  virtual double GetValueMin(const char *szName) = 0;
  virtual double GetValueMax(const char *szName) = 0;
  virtual double GetValueStep(const char *szName) = 0;
  virtual void *SetValueMin(double rValue, const char *szName) = 0;
  virtual void *SetValueMax(double rValue, const char *szName) = 0;
  virtual void *SetValueStep(double rValue, const char *szName) = 0;

protected:
  ~AccessCommonPluginParameterInterface() = default; // lives on the engine's stack
};

// Handed to property and shape plug-ins.
class AccessPropertyPluginParameterInterface : public AccessCommonPluginParameterInterface
{
protected:
  ~AccessPropertyPluginParameterInterface() = default;
};

// Metadata of the volume data store a plug-in serves, and that store's volume inputs. A setter answers
// whether the metadata changed (an entry is replaced only when its value differs).
class QBXMetadataWriteAccess
{
public:
  virtual bool SetMetadataInt(const char *szCategory, const char *szName, int32_t nValue) = 0;
  virtual bool SetMetadataIntVector2(const char *szCategory, const char *szName, const int32_t *pnValue) = 0;
  virtual bool SetMetadataIntVector3(const char *szCategory, const char *szName, const int32_t *pnValue) = 0;
  virtual bool SetMetadataIntVector4(const char *szCategory, const char *szName, const int32_t *pnValue) = 0;
  virtual bool SetMetadataFloat(const char *szCategory, const char *szName, float rValue) = 0;
  virtual bool SetMetadataFloatVector2(const char *szCategory, const char *szName, const float *prValue) = 0;
  virtual bool SetMetadataFloatVector3(const char *szCategory, const char *szName, const float *prValue) = 0;
  virtual bool SetMetadataFloatVector4(const char *szCategory, const char *szName, const float *prValue) = 0;
  virtual bool SetMetadataDouble(const char *szCategory, const char *szName, double rValue) = 0;
  virtual bool SetMetadataDoubleVector2(const char *szCategory, const char *szName,
                                        const double *prValue) = 0;
  virtual bool SetMetadataDoubleVector3(const char *szCategory, const char *szName,
                                        const double *prValue) = 0;
  virtual bool SetMetadataDoubleVector4(const char *szCategory, const char *szName,
                                        const double *prValue) = 0;
  virtual bool SetMetadataString(const char *szCategory, const char *szName, const char *szValue) = 0;
  virtual bool SetMetadataBLOB(const char *szCategory, const char *szName, const ProxyBLOB *pValue) = 0;
  // Copies the entries of one category from an input's layout; null copies nothing and answers false.
  virtual bool CopyMetadata(const char *szCategory, VolumeDataLayout *pInputLayout) = 0;
  virtual bool RemoveMetadataCategory(const char *szCategory) = 0;
  virtual bool RemoveMetadata(const char *szCategory, const char *szName) = 0;
  virtual VolumeDataLayout *GetInputVolumeDataLayout(int32_t nInput) = 0; // inputs 0 to 7, null without
  // The common range of the inputs' axes of that name and unit; count 1 and range 0 to 0 without one.
  virtual AxisDescriptor GetCommonInputAxis(const char *szName, const char *szUnit) = 0;
  virtual ChannelDescriptor GetInputChannelDescriptor(int32_t nInput) = 0;

protected:
  ~QBXMetadataWriteAccess() = default;
};

// Handed to volume data store plug-ins (importers, filters, spread sources).
class AccessQBXPluginParameterInterface : public AccessCommonPluginParameterInterface,
                                          public QBXMetadataWriteAccess
{
protected:
  ~AccessQBXPluginParameterInterface() = default;
};

} // namespace Ozm::KavraLib
