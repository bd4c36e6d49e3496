#pragma once
// Reading and setting the inputs of any data-flow object by input name. The query-response context
// "OzmECDataFlowObjectQueryResponse" publishes six functions ("GetInputQBX", "SetInputQBX", "GetInputShape",
// "SetInputShape", "GetInputProperty", "SetInputProperty"); the client fills the name (for a set also the
// input and the function's marker), and every update of the context validates the query against its target:
// unknown names and property objects of the wrong type are reported in the thread's error text. Triggered
// on the data-flow object, the query reads or writes the named input reference; a set goes through the
// object's setter with notification, so the object reconnects its input.
//
// A context belongs to the thread that made it and its target.

#include <cstdint>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmQueryResponse.h"

class OzmDataFlowObjectQueryResponse_c : public OzmECQueryResponse_tc<OzmDataFlowObjectQueryResponse_c>
{
public:
  ~OzmDataFlowObjectQueryResponse_c() override;

  // Any marker set: the call stores Input.
  bool IsSet() const { return isSetInputQBX || isSetInputShape || isSetInputProperty; }
  // The kind of the first non-empty name (volume data store, shape, property; 0 without one: also while the
  // kind's type is not registered) and that name (null without one).
  uint16_t GetQueryKind() const;
  const OzmString_c *GetQueryName() const;

  // The fields, in their order. Member registrations take their offsets from here.
  int32_t isSetInputQBX = 0; // the "void" results of the three set functions
  int32_t isSetInputShape = 0;
  int32_t isSetInputProperty = 0;
  OzmString_c cQBXName;
  OzmString_c cShapeName;
  OzmString_c cPropertyName;
  int64_t oInput = -1;
};

// Validation of the context against its target, as every update of the context runs it.
void OzmDataFlowObjectQueryResponse_Validate(OzmDataFlowObjectQueryResponse_c *pQuery);
// Serves the query on a data-flow object, as the object's handler of the event does.
void OzmDataFlowObjectQueryResponse_Serve(OzmObj_c *pObj, OzmDataFlowObjectQueryResponse_c *pQuery);

// Engine module start, right after the data-flow object type: the context type with its event
// "DataFlowObjectQueryResponse", the six functions for the owner "OzmDataFlowObject", the context's handlers
// and the owner's handler of the event. Needs "OzmECQueryResponse". Stop (before the data-flow object type):
// the context type and its event.
void OzmDataFlowObjectQueryResponse_RegisterType();
void OzmDataFlowObjectQueryResponse_UnregisterType();
