#pragma once
// Input descriptors: what a data-flow class accepts as inputs. Every input has a name, a visible name, a
// description and a few flags; volume data store inputs, shape inputs and property inputs each have their
// own record kind and their own list. A class fills one static OzmInputDescriptors_c in its type
// registration; every object copies that set when its creation ends and may replace its copy later from a
// plug-in's own description, keeping the references of inputs whose names survive.
//
// The records are registered value kinds (base "OzmSubObject"), so the descriptor lists of a data-flow
// object are published members that the proxy library reads field by field under their published names.
//
// Static sets are filled during type registration on the initialising thread and only read afterwards;
// an object's own set belongs to the object's thread.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"

class OzmDataFlowInputBlock_c;

// An object keeps at most this many input references of each kind.
constexpr int32_t OZMDATAFLOW_MAX_INPUTS = 8;

// The name of the first volume data store descriptor of a list whose inputs are numbered ("InputQBX0",
// "InputQBX1" ...) rather than named.
constexpr const char *OZMINPUTDESCRIPTOR_DERIVED_NAME = "DerivedFromInputChannels";

// "ProcessorPreference": where an input's data is wanted.
enum OzmProcessorPreference_e : int32_t
{
  eOzmProcessorPreferenceCPU = 0,
  eOzmProcessorPreferenceCUDA = 1,
};

// "InputPropertyDescriptorPropertyType": the property class an input expects, the class "Ozm" + name.
enum OzmInputPropertyType_e : int32_t
{
  eOzmInputPropertyTypeProperty = 0,
  eOzmInputPropertyTypeScalarProperty = 1,
  eOzmInputPropertyTypeVector2Property = 2,
  eOzmInputPropertyTypeVector3Property = 3,
  eOzmInputPropertyTypeVector4Property = 4,
  eOzmInputPropertyTypeBoolScalarProperty = 5,
  eOzmInputPropertyTypeNumericScalarProperty = 6,
  eOzmInputPropertyTypeNumericVector2Property = 7,
  eOzmInputPropertyTypeNumericVector3Property = 8,
  eOzmInputPropertyTypeNumericVector4Property = 9,
  eOzmInputPropertyTypeSByteScalarProperty = 10,
  eOzmInputPropertyTypeByteScalarProperty = 11,
  eOzmInputPropertyTypeShortScalarProperty = 12,
  eOzmInputPropertyTypeUShortScalarProperty = 13,
  eOzmInputPropertyTypeIntScalarProperty = 14,
  eOzmInputPropertyTypeUIntScalarProperty = 15,
  eOzmInputPropertyTypeLongScalarProperty = 16,
  eOzmInputPropertyTypeULongScalarProperty = 17,
  eOzmInputPropertyTypeFloatScalarProperty = 18,
  eOzmInputPropertyTypeDoubleScalarProperty = 19,
  eOzmInputPropertyTypeIntVector2Property = 20,
  eOzmInputPropertyTypeFloatVector2Property = 21,
  eOzmInputPropertyTypeDoubleVector2Property = 22,
  eOzmInputPropertyTypeByteVector3Property = 23,
  eOzmInputPropertyTypeIntVector3Property = 24,
  eOzmInputPropertyTypeFloatVector3Property = 25,
  eOzmInputPropertyTypeDoubleVector3Property = 26,
  eOzmInputPropertyTypeByteVector4Property = 27,
  eOzmInputPropertyTypeIntVector4Property = 28,
  eOzmInputPropertyTypeFloatVector4Property = 29,
  eOzmInputPropertyTypeDoubleVector4Property = 30,
};
constexpr int32_t OZMINPUTPROPERTYTYPE_COUNT = 31;

// The enumerator name of a property type code ("IntScalarProperty"), null outside 0 to 30.
const char *OzmInputPropertyType_GetName(int32_t eType);
// The name of the property class a code stands for ("OzmIntScalarProperty"), null outside 0 to 30.
const char *OzmInputPropertyType_GetClassName(int32_t eType);
// The class accepted for a code when conversion is allowed: "OzmProperty" for 0, "OzmVector2Property" for
// 2, 7, 20 to 22, "OzmVector3Property" for 3, 8, 23 to 26, "OzmVector4Property" for 4, 9, 27 to 30,
// "OzmScalarProperty" for every other code.
const char *OzmInputPropertyType_GetConversionClassName(int32_t eType);

// --- Records -------------------------------------------------------------------------------------------

// The part every input record shares.
class OzmInputDescriptor_c
{
public:
  // Names and flag in one call, for the classes that declare their inputs.
  void Set(const char *szName, const char *szVisibleName, const char *szDescription, int32_t isOptional = 0);

  OzmString_c cName;
  OzmString_c cVisibleName;
  OzmString_c cDescription;
  int32_t isOptionalInput = 0;
};

class OzmInputQBXDescriptor_c : public OzmInputDescriptor_c
{
};

class OzmInputShapeDescriptor_c : public OzmInputDescriptor_c
{
public:
  int32_t isRequiresMetadataForConfiguration = 1;
  int32_t eProcessorPreference = eOzmProcessorPreferenceCPU;
  // Not published: the shape data the connection asks for and checks delivered data against.
  int32_t nRequestedShapeType = 0;
  uint8_t isAllowShapeConversion = 0;
};

class OzmInputPropertyDescriptor_c : public OzmInputDescriptor_c
{
public:
  int32_t isRequiresMetadataForConfiguration = 1;
  int32_t eProcessorPreference = eOzmProcessorPreferenceCPU;
  int32_t ePropertyType = eOzmInputPropertyTypeProperty;
  int32_t isAllowConversion = 1;
  int32_t isUnrollActiveElementSet = 1;
};

typedef OzmGrowingList_tc<OzmInputQBXDescriptor_c, int32_t, 4> OzmInputQBXDescriptorList_t;
typedef OzmGrowingList_tc<OzmInputShapeDescriptor_c, int32_t, 4> OzmInputShapeDescriptorList_t;
typedef OzmGrowingList_tc<OzmInputPropertyDescriptor_c, int32_t, 4> OzmInputPropertyDescriptorList_t;

// --- Plug-in descriptions --------------------------------------------------------------------------------

// The records a data-flow plug-in fills for input index 0, 1 ... (little-endian, 64-bit pointers to
// zero-terminated texts owned by the plug-in; a null name ends the list).
struct OzmPluginInputQBXDescriptor_s
{
  const char *szName;
  const char *szVisibleName;
  const char *szDescription;
  int32_t isOptional; // exactly 1: optional
  int32_t nReserved;
};
static_assert(sizeof(OzmPluginInputQBXDescriptor_s) == 32);

struct OzmPluginInputShapeDescriptor_s
{
  const char *szName;
  const char *szVisibleName;
  const char *szDescription;
  int32_t isOptional; // exactly 1: optional
  int32_t nReserved;
  int32_t isRequiresMetadata; // exactly 1: required
  int32_t eProcessorPreference;
  int32_t nRequestedShapeType;
  uint8_t isAllowConversion;
  uint8_t aPadding[3];
};
static_assert(sizeof(OzmPluginInputShapeDescriptor_s) == 48);

struct OzmPluginInputPropertyDescriptor_s
{
  const char *szName;
  const char *szVisibleName;
  const char *szDescription;
  int32_t isOptional; // exactly 1: optional
  int32_t nReserved;
  int32_t isRequiresMetadata; // exactly 1: required
  int32_t eProcessorPreference;
  int32_t ePropertyType;
  uint32_t uFlags; // bit 0: allow conversion; bit 1: unroll active element set
};
static_assert(sizeof(OzmPluginInputPropertyDescriptor_s) == 48);

// What the descriptor lists need of a data-flow plug-in: its three description operations. The plug-in
// host adapts its plug-in interface to this; the record comes in zeroed and is filled for the index.
class OzmInputDescriptorPlugin_c
{
public:
  virtual ~OzmInputDescriptorPlugin_c() = default;
  virtual void GetInputQBXDescriptor(OzmPluginInputQBXDescriptor_s *pRecord, int32_t nIndex) = 0;
  virtual void GetInputShapeDescriptor(OzmPluginInputShapeDescriptor_s *pRecord, int32_t nIndex) = 0;
  virtual void GetInputPropertyDescriptor(OzmPluginInputPropertyDescriptor_s *pRecord, int32_t nIndex) = 0;
};

// --- The set of one class or object ------------------------------------------------------------------------

class OzmInputDescriptors_c
{
public:
  OzmInputDescriptors_c();
  OzmInputDescriptors_c(const OzmInputDescriptors_c &rOther);
  OzmInputDescriptors_c &operator=(const OzmInputDescriptors_c &rOther);
  ~OzmInputDescriptors_c();

  // Append a copy.
  void AddInputQBXDescriptor(const OzmInputQBXDescriptor_c &rDescriptor);
  void AddInputShapeDescriptor(const OzmInputShapeDescriptor_c &rDescriptor);
  void AddInputPropertyDescriptor(const OzmInputPropertyDescriptor_c &rDescriptor);
  void Clear();

  // The volume data store list's first descriptor is named "DerivedFromInputChannels".
  bool IsQBXDerivedMode() const;
  // Position of the first descriptor with exactly this name (a null name is the empty one), or -1.
  int32_t FindShapeInputIndex(const char *szName) const;
  int32_t FindPropertyInputIndex(const char *szName) const;

  // Clears the three lists; with a plug-in, asks it for indexes 0 to 7 of each kind (volume data store,
  // shape, property) up to the first record without a name. Codes outside their enumerator become 0.
  void BuildFromPlugin(OzmInputDescriptorPlugin_c *pPlugin);
  // Replaces this (an object's) set by the plug-in's description, keeping the block's references of
  // inputs whose names survive; while an object text is parsed, by position instead (the text's references
  // follow). A null block only replaces the lists.
  void ReplaceKeepingInputs(OzmDataFlowInputBlock_c *pBlock, OzmInputDescriptorPlugin_c *pPlugin);
  void ReplaceKeepingInputs(OzmDataFlowInputBlock_c *pBlock, OzmInputDescriptorPlugin_c *pPlugin,
                            bool isParsingText);

  // Same count and equal names (case-sensitive) at every position; other fields are not compared.
  static bool IsSameNames(const OzmInputQBXDescriptorList_t &rA, const OzmInputQBXDescriptorList_t &rB);
  static bool IsSameNames(const OzmInputShapeDescriptorList_t &rA, const OzmInputShapeDescriptorList_t &rB);
  static bool IsSameNames(const OzmInputPropertyDescriptorList_t &rA,
                          const OzmInputPropertyDescriptorList_t &rB);

  OzmInputQBXDescriptorList_t lcInputQBXDescriptors;
  OzmInputShapeDescriptorList_t lcInputShapeDescriptors;
  OzmInputPropertyDescriptorList_t lcInputPropertyDescriptors;
};

// Type ids; 0 while not registered.
uint16_t OzmProcessorPreference_GetTypeID();
uint16_t OzmInputPropertyDescriptorPropertyType_GetTypeID();
uint16_t OzmInputQBXDescriptor_GetTypeID();
uint16_t OzmInputShapeDescriptor_GetTypeID();
uint16_t OzmInputPropertyDescriptor_GetTypeID();

// Engine module start and stop, within the data-flow step and before the data-flow object type:
// "ProcessorPreference", "OzmInputQBXDescriptor" and its list type, "OzmInputShapeDescriptor" and its list
// type, "InputPropertyDescriptorPropertyType", "OzmInputPropertyDescriptor" and its list type. Needs the
// value kinds, the enumerators and the list kinds. Unregistration in the reverse order.
void OzmInputDescriptors_RegisterTypes();
void OzmInputDescriptors_UnregisterTypes();
