#pragma once
// A small host for the import plug-ins, standing in for the engine's volume data store: BLOBs, the
// parameters a factory describes (with the metadata the plug-in writes), the plug-in context of a brick,
// a chunk and its cache item over an engine data block, and the plug-in libraries loaded as the engine
// loads them. It implements the shared interfaces minimally, as the tests need them.

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockFactory.h"
#include "5_ProxyInterface/OzmComponentInterfaces.h"
#include "5_ProxyInterface/OzmDataBlockInterfaces.h"
#include "5_ProxyInterface/OzmDataFlowPluginInterfaces.h"
#include "5_ProxyInterface/OzmPluginInterfaces.h"
#include "5_ProxyInterface/OzmPluginParameterInterfaces.h"
#include "5_ProxyInterface/OzmProxyBLOB.h"
#include "5_ProxyInterface/OzmVolumeDataInterfaces.h"
#include "common/OzmTestSupport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace OzmQBXTest {

using namespace Ozm::KavraLib;

// --- BLOBs ----------------------------------------------------------------------------------------------

class TestBLOB_c final : public ProxyBLOB
{
public:
  void Release() override { delete this; }
  ProxyBLOB &Assign(const ProxyBLOB &rOther) override
  {
    const uint8_t *p = static_cast<const uint8_t *>(rOther.GetBuffer());
    vBytes.assign(p, p + rOther.GetAllocatedSize());
    return *this;
  }
  void Clear() override { vBytes.clear(); }
  void Resize(int64_t nSize) override { vBytes.resize((size_t)std::max<int64_t>(nSize, 0)); }
  int64_t GetAllocatedSize() const override { return (int64_t)vBytes.size(); }
  const void *GetBuffer() const override { return vBytes.empty() ? nullptr : vBytes.data(); }
  void *LockBuffer() override
  {
    ++nLocks;
    return vBytes.empty() ? nullptr : vBytes.data();
  }
  void UnlockBufferAndSetSize() override { --nLocks; }
  void CopyFrom(const void *pSource) override
  {
    if (pSource && !vBytes.empty()) memcpy(vBytes.data(), pSource, vBytes.size());
  }
  bool GetFormat(int32_t &eElementType, int32_t &nComponentCount) const override
  {
    eElementType = 0, nComponentCount = 1;
    return false;
  }

  std::vector<uint8_t> vBytes;
  int32_t nLocks = 0; // locks not yet ended
};

class TestBLOBFactory_c final : public ProxyBLOBFactory
{
public:
  ProxyBLOB *CreateBLOB(void *pData, int64_t nSize) override
  {
    TestBLOB_c *p = New();
    p->vBytes.assign(static_cast<uint8_t *>(pData), static_cast<uint8_t *>(pData) + nSize);
    return p;
  }
  ProxyBLOB *CreateBLOBWithDeleter(void *pData, int64_t nSize, Deleter_t pfnDeleter) override
  {
    ProxyBLOB *p = CreateBLOB(pData, nSize);
    if (pfnDeleter) pfnDeleter(pData);
    return p;
  }
  ProxyBLOB *CloneBLOB(const ProxyBLOB *pBLOB) override
  {
    TestBLOB_c *p = New();
    p->Assign(*pBLOB);
    return p;
  }
  ProxyBLOB *CreateEmptyBLOB() override { return New(); }
  void DeleteBLOB(ProxyBLOB *pBLOB) override
  {
    EXPECT_EQ(static_cast<TestBLOB_c *>(pBLOB)->nLocks, 0) << "a BLOB given back while locked";
    --nLive;
    pBLOB->Release();
  }

  int32_t nLive = 0; // made and not given back

private:
  TestBLOB_c *New()
  {
    ++nLive;
    return new TestBLOB_c;
  }
};

inline TestBLOBFactory_c &BLOBFactory()
{
  static TestBLOBFactory_c s_oFactory;
  return s_oFactory;
}

// --- Parameters and metadata ------------------------------------------------------------------------------

// The parameters of one import, made from the factory's rows with their defaults, and the metadata the
// plug-in writes. Getters and setters follow the engine's rules: names exact, missing names read as zero
// or null and are not written.
class Parameters_c final : public AccessQBXPluginParameterInterface
{
public:
  explicit Parameters_c(PluginFactory &rFactory)
  {
    for (int32_t i = 0; i < 64; ++i) {
      PluginParameterDescriptor o{};
      rFactory.GetParameterDescriptor(&o, i);
      if (o.eType == PARAMETER_END) break;
      Value_s &r = mValues[o.szName];
      r.eType = o.eType;
      lRows.push_back(o);
      switch (o.eType) {
      case PARAMETER_BOOL:
        r.isBool = o.oDefault.isBool != 0;
        break;
      case PARAMETER_STRING:
        r.sText = o.oDefault.szString ? o.oDefault.szString : "";
        break;
      default:
        memcpy(r.anInt, o.oDefault.anInt, sizeof r.anInt);
        memcpy(r.arFloat, o.oDefault.arFloat, sizeof r.arFloat);
        memcpy(r.arDouble, o.oDefault.arDouble, sizeof r.arDouble);
        break;
      }
    }
  }

  std::vector<PluginParameterDescriptor> lRows;

  struct Value_s
  {
    int32_t eType = 0;
    bool isBool = false;
    int32_t anInt[4] = {};
    float arFloat[4] = {};
    double arDouble[4] = {};
    std::string sText;
    TestBLOB_c oBLOB;
  };
  std::map<std::string, Value_s> mValues;
  // Metadata by (category, name): two-double values and BLOB contents.
  std::map<std::pair<std::string, std::string>, std::vector<double>> mMetadataVectors;
  std::map<std::pair<std::string, std::string>, std::vector<uint8_t>> mMetadataBLOBs;

  // Test side access.
  void Set(const char *szName, int32_t n) { Find(szName)->anInt[0] = n; }
  void SetText(const char *szName, const std::string &s) { Find(szName)->sText = s; }
  void SetReal(const char *szName, float r) { Find(szName)->arFloat[0] = r; }
  int32_t Int(const char *szName) { return Find(szName)->anInt[0]; }
  float Float(const char *szName) { return Find(szName)->arFloat[0]; }
  double Double(const char *szName) { return Find(szName)->arDouble[0]; }
  const std::string &Text(const char *szName) { return Find(szName)->sText; }
  const double *Pair(const char *szName) { return Find(szName)->arDouble; }
  std::vector<uint8_t> &Bytes(const char *szName) { return Find(szName)->oBLOB.vBytes; }

  uint64_t GetInputShapeContentsHash(int32_t) override { return 0; }
  uint64_t GetInputPropertyContentsHash(int32_t) override { return 0; }
  int32_t GetInputShapePartCount(int32_t) override { return 0; }
  ShapePartInfo GetInputShapePartInfo(int32_t, int32_t) override { return {}; }
  int32_t GetInputPropertyPartCount(int32_t) override { return 0; }
  PropertyPartInfo GetInputPropertyPartInfo(int32_t, int32_t) override { return {}; }

  bool GetBool(const char *sz) override { return Get(sz) ? Get(sz)->isBool : false; }
  int32_t GetInt(const char *sz) override { return Get(sz) ? Get(sz)->anInt[0] : 0; }
  const int32_t *GetIntVector2(const char *sz) override { return Get(sz) ? Get(sz)->anInt : c_anZero; }
  const int32_t *GetIntVector3(const char *sz) override { return GetIntVector2(sz); }
  const int32_t *GetIntVector4(const char *sz) override { return GetIntVector2(sz); }
  float GetFloat(const char *sz) override { return Get(sz) ? Get(sz)->arFloat[0] : 0.0f; }
  const float *GetFloatVector2(const char *sz) override { return Get(sz) ? Get(sz)->arFloat : c_arZero; }
  const float *GetFloatVector3(const char *sz) override { return GetFloatVector2(sz); }
  const float *GetFloatVector4(const char *sz) override { return GetFloatVector2(sz); }
  double GetDouble(const char *sz) override { return Get(sz) ? Get(sz)->arDouble[0] : 0.0; }
  const double *GetDoubleVector2(const char *sz) override { return Get(sz) ? Get(sz)->arDouble : c_adZero; }
  const double *GetDoubleVector3(const char *sz) override { return GetDoubleVector2(sz); }
  const double *GetDoubleVector4(const char *sz) override { return GetDoubleVector2(sz); }
  const char *GetString(const char *sz) override { return Get(sz) ? Get(sz)->sText.c_str() : nullptr; }
  ProxyBLOB *GetBLOB(const char *sz) override { return Get(sz) ? &Get(sz)->oBLOB : nullptr; }

  void SetBool(bool is, const char *sz) override
  {
    Put(sz, [&](Value_s &r) { r.isBool = is; });
  }
  void SetInt(int32_t n, const char *sz) override
  {
    Put(sz, [&](Value_s &r) { r.anInt[0] = n; });
  }
  void SetIntVector2(const int32_t *p, const char *sz) override { SetInts(p, 2, sz); }
  void SetIntVector3(const int32_t *p, const char *sz) override { SetInts(p, 3, sz); }
  void SetIntVector4(const int32_t *p, const char *sz) override { SetInts(p, 4, sz); }
  void SetFloat(float r, const char *sz) override
  {
    Put(sz, [&](Value_s &v) { v.arFloat[0] = r; });
  }
  void SetFloatVector2(const float *p, const char *sz) override { SetFloats(p, 2, sz); }
  void SetFloatVector3(const float *p, const char *sz) override { SetFloats(p, 3, sz); }
  void SetFloatVector4(const float *p, const char *sz) override { SetFloats(p, 4, sz); }
  void SetDouble(double r, const char *sz) override
  {
    Put(sz, [&](Value_s &v) { v.arDouble[0] = r; });
  }
  void SetDoubleVector2(const double *p, const char *sz) override { SetDoubles(p, 2, sz); }
  void SetDoubleVector3(const double *p, const char *sz) override { SetDoubles(p, 3, sz); }
  void SetDoubleVector4(const double *p, const char *sz) override { SetDoubles(p, 4, sz); }
  void SetString(const char *szValue, const char *sz) override
  {
    Put(sz, [&](Value_s &r) { r.sText = szValue ? szValue : ""; });
  }
  void *SetBLOB(const ProxyBLOB *p, const char *sz) override
  {
    Value_s *pValue = Get(sz);
    if (!pValue || !p) return nullptr;
    ++nSets;
    pValue->oBLOB.Assign(*p);
    return pValue;
  }
  bool GetFlag0(const char *) override { return false; }
  bool GetFlag1(const char *) override { return false; }
  bool GetFlag2(const char *) override { return false; }
  bool GetFlag3(const char *) override { return false; }
  bool GetFlag4(const char *) override { return false; }
  bool GetFlag5(const char *) override { return false; }
  bool GetFlag6(const char *) override { return false; }
  bool GetFlag10(const char *) override { return false; }
  void *SetFlag0(bool, const char *) override { return nullptr; }
  void *SetFlag1(bool, const char *) override { return nullptr; }
  void *SetFlag2(bool, const char *) override { return nullptr; }
  void *SetFlag3(bool, const char *) override { return nullptr; }
  void *SetFlag4(bool, const char *) override { return nullptr; }
  void *SetFlag5(bool, const char *) override { return nullptr; }
  void *SetFlag6(bool, const char *) override { return nullptr; }
  void *SetFlag10(bool, const char *) override { return nullptr; }
  double GetValueMin(const char *) override { return 0; }
  double GetValueMax(const char *) override { return 0; }
  double GetValueStep(const char *) override { return 0; }
  void *SetValueMin(double, const char *) override { return nullptr; }
  void *SetValueMax(double, const char *) override { return nullptr; }
  void *SetValueStep(double, const char *) override { return nullptr; }

  bool SetMetadataInt(const char *, const char *, int32_t) override { return false; }
  bool SetMetadataIntVector2(const char *, const char *, const int32_t *) override { return false; }
  bool SetMetadataIntVector3(const char *, const char *, const int32_t *) override { return false; }
  bool SetMetadataIntVector4(const char *, const char *, const int32_t *) override { return false; }
  bool SetMetadataFloat(const char *, const char *, float) override { return false; }
  bool SetMetadataFloatVector2(const char *, const char *, const float *) override { return false; }
  bool SetMetadataFloatVector3(const char *, const char *, const float *) override { return false; }
  bool SetMetadataFloatVector4(const char *, const char *, const float *) override { return false; }
  bool SetMetadataDouble(const char *, const char *, double) override { return false; }
  bool SetMetadataDoubleVector2(const char *szCategory, const char *szName, const double *p) override
  {
    mMetadataVectors[{szCategory, szName}] = {p[0], p[1]};
    return true;
  }
  bool SetMetadataDoubleVector3(const char *, const char *, const double *) override { return false; }
  bool SetMetadataDoubleVector4(const char *, const char *, const double *) override { return false; }
  bool SetMetadataString(const char *, const char *, const char *) override { return false; }
  bool SetMetadataBLOB(const char *szCategory, const char *szName, const ProxyBLOB *p) override
  {
    const uint8_t *pBytes = static_cast<const uint8_t *>(p->GetBuffer());
    mMetadataBLOBs[{szCategory, szName}].assign(pBytes, pBytes + p->GetAllocatedSize());
    return true;
  }
  bool CopyMetadata(const char *, VolumeDataLayout *) override { return false; }
  bool RemoveMetadataCategory(const char *) override { return false; }
  bool RemoveMetadata(const char *, const char *) override { return false; }
  VolumeDataLayout *GetInputVolumeDataLayout(int32_t) override { return nullptr; }
  AxisDescriptor GetCommonInputAxis(const char *szName, const char *szUnit) override
  {
    return {1, 0, szName, szUnit, 0.0f, 0.0f};
  }
  ChannelDescriptor GetInputChannelDescriptor(int32_t) override
  {
    ChannelDescriptor o{};
    o.eFormat = -1, o.nComponents = 1, o.nMappedValueCount = 1;
    return o;
  }

  int32_t nSets = 0; // value writes

private:
  static constexpr int32_t c_anZero[4] = {};
  static constexpr float c_arZero[4] = {};
  static constexpr double c_adZero[4] = {};

  Value_s *Get(const char *szName)
  {
    const auto it = szName ? mValues.find(szName) : mValues.end();
    return it == mValues.end() ? nullptr : &it->second;
  }
  Value_s *Find(const char *szName)
  {
    Value_s *p = Get(szName);
    EXPECT_NE(p, nullptr) << "no parameter " << szName;
    static Value_s s_oNone;
    return p ? p : &s_oNone;
  }
  template <typename F> void Put(const char *szName, F fn)
  {
    if (Value_s *p = Get(szName)) {
      ++nSets;
      fn(*p);
    }
  }
  void SetInts(const int32_t *p, int32_t n, const char *sz)
  {
    Put(sz, [&](Value_s &r) { memcpy(r.anInt, p, 4 * n); });
  }
  void SetFloats(const float *p, int32_t n, const char *sz)
  {
    Put(sz, [&](Value_s &r) { memcpy(r.arFloat, p, 4 * n); });
  }
  void SetDoubles(const double *p, int32_t n, const char *sz)
  {
    Put(sz, [&](Value_s &r) { memcpy(r.arDouble, p, 8 * n); });
  }
};

// --- Brick production -------------------------------------------------------------------------------------

// Every input view of the base context is empty: import plug-ins have no inputs.
class EmptyInputsContext_c : public QBXPlugin::PluginContext
{
public:
  typedef PropertyDataView<int32_t, 1> ViewI1;
  typedef PropertyDataView<int32_t, 2> ViewI2;
  typedef PropertyDataView<int32_t, 3> ViewI3;
  typedef PropertyDataView<int32_t, 4> ViewI4;
  typedef PropertyDataView<float, 1> ViewF1;
  typedef PropertyDataView<float, 2> ViewF2;
  typedef PropertyDataView<float, 3> ViewF3;
  typedef PropertyDataView<float, 4> ViewF4;
  typedef PropertyDataView<double, 1> ViewD1;
  typedef PropertyDataView<double, 2> ViewD2;
  typedef PropertyDataView<double, 3> ViewD3;
  typedef PropertyDataView<double, 4> ViewD4;

  uint64_t GetInputShapeContentsHash(int32_t) override { return 0; }
  uint64_t GetInputPropertyContentsHash(int32_t) override { return 0; }
  int32_t GetInputShapePartCount(int32_t) override { return 0; }
  ShapePartInfo GetInputShapePartInfo(int32_t, int32_t) override { return {}; }
  int32_t GetInputPropertyPartCount(int32_t) override { return 0; }
  PropertyPartInfo GetInputPropertyPartInfo(int32_t, int32_t) override { return {}; }
  ViewI1 GetInputPropertyDataInt1(int32_t, int32_t, int32_t) override { return {}; }
  ViewI2 GetInputPropertyDataInt2(int32_t, int32_t, int32_t) override { return {}; }
  ViewI3 GetInputPropertyDataInt3(int32_t, int32_t, int32_t) override { return {}; }
  ViewI4 GetInputPropertyDataInt4(int32_t, int32_t, int32_t) override { return {}; }
  ViewF1 GetInputPropertyDataFloat1(int32_t, int32_t, int32_t) override { return {}; }
  ViewF2 GetInputPropertyDataFloat2(int32_t, int32_t, int32_t) override { return {}; }
  ViewF3 GetInputPropertyDataFloat3(int32_t, int32_t, int32_t) override { return {}; }
  ViewF4 GetInputPropertyDataFloat4(int32_t, int32_t, int32_t) override { return {}; }
  ViewD1 GetInputPropertyDataDouble1(int32_t, int32_t, int32_t) override { return {}; }
  ViewD2 GetInputPropertyDataDouble2(int32_t, int32_t, int32_t) override { return {}; }
  ViewD3 GetInputPropertyDataDouble3(int32_t, int32_t, int32_t) override { return {}; }
  ViewD4 GetInputPropertyDataDouble4(int32_t, int32_t, int32_t) override { return {}; }
  ViewD3 GetInputShapeVertices(int32_t, int32_t, int32_t) override { return {}; }
  ViewF3 GetInputShapeRelativizedVertices(int32_t, int32_t, int32_t) override { return {}; }
  ViewD3 GetInputShapeVertexUVW(int32_t, int32_t, int32_t) override { return {}; }
  ViewD1 GetInputShapeVertexValues(int32_t, int32_t, int32_t) override { return {}; }
  ViewF4 GetInputShapeVertexColors(int32_t, int32_t, int32_t) override { return {}; }
  ThreeListView GetInputShapePointSet(int32_t, int32_t, int32_t) override { return {}; }
  BVHView GetInputShapePointBVH(int32_t, int32_t, int32_t) override { return {}; }
  ThreeListView GetInputShapeLineSet(int32_t, int32_t, int32_t) override { return {}; }
  BVHView GetInputShapeLineBVH(int32_t, int32_t, int32_t) override { return {}; }
  ThreeListView GetInputShapePolylineSet(int32_t, int32_t, int32_t) override { return {}; }
  BVHView GetInputShapePolylineBVH(int32_t, int32_t, int32_t) override { return {}; }
  SplineCurveSetView GetInputShapeSplineCurveSet(int32_t, int32_t, int32_t) override { return {}; }
  ThreeListView GetInputShapeTriangleSurface(int32_t, int32_t, int32_t) override { return {}; }
  BVHView GetInputShapeTriangleBVH(int32_t, int32_t, int32_t) override { return {}; }
  ThreeListView GetInputShapePolygonSurface(int32_t, int32_t, int32_t) override { return {}; }
  BVHView GetInputShapePolygonBVH(int32_t, int32_t, int32_t) override { return {}; }
  ViewD1 GetInputShapeHeights(int32_t, int32_t, int32_t) override { return {}; }
  HeightmapSurfaceView GetInputShapeHeightmapSurface(int32_t, int32_t, int32_t) override { return {}; }
  BVHView GetInputShapeHeightmapBVH(int32_t, int32_t, int32_t) override { return {}; }
  ThreeListView GetInputShapePolyhedronGrid(int32_t, int32_t, int32_t) override { return {}; }
  BVHView GetInputShapePolyhedronBVH(int32_t, int32_t, int32_t) override { return {}; }
  CubeGridView GetInputShapeCubeGrid(int32_t, int32_t, int32_t) override { return {}; }
  BVHView GetInputShapeCubeGridBVH(int32_t, int32_t, int32_t) override { return {}; }
  ThreeListView GetInputShapeCellCenters(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeVertexToPoint(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeVertexToLine(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeVertexToPolyline(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeVertexToTriangle(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeVertexToPolygon(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeVertexToTetrahedron(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeVertexToPolyhedron(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapePointToVertex(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeLineToVertex(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapePolylineToVertex(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeTriangleToVertex(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapePolygonToVertex(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeTetrahedronToVertex(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapePolyhedronToVertex(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeVertexToVertex(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeLineToLine(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapePolylineToPolyline(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeTriangleToTriangle(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapePolygonToPolygon(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeTetrahedronToTetrahedron(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapePolyhedronToPolyhedron(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapePolyhedronToPolygon(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapePolygonToPolyhedron(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapePolygonToConnection(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeConnectionToPolygon(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapePolyhedronToConnection(int32_t, int32_t, int32_t) override { return {}; }
  ElementListView GetInputShapeConnectionToPolyhedron(int32_t, int32_t, int32_t) override { return {}; }
};

// The context of one brick: metadata BLOBs by name and the status reports, in order.
class Context_c final : public EmptyInputsContext_c
{
public:
  ProxyBLOB *GetMetadataBLOB(const char *szCategory, const char *szName) override
  {
    std::unique_ptr<TestBLOB_c> &r = mMetadata[{szCategory, szName}];
    r = std::make_unique<TestBLOB_c>();
    return r.get();
  }
  bool ReportStatus(int32_t nLevel, const char *szMessage) override
  {
    EXPECT_TRUE(nLevel >= 0 && nLevel <= 2) << "a level the engine refuses";
    lStatus.emplace_back(nLevel, szMessage ? szMessage : "");
    return nLevel == 2;
  }
  int32_t GetProcessingUnit() override { return 0; }
  OzmCUDAStream_t GetCUDAStream() override { return nullptr; }

  // The last error message, "" without one.
  std::string Error() const
  {
    for (auto it = lStatus.rbegin(); it != lStatus.rend(); ++it)
      if (it->first == 2) return it->second;
    return "";
  }

  std::vector<std::pair<int32_t, std::string>> lStatus;
  std::map<std::pair<std::string, std::string>, std::unique_ptr<TestBLOB_c>> mMetadata;
};

// A chunk of a dimension group (volume dimensions in ascending order) with its range.
class Chunk_c final : public VolumeDataChunk
{
public:
  VolumeDataLayout *GetLayout() const override { return nullptr; }
  int32_t GetChannel() const override { return 0; }
  int32_t GetDimensionality() const override { return (int32_t)lDimensions.size(); }
  int32_t GetDimension(int32_t n) const override
  {
    return n >= 0 && n < (int32_t)lDimensions.size() ? lDimensions[n] : -1;
  }
  void GetMinMax(int32_t anMinOut[6], int32_t anEndOut[6]) const override
  {
    memcpy(anMinOut, anMin, sizeof anMin);
    memcpy(anEndOut, anEnd, sizeof anEnd);
  }
  void GetMinMaxExcludingMargin(int32_t anMinOut[6], int32_t anEndOut[6]) const override
  {
    GetMinMax(anMinOut, anEndOut);
  }
  int32_t GetLOD() const override { return nLOD; }

  std::vector<int32_t> lDimensions;
  int32_t anMin[6] = {};
  int32_t anEnd[6] = {1, 1, 1, 1, 1, 1};
  int32_t nLOD = 0;
};

// The cache item of a chunk: its block is an engine data block of the chunk's shape in eFormat (the size of
// block dimension k may be overridden by anBlockSize[k] to make a block that does not fit).
class CacheItem_c final : public VolumeDataCacheItem
{
public:
  ~CacheItem_c() override { OzmDataBlockFactory_c::GetInstance(8)->DestroyDataBlock(pBlock); }

  DataBlock *GetDataBlock() override { return pBlock; }
  VolumeDataChunk *GetChunk() override { return &oChunk; }
  DataBlock *GetDataBlockForWrite() override { return CreateDataBlock(); }
  void SetConstant(double r) override
  {
    isConstant = true;
    rConstant = r;
  }
  void CopyFrom(VolumeDataCacheItem *) override {}
  bool IsConstant() override { return isConstant; }
  double GetConstantValue() override { return rConstant; }
  DataBlock *CreateDataBlock() override
  {
    if (pBlock) return pBlock;
    int32_t anSize[4] = {1, 1, 1, 1};
    for (size_t k = 0; k < oChunk.lDimensions.size() && k < 4; ++k) {
      const int32_t v = oChunk.lDimensions[k];
      anSize[k] = anBlockSize[k]    ? anBlockSize[k]
                  : v >= 0 && v < 6 ? std::max(oChunk.anEnd[v] - oChunk.anMin[v], 1)
                                    : 1;
    }
    DataBlockFactory *pFactory = OzmDataBlockFactory_c::GetInstance(8);
    const DataBlock::Format e = (DataBlock::Format)eFormat;
    switch (oChunk.lDimensions.size()) {
    case 1:
      pBlock = pFactory->CreateDataBlock1D(e, 1, anSize[0], DataBlock::MEMORY_CPU);
      break;
    case 2:
      pBlock = pFactory->CreateDataBlock2D(e, 1, anSize[0], anSize[1], DataBlock::MEMORY_CPU);
      break;
    case 3:
      pBlock = pFactory->CreateDataBlock3D(e, 1, anSize[0], anSize[1], anSize[2], DataBlock::MEMORY_CPU);
      break;
    default:
      pBlock = pFactory->CreateDataBlock4D(e, 1, anSize[0], anSize[1], anSize[2], anSize[3]);
      break;
    }
    // Poison, so that samples the plug-in does not write show.
    int32_t nX, nY, nZ, nW;
    pBlock->GetAllocatedSize(nX, nY, nZ, nW);
    const int32_t nElement = eFormat == DataBlock::FORMAT_U8 ? 1 : eFormat == DataBlock::FORMAT_U16 ? 2 : 4;
    memset(pBlock->GetWriteBuffer(e), 0x5A, (size_t)nX * nY * nZ * nW * nElement);
    return pBlock;
  }
  void SetPriorityFactors(const float *) override {}
  float GetPriorityFactor(int32_t) override { return 1.0f; }
  VolumeDataChunk *GetChildChunk(int32_t) override { return nullptr; }

  // Whether the first element still holds the poison the block was made with.
  bool IsUntouched()
  {
    int32_t nPoison = 0x5A5A5A5A;
    float rPoison;
    memcpy(&rPoison, &nPoison, 4);
    return At(0) == (eFormat == DataBlock::FORMAT_U8    ? 0x5A
                     : eFormat == DataBlock::FORMAT_U16 ? 0x5A5A
                                                        : rPoison);
  }

  // Element (i0, i1, i2) of the filled block, as a float (codes of U8 and U16 blocks as numbers).
  double At(int32_t i0, int32_t i1 = 0, int32_t i2 = 0, int32_t i3 = 0)
  {
    int32_t anPitch[4];
    pBlock->GetPitch(anPitch[0], anPitch[1], anPitch[2], anPitch[3]);
    const int64_t n = i0 * (int64_t)anPitch[0] + i1 * (int64_t)anPitch[1] + i2 * (int64_t)anPitch[2] +
                      i3 * (int64_t)anPitch[3];
    switch (pBlock->GetFormat()) {
    case DataBlock::FORMAT_U8:
      return pBlock->GetReadBufferU8()[n];
    case DataBlock::FORMAT_U16:
      return pBlock->GetReadBufferU16()[n];
    default:
      return pBlock->GetReadBufferR32()[n];
    }
  }

  Chunk_c oChunk;
  int32_t eFormat = DataBlock::FORMAT_R32;
  int32_t anBlockSize[4] = {};
  DataBlock *pBlock = nullptr;
  bool isConstant = false;
  double rConstant = 0.0;
};

// --- The plug-in libraries ------------------------------------------------------------------------------

// Hands a library the registry (which keeps the factories it registers) and the BLOB factory.
class Enumerator_c final : public OzmInterfaceEnumerator, public PluginRegistry
{
public:
  void *GetInterface(const char *szName) override
  {
    lAsked.push_back(szName);
    if (std::string(szName) == kInterfacePluginRegistry) return static_cast<PluginRegistry *>(this);
    if (std::string(szName) == kInterfaceBLOBFactory) return static_cast<ProxyBLOBFactory *>(&BLOBFactory());
    return nullptr;
  }
  void RegisterPluginFactory(PluginFactory *p) override { lFactories.push_back(p); }
  void UnregisterPluginFactory(PluginFactory *p) override { std::erase(lFactories, p); }
  PluginFactory *FindPluginFactory(const char *) override { return nullptr; }
  int32_t GetPluginFactoryCount() override { return (int32_t)lFactories.size(); }
  PluginFactory *GetPluginFactory(int32_t n) override { return lFactories.at(n); }
  uint32_t GetVersion() override { return kPluginFactoryVersion; }

  std::vector<std::string> lAsked;
  std::vector<PluginFactory *> lFactories;
};

// A plug-in library loaded by path as the engine loads it, initialised once and kept for the process (its
// factory record must outlive every instance). The tests load copies of the built libraries, so that an
// engine scan of the run-time tree in the same process gets libraries of its own.
struct Library_s
{
  void *pHandle = nullptr;
  OzmPlugin_Init_t pfnInit = nullptr;
  OzmPlugin_DeInit_t pfnDeInit = nullptr;
  Enumerator_c oEnumerator;
  PluginFactory *pFactory = nullptr;
};

inline Library_s &Library(const std::string &sName)
{
  static std::map<std::string, std::unique_ptr<Library_s>> s_mLibraries;
  std::unique_ptr<Library_s> &r = s_mLibraries[sName];
  if (!r) {
    r = std::make_unique<Library_s>();
    const std::string sFile = "/lib" + sName + ".so";
    const std::string sPath = OzmTest::WorkFolder() + sFile;
    std::filesystem::copy_file(std::string(KAVRA3_PLUGIN_DIR) + sFile, sPath,
                               std::filesystem::copy_options::overwrite_existing);
    r->pHandle = dlopen(sPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(r->pHandle, nullptr) << dlerror();
    if (r->pHandle) {
      r->pfnInit = (OzmPlugin_Init_t)dlsym(r->pHandle, "OzmPlugin_Init");
      r->pfnDeInit = (OzmPlugin_DeInit_t)dlsym(r->pHandle, "OzmPlugin_DeInit");
    }
    if (r->pfnInit) r->pfnInit(&r->oEnumerator);
    if (r->oEnumerator.lFactories.size() == 1) r->pFactory = r->oEnumerator.lFactories[0];
  }
  return *r;
}

inline PluginFactory &SEGYFactory()
{
  PluginFactory *p = Library("OzmQBXSEGY").pFactory;
  if (!p) throw std::runtime_error("libOzmQBXSEGY.so did not register a factory");
  return *p;
}

inline PluginFactory &SEPFactory()
{
  PluginFactory *p = Library("OzmQBXImportSEP").pFactory;
  if (!p) throw std::runtime_error("libOzmQBXImportSEP.so did not register a factory");
  return *p;
}

// One import: the parameters and the main instance of a factory, as a volume data store keeps them.
struct Import_s
{
  explicit Import_s(PluginFactory &rFactoryArg) : rFactory(rFactoryArg), oParameters(rFactoryArg)
  {
    pPlugin = static_cast<QBXImportPlugin *>(rFactory.CreatePlugin(nullptr));
    if (pPlugin) pPlugin->ReadParameters(&oParameters);
  }
  ~Import_s()
  {
    rFactory.DestroyPlugin(pPlugin);
    for (QBXImportPlugin *p : lUnits)
      rFactory.DestroyPlugin(p);
  }
  Import_s(const Import_s &) = delete;
  Import_s &operator=(const Import_s &) = delete;

  int32_t Update() { return pPlugin->Update(&oParameters); }
  int32_t Dimensionality() { return pPlugin->GetDimensionality(&oParameters); }
  AxisDescriptor Axis(int32_t n)
  {
    AxisDescriptor o{};
    pPlugin->GetAxisDescriptor(&o, n, &oParameters);
    return o;
  }
  ChannelDescriptor Channel()
  {
    ChannelDescriptor o{};
    pPlugin->GetChannelDescriptor(&o, &oParameters, 0);
    return o;
  }
  // A processing unit's instance, made from the stored parameters as the engine makes it.
  QBXImportPlugin *Unit()
  {
    QBXImportPlugin *p = static_cast<QBXImportPlugin *>(rFactory.CreatePlugin(nullptr));
    p->ReadParameters(&oParameters);
    lUnits.push_back(p);
    return p;
  }
  // Produces the chunk of the given dimensions and range on a unit instance into rItem.
  void Produce(CacheItem_c &rItem, Context_c &rContext, QBXImportPlugin *pUnit = nullptr)
  {
    VolumeDataCacheItem *apItems[1] = {&rItem};
    (pUnit ? pUnit : pPlugin)->ProduceBrick(apItems, 1, &rContext);
  }

  PluginFactory &rFactory;
  Parameters_c oParameters;
  QBXImportPlugin *pPlugin = nullptr;
  std::vector<QBXImportPlugin *> lUnits;
};

} // namespace OzmQBXTest
