#pragma once
// The scene-object base: every object that can sit in the scene tree (scenes, containers, commands,
// configuration objects, data-flow objects, shapes, view contexts ...) derives from OzmSceneObj_c, most of
// them through the named object. It adds to the object base the registered type "OzmSceneObject" with its
// two properties, the serialization record, a system-only flag that hides engine-internal objects from
// users, default names for new objects, membership in the root object's run list (OzmRootObj.h) that
// survives a drop and refresh of subscriptions, the set-with-notify operations through which every typed
// setter changes a property, the hierarchy bounding box, and the virtual operations of scene objects.
//
// The virtual operations keep their order: derived classes of other modules override them by position.
//
// Scene objects belong to the thread that created them and are used only there. Process-wide state: the
// registered type ids and the stock icon table (written at module start and stop only), the default-name
// counter (atomic). The unique-name flag is per thread.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObj.h"

class OzmBmp_c;
class OzmEC_c;
class OzmSceneObjInfo_c;
class OzmStrongObjRefContainer_c;
class OzmSubObjType_c;

// Where the object is stored: its own file is directory + "/" + name + ".osf".
class OzmSerializationInfo_c
{
public:
  OzmSerializationInfo_c() = default;
  ~OzmSerializationInfo_c();
  OzmSerializationInfo_c(const OzmSerializationInfo_c &) = delete;
  OzmSerializationInfo_c &operator=(const OzmSerializationInfo_c &) = delete;

  OzmString_c cSerializationName;      // without directory and extension
  OzmString_c cSerializationDirectory; // '/' separators, no trailing separator
  // Searched when an object without a directory is reloaded.
  OzmGrowingList_tc<OzmString_c> lcSearchDirectories{"_lcSearchDirectories"};
  OzmString_c cReserved;
  int32_t isInlineChildren = 0; // the children are written inside this object's file
  int32_t isSavedInline = 1;    // last saved inside the parent's file; new objects are
};

// An axis-aligned box in an object's local coordinates: the layout of the value type "OzmBoundingBox".
// The empty box is minimum (1, 1, 1), maximum (0, 0, 0).
struct OzmBoundingBox_s
{
  double aMin[3];
  double aMax[3];
};
static_assert(sizeof(OzmBoundingBox_s) == 48);

void OzmBoundingBox_SetEmpty(OzmBoundingBox_s *pBox);
bool OzmBoundingBox_IsEmpty(const OzmBoundingBox_s &rBox); // a minimum above its maximum
// The componentwise union (minimum of minima, maximum of maxima).
void OzmBoundingBox_Unite(OzmBoundingBox_s *pBox, const OzmBoundingBox_s &rOther);

// Capacity of the container array that GetBoundingBoxChildLists fills.
constexpr int32_t OZMSCENEOBJ_MAX_BOUNDING_BOX_LISTS = 8;

class OzmSceneObj_c : public OzmObj_tc<OzmSceneObj_c, OzmObj_c>
{
public:
  OzmSceneObj_c() = default;
  // A fresh record, as for a new object; nothing of the source's record is copied.
  OzmSceneObj_c(const OzmSceneObj_c &rOther) : OzmObj_tc<OzmSceneObj_c, OzmObj_c>(rOther) {}
  ~OzmSceneObj_c() override;

  // --- Operations of OzmObj_c ------------------------------------------------------------------------
  // The run-list membership is remembered across a drop and refresh of subscriptions.
  void DropSubscriptions() override;
  void RefreshSubscriptions() override;
  bool RequestSerializationInfo(void *pSaver) override;
  int32_t Serialize(void *pSaver) override;
  // The directory part becomes the serialization directory, the file name up to its last '.' the name.
  void SetSerializationPath(const OzmString_c *pPath) override;
  // The slot the object base calls SetPersisted: the saved-inline flag of the record.
  void SetPersisted(bool isSavedInline) override;
  void SetInlineChildren(bool isInlineChildren) override;
  // 0 for an object of exactly "OzmSceneObject"; else 1 when the start-up flags make system objects
  // visible, else whether isSystemOnly is 0.
  int32_t IsUserVisible() const override;

  // --- Operations of OzmSceneObj_c, in their order -----------------------------------------------------
  // Saving and loading return null on success or an exception context that the caller owns; the loads
  // return the first loaded object (null when nothing was loaded) or such a context.
  virtual OzmEC_c *SaveToDirectory(const char *szDirectory, bool isWriteAll, bool isAsCopy,
                                   bool isForceMembers);
  virtual OzmEC_c *SaveToDirectoryDefault(const char *szDirectory, bool isForceMembers);
  virtual OzmEC_c *Save();
  virtual OzmEC_c *Reload();
  virtual OzmEC_c *ReloadWithMode(bool isUseSearchDirectories);
  virtual OzmObj_c *LoadIntoContainer(OzmStrongObjRefContainer_c *pContainer, const char *szPath,
                                      bool isBulkData, bool isImport, bool isPurgeTemporaries);
  virtual OzmObj_c *LoadFromPath(const char *szPath);
  virtual OzmEC_c *ReloadOrSearch();
  // A new "GenericMessage" context whose message is a directory, or an exception context.
  virtual OzmEC_c *QuerySerializationDirectory(const char *szPath);
  virtual bool ReservedSceneOperation1() { return true; } // projects answer false
  virtual bool ReservedSceneOperation2() { return true; }
  // The parent's answer when the parent is a scene object, else true.
  virtual bool IsSavedInlineByParent() const;
  // Appends the object's tree text to the record and sets its icon (see OzmSceneObjInfo.h).
  virtual void GetSceneObjInfo(OzmSceneObjInfo_c *pInfo);
  // Calls the same on every child that is a scene object; the last child's answer (0 without children).
  virtual int32_t ForEachChildHook(void *pA, void *pB, void *pC);
  // Scene objects have no name; named objects store it.
  virtual void SetName(const char *) {}
  virtual int32_t ReservedSceneOperation3() { return 1; }
  virtual int32_t ReservedSceneOperation4() { return 0; }
  virtual int32_t ReservedSceneOperation5() { return 0; }
  // Objects with a transform (3D objects) answer true and give it: 16 doubles, OpenGL order.
  virtual bool HasTransform() const { return false; }
  virtual void GetTransform(double *) {}
  // The object whose "NotifyChange" announces changes of the transform.
  virtual void GetTransformSourceID(int64_t *) {}
  // A reference to a live object resolves through that object (an object resolves to itself); a
  // reference to no object resolves to -1.
  virtual void ResolveReference(int64_t *pObjID);
  virtual void ReservedSceneOperation6() {}
  virtual void ReservedSceneOperation7() {}
  virtual int32_t ReservedSceneOperation8() { return 0; }
  virtual int32_t ReservedSceneOperation9() { return 0; }
  virtual float ReservedSceneOperation10() { return 1.0f; }
  virtual int32_t ReservedSceneOperation11() { return 0; }
  // The box in the object's own coordinates and whether it is defined; the base has none (empty, 0).
  virtual int32_t GetLocalBoundingBox(OzmBoundingBox_s *pBox);
  // The containers whose objects count for the hierarchy box: at most nCapacity, their count.
  virtual int32_t GetBoundingBoxChildLists(OzmStrongObjRefContainer_c **ppLists, int32_t nCapacity);
  virtual bool IsNamingScope() const { return false; }
  virtual int32_t ReservedSceneOperation12() { return 0; }
  // The name of the object's own file when its record has none.
  virtual void GetDefaultSerializationName(OzmString_c *pName);

  // --- Set with notify ---------------------------------------------------------------------------------
  // The setters of typed properties. pDescriptor is the member's descriptor (may be null), pMember points
  // into this object. An equal value changes nothing and answers true. Otherwise the value is stored and,
  // with isNotify, "UpdateInternalData" runs (the edit-mode form while in edit mode); with isCheck an error
  // text it leaves in the thread's error message restores the old value (the text stays readable, and goes
  // to the log) and answers false. Then the object is marked changed (unless the descriptor's flags hold
  // 0x200), and either the changed-during-edit-mode flag is set (in edit mode) or "NotifyChange" runs and
  // the sub-object change is reported. A null member answers false.
  bool SetInt32SubObjWithNotify(const OzmSubObjType_c *pDescriptor, int32_t *pMember, int32_t nNewValue,
                                bool isNotify, bool isCheck);
  bool SetInt64SubObjWithNotify(const OzmSubObjType_c *pDescriptor, int64_t *pMember, int64_t nNewValue,
                                bool isNotify, bool isCheck);
  // Case-sensitive equality; a null text is the empty string.
  bool SetStringSubObjWithNotify(const OzmSubObjType_c *pDescriptor, OzmString_c *pMember,
                                 const OzmString_c &rNewValue, bool isNotify, bool isCheck);
  bool SetStringSubObjWithNotify(const OzmSubObjType_c *pDescriptor, OzmString_c *pMember,
                                 const char *szNewValue, bool isNotify, bool isCheck);

  // --- Names ---------------------------------------------------------------------------------------------
  // Gives the object its default name (types that want one call it from their "EndCreate" handler).
  void AssignDefaultName();
  // The object itself or its nearest ancestor that is a scene object and a naming scope; null when none.
  static OzmObj_c *FindNamingScope(OzmObj_c *pObj);
  // The calling thread's unique-name flag (0 until set).
  static void SetFindUniqueNameFlag(int32_t isFindUniqueName);
  static int32_t GetFindUniqueNameFlag();

  // --- Bounding box ----------------------------------------------------------------------------------------
  // The local box united with the hierarchy boxes of every object in every container that
  // GetBoundingBoxChildLists names, recursively; false (and the empty box) when no level defined one.
  bool GetHierarchyBoundingBox(OzmBoundingBox_s *pBox);

  // --- Record ------------------------------------------------------------------------------------------
  void SetSavedInline(bool isSavedInline) { SetPersisted(isSavedInline); }
  bool IsSavedInline() const { return cSerializationInfo.isSavedInline != 0; }
  bool IsInlineChildren() const { return cSerializationInfo.isInlineChildren != 0; }
  OzmSerializationInfo_c &GetSerializationInfo() { return cSerializationInfo; }
  const OzmSerializationInfo_c &GetSerializationInfo() const { return cSerializationInfo; }
  bool IsRunListMemo() const { return isInRunListMemo != 0; }

  // The fields, in their order. Member registrations take their offsets from here.
  int32_t isSystemOnly = 0; // registered "isSystemOnly"; not the object base's system-only flag
  OzmSerializationInfo_c cSerializationInfo;
  uint8_t isInRunListMemo = 0; // was in the run list when the subscriptions were dropped

private:
  bool GetHierarchyBoundingBoxAtDepth(OzmBoundingBox_s *pBox, int32_t nDepth);
};

// The scene object behind an object, or null when it is none.
OzmSceneObj_c *OzmSceneObj_Cast(OzmObj_c *pObj);
const OzmSceneObj_c *OzmSceneObj_Cast(const OzmObj_c *pObj);
uint16_t OzmSceneObj_GetTypeID();    // "OzmSceneObject", 0 while not registered
uint16_t OzmBoundingBox_GetTypeID(); // "OzmBoundingBox", 0 while not registered

// Engine module start and stop. ModuleStart sets the unique-name flag on the calling (starting) thread.
// RegisterType registers "OzmSceneObject" with its members and handlers, "OzmBoundingBox", the events
// "GetSceneObjInfo" and "WriteVerboseASCII" with the handlers of the value types, and the stock icons cut
// from the engine's icon atlas (null: empty icons); it comes right before OzmNamedObj_RegisterType.
// UnregisterType removes "OzmBoundingBox", the two events, the stock icons and "OzmSceneObject".
void OzmSceneObj_ModuleStart();

// The save and load commands are carried out by the object-file driver of a higher layer, installed at
// engine start; without it they answer that saving or loading is not available. Results as for the
// operations of the class.
struct OzmSceneObjPersistenceHooks_s
{
  OzmEC_c *(*pfnSaveToDirectory)(OzmSceneObj_c *pObj, const char *szDirectory, bool isWriteAll, bool isAsCopy,
                                 bool isForceMembers);
  OzmEC_c *(*pfnSave)(OzmSceneObj_c *pObj);
  OzmEC_c *(*pfnReload)(OzmSceneObj_c *pObj, bool isUseSearchDirectories);
  OzmObj_c *(*pfnLoadIntoContainer)(OzmSceneObj_c *pObj, OzmStrongObjRefContainer_c *pContainer, const char *szPath,
                                    bool isBulkData, bool isImport, bool isPurgeTemporaries);
  OzmObj_c *(*pfnLoadFromPath)(OzmSceneObj_c *pObj, const char *szPath);
};
// Null removes the hooks. The table is copied; set at start and stop only.
void OzmSceneObj_SetPersistenceHooks(const OzmSceneObjPersistenceHooks_s *pHooks);

void OzmSceneObj_RegisterType(const OzmBmp_c *pIconAtlas = nullptr);
void OzmSceneObj_UnregisterType();
