// The foundation's start-up and shut-down with networking as the boot configuration says: with it on, the
// network thread listens on the fixed ports (so this runs one at a time), and the stop closes every socket
// of it, twice in one process; the environment's key overrides the file's.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "2_OzmVFS/OzmVFSCommThread.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "OzmFoundation.h"
#include "common/OzmTestSupport.h"

namespace {

int CountSockets()
{
  int n = 0;
  for (const std::filesystem::directory_entry &e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code oError;
    n += std::filesystem::read_symlink(e.path(), oError).string().rfind("socket:", 0) == 0;
  }
  return n;
}

} // namespace

TEST(OzmFoundationSerial, NetworkingFollowsTheBootConfigurationAndTheStopClosesEverySocket)
{
  // Instances of other test runs on this machine stay apart on their own networks.
  const std::string sBoot = "Kavra_EnableNetworking = 1\nKavra_BindDevices = 127.0.0.1\nKavra_NetworkID = " +
                            std::to_string(20 + getpid() % 200) + "\n";
  OzmTest::WriteFile(OzmTest::WorkFolder() + "/Kavra3Boot.cfg", sBoot);
  const int nBefore = CountSockets();
  struct Case_s
  {
    const char *szEnvironment; // null: unset
    bool isNetworkingOn;
  } const lCases[] = {{nullptr, true}, {nullptr, true}, {"0", false}};
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szEnvironment ? c.szEnvironment : "unset");
    if (c.szEnvironment)
      setenv("Kavra_EnableNetworking", c.szEnvironment, 1);
    else
      unsetenv("Kavra_EnableNetworking");

    OzmVFS_Init("kavra", "seismic");
    ASSERT_NE(OzmVFSCommThread_Get(), nullptr);
    EXPECT_EQ(OzmVFSCommThread_Get()->IsNetworkingOn(), c.isNetworkingOn);
    if (c.isNetworkingOn)
      EXPECT_GE(CountSockets(), nBefore + 5) << "listener, datagram socket and the wake-up pair";
    else
      EXPECT_EQ(CountSockets(), nBefore);
    OzmVFS_DeInit();
    EXPECT_EQ(CountSockets(), nBefore) << "closed when the stop returns";
    EXPECT_EQ(OzmVFSThreadManager_c::Get().CountThreadsAtLevel(0), 0);
  }
  unsetenv("Kavra_EnableNetworking");
}
