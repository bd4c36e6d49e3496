#include "ProxyTestSupport.h"

#include "5_ProxyInterface/OzmKavraLibInterfaces.h"

#include <cstdlib>
#include <filesystem>

using namespace Ozm::ProxyLib;

namespace ProxyTest {

namespace {

// The work folder, set before the engine is loaded.
struct WorkFolder_s
{
  std::string sPath;
  WorkFolder_s()
  {
    const char *szTmp = getenv("TMPDIR");
    sPath = std::string(szTmp && *szTmp ? szTmp : "/tmp") + "/kp.XXXXXX";
    if (!mkdtemp(sPath.data())) abort();
    setenv("KAVRA3_WORK", sPath.c_str(), 1);
  }
  ~WorkFolder_s()
  {
    std::error_code ec;
    std::filesystem::remove_all(sPath, ec);
  }
} g_oWorkFolder;

ProxyInterfaceImpl *g_pMain = nullptr;

class EngineEnvironment final : public testing::Environment
{
public:
  void TearDown() override
  {
    if (!g_pMain) return;
    EXPECT_EQ(g_pMain->Release(), 0);
    g_pMain = nullptr;
  }
};

[[maybe_unused]] testing::Environment *const g_pEnvironment =
    testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace

ProxyInterfaceImpl *Main()
{
  if (!g_pMain) g_pMain = static_cast<ProxyInterfaceImpl *>(ProxyInterfaceFactory::CreateProxyInterface());
  return g_pMain;
}

void OnAuxThread(const std::function<void(ProxyInterfaceImpl *)> &f)
{
  Main();
  std::thread oThread([&] {
    try {
      auto *p = static_cast<ProxyInterfaceImpl *>(ProxyInterfaceFactory::CreateProxyInterface());
      f(p);
      EXPECT_EQ(p->Release(), 0);
    } catch (const ProxyException &e) {
      ADD_FAILURE() << "aux thread: " << e.Type() << ": " << e.Message();
    }
  });
  oThread.join();
}

ProxyObject *NewObject(const char *szType)
{
  ProxyInterfaceImpl *p = Main();
  return ProxyObject::StaticFindOrCreate(p->CreateEngineObjectWithParent(szType, nullptr, 0));
}

std::string MessageOf(const std::function<void()> &f)
{
  try {
    f();
  } catch (const ProxyException &e) {
    return e.Message();
  }
  ADD_FAILURE() << "no proxy exception";
  return std::string();
}

} // namespace ProxyTest
