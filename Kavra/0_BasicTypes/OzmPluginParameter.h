#pragma once
// Plug-in parameters: one named child object of the plug-in's host per row of the plug-in's parameter
// table, in fifteen kinds. Every parameter carries all fifteen value slots and a shadow of each; the kind
// decides which slot is published as its value. The shadow holds the value the engine last knew, so a slot
// that differs from its shadow was changed by a user: the next "UpdateInternalData" takes it over and tells
// the host through "PluginParametersChanged" (unless flag bit 10 is set). Values set by the plug-in go
// through the typed setters, which write the shadow first and so raise no change event.
//
// Rows come from plug-in libraries: a row that breaks the contract (an unknown type, a missing name) is
// refused with a logged error, never a fatal one.

#include "0_BasicTypes/OzmDataFlowObject.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "5_ProxyInterface/OzmPluginInterfaces.h"
#include "5_ProxyInterface/OzmPluginParameterInterfaces.h"

#include <cstdint>

class OzmStrongObjRefContainer_c;

// Bit 10 of a parameter's flags: a change of its value raises no "PluginParametersChanged".
constexpr uint32_t OZMPLUGINPARAMETER_FLAG_NO_CHANGE_EVENT = 0x400;

// The fifteen value slots; the shadow is a second instance.
struct OzmPluginParameterValues_s
{
  int32_t isBool = 0;
  int32_t nInt = 0;
  int32_t anIntVector2[2] = {};
  int32_t anIntVector3[3] = {};
  int32_t anIntVector4[4] = {};
  float rFloat = 0;
  float arFloatVector2[2] = {};
  float arFloatVector3[3] = {};
  float arFloatVector4[4] = {};
  double rDouble = 0;
  double arDoubleVector2[2] = {};
  double arDoubleVector3[3] = {};
  double arDoubleVector4[4] = {};
  OzmString_c cString;
  OzmBLOB_c cBLOB;
};

class OzmPluginParameter_c : public OzmObj_tc<OzmPluginParameter_c, OzmNamedObj_c>
{
public:
  OzmPluginParameter_c() = default;
  ~OzmPluginParameter_c() override = default;

  // Added after the named object's operations, in this order.
  virtual const char *GetParameterName() const { return cName.GetNonNullBuffer(); }
  virtual const char *GetVisibleName() const { return cVisibleName.GetNonNullBuffer(); }
  virtual const char *GetComment() const { return cComment.GetNonNullBuffer(); }

  // Getters answer their kind's slot whatever the object's own kind.
  bool GetBool() const { return oValue.isBool != 0; }
  int32_t GetInt() const { return oValue.nInt; }
  const int32_t *GetIntVector2() const { return oValue.anIntVector2; }
  const int32_t *GetIntVector3() const { return oValue.anIntVector3; }
  const int32_t *GetIntVector4() const { return oValue.anIntVector4; }
  float GetFloat() const { return oValue.rFloat; }
  const float *GetFloatVector2() const { return oValue.arFloatVector2; }
  const float *GetFloatVector3() const { return oValue.arFloatVector3; }
  const float *GetFloatVector4() const { return oValue.arFloatVector4; }
  double GetDouble() const { return oValue.rDouble; }
  const double *GetDoubleVector2() const { return oValue.arDoubleVector2; }
  const double *GetDoubleVector3() const { return oValue.arDoubleVector3; }
  const double *GetDoubleVector4() const { return oValue.arDoubleVector4; }
  const char *GetString() const { return oValue.cString.GetNonNullBuffer(); }
  OzmBLOB_c *GetBLOB() { return &oValue.cBLOB; }

  // The shadow first, then the value with change handling: values set here raise no change event.
  void SetBool(bool isValue);
  void SetInt(int32_t nValue);
  void SetIntVector2(const int32_t *pnValue);
  void SetIntVector3(const int32_t *pnValue);
  void SetIntVector4(const int32_t *pnValue);
  void SetFloat(float rValue);
  void SetFloatVector2(const float *prValue);
  void SetFloatVector3(const float *prValue);
  void SetFloatVector4(const float *prValue);
  void SetDouble(double rValue);
  void SetDoubleVector2(const double *prValue);
  void SetDoubleVector3(const double *prValue);
  void SetDoubleVector4(const double *prValue);
  void SetString(const char *szValue);
  // Replaces value and shadow by a copy of the BLOB (null empties them), without change handling.
  void SetBLOB(const Ozm::KavraLib::ProxyBLOB *pValue);
  void SetVisibleName(const char *szText) { cVisibleName.Assign(szText); }
  void SetComment(const char *szText) { cComment.Assign(szText); }

  // Copies every differing slot into its shadow; true when one differed.
  bool TakeOverChangedValues();

  // Fields, in their order; the registration takes their offsets.
  int32_t eType = 0; // Ozm::KavraLib::PluginParameterType
  uint32_t uFlags = 0;
  double rValueMin = 0;
  double rValueMax = 0;
  double rValueStep = 0;
  OzmPluginParameterValues_s oValue;
  OzmPluginParameterValues_s oShadow;
  OzmString_c cVisibleName;
  OzmString_c cComment;
};

// The kind of type value TYPE (0 to 14): adds nothing but its registered type.
template <int32_t TYPE>
class OzmPluginParameterKind_tc : public OzmObj_tc<OzmPluginParameterKind_tc<TYPE>, OzmPluginParameter_c>
{
};
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_INT> OzmPluginParameterInt_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_INT_VECTOR2> OzmPluginParameterIntVector2_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_INT_VECTOR3> OzmPluginParameterIntVector3_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_INT_VECTOR4> OzmPluginParameterIntVector4_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_FLOAT> OzmPluginParameterFloat_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_FLOAT_VECTOR2> OzmPluginParameterFloatVector2_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_FLOAT_VECTOR3> OzmPluginParameterFloatVector3_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_FLOAT_VECTOR4> OzmPluginParameterFloatVector4_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_DOUBLE> OzmPluginParameterDouble_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_DOUBLE_VECTOR2> OzmPluginParameterDoubleVector2_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_DOUBLE_VECTOR3> OzmPluginParameterDoubleVector3_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_DOUBLE_VECTOR4> OzmPluginParameterDoubleVector4_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_STRING> OzmPluginParameterString_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_BLOB> OzmPluginParameterBLOB_c;
typedef OzmPluginParameterKind_tc<Ozm::KavraLib::PARAMETER_BOOL> OzmPluginParameterBool_c;

// "PluginParametersChanged", triggered on the host; it carries nothing.
class OzmECPluginParametersChanged_c : public OzmEC_tc<OzmECPluginParametersChanged_c>
{
public:
  static void RegisterProperties() {}
};

// The parameter of the row: the existing one of that name (refreshed, its value kept), or a new child of
// the container's owner. Null, with a logged error, for a row the engine refuses (type outside 0 to 14,
// no name) or when the container has no owner.
OzmPluginParameter_c *
OzmPluginParameter_CreateFromDescriptor(OzmStrongObjRefContainer_c *pContainer,
                                        const Ozm::KavraLib::PluginParameterDescriptor &rRow);
// Rows 0, 1, ... of the factory up to the first of type 15 (at most 4096 rows); nothing for null.
void OzmPluginParameter_CreateAllFromFactory(Ozm::KavraLib::PluginFactory *pFactory,
                                             OzmStrongObjRefContainer_c *pContainer);
// The first parameter of the container with exactly that name; null when none (or for a null name).
OzmPluginParameter_c *OzmPluginParameter_FindByName(const OzmStrongObjRefContainer_c *pContainer,
                                                    const char *szName);
// The type value whose kind is that type id; 0 when none.
int32_t OzmPluginParameter_GetTypeForObjType(uint16_t uTypeID);
uint16_t OzmPluginParameter_GetKindTypeID(int32_t eType); // 0 outside 0 to 14 or before registration

// Registers "lpcPluginParameters" on a host type at the offset of its parameter list.
void OzmPluginParameter_RegisterParameterList(const char *szTypeName, int32_t nOffset);

void OzmPluginParameter_RegisterTypes();
void OzmPluginParameter_UnregisterTypes();
