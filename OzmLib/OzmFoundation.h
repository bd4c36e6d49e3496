#pragma once
// Start-up and shut-down of the engine's foundation: every base service, the network layer, the object
// model's registrations and the main thread, in one fixed order, and back in the opposite order. The
// engine module calls OzmVFS_Init when it starts and OzmVFS_DeInit when it stops, both on the thread
// that becomes (and stays until the end) the engine's main thread.
//
// This unit sits above every numbered folder of OzmLib: it is the one place that knows all of them, calls
// each layer's own start and stop steps and installs the seams through which a lower layer calls a higher
// one (listed in OzmFoundation.cpp).
//
// The order is what makes the foundation work: type ids are handed out in registration order, the main
// thread exists before the first object, the log outlives every thread, and every engine thread has
// stopped before the network layer and the base services go.

class OzmBmp_c;

// Brings the foundation up: the base services (debug lock, log, memory recycler, files, processing
// units), BLOB data, the network layer, path aliases, the job list, the type registry with the base
// library's registrations, and the calling thread adopted as the main thread. The two texts become the
// process-wide user information of the workgroup. Starting a foundation that is up is fatal.
void OzmVFS_Init(const char *szUserName, const char *szUserGroup);

// Takes the foundation down again: every engine thread stopped, the main thread released, every type
// unregistered and the base services closed, the log and the debug lock last. Nothing while it is down.
// The engine stops its own threads and sets the shutting-down switch before it calls this.
void OzmVFS_DeInit();

// The picture the start-up draws the library's icons from (owned by the start-up); null outside
// OzmVFS_Init.
OzmBmp_c *OzmVFS_GetStartupBitmap();

// Where the foundation is in its life: down before OzmVFS_Init and after OzmVFS_DeInit.
enum OzmVFSState_e : int
{
  eOzmVFSState_Down = 0,
  eOzmVFSState_Starting = 1,
  eOzmVFSState_Running = 2,
  eOzmVFSState_ShuttingDown = 3,
};
OzmVFSState_e OzmVFS_GetState();
