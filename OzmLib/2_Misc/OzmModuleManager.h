#pragma once
// The engine's static modules. Each module is one static record that registers itself while the
// library's static initialisers run; the manager initialises the modules in dependency order and
// de-initialises them in reverse. A dependency name that starts with '*' is optional.

#include <cstddef>
#include <cstdint>

class OzmModuleManager_c;

class OzmStaticModuleInfo_c
{
public:
  // Registers the record with the process's module manager. Registering one record twice is fatal.
  explicit OzmStaticModuleInfo_c(const char *szNameArg);
  // Registers with the given manager instead (a private set of modules).
  OzmStaticModuleInfo_c(const char *szNameArg, OzmModuleManager_c &rManager);
  // Reports a module that is still initialised, then leaves the manager's lists.
  virtual ~OzmStaticModuleInfo_c();
  OzmStaticModuleInfo_c(const OzmStaticModuleInfo_c &) = delete;
  OzmStaticModuleInfo_c &operator=(const OzmStaticModuleInfo_c &) = delete;

  virtual int32_t GetDependencyCount();                  // none in the base
  virtual const char *GetDependencyName(int32_t nIndex); // '*' first: optional
  // Overrides do their start-up first, then call the base, which sets the flag.
  virtual void Init(uint32_t uFlags, const char *szArg1, const char *szArg2);
  // Overrides do their shut-down first, then call the base, which clears the flag.
  virtual void DeInit();
  virtual bool IsInitialized();

  OzmStaticModuleInfo_c *pNext = nullptr; // registration list of the manager, newest first
  bool isInitialized = false;
  const char *szName;
  OzmModuleManager_c *pManager = nullptr; // the manager the record registered with
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(OzmStaticModuleInfo_c) == 40);
static_assert(offsetof(OzmStaticModuleInfo_c, pNext) == 8);
static_assert(offsetof(OzmStaticModuleInfo_c, isInitialized) == 16);
static_assert(offsetof(OzmStaticModuleInfo_c, szName) == 24);
#pragma GCC diagnostic pop

// Registration list and initialisation order. The process's manager is constant-initialised, so records
// may register from any static initialiser. Registration runs during static initialisation and
// InitModules / DeInitModules on the thread that starts and stops the engine: no lock.
class OzmModuleManager_c
{
public:
  constexpr OzmModuleManager_c() = default;
  ~OzmModuleManager_c(); // frees the ordered list; the records stay registered with nothing

  static OzmModuleManager_c &GetGlobal();

  void RegisterModule(OzmStaticModuleInfo_c *pModule);
  // Orders every registered module after its dependencies, then calls Init on each in that order.
  // Fatal when a mandatory dependency is not registered or the dependencies form a cycle.
  void InitModules(uint32_t uFlags, const char *szArg1, const char *szArg2);
  void DeInitModules(); // in reverse order of InitModules
  void Forget(OzmStaticModuleInfo_c *pModule);

  int32_t GetOrderedCount() const { return m_nOrderedCount; }
  OzmStaticModuleInfo_c *GetOrderedModule(int32_t nIndex) const; // null outside the list
  OzmStaticModuleInfo_c *GetFirstRegistered() const { return m_pFirst; }

private:
  void AppendOrdered(OzmStaticModuleInfo_c *pModule);

  OzmStaticModuleInfo_c *m_pFirst = nullptr;
  OzmStaticModuleInfo_c **m_ppOrdered = nullptr; // initialisation order
  int32_t m_nOrderedCount = 0;
  int32_t m_nOrderedCapacity = 0;
};

void OzmModuleManager_RegisterModule(OzmStaticModuleInfo_c *pModule);
void OzmModuleManager_InitModules(uint32_t uFlags, const char *szArg1, const char *szArg2);
void OzmModuleManager_DeInitModules();
