#pragma once
// The input block of a data-flow object: where its input references live. Volume data store inputs each
// have a connection slot (its reference is an object id) with a default channel name, and the block keeps
// how many of them the object has; shape and property references sit in the connections record, in two
// arrays indexed like the object's shape and property descriptor lists.
//
// A block belongs to its object and is used on the object's thread only.

#include <cstdint>

#include "0_BasicTypes/OzmDataFlowInputs.h"
#include "0_BasicTypes/OzmInputDescriptors.h"
#include "3_Collections/OzmString.h"

class OzmObj_c;

class OzmDataFlowInputBlock_c
{
public:
  // The three flags are handed to every connection of the record (auto-request, post-requests,
  // drop-stale).
  explicit OzmDataFlowInputBlock_c(int32_t isAutoRequest = 0, int32_t isPostRequests = 0,
                                   int32_t isDropStale = 0);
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

// Publishes one input member per descriptor for the block at nBlockOffset in the type's objects, category
// "DataInput", named, labelled and described by the descriptor: "OzmQBXConnection" (flags 0x1000) with the
// default-channel string for volume data store inputs, "OzmObjRef" restricted to "OzmShape" for shape
// inputs, "OzmObjRef" restricted to the descriptor's property class for property inputs. Kinds that are not
// registered yet are looked up whenever a reference is checked.
void OzmDataFlowInputBlock_RegisterInputSubObjects(const char *szTypeName, int32_t nBlockOffset,
                                                   const OzmInputDescriptors_c &rDescriptors);
