#pragma once
// The calling thread's workgroup objects kept in step with its workgroup information, by mark and sweep:
// objects of records that stay keep their objects and ids, objects of records that went are deleted with
// their subtrees, new records get new objects. Also the look-ups of application and thread objects, the
// object layer's entries of the generic thread, and the start-up and shut-down steps of the main thread.
//
// Everything here runs on the thread that owns the objects, without locks.

#include <cstdint>

class OzmObj_c;
class OzmObjApp_c;
class OzmObjThread_c;
class OzmObjWorkgroup_c;
class OzmString_c;

// Brings the calling thread's workgroup objects up to date: the workgroup information is refreshed, the
// workgroup object (id 1000001, no parent) made when missing, and the tree rebuilt when the information's
// version differs from the one it reflects (nothing but the information on a thread without an object
// table). Returns the workgroup information version.
uint32_t OzmWorkgroupTopology_Refresh();

// The calling thread's workgroup object, or null.
OzmObjWorkgroup_c *OzmWorkgroupTopology_GetWorkgroup();
// The application object of an application id among the children of the first computer object, or null.
OzmObjApp_c *OzmWorkgroupTopology_FindAppOfFirstComputer(int64_t nAppID);
// The application object of this instance (the communication thread's application id); null without a
// communication thread, computer object or such application.
OzmObjApp_c *OzmWorkgroupTopology_FindOwnApp();
// The child thread object of the application with that "uThreadID", or null.
OzmObjThread_c *OzmWorkgroupTopology_FindThread(OzmObjApp_c *pApp, uint64_t uThreadID);

// The object layer's generic-thread entries (OzmVFSGenericThreadHooks_s): the refresh, and the object that
// stands for an engine thread in the calling thread's workgroup objects: the first thread object with
// that id, computers and applications in order (the own computer comes first).
void OzmWorkgroupTopology_RefreshHook();
OzmObj_c *OzmWorkgroupTopology_FindThreadObject(uint64_t uThreadID);

// The workgroup information's application text (pfnGetAppText of OzmVFSGenericThreadHooks_s): the display
// text of the calling thread's application object of nAppID, answered only when its instance number is not
// 0.
bool OzmWorkgroupTopology_GetAppText(int64_t nAppID, OzmString_c &rDisplayText);

// The foundation's steps: the calling thread adopted as the main thread, its workgroup information
// refreshed; and at the end every other engine thread released, then the main thread (which stops whatever
// has started since).
void OzmWorkgroupTopology_AdoptMainThread();
void OzmWorkgroupTopology_ReleaseThreads();
// Every engine thread but the main thread: the threads of level 4, then those of levels 3 to 1 stopped,
// each deleting the objects it still holds, and the communication thread's end awaited. The main thread
// keeps running; the engine module's stop calls it before the engine types are unregistered.
void OzmWorkgroupTopology_ReleaseOtherThreads();
