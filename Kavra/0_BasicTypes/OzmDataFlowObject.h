#pragma once
// The data-flow object: the abstract base of every object that computes its data from other objects
// (volume data stores, properties, shapes, plug-in backed objects). To the named object it adds the
// description of the inputs its class accepts, access to the object's input block (where the input
// references and their connections live) and the lookup of an input reference by input kind and name,
// through which clients and engine routines read and set inputs by name. Production belongs to the
// derived classes.
//
// Input kinds are registered type ids: the volume data store kind is "OzmQBX", the shape kind "OzmShape",
// the property kind "OzmProperty" (each registered by its own subsystem); a kind argument matches a kind
// when it is that type or derives from it. A kind whose type is not registered matches nothing.
//
// The virtual operations keep their order: derived classes of other modules override them by position.
// Objects are used on their own thread only; the static descriptor sets are filled at type registration.

#include <cstdint>

#include "0_BasicTypes/OzmDataFlowInputBlock.h"
#include "0_BasicTypes/OzmInputDescriptors.h"
#include "2_SceneObjects/OzmNamedObj.h"

class OzmDataFlowObject_c : public OzmObj_tc<OzmDataFlowObject_c, OzmNamedObj_c>
{
public:
  OzmDataFlowObject_c() = default;
  // Fresh, empty descriptor lists, as for a new object.
  OzmDataFlowObject_c(const OzmDataFlowObject_c &rOther)
      : OzmObj_tc<OzmDataFlowObject_c, OzmNamedObj_c>(rOther)
  {}
  ~OzmDataFlowObject_c() override;

  // --- Operations of OzmObj_c ------------------------------------------------------------------------
  // A copy is connected to the inputs it was copied with: the references are pushed into their
  // connections again (not forced). Nothing without an input block.
  void OnCloned(OzmObj_c *pRoot) override;

  // --- Operations of OzmDataFlowObject_c, in their order -------------------------------------------------
  // The class's static descriptors, shared by all its objects; the base's set stays empty.
  virtual const OzmInputDescriptors_c *GetInputDescriptors() const;
  // The object's input block; the base has none.
  virtual OzmDataFlowInputBlock_c *GetInputs() { return nullptr; }

  // --- Inputs ------------------------------------------------------------------------------------------
  OzmDataFlowInputs_c *GetInputConnections() // null without a block
  {
    OzmDataFlowInputBlock_c *pBlock = GetInputs();
    return pBlock ? &pBlock->cInputs : nullptr;
  }
  int32_t GetInputQBXCount();                 // 0 without a block
  // Index of the volume data store input of that name among the block's inputs, or -1. In derived mode
  // input i also answers to "InputQBX" + i, tried first. Names compare exactly.
  int32_t FindQBXInputIndex(const char *szName);
  // Position in the object's own shape or property descriptor list, or -1.
  int32_t FindShapeInputIndex(const char *szName) const;
  int32_t FindPropertyInputIndex(const char *szName) const;
  // The place of the reference for a kind and a name, tried as volume data store, shape, property; null for
  // another kind, an unknown name or an object without an input block.
  int64_t *FindInputReference(uint16_t uKind, const char *szName);
  // Store the id through the checked setter with notification; nothing when the input is not found.
  void SetInputQBX(const char *szName, int64_t nObjID);
  void SetInputShape(const char *szName, int64_t nObjID);
  void SetInputProperty(const char *szName, int64_t nObjID);
  // Stores through the setter with notification into a place FindInputReference gave; false for null.
  bool SetInputReference(int64_t *pReference, int64_t nObjID);

  OzmInputDescriptors_c &GetOwnInputDescriptors() { return cInputDescriptors; }
  const OzmInputDescriptors_c &GetOwnInputDescriptors() const { return cInputDescriptors; }

  // The object's own descriptors: empty until creation ends, then a copy of the class's.
  OzmInputDescriptors_c cInputDescriptors;
};

// The data-flow object behind an object, or null.
inline OzmDataFlowObject_c *OzmDataFlowObject_Cast(OzmObj_c *pObj)
{
  return dynamic_cast<OzmDataFlowObject_c *>(pObj);
}

uint16_t OzmDataFlowObject_GetTypeID(); // "OzmDataFlowObject", 0 while not registered
// The input kinds: the ids of "OzmQBX", "OzmShape" and "OzmProperty" now, 0 while not registered.
uint16_t OzmDataFlowObject_GetQBXKind();
uint16_t OzmDataFlowObject_GetShapeKind();
uint16_t OzmDataFlowObject_GetPropertyKind();

// Engine module start, after the named object and the input descriptor types and before the query response:
// "OzmDataFlowObject" with its three descriptor lists and its handlers. Stop: the type.
void OzmDataFlowObject_RegisterType();
void OzmDataFlowObject_UnregisterType();
