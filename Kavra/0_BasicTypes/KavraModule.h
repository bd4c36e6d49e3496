#pragma once
// The engine module: its two static module records, the counted start and stop that bring up the
// foundation and register every engine type in the fixed id order, and the engine run-time start and stop
// that the library's initialisation calls once the modules are up.

#include <cstdint>

#include "2_Misc/OzmModuleManager.h"

class OzmBmp_c;

// The engine's build number, reported by GetBuildNumber and stored by every start.
constexpr int32_t KAVRA_BUILD_NUMBER = 704;

class KavraModule_c : public OzmStaticModuleInfo_c
{
public:
  KavraModule_c();
  void Init(uint32_t uFlags, const char *szArg1, const char *szArg2) override;
  void DeInit() override;

  // The two texts become the calling instance's user name and group.
  static void Start(uint32_t uFlags, const char *szUserName, const char *szUserGroup);
  static void Stop();
  static bool IsShuttingDown();
  static const OzmBmp_c *GetIconBitmaps();
  static int32_t GetStartCount();
  static int32_t GetBuildNumber();
};

class ProxyConnectionInterfaceModule_c : public OzmStaticModuleInfo_c
{
public:
  ProxyConnectionInterfaceModule_c();
  int32_t GetDependencyCount() override { return 1; }
  const char *GetDependencyName(int32_t nIndex) override { return nIndex == 0 ? "Kavra" : nullptr; }
};

// Engine run-time start and stop; a second stop does nothing.
void Kavra_StartRuntime();
void Kavra_StopRuntime();

// Installs every entry of the engine's hook tables as the start does: the owners that exist, and the
// named fallbacks (KavraModule.cpp lists them all) of the subsystems that are not built yet. Tests that run
// engine code without the start call it too, and again to undo hooks of their own.
void KavraModule_InstallHooks();

// The engine's registration steps after the base library's (ids from 331 on), and their clean-up.
void KavraModule_RegisterEngineTypes();
void KavraModule_UnregisterEngineTypes();
