#pragma once
// The engine's side of the parameter access interface: one template implements the 58 common operations
// over a host's parameter list; the hosts' interfaces (volume data store, property, shape) instantiate it
// with their own interface as BASE and add their operations. An access object lives on the engine's stack
// for one call into a plug-in and refers to the host's list and inputs without owning them.
//
// Every operation looks its parameter up anew by exact name; a missing one answers zero, null or nothing.

#include "0_BasicTypes/OzmPluginParameter.h"
#include "5_ProxyInterface/OzmPluginParameterInterfaces.h"

#include <cstdint>

class OzmDataFlowInputs_c;

template <typename BASE> class OzmAccessPluginParameterInterface_tc : public BASE
{
public:
  OzmAccessPluginParameterInterface_tc(OzmStrongObjRefContainer_c *pParameters, OzmDataFlowInputs_c *pInputs)
      : m_pParameters(pParameters), m_pInputs(pInputs)
  {}
  virtual ~OzmAccessPluginParameterInterface_tc() = default;

  // The host's shape and property inputs. The part data of the connections is not kept by the engine
  // yet: every input reads as the empty connection (no hash, no parts, invalid part descriptions).
  uint64_t GetInputShapeContentsHash(int32_t) override { return 0; }
  uint64_t GetInputPropertyContentsHash(int32_t) override { return 0; }
  int32_t GetInputShapePartCount(int32_t) override { return 0; }
  Ozm::KavraLib::ShapePartInfo GetInputShapePartInfo(int32_t, int32_t nPart) override
  {
    Ozm::KavraLib::ShapePartInfo o{};
    o.nPart = nPart;
    return o;
  }
  int32_t GetInputPropertyPartCount(int32_t) override { return 0; }
  Ozm::KavraLib::PropertyPartInfo GetInputPropertyPartInfo(int32_t, int32_t nPart) override
  {
    Ozm::KavraLib::PropertyPartInfo o{};
    o.nPart = nPart;
    return o;
  }

  bool GetBool(const char *sz) override { return Find(sz) ? Find(sz)->GetBool() : false; }
  int32_t GetInt(const char *sz) override { return Find(sz) ? Find(sz)->GetInt() : 0; }
  const int32_t *GetIntVector2(const char *sz) override
  {
    return Find(sz) ? Find(sz)->GetIntVector2() : c_anZero;
  }
  const int32_t *GetIntVector3(const char *sz) override
  {
    return Find(sz) ? Find(sz)->GetIntVector3() : c_anZero;
  }
  const int32_t *GetIntVector4(const char *sz) override
  {
    return Find(sz) ? Find(sz)->GetIntVector4() : c_anZero;
  }
  float GetFloat(const char *sz) override { return Find(sz) ? Find(sz)->GetFloat() : 0.0f; }
  const float *GetFloatVector2(const char *sz) override
  {
    return Find(sz) ? Find(sz)->GetFloatVector2() : c_arZero;
  }
  const float *GetFloatVector3(const char *sz) override
  {
    return Find(sz) ? Find(sz)->GetFloatVector3() : c_arZero;
  }
  const float *GetFloatVector4(const char *sz) override
  {
    return Find(sz) ? Find(sz)->GetFloatVector4() : c_arZero;
  }
  double GetDouble(const char *sz) override { return Find(sz) ? Find(sz)->GetDouble() : 0.0; }
  const double *GetDoubleVector2(const char *sz) override
  {
    return Find(sz) ? Find(sz)->GetDoubleVector2() : c_adZero;
  }
  const double *GetDoubleVector3(const char *sz) override
  {
    return Find(sz) ? Find(sz)->GetDoubleVector3() : c_adZero;
  }
  const double *GetDoubleVector4(const char *sz) override
  {
    return Find(sz) ? Find(sz)->GetDoubleVector4() : c_adZero;
  }
  const char *GetString(const char *sz) override { return Find(sz) ? Find(sz)->GetString() : nullptr; }
  Ozm::KavraLib::ProxyBLOB *GetBLOB(const char *sz) override
  {
    return Find(sz) ? Find(sz)->GetBLOB() : nullptr;
  }

  void SetBool(bool is, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetBool(is);
  }
  void SetInt(int32_t n, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetInt(n);
  }
  void SetIntVector2(const int32_t *pn, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetIntVector2(pn);
  }
  void SetIntVector3(const int32_t *pn, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetIntVector3(pn);
  }
  void SetIntVector4(const int32_t *pn, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetIntVector4(pn);
  }
  void SetFloat(float r, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetFloat(r);
  }
  void SetFloatVector2(const float *pr, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetFloatVector2(pr);
  }
  void SetFloatVector3(const float *pr, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetFloatVector3(pr);
  }
  void SetFloatVector4(const float *pr, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetFloatVector4(pr);
  }
  void SetDouble(double r, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetDouble(r);
  }
  void SetDoubleVector2(const double *pr, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetDoubleVector2(pr);
  }
  void SetDoubleVector3(const double *pr, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetDoubleVector3(pr);
  }
  void SetDoubleVector4(const double *pr, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetDoubleVector4(pr);
  }
  void SetString(const char *szValue, const char *sz) override
  {
    if (OzmPluginParameter_c *p = Find(sz)) p->SetString(szValue);
  }
  void *SetBLOB(const Ozm::KavraLib::ProxyBLOB *pValue, const char *sz) override
  {
    OzmPluginParameter_c *p = Find(sz);
    if (p) p->SetBLOB(pValue);
    return p;
  }

  bool GetFlag0(const char *sz) override { return Flag(sz, 0); }
  bool GetFlag1(const char *sz) override { return Flag(sz, 1); }
  bool GetFlag2(const char *sz) override { return Flag(sz, 2); }
  bool GetFlag3(const char *sz) override { return Flag(sz, 3); }
  bool GetFlag4(const char *sz) override { return Flag(sz, 4); }
  bool GetFlag5(const char *sz) override { return Flag(sz, 5); }
  bool GetFlag6(const char *sz) override { return Flag(sz, 6); }
  bool GetFlag10(const char *sz) override { return Flag(sz, 10); }
  void *SetFlag0(bool is, const char *sz) override { return SetFlag(sz, 0, is); }
  void *SetFlag1(bool is, const char *sz) override { return SetFlag(sz, 1, is); }
  void *SetFlag2(bool is, const char *sz) override { return SetFlag(sz, 2, is); }
  void *SetFlag3(bool is, const char *sz) override { return SetFlag(sz, 3, is); }
  void *SetFlag4(bool is, const char *sz) override { return SetFlag(sz, 4, is); }
  void *SetFlag5(bool is, const char *sz) override { return SetFlag(sz, 5, is); }
  void *SetFlag6(bool is, const char *sz) override { return SetFlag(sz, 6, is); }
  void *SetFlag10(bool is, const char *sz) override { return SetFlag(sz, 10, is); }

  double GetValueMin(const char *sz) override { return Find(sz) ? Find(sz)->rValueMin : 0.0; }
  double GetValueMax(const char *sz) override { return Find(sz) ? Find(sz)->rValueMax : 0.0; }
  double GetValueStep(const char *sz) override { return Find(sz) ? Find(sz)->rValueStep : 0.0; }
  void *SetValueMin(double r, const char *sz) override
  {
    return SetRange(sz, &OzmPluginParameter_c::rValueMin, r);
  }
  void *SetValueMax(double r, const char *sz) override
  {
    return SetRange(sz, &OzmPluginParameter_c::rValueMax, r);
  }
  void *SetValueStep(double r, const char *sz) override
  {
    return SetRange(sz, &OzmPluginParameter_c::rValueStep, r);
  }

protected:
  OzmPluginParameter_c *Find(const char *szName) const
  {
    return OzmPluginParameter_FindByName(m_pParameters, szName);
  }
  OzmStrongObjRefContainer_c *GetParameters() const { return m_pParameters; }
  OzmDataFlowInputs_c *GetInputs() const { return m_pInputs; }

private:
  static constexpr int32_t c_anZero[4] = {};
  static constexpr float c_arZero[4] = {};
  static constexpr double c_adZero[4] = {};

  bool Flag(const char *sz, int32_t nBit) const
  {
    const OzmPluginParameter_c *p = Find(sz);
    return p && (p->uFlags >> nBit & 1u);
  }
  void *SetFlag(const char *sz, int32_t nBit, bool is)
  {
    OzmPluginParameter_c *p = Find(sz);
    if (p) p->uFlags = is ? p->uFlags | 1u << nBit : p->uFlags & ~(1u << nBit);
    return p;
  }
  void *SetRange(const char *sz, double OzmPluginParameter_c::*pMember, double r)
  {
    OzmPluginParameter_c *p = Find(sz);
    if (p) p->*pMember = r;
    return p;
  }

  OzmStrongObjRefContainer_c *m_pParameters;
  OzmDataFlowInputs_c *m_pInputs;
};
