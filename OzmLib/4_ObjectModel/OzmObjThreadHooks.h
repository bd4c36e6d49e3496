#pragma once
// The object layer's part of the engine threads: the relay table, the thread inbox and its flush, the
// event text and the local object records that reach a generic thread, and the delivery of objects that
// are posted by reference. Installed once at start-up, before the first generic thread starts.
//
// Installing also sets the workgroup entries of the generic-thread hooks (pfnRefreshWorkgroupObjects,
// pfnFindThreadObject) to the workgroup topology objects and their application texts to the workgroup
// information.

struct OzmVFSGenericThreadHooks_s;

// Fills the object layer's entries of the hooks (the workgroup entries are left as they are).
void OzmObjThreadHooks_Fill(OzmVFSGenericThreadHooks_s *pHooks);
// Installs the generic-thread hooks with the workgroup entries and the factory's post hooks (the proxy
// subscription entry is kept as installed).
void OzmObjThreadHooks_Install();
// Removes the object layer's entries again.
void OzmObjThreadHooks_Uninstall();
