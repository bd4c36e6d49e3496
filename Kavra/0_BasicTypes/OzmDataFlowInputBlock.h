#pragma once
// The input block of a data-flow object: where its input references live. Volume data store inputs each
// have a connection slot (its reference is an object id) with a default channel name, and the block keeps
// how many of them the object has; shape and property references sit in the connections record, in two
// arrays indexed like the object's shape and property descriptor lists.
//
// This is the least the data-flow base needs: the references, their counts and the step that pushes the
// references into their connections. The connections record here only remembers what each input was last
// connected to; the connection objects, their events and the change notification come with the record's
// own subsystem, which fills this class in.
//
// A block belongs to its object and is used on the object's thread only.

#include <cstdint>

#include "0_BasicTypes/OzmInputDescriptors.h"
#include "3_Collections/OzmString.h"

class OzmObj_c;

class OzmDataFlowInputs_c
{
public:
  OzmDataFlowInputs_c();
  OzmDataFlowInputs_c(const OzmDataFlowInputs_c &) = delete;
  OzmDataFlowInputs_c &operator=(const OzmDataFlowInputs_c &) = delete;

  // One input per descriptor (at most 8 of each kind); every reference and connection unset (-1).
  void Initialize(OzmObj_c *pOwner, const OzmInputShapeDescriptorList_t &rShapes,
                  const OzmInputPropertyDescriptorList_t &rProperties);
  // Pushes every reference into its connection; with isForce also connections that look current. True when
  // a connection changed.
  bool UpdateConnections(bool isForce);

  int32_t GetShapeInputCount() const { return nShapeInputCount; }
  int32_t GetPropertyInputCount() const { return nPropertyInputCount; }
  // The object each input is connected to, -1 for none or outside the inputs.
  int64_t GetConnectedShape(int32_t nIndex) const;
  int64_t GetConnectedProperty(int32_t nIndex) const;

  OzmObj_c *pOwner = nullptr;
  int32_t nShapeInputCount = 0;
  int32_t nPropertyInputCount = 0;
  int64_t aoInputShape[OZMDATAFLOW_MAX_INPUTS];
  int64_t aoInputProperty[OZMDATAFLOW_MAX_INPUTS];
  int64_t aoConnectedShape[OZMDATAFLOW_MAX_INPUTS];
  int64_t aoConnectedProperty[OZMDATAFLOW_MAX_INPUTS];
};

class OzmDataFlowInputBlock_c
{
public:
  OzmDataFlowInputBlock_c();
  OzmDataFlowInputBlock_c(const OzmDataFlowInputBlock_c &) = delete;
  OzmDataFlowInputBlock_c &operator=(const OzmDataFlowInputBlock_c &) = delete;

  // The volume data store count from the descriptors (0 in derived mode: the channels connected decide
  // it), and the connections record from the shape and property descriptors.
  void Initialize(OzmObj_c *pOwner, const OzmInputDescriptors_c &rDescriptors);

  int32_t GetInputQBXCount() const { return nInputQBXCount; }
  // Set by the owner in derived mode; clamped to 0 to 8.
  void SetInputQBXCount(int32_t nCount);
  // The reference of volume data store input i, or null outside 0 to 7.
  int64_t *GetInputQBXReference(int32_t nIndex);

  int32_t nInputQBXCount = 0;
  int64_t aoInputQBX[OZMDATAFLOW_MAX_INPUTS];
  OzmString_c acInputQBXDefaultChannel[OZMDATAFLOW_MAX_INPUTS];
  OzmDataFlowInputs_c cInputs;
};
