#pragma once
// The container: a named object that can hold any kind of engine object. It has one owned child list per
// kind of object; each kind's own registration publishes its list on "OzmContainer"
// (OzmContainer_PublishChildList). Projects and the project library are containers, and a project may hold
// further containers. Older object files name the container by one of fifteen alias type names.
//
// The volume data store module gives containers the three members through which a client restores a
// volume data store from a file into the container (OzmContainer_RegisterRestoreMembers); the container
// owns their storage and runs the restore in its "UpdateInternalData" handler.
//
// Containers belong to the thread that created them; no locks.

#include "2_SceneObjects/OzmNamedObj.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

#include <cstdint>

class OzmBmp_c;

// The child lists, in their fixed order.
enum OzmContainerList_e : int32_t
{
  eOzmContainerMovableObjects,
  eOzmContainerQBXs,
  eOzmContainerQBWs,
  eOzmContainerSEGYHeaderFormats,
  eOzmContainerTransferFunctions,
  eOzmContainerTransferFunction1Ds,
  eOzmContainerTransferFunction2Ds,
  eOzmContainerTransferFunction3Ds,
  eOzmContainerMaterials,
  eOzmContainerControllers,
  eOzmContainerProperties,
  eOzmContainerShapes,
  eOzmContainerVolumeVMPrograms,
  eOzmContainerSurfaceVMPrograms,
  eOzmContainerVolumeRenderStates,
  eOzmContainerSurfaceRenderStates,
  eOzmContainerRenderStateTrees,
  eOzmContainerRenderLayers,
  eOzmContainerCodeSamples,
  eOzmContainerViewContexts,
  eOzmContainerObjectMasks,
  eOzmContainerSubObjectBinders,
  eOzmContainerViewers,
  eOzmContainerTestObjects,
  eOzmContainerRenderParameters,
  eOzmContainerSeismicLineContainers,
  OZMCONTAINER_LIST_COUNT
};
static_assert(OZMCONTAINER_LIST_COUNT == 26);

// Internal and display name of a child list; null outside the table.
const char *OzmContainer_GetListName(int32_t nList);
const char *OzmContainer_GetListDisplayName(int32_t nList);

class OzmContainer_c : public OzmObj_tc<OzmContainer_c, OzmNamedObj_c>
{
public:
  OzmContainer_c();
  OzmContainer_c(const OzmContainer_c &rOther);
  ~OzmContainer_c() override;

  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }

  OzmStrongObjRefList_c &GetList(int32_t nList) { return alpcLists[nList]; }
  // Icon 0 is the open icon, 1 the closed one; null otherwise or while the type is not registered.
  static OzmBmp_c *GetIcon(int32_t nIndex);

  // The fields, in their order. Member registrations take their offsets from here.
  OzmStrongObjRefList_c alpcLists[OZMCONTAINER_LIST_COUNT];
  OzmString_c cRestoreQBXFileName;
  int64_t oRestoredQBXOrException = -1;
  int32_t isSealRestoredQBX = 0;
  int32_t isRestoreBusy = 0; // not published
};

// The restore itself, which the volume data store module provides: restores the store named by the file
// as a child of the container in the list, sealed when asked, and answers the new store or an exception
// object (the container keeps only its id). Null removes it; without it a restore answers -1.
typedef OzmObj_c *(*OzmContainerRestoreQBX_t)(OzmObj_c *pContainer, OzmStrongObjRefContainer_c *pList,
                                              const char *szFileName, bool isSeal);
void OzmContainer_SetRestoreQBXHook(OzmContainerRestoreQBX_t pfnRestore);

// The restore step of the "UpdateInternalData" handler: nothing when the file name is empty or a restore is
// running; else the seal flag is taken and reset, the store restored into the list, the answer's id (or -1)
// stored in oRestoredQBXOrException and the file name cleared.
void OzmContainer_RestoreQBXIfRequested(OzmContainer_c *pContainer, OzmStrongObjRefContainer_c *pList);

// Registers the three restore members on a type whose objects are containers; szWord replaces every
// "<ReplaceMe>" of the file name's description.
void OzmContainer_RegisterRestoreMembers(const char *szTypeName, const char *szWord);

// Publishes a child list on "OzmContainer" (flags 296, category "Bookkeeping", "Behavior" for the render
// parameters); called by the registration of the kind the list holds. The context, when given, says which
// objects the list accepts.
class OzmSubObjTypeContext_c;
void OzmContainer_PublishChildList(int32_t nList, const char *szDescription,
                                   OzmSubObjTypeContext_c *pContext);

// The engine module's registration step of the fixed id 356 (the icons are cut from the icon atlas; null
// leaves them empty) and its reverse.
void OzmContainer_RegisterType(const OzmBmp_c *pIconAtlas);
void OzmContainer_UnregisterType();
