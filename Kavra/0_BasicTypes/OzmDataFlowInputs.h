#pragma once
// The input connections record of a data-flow object: the ids of up to 8 shape inputs and up to 8 property
// inputs (published as the object's input references) and one copy-data connection per input descriptor.
// It keeps the connections on the referenced objects, asks for their data, answers whether the inputs are
// defined and current, computes the part of the contents hash that comes from the inputs, and tells its
// owner ("NotifyInputDataChanged") when anything about its inputs changed.
//
// A record and its connections belong to the owner's thread. A producer that reads its inputs beyond its
// produce handler works on a deep copy (CopyConstruct).

#include <cstdint>
#include <memory>
#include <vector>

#include "0_BasicTypes/OzmInputDescriptors.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyConnection.h"
#include "3_Collections/OzmGrowingList.h"

class OzmEC_c;
class OzmECDeliverPropertyData_c;
class OzmObj_c;
class OzmString_c;

class OzmDataFlowInputs_c
{
public:
  explicit OzmDataFlowInputs_c(int32_t isAutoRequest = 0, int32_t isPostRequests = 0,
                               int32_t isDropStale = 0);
  OzmDataFlowInputs_c(const OzmDataFlowInputs_c &) = delete;
  OzmDataFlowInputs_c &operator=(const OzmDataFlowInputs_c &) = delete;
  ~OzmDataFlowInputs_c();

  // One connection per descriptor (at most 8 of each kind), every id unset (-1), then UpdateConnections
  // forced.
  void Initialize(OzmObj_c *pOwner, const OzmInputShapeDescriptorList_t &rShapes,
                  const OzmInputPropertyDescriptorList_t &rProperties);
  // No inputs at all: for classes whose inputs come from a plug-in only.
  void ResetForOwner(OzmObj_c *pOwner);
  // Flags, owner, counts and ids of the other record, with deep copies of its connections.
  void Assign(const OzmDataFlowInputs_c &rOther);
  void CopyConstruct(const OzmDataFlowInputs_c &rOther) { Assign(rOther); }

  // Pushes every id into its connection, which follows its object and requests; sends
  // "NotifyInputDataChanged" to the owner when a connection changed or isForce (not while object text is
  // parsed, and never without inputs). True when a connection changed.
  bool UpdateConnections(bool isForce);
  // The same, then on the records of every connected object that has one.
  void UpdateConnectionsRecursive(bool isForce);
  // Frees the copied data of every connection: a production has finished.
  void ReleaseAllParts();
  // Relayed "BeginDelete" of an input: its ids become -1 (one forced update for all of them).
  void HandleObjectDeleted(const OzmEC_c *pEvent);
  // Relayed events of the inputs, handed to every connection; true when one took it.
  bool HandleContentsChanged(const OzmEC_c *pEvent);
  bool HandleDataInvalidated(const OzmEC_c *pEvent);
  void ForwardEventToPropertyConnections(const OzmECDeliverPropertyData_c *pEvent);
  void ForwardEventToShapeConnections(uint64_t uHash, const OzmFullObjID_g &gFrom, int32_t nPart,
                                      const OzmShapeDataBinary_c *pData);

  // The connection; past the count one static empty connection of that kind.
  OzmInputShape_c *GetShapeConnection(int32_t nIndex);
  OzmCopyDataPropertyConnection_c *GetPropertyConnection(int32_t nIndex);

  // Property inputs first, then shape inputs; optional inputs are skipped. With isRecursive every
  // connected property base must pass its own check (other objects pass). The reason of a failure goes to
  // pReason (may be null).
  bool CheckInputsDefined(bool isRecursive, OzmString_c *pReason);
  // *pisOk 0 (and answer 0) when a required input is not defined; else requests what is stale and answers
  // the number of inputs whose data is still awaited.
  int32_t RequestInputData(int32_t *pisOk);
  bool AreAllInputsCurrent();
  // The inputs' current hashes mixed in order, shapes first: 0xff51afd7ed558ccd without inputs.
  uint64_t CalculateInputsHash();
  // The delivered hash of shape input i mixed with the name of a known role.
  uint64_t GetShapeRoleHash(int32_t nShapeInput, int32_t nRoleID);

  int32_t GetShapeInputCount() const { return nShapeInputCount; }
  int32_t GetPropertyInputCount() const { return nPropertyInputCount; }
  // The object each input's connection follows, -1 for none or outside the inputs.
  int64_t GetConnectedShape(int32_t nIndex) const;
  int64_t GetConnectedProperty(int32_t nIndex) const;

  // The fields, in their order. Member registrations take their offsets from here.
  int32_t isAutoRequest;
  int32_t isPostRequests;
  int32_t isDropStale;
  int32_t nShapeInputCount = 0;
  int64_t aoInputShape[OZMDATAFLOW_MAX_INPUTS];
  int32_t nPropertyInputCount = 0;
  int64_t aoInputProperty[OZMDATAFLOW_MAX_INPUTS];
  OzmObj_c *pOwner = nullptr;
  std::vector<std::unique_ptr<OzmInputShape_c>> lpcShapeConnections;
  std::vector<std::unique_ptr<OzmCopyDataPropertyConnection_c>> lpcPropertyConnections;

private:
  void DropConnections();
};

// Publishes the 8 shape and 8 property ids of a record at nRecordOffset in the type's objects as object
// references "oInputShape0" .. "oInputShape7" (kind "OzmShape") and "oInputProperty0" ..
// "oInputProperty7" (kind "OzmProperty"), category "DataInput", default -1, with the given flags.
void OzmDataFlowInputs_RegisterStandardInputShapes(const char *szTypeName, int32_t nRecordOffset,
                                                   int32_t nFlags);

// What an input property type (0 to 30) asks of the data: the element type it is wanted in (OzmPropertyType
// 0 to 10, or 11 for any), and the type id of its dimension base class (0 while that is not registered).
// A code outside 0 to 30 is fatal: codes from outside are mapped into the enumerator when they arrive.
int32_t OzmInputPropertyType_GetElementType(int32_t eType);
uint16_t OzmInputPropertyType_GetBaseTypeID(int32_t eType);

// The deprecated enumerator "OzmShapePropertyTypeInclNone" of the old shape property type numbers (375
// values, 0 to 374) that old data and object files still carry. Registered by the known shape property
// role registration before its own enumerator, unregistered with it.
void OzmShapePropertyTypeInclNone_Register();
void OzmShapePropertyTypeInclNone_Unregister();
