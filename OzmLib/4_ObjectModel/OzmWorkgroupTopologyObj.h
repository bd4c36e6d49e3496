#pragma once
// The workgroup as engine objects: in every generic thread's own table a workgroup object (id 1000001) with
// one computer object per computer, application objects below each computer, thread objects below each
// application and a shared-folders object with the folders the computer shares. The objects carry what the
// thread's workgroup information knows (names, addresses, ids, flags) and a few actions: create a thread,
// terminate a thread, an application or every application, launch an application.
//
// Every type registers with the base type "OzmObj"; the computer, application, thread and folder classes
// derive from OzmWorkgroupTopologyObj_c for its mark, but its registered type (with "isUsed") is separate
// and registers later, so its member is not theirs. Objects live on the thread whose table holds them.
//
// The hooks are process-wide and set during start-up, before threads use them; they are read without a
// lock.

#include <cstdint>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObj.h"

// The refresh's mark: set on what the workgroup information still lists, cleared by the sweep.
class OzmWorkgroupTopologyObj_c : public OzmObj_tc<OzmWorkgroupTopologyObj_c>
{
public:
  int32_t isUsed = 0;
};

// "OzmObjWorkgroup": the root of a thread's workgroup objects; display text "Workgroup".
class OzmObjWorkgroup_c : public OzmObj_tc<OzmObjWorkgroup_c>
{
public:
  void GetTypeDisplayName(OzmString_c *pText) const override;

  int32_t nVersion = -1; // the workgroup information version the tree reflects; -1 before the first build
  int32_t isTerminateAllApplications = 0;
};

// One element of the network configuration's list of computer policies.
struct OzmObjComputerPolicyWithName_s
{
  OzmString_c cComputerID;
  int32_t nReserved = 0; // carried along, not published
  int32_t isPersistantDataStorage = 0;
};
static_assert(sizeof(OzmObjComputerPolicyWithName_s) == 88);

// "OzmObjComputer": display text the host name.
class OzmObjComputer_c : public OzmObj_tc<OzmObjComputer_c, OzmWorkgroupTopologyObj_c>
{
public:
  void GetTypeDisplayName(OzmString_c *pText) const override;

  OzmString_c cHostName;
  OzmString_c cHostAddress;
  int32_t isGUI = 0;
  int32_t isGhosted = 0;
  int64_t nComputerID = -1; // OzmASCII_Hash64 of the host name
  int32_t isLaunchApplication = 0;
  int32_t isPersistantDataStorage = 0;
  int32_t isLastPersistantDataStorage = 0;
};

// "OzmObjApp": an instance of the application. Display text "OzmViewer" with " (n + 1)" for an instance
// number n other than 0, or "OzmServer" without a user interface.
class OzmObjApp_c : public OzmObj_tc<OzmObjApp_c, OzmWorkgroupTopologyObj_c>
{
public:
  void GetTypeDisplayName(OzmString_c *pText) const override;

  int64_t nAppID = -1;
  int32_t iAppInstance = 0;
  int32_t isGUI = 0;
  OzmString_c cConnectedInfo;
  OzmString_c cUserName;
  OzmString_c cUserGroup;
  int32_t isCreateThread = 0;
  int32_t isTerminateApplication = 0;
};

// "OzmObjThread": an engine thread of an application; display text its name. The calling thread's own
// thread object has the id 1000003 in its table.
class OzmObjThread_c : public OzmObj_tc<OzmObjThread_c, OzmWorkgroupTopologyObj_c>
{
public:
  OzmObjThread_c();
  void GetTypeDisplayName(OzmString_c *pText) const override;

  int32_t isTerminateThread = 0;
  OzmString_c cName;
  uint64_t uThreadID = ~0ull;
  OzmString_c cStatus;
};

// "OzmObjSharedFolders": the folders a computer shares; display text "Shared folders".
class OzmObjSharedFolders_c : public OzmObj_tc<OzmObjSharedFolders_c, OzmWorkgroupTopologyObj_c>
{
public:
  void GetTypeDisplayName(OzmString_c *pText) const override;
};

// "OzmObjSharedFolder": display text the logical name, or the physical name when that is empty.
class OzmObjSharedFolder_c : public OzmObj_tc<OzmObjSharedFolder_c, OzmWorkgroupTopologyObj_c>
{
public:
  void GetTypeDisplayName(OzmString_c *pText) const override;

  OzmString_c cLogicalName;
  OzmString_c cPhysicalName;
  uint64_t oAccessThread = 0;
  uint64_t oAccessObj = 0;
};

// The object id of the calling thread's own thread object.
constexpr int64_t kOzmWorkgroupTopology_OwnThreadObjID = 1000003;
// The salt of the ids of computer, application and thread objects, made from their records' ids.
constexpr int64_t kOzmWorkgroupTopology_IDSalt = 12345;

// Hooks (null until installed). Thread termination: asked to end an engine thread (the explorer installs
// it). Computer update: the computer object's "UpdateInternalData", with its context (the network
// configuration installs it).
typedef void (*OzmWorkgroupTopology_ThreadTerminationHook_t)(uint64_t uThreadID);
typedef void (*OzmWorkgroupTopology_ComputerUpdateHook_t)(OzmObjComputer_c *pComputer, OzmEC_c *pContext);
void OzmWorkgroupTopology_SetThreadTerminationHook(OzmWorkgroupTopology_ThreadTerminationHook_t pfnHook);
void OzmWorkgroupTopology_SetComputerUpdateHook(OzmWorkgroupTopology_ComputerUpdateHook_t pfnHook);

// Registration steps, in the engine's fixed type-id order:
//   "OzmObjComputerPolicyWithName" (309) and "OzmObjComputer" (310);
//   "OzmObjApp", "OzmObjSharedFolders", "OzmObjSharedFolder", "OzmObjWorkgroup", "OzmObjThread" (312-316),
//   after the thread inbox's type (311);
//   "OzmWorkgroupTopologyObj" (325), with the further registrations.
// Each unregistration removes its step's types by name, in reverse.
void OzmWorkgroupTopology_RegisterComputerTypes();
void OzmWorkgroupTopology_UnregisterComputerTypes();
void OzmWorkgroupTopology_RegisterTypes();
void OzmWorkgroupTopology_UnregisterTypes();
void OzmWorkgroupTopologyObj_RegisterType();
void OzmWorkgroupTopologyObj_UnregisterType();
