#include "2_OzmVFS/OzmVFSInit.h"

#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmBootConfig.h"
#include "2_OzmVFS/OzmVFSCommThread.h"
#include "2_OzmVFS/OzmVFSMessageThread.h"
#include "2_OzmVFS/OzmVFSNetwork.h"
#include "2_OzmVFS/OzmVFSSocket.h"

void OzmVFS_NetworkStart()
{
  OzmBootConfig_Load();
  if (!OzmVFSNetwork_Startup()) OzmLog_c::Message(4, "OzmLib", "%s", "Unable to start the socket library\n");
  OzmVFSCommThread_Create();
}

void OzmVFS_NetworkStop()
{
  OzmVFS_FreeRouteTable();
  OzmVFSNetwork_c::Shutdown(); // the localhost node with its tree, then the pending connects
  OzmVFSNetwork_Cleanup();
  // The next communication thread looks for its port slot afresh, reading global keys until it has one.
  OzmBootConfig_SetInstance(-1);
}
