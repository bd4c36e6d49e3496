#pragma once
// The object layer's side of the seam to the engine threads (OzmVFSGenericThreadHooks_s of
// 2_OzmVFS/OzmVFSGenericThread.h): the object table of every engine thread, its relay table, the thread
// inbox and its flush, the event text and the local object records that reach a generic thread, the spare,
// worker and workgroup objects, the release of queued events, the main thread's id, the hand-over of
// asynchronous handlers and the thread-deleted notifications. The foundation start-up installs it once,
// before the first generic thread starts.

struct OzmVFSGenericThreadHooks_s;

// The entries every engine thread needs of the object model whatever else is installed: object table,
// spare and worker objects, deletion of the workgroup object, release of queued events, main thread id,
// asynchronous hand-over and thread-deleted notifications. The other entries are left as they are.
void OzmObjThreadHooks_FillTables(OzmVFSGenericThreadHooks_s *pHooks);
// Those, and the relay table, the inbox, its flush, event text and local object records (the workgroup
// entries are left as they are).
void OzmObjThreadHooks_Fill(OzmVFSGenericThreadHooks_s *pHooks);
// Installs the whole table: Fill and the workgroup entries (pfnRefreshWorkgroupObjects,
// pfnFindThreadObject, pfnGetAppText), which are the workgroup topology objects'.
void OzmObjThreadHooks_Install();
// Removes the table again.
void OzmObjThreadHooks_Uninstall();
