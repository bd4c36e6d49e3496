#pragma once
// The id map of a clone or of an adoption of posted objects: old object id to new object id, from a source
// thread to a target thread. It plans the ids of an object tree (fresh ids, or ids translated between
// persistent-id scopes with a collision handler), creates clones, and rewrites the object references held
// in the members of a tree. Used on one thread; no locks.

#include <cstdint>
#include <map>
#include <new>

#include "2_Misc/OzmMem.h"
#include "4_ObjectModel/OzmFullObjID.h"
#include "4_ObjectModel/OzmObj.h"

// Standard-container allocation through the engine's allocation functions.
template <typename T> struct OzmMemAllocator_tc
{
  typedef T value_type;
  OzmMemAllocator_tc() = default;
  template <typename U> OzmMemAllocator_tc(const OzmMemAllocator_tc<U> &) {}
  T *allocate(size_t n) { return static_cast<T *>(OzmMem_MallocFn((uint64_t)(n * sizeof(T)))); }
  void deallocate(T *p, size_t) { OzmMem_FreeFn(p); }
  template <typename U> bool operator==(const OzmMemAllocator_tc<U> &) const { return true; }
  template <typename U> bool operator!=(const OzmMemAllocator_tc<U> &) const { return false; }
};

// Asked for the id of an object whose planned id is taken in the calling thread; -1 asks for a fresh id.
class OzmObjIDCollisionHandler_c
{
public:
  virtual ~OzmObjIDCollisionHandler_c() = default;
  virtual int64_t Resolve(OzmObj_c *pObj, int64_t nCollidingID) = 0;
  // Whether an object planned under the id is to be discarded instead of adopted.
  virtual bool IsDiscarded(int64_t) const { return false; }
};

// Translates an id out of (or into) a persistent-id scope; installed by serialization. Without it an id
// keeps its value across scopes.
typedef int64_t (*OzmObjScopeIDFn_t)(int64_t nID, int64_t nScopeID);
OzmObjScopeIDFn_t OzmObjCloneMap_SetScopeIDFunction(OzmObjScopeIDFn_t pFunction);

class OzmObjCloneMap_c
{
public:
  OzmObjCloneMap_c(); // source and target: the calling thread
  OzmObjCloneMap_c(int64_t nSourceThreadID, int64_t nTargetThreadID);

  // The first pair of an old id stays.
  void Add(int64_t nOldID, int64_t nNewID);
  int64_t MapID(int64_t nID) const; // the id itself when it is not mapped
  bool IsMapped(int64_t nID) const { return m_mapIDs.find(nID) != m_mapIDs.end(); }
  // (target thread, new id) for a mapped id of the source thread; otherwise unchanged.
  OzmFullObjID_g MapFullID(const OzmFullObjID_g &gID) const;
  int32_t GetCount() const { return (int32_t)m_mapIDs.size(); }
  int64_t GetSourceThreadID() const { return m_nSourceThreadID; }
  int64_t GetTargetThreadID() const { return m_nTargetThreadID; }

  // The ids of a clone of the source under the parent, in the scopes of both.
  void PlanIDsForClone(OzmObj_c *pSource, OzmObj_c *pParent, bool isWithChildren);
  void PlanIDs(OzmObj_c *pObj, int64_t nSourceScopeID, int64_t nTargetScopeID, bool isWithChildren,
               OzmObjIDCollisionHandler_c *pHandler);
  // A clone of the source (with its subtree) in the container of the parent, with the planned ids; null
  // when the source is not clonable or a handler deleted the clone.
  OzmObj_c *CloneObj(OzmObj_c *pParent, OzmStrongObjRefContainer_c *pContainer, OzmObj_c *pSource,
                     bool isWithChildren, int32_t isNotify, int32_t isRunUpdate);
  // Maps every object reference held in the members of the object (and its subtree). An unmapped id of an
  // object below the source scope becomes -1 when the scopes differ.
  void RewriteReferences(OzmObj_c *pObj, bool isWithChildren, OzmObj_c *pSourceScope, OzmObj_c *pTargetScope);
  void RewriteReferencesInTree(OzmObj_c *pObj, bool isWithChildren)
  {
    RewriteReferences(pObj, isWithChildren, nullptr, nullptr);
  }

private:
  int64_t MapReference(int64_t nThreadID, int64_t nID, OzmObj_c *pSourceScope, OzmObj_c *pTargetScope,
                       int64_t *pNewThreadID) const;

  std::map<int64_t, int64_t, std::less<int64_t>, OzmMemAllocator_tc<std::pair<const int64_t, int64_t>>>
      m_mapIDs;
  int64_t m_nSourceThreadID;
  int64_t m_nTargetThreadID;
};

// Gives an object the id that a map plans for it. It writes the id field only: the caller keeps the
// thread's object table right.
class ChangeOzmObjID : public OzmObjMapDelegateBase_c
{
public:
  explicit ChangeOzmObjID(const OzmObjCloneMap_c *pMap) : m_pMap(pMap) {}
  void Call(OzmObj_c *pObj) override;

private:
  const OzmObjCloneMap_c *m_pMap;
};

// The object of the calling thread with the id (a second entry point other subsystems call).
OzmObj_c *OzmObj_LookUpOzmObj(int64_t nObjID);
