// The engine library as its clients see it: loaded by path with dlopen, reached only through its five
// exports and the interfaces handed out by name. This program links nothing of the engine.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "5_ProxyInterface/OzmKavraLibInterfaces.h"

using namespace Ozm::KavraLib;

namespace {

// A work folder of its own before the library is loaded.
struct WorkFolder_s
{
  std::string sPath;
  WorkFolder_s()
  {
    const char *szTmp = getenv("TMPDIR");
    sPath = std::string(szTmp && *szTmp ? szTmp : "/tmp") + "/kb.XXXXXX";
    if (!mkdtemp(sPath.data())) abort();
    setenv("KAVRA3_WORK", sPath.c_str(), 1);
  }
  ~WorkFolder_s()
  {
    std::error_code ec;
    std::filesystem::remove_all(sPath, ec);
  }
} g_oWorkFolder;

struct Library_s
{
  void *pHandle = nullptr;
  Init_t pfnInit = nullptr;
  DeInit_t pfnDeInit = nullptr;
  GetLastError_t pfnGetLastError = nullptr;
  GetOzmInterfaceEnumerator_t pfnGetEnumerator = nullptr;
  GetBuildNumber_t pfnGetBuildNumber = nullptr;

  OzmInterfaceEnumerator *Enumerator() const { return pfnGetEnumerator(); }
  template <typename T> T *Get(const char *szName) const
  {
    return static_cast<T *>(Enumerator()->GetInterface(szName));
  }
};

// Loaded once per process; the engine is never unloaded while its threads may run.
const Library_s &Lib()
{
  static Library_s s_oLib = [] {
    Library_s o;
    o.pHandle = dlopen(KAVRA3_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!o.pHandle) return o;
    o.pfnInit = (Init_t)dlsym(o.pHandle, kExportInit);
    o.pfnDeInit = (DeInit_t)dlsym(o.pHandle, kExportDeInit);
    o.pfnGetLastError = (GetLastError_t)dlsym(o.pHandle, kExportGetLastError);
    o.pfnGetEnumerator = (GetOzmInterfaceEnumerator_t)dlsym(o.pHandle, kExportGetOzmInterfaceEnumerator);
    o.pfnGetBuildNumber = (GetBuildNumber_t)dlsym(o.pHandle, kExportGetBuildNumber);
    return o;
  }();
  return s_oLib;
}

void ExpectLoaded()
{
  ASSERT_NE(Lib().pHandle, nullptr) << dlerror();
  ASSERT_NE(Lib().pfnInit, nullptr);
  ASSERT_NE(Lib().pfnDeInit, nullptr);
  ASSERT_NE(Lib().pfnGetLastError, nullptr);
  ASSERT_NE(Lib().pfnGetEnumerator, nullptr);
  ASSERT_NE(Lib().pfnGetBuildNumber, nullptr);
}

IObjectModel *Model()
{
  return Lib().Get<IObjectModel>("ObjectModelInterface");
}

// Objects of the calling thread by exact type name.
std::map<std::string, int> CountObjectsByType()
{
  std::map<std::string, int> oCounts;
  IObjectModel *p = Model();
  for (int32_t i = 0; i < p->GetThreadObjectCount(); ++i)
    ++oCounts[p->GetThreadObject(i)->GetObjTypeDescriptor()->GetName()];
  return oCounts;
}

IOzmObj *FirstOfType(const char *szType)
{
  IObjectModel *p = Model();
  for (int32_t i = 0; i < p->GetThreadObjectCount(); ++i)
    if (strcmp(p->GetThreadObject(i)->GetObjTypeDescriptor()->GetName(), szType) == 0)
      return p->GetThreadObject(i);
  return nullptr;
}

const char *const c_aszInterfaces[] = {"ProxyConnectionInterface",
                                       "OzmObjTypeEnumerator",
                                       "ProxyBLOBFactory",
                                       "ProxyConnectionStringFactory",
                                       "PluginRegistry",
                                       "KavraLib",
                                       "ObjectModelMetaData",
                                       "ObjectModelInterface",
                                       "VolumeDataAccessInterface",
                                       "DataStoreFormatter",
                                       "VolumeDataStorePrefetchInfo"};

TEST(OzmLibraryBoundary, ExportsAnswerBeforeDuringAndAfterTheEngineRuns)
{
  ExpectLoaded();
  OzmInterfaceEnumerator *pBefore = Lib().Enumerator();
  ASSERT_NE(pBefore, nullptr);
  EXPECT_EQ(Lib().pfnGetBuildNumber(), 704);
  EXPECT_STREQ(Lib().pfnGetLastError(), "");
  EXPECT_EQ(Lib().pfnDeInit(), eAPIResultOK) << "DeInit without Init changes nothing";

  EXPECT_EQ(Lib().pfnInit(0), eAPIResultOK);
  EXPECT_EQ(Lib().Enumerator(), pBefore);
  EXPECT_EQ(Lib().pfnGetBuildNumber(), 704);
  EXPECT_EQ(Lib().pfnDeInit(), eAPIResultOK);
  EXPECT_EQ(Lib().Enumerator(), pBefore);
  EXPECT_EQ(Lib().pfnGetBuildNumber(), 704);
  EXPECT_STREQ(Lib().pfnGetLastError(), "");
}

TEST(OzmLibraryBoundary, InitIsCountedAndTheEngineStopsAtTheLastDeInit)
{
  ExpectLoaded();
  ASSERT_EQ(Lib().pfnInit(2179), eAPIResultOK);
  IOzmObj *pWorkspace = FirstOfType("OzmWorkspace");
  ASSERT_NE(pWorkspace, nullptr);
  const int64_t nWorkspace = pWorkspace->GetScopedID();
  const int32_t nObjects = Model()->GetThreadObjectCount();

  Kavra2 *pKavraLib = Lib().Get<Kavra2>("KavraLib");
  ASSERT_NE(pKavraLib, nullptr);
  EXPECT_EQ(pKavraLib->Init(), eAPIResultOK);
  EXPECT_EQ(Model()->GetThreadObjectCount(), nObjects) << "a second Init only counts";
  EXPECT_EQ(pKavraLib->DeInit(), eAPIResultOK);
  EXPECT_EQ(Model()->GetObjectByID(nWorkspace), pWorkspace) << "one Init is still open";

  EXPECT_EQ(Lib().pfnDeInit(), eAPIResultOK);
  EXPECT_EQ(Model()->GetObjectByID(nWorkspace), nullptr);
  EXPECT_EQ(Lib().Get<ProxyConnectionInterface>("ProxyConnectionInterface")->IsShuttingDown(), true);
  EXPECT_EQ(Lib().pfnDeInit(), eAPIResultOK) << "a surplus DeInit does nothing";

  // No second life in one process: refused with a text, not half started.
  EXPECT_EQ(Lib().pfnInit(0), eAPIResultFatalError);
  EXPECT_STRNE(Lib().pfnGetLastError(), "");
}

TEST(OzmLibraryBoundary, EnumeratorServesElevenInterfacesByExactName)
{
  ExpectLoaded();
  ASSERT_EQ(Lib().pfnInit(0), eAPIResultOK);
  std::map<std::string, void *> oMain;
  for (const char *szName : c_aszInterfaces) {
    void *p = Lib().Enumerator()->GetInterface(szName);
    EXPECT_NE(p, nullptr) << szName;
    EXPECT_EQ(Lib().Enumerator()->GetInterface(szName), p) << szName << ": the same object every time";
    oMain[szName] = p;
  }
  for (const char *szName :
       {"proxyconnectioninterface", "KAVRALIB", "ObjectModelinterface", "", "Kavra", "x"})
    EXPECT_EQ(Lib().Enumerator()->GetInterface(szName), nullptr) << "\"" << szName << "\"";
  EXPECT_EQ(Lib().Enumerator()->GetInterface(nullptr), nullptr);

  // Another thread gets its own connection and object model; the rest is process-wide.
  std::map<std::string, void *> oOther;
  std::thread([&] {
    for (const char *szName : c_aszInterfaces)
      oOther[szName] = Lib().Enumerator()->GetInterface(szName);
  }).join();
  for (const char *szName : c_aszInterfaces) {
    const bool isPerThread =
        strcmp(szName, "ProxyConnectionInterface") == 0 || strcmp(szName, "ObjectModelInterface") == 0;
    EXPECT_NE(oOther[szName], nullptr) << szName;
    if (isPerThread)
      EXPECT_NE(oOther[szName], oMain[szName]) << szName;
    else
      EXPECT_EQ(oOther[szName], oMain[szName]) << szName;
  }
  EXPECT_EQ(Lib().pfnDeInit(), eAPIResultOK);
}

TEST(OzmLibraryBoundary, TypeDescriptorsAndTheTypeEnumeratorFindTypesByName)
{
  ExpectLoaded();
  ASSERT_EQ(Lib().pfnInit(0), eAPIResultOK);
  IObjectModel *pModel = Model();
  const IObjectTypeDescriptor *pNamed = pModel->FindObjectTypeDescriptor("OzmNamedObject");
  ASSERT_NE(pNamed, nullptr);
  EXPECT_STREQ(pNamed->GetName(), "OzmNamedObject");
  EXPECT_EQ(pNamed->GetTypeID(), 352);
  EXPECT_EQ(pModel->GetObjectTypeDescriptor(352), pNamed);
  EXPECT_EQ(pModel->FindObjectTypeDescriptorW(u"OzmNamedObject"), pNamed);
  EXPECT_EQ(pModel->FindObjectTypeDescriptor("ozmnamedobject"), nullptr);
  EXPECT_EQ(pModel->FindObjectTypeDescriptor(nullptr), nullptr);
  const std::u16string sLong(300, u'A');
  EXPECT_EQ(pModel->FindObjectTypeDescriptorW(sLong.c_str()), nullptr) << "longer than the name buffer";

  OzmObjTypeEnumerator *pTypes = Lib().Get<OzmObjTypeEnumerator>("OzmObjTypeEnumerator");
  ProxyConnectionStringFactory *pStrings =
      Lib().Get<ProxyConnectionStringFactory>("ProxyConnectionStringFactory");
  EXPECT_EQ(pTypes->GetObjectTypeCount(), pModel->GetObjectTypeCount());
  EXPECT_TRUE(pTypes->IsKindOf("OzmWorkspace", "OzmNamedObject"));
  EXPECT_FALSE(pTypes->IsKindOf("OzmNamedObject", "OzmWorkspace"));
  EXPECT_FALSE(pTypes->IsKindOf("NoSuchType", "OzmObj"));
  EXPECT_GT(pTypes->HashName("OzmObjTypeEnumerator"), 0);
  EXPECT_EQ(pTypes->HashName(nullptr), 0);
  ProxyConnectionString *pName = pStrings->CreateString();
  ProxyConnectionString *pBase = pStrings->CreateString();
  pTypes->GetObjectTypeNames(pName, pBase, 352);
  EXPECT_STREQ(pName->GetContents(), "OzmNamedObject");
  EXPECT_STREQ(pBase->GetContents(), "OzmSceneObject");
  pTypes->GetObjectTypeNames(pName, pBase, pTypes->GetObjectTypeCount());
  EXPECT_TRUE(pName->IsEmpty() && pBase->IsEmpty()) << "past the end both are cleared";
  pName->Release();
  pBase->Release();
  EXPECT_EQ(Lib().pfnDeInit(), eAPIResultOK);
}

int g_nDeleted = 0;
void CountDelete(void *pData)
{
  ++g_nDeleted;
  free(pData);
}

TEST(OzmLibraryBoundary, BLOBAndStringFactoriesWork)
{
  ExpectLoaded();
  ASSERT_EQ(Lib().pfnInit(0), eAPIResultOK);
  ProxyBLOBFactory *pBLOBs = Lib().Get<ProxyBLOBFactory>("ProxyBLOBFactory");
  char aBytes[4] = {1, 2, 3, 4};
  ProxyBLOB *pOver = pBLOBs->CreateBLOB(aBytes, 4);
  EXPECT_EQ(pOver->GetAllocatedSize(), 4);
  EXPECT_EQ(pOver->GetBuffer(), aBytes) << "the caller's buffer is not copied";
  ProxyBLOB *pClone = pBLOBs->CloneBLOB(pOver);
  ASSERT_EQ(pClone->GetAllocatedSize(), 4);
  EXPECT_EQ(memcmp(pClone->GetBuffer(), aBytes, 4), 0);
  ProxyBLOB *pEmpty = pBLOBs->CreateEmptyBLOB();
  EXPECT_EQ(pEmpty->GetAllocatedSize(), 0);
  ProxyBLOB *pOwned = pBLOBs->CreateBLOBWithDeleter(calloc(8, 1), 8, &CountDelete);
  ProxyBLOB *pKept = pBLOBs->CreateBLOBWithDeleter(calloc(8, 1), 8, &CountDelete);
  pOwned->LockBuffer(); // deleted while locked: unlocked first
  pBLOBs->DeleteBLOB(pOwned);
  EXPECT_EQ(g_nDeleted, 1);
  pBLOBs->DeleteBLOB(pOver);
  pBLOBs->DeleteBLOB(pClone);
  pBLOBs->DeleteBLOB(pEmpty);
  (void)pKept; // never deleted: released by the final DeInit

  ProxyConnectionString *p =
      Lib().Get<ProxyConnectionStringFactory>("ProxyConnectionStringFactory")->CreateString();
  EXPECT_TRUE(p->IsEmpty());
  EXPECT_EQ(p->GetContentsW()[0], 0);
  p->SetContents("ab\xE9");
  EXPECT_EQ(p->GetLength(), 3);
  const char16_t *pWide = p->GetContentsW();
  EXPECT_EQ(pWide[0], u'a');
  EXPECT_EQ(pWide[2], (char16_t)0xFFE9) << "bytes widen as signed values";
  EXPECT_EQ(pWide[3], 0);
  const std::u16string sWide(pWide);
  p->Clear();
  p->SetContentsW(sWide.c_str());
  EXPECT_STREQ(p->GetContents(), "ab\xE9");
  p->Release();

  EXPECT_EQ(Lib().pfnDeInit(), eAPIResultOK);
  EXPECT_EQ(g_nDeleted, 2);
}

TEST(OzmLibraryBoundary, InitBuildsOneWorkspaceSceneProjectCameraAndCommandStack)
{
  ExpectLoaded();
  ASSERT_EQ(Lib().pfnInit(0), eAPIResultOK);
  std::map<std::string, int> oCounts = CountObjectsByType();
  for (const char *szType : {"OzmWorkspace", "OzmCommandStack", "OzmScene", "OzmProject", "OzmCamera"})
    EXPECT_EQ(oCounts[szType], 1) << szType;
  IOzmObj *pWorkspace = FirstOfType("OzmWorkspace");
  IOzmObj *pScene = FirstOfType("OzmScene");
  IOzmObj *pProject = FirstOfType("OzmProject");
  ASSERT_TRUE(pWorkspace && pScene && pProject);
  EXPECT_EQ(pWorkspace->GetParent(), nullptr);
  EXPECT_EQ(FirstOfType("OzmCommandStack")->GetParent(), pWorkspace);
  EXPECT_EQ(pScene->GetParent(), pWorkspace);
  EXPECT_EQ(pProject->GetParent(), pScene);
  EXPECT_EQ(FirstOfType("OzmCamera")->GetParent(), pProject);

  // The client's processing step runs on the engine's main thread.
  ProxyConnectionInterface *pConnection = Lib().Get<ProxyConnectionInterface>("ProxyConnectionInterface");
  EXPECT_EQ(pConnection->Process(0), 0);
  EXPECT_FALSE(pConnection->ProcessCheckFatal());
  EXPECT_EQ(Lib().pfnDeInit(), eAPIResultOK);
}

TEST(OzmLibraryBoundary, AnAttachedClientThreadHasItsOwnObjectSpace)
{
  ExpectLoaded();
  ASSERT_EQ(Lib().pfnInit(0), eAPIResultOK);
  const int64_t nMainThread = Model()->GetCurrentThreadID();
  EXPECT_EQ(Model()->GetMainThreadID(), nMainThread);
  int64_t nOtherThread = 0, nMainSeenThere = 0;
  bool isCreated = false;
  std::thread([&] {
    ProxyConnectionInterface *pConnection = Lib().Get<ProxyConnectionInterface>("ProxyConnectionInterface");
    pConnection->AttachThread();
    IObjectModel *pModel = Model();
    nOtherThread = pModel->GetCurrentThreadID();
    nMainSeenThere = pModel->GetMainThreadID();
    IOzmObj *pObj = pModel->CreateObject(pModel->FindObjectTypeDescriptor("OzmNamedObject"), nullptr, -1, 0);
    isCreated = pObj && pObj->GetThreadID() == nOtherThread;
    pConnection->Process(0);
    pConnection->DetachThread();
  }).join();
  EXPECT_NE(nOtherThread, 0);
  EXPECT_NE(nOtherThread, nMainThread);
  EXPECT_EQ(nMainSeenThere, nMainThread);
  EXPECT_TRUE(isCreated);
  EXPECT_EQ(Lib().pfnDeInit(), eAPIResultOK);
}

// A client sink as the proxy library keeps one: after every processing step it announces a change of the
// object's name, and it counts the events it is told about.
class CountingSink_c final : public ProxyEventSink
{
public:
  void OnEvent(int64_t nContextID, int64_t nSubscriptionID) override
  {
    ++nEvents;
    nLastContextID = nContextID;
    nLastSubscriptionID = nSubscriptionID;
  }
  void OnLastError(const char *) override {}
  void RunHandlerList1() override
  {
    if (!pTarget || Model()->CheckSubObjWrite(pTarget, pName)) return;
    Model()->NotifySubObjChanged(pTarget, pName, false);
  }
  bool QueryHandlerList4() override { return false; }
  bool IsBusy() override { return false; }
  void RunHandlerList2() override {}
  void RunHandlerList3(int32_t) override {}

  IOzmObj *pTarget = nullptr;
  const IPropertyDescriptor *pName = nullptr;
  int32_t nEvents = 0;
  int64_t nLastContextID = -1, nLastSubscriptionID = -1;
};

TEST(OzmLibraryBoundary, ASubscribedSinkCountsTheEventsOfEveryProcessingStep)
{
  ExpectLoaded();
  ASSERT_EQ(Lib().pfnInit(0), eAPIResultOK);
  ProxyConnectionInterface *pConnection = Lib().Get<ProxyConnectionInterface>("ProxyConnectionInterface");
  const IObjectTypeDescriptor *pType = Model()->FindObjectTypeDescriptor("OzmNamedObject");
  ASSERT_NE(pType, nullptr);
  IOzmObj *pObj = Model()->CreateObject(pType, nullptr, -1, 0);
  ASSERT_NE(pObj, nullptr);
  CountingSink_c oSink;
  oSink.pTarget = pObj;
  oSink.pName = pType->FindProperty("Name");
  ASSERT_NE(oSink.pName, nullptr);
  pConnection->AddEventSink(&oSink);

  int64_t nSubscription = -2;
  pConnection->SubscribeEvent("SubObjChanged", nullptr, pObj->GetScopedID(), nullptr, &nSubscription, 0);
  ASSERT_GT(nSubscription, 0);
  for (int32_t nStep = 1; nStep <= 3; ++nStep) {
    pConnection->Process(0);
    EXPECT_EQ(oSink.nEvents, nStep);
    EXPECT_EQ(oSink.nLastSubscriptionID, nSubscription);
    EXPECT_GT(oSink.nLastContextID, 0);
  }
  // Deleting the subscription ends the delivery.
  pConnection->DeleteObject(nSubscription);
  pConnection->Process(0);
  EXPECT_EQ(oSink.nEvents, 3);

  oSink.pTarget = nullptr;
  pConnection->RemoveEventSink(&oSink);
  EXPECT_EQ(Lib().pfnDeInit(), eAPIResultOK);
}

TEST(OzmLibraryBoundary, AFatalErrorInAnInterfaceCallIsCaughtWithTheLastErrorText)
{
  ExpectLoaded();
  ASSERT_EQ(Lib().pfnInit(0), eAPIResultOK);
  ProxyBLOBFactory *pBLOBs = Lib().Get<ProxyBLOBFactory>("ProxyBLOBFactory");
  DataStoreFormatter *pFormatter = Lib().Get<DataStoreFormatter>("DataStoreFormatter");
  int64_t anOffsets[1] = {64};
  int32_t anLengths[2] = {8, 8}; // one offset, two lengths: a malformed table
  ProxyBLOB *pOut = pBLOBs->CreateEmptyBLOB();
  ProxyBLOB *pOffsets = pBLOBs->CreateBLOB(anOffsets, sizeof anOffsets);
  ProxyBLOB *pLengths = pBLOBs->CreateBLOB(anLengths, sizeof anLengths);
  ProxyBLOB *pMetadata = pBLOBs->CreateEmptyBLOB();
  bool isCaught = false;
  try {
    pFormatter->FormatChunkTable(pOut, pOffsets, pLengths, pMetadata, 4);
  } catch (const FatalException &e) {
    isCaught = true;
    EXPECT_NE(strstr(e.GetText(), "offset and length arrays differ in length"), nullptr) << e.GetText();
    EXPECT_STREQ(Lib().pfnGetLastError(), e.GetText());
  }
  EXPECT_TRUE(isCaught);
  // The engine goes on answering; every later result reports the fatal error, whose text stays.
  EXPECT_NE(Model()->FindObjectTypeDescriptor("OzmNamedObject"), nullptr);
  EXPECT_EQ(Lib().pfnInit(0), eAPIResultFatalError);
  EXPECT_EQ(Lib().pfnDeInit(), eAPIResultFatalError);
  EXPECT_EQ(Lib().pfnDeInit(), eAPIResultFatalError);
  EXPECT_NE(strstr(Lib().pfnGetLastError(), "offset and length arrays differ in length"), nullptr);
}

// The dynamic symbol table: the five functions, and as data only what catching the fatal exception needs
// (its type information and type name).
TEST(OzmLibraryBoundary, LibraryExportsOnlyTheFiveFunctions)
{
  const std::string sCommand = std::string(KAVRA3_NM) + " -D --defined-only " + KAVRA3_LIBRARY_PATH;
  FILE *pPipe = popen(sCommand.c_str(), "r");
  ASSERT_NE(pPipe, nullptr);
  std::set<std::string> oFunctions, oData;
  char aLine[1024];
  while (fgets(aLine, sizeof aLine, pPipe)) {
    char aAddress[64], aType[8], aName[900];
    if (sscanf(aLine, "%63s %7s %899s", aAddress, aType, aName) != 3) continue;
    const char c = aType[0];
    (c == 'T' || c == 't' || c == 'W' || c == 'w' || c == 'i' ? oFunctions : oData).insert(aName);
  }
  ASSERT_EQ(pclose(pPipe), 0);
  EXPECT_EQ(oFunctions, (std::set<std::string>{"GetBuildNumber", "GetOzmInterfaceEnumerator", kExportInit,
                                               kExportDeInit, kExportGetLastError}));
  EXPECT_EQ(oData, (std::set<std::string>{"_ZTIN3Ozm8KavraLib14FatalExceptionE",
                                          "_ZTSN3Ozm8KavraLib14FatalExceptionE"}));
}

} // namespace
