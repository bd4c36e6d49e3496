#pragma once
// What a thread knows about its workgroup: the computers that run instances of the application, the
// instances on each of them, the engine threads of each instance and the folders each computer shares.
// Every generic thread keeps its own copy as a plain value tree, reached through a thread-local slot, and
// brings it up to date from the network's node tree whenever the network's topology counter has moved.
// The copy belongs to its thread and is used without a lock; only reading the node tree takes the network
// read lock. Keeping a copy per thread lets the thread read it without holding that lock.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"

class OzmVFSNetworkNode;

// The process-wide user information shown with every instance of this process.
struct OzmWorkgroupUserInfo
{
  OzmString_c cUserName;
  OzmString_c cUserGroup;
};

class OzmWorkgroupThreadInfo_c
{
public:
  uint64_t uThreadID = 0; // engine thread id
  OzmString_c cName;
};

class OzmWorkgroupSharedFolderInfo_c
{
public:
  int64_t nFolderID = 0;
  OzmString_c cPhysicalName; // normalised as a path
  OzmString_c cLogicalName;
};

class OzmWorkgroupApp_c
{
public:
  int64_t nAppID = 0;
  int32_t nInstance = 0;
  uint32_t uNodeInfoID = 0; // the node-information change counter this record reflects
  OzmString_c cConnectedInfo;
  OzmString_c cUserName;
  OzmString_c cUserGroup;
  OzmGrowingList_tc<OzmWorkgroupThreadInfo_c> lcThreads{"_lcOzmWorkgroupThreadInfo"};

  const OzmWorkgroupThreadInfo_c *FindThread(uint64_t uThreadID) const;
};

class OzmWorkgroupComputer_c
{
public:
  uint64_t uComputerID = 0; // OzmASCII_Hash64 of the host name
  OzmString_c cHostName;
  OzmString_c cHostAddress;
  int32_t isGUI = 1;
  int32_t isGhosted = 0; // 1 while its node has no connected socket; 0 for the own computer
  OzmGrowingList_tc<OzmWorkgroupApp_c> lcApps{"_lcOzmWorkgroupApp"};
  OzmGrowingList_tc<OzmWorkgroupSharedFolderInfo_c> lcSharedFolders{"_lcOzmWorkgroupSharedFolderInfo"};

  bool HasSharedFolder(int64_t nFolderID) const;
};

// Lists for enumerations, named by their users: pointers to the thread records of one copy
// ("lpcOzmWorkgroupThreadInfo"), and ids ("luAppID", "luThreadID").
typedef OzmGrowingList_tc<OzmWorkgroupThreadInfo_c *> OzmWorkgroupThreadInfoPtrList_t;
typedef OzmGrowingList_tc<uint64_t> OzmWorkgroupIDList_t;

class OzmWorkgroupInfo
{
public:
  // The engine thread id of the communication thread; its node entries are never listed.
  static constexpr uint64_t kCommThreadID = 100;

  uint32_t uVersion = 0; // the topology counter the copy reflects
  OzmGrowingList_tc<OzmWorkgroupComputer_c> lcComputers{"_lcOzmWorkgroupComputer"};

  // Appends a computer record with one application made from the node's information. The caller holds
  // the network read lock.
  void AddNode(const OzmVFSNetworkNode &rNode);
  // Brings the copy up to the network's topology counter: applications whose node is gone are removed
  // (their thread ids go to pRemoved when given), changed nodes are synchronised, new nodes of the first
  // two levels below the localhost node are added. The caller holds the network read lock.
  void Update(OzmWorkgroupIDList_t *pRemoved);

  bool HasApp(int64_t nAppID) const;
  // The application record that lists the thread, and its computer; null when none does.
  const OzmWorkgroupApp_c *FindAppOfThread(uint64_t uThreadID,
                                           const OzmWorkgroupComputer_c **ppComputer) const;
  // Appends a pointer to every thread record of every application of every computer.
  void CollectThreads(OzmWorkgroupThreadInfoPtrList_t &rList);
};

// The process-wide user information: set (or replaced) by the foundation's start-up, freed by its
// shut-down; GetUser answers null while none is set.
void OzmWorkgroupInfo_SetUser(const char *szUserName, const char *szUserGroup);
void OzmWorkgroupInfo_FreeUser();
const OzmWorkgroupUserInfo *OzmWorkgroupInfo_GetUser();

// The calling thread's copy. ThreadStart creates it (the localhost node as the one computer, version 0, so
// that the first refresh updates again); a second start on one thread is fatal. ThreadStop frees it.
void OzmWorkgroupInfo_ThreadStart();
void OzmWorkgroupInfo_ThreadStop();
OzmWorkgroupInfo *OzmWorkgroupInfo_Get(); // null before ThreadStart

// Brings the calling thread's copy up to date and answers the network topology counter. The threads that
// went away are told to the object layer (pfnNotifyThreadsDeleted of OzmVFSGenericThread.h): every object
// of the calling thread's object table that still exists gets the "NotifyThreadDeleted" event with the id
// of each, on all handler levels.
uint32_t OzmWorkgroupInfo_Refresh();

// Appends a pointer to every thread record of the calling thread's copy.
void OzmWorkgroupInfo_CollectThreads(OzmWorkgroupThreadInfoPtrList_t &rList);

// Appends the place of an engine thread in the workgroup, as the calling thread's copy knows it: the host
// name of the computer whose application lists the thread, "/" and the application object's display text
// when the object layer answers one (pfnGetAppText of OzmVFSGenericThread.h), then "/" and the thread's
// name unless it is empty or "Main thread". When no application lists the thread the text becomes
// "(Unknown thread)".
void OzmWorkgroupInfo_AppendThreadPath(uint64_t uThreadID, OzmString_c &rText);
