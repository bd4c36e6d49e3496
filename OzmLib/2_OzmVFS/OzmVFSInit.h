#pragma once
// The network layer's start and stop steps, which the foundation start-up (OzmFoundation.h) runs in its
// fixed order.

// The network layer's start: boot configuration, socket library, then the communication thread, which
// owns sockets only when the boot key Kavra_EnableNetworking is on.
void OzmVFS_NetworkStart();
// Its stop, once the communication thread has ended: route table, node tree with the pending connects,
// socket library.
void OzmVFS_NetworkStop();
