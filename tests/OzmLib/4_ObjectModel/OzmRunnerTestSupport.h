#pragma once
// Shared by the tests of the test runner, menus and profile objects: the object model started with an
// object table on the test's thread and the type ids 28 to 457 registered in their fixed order, with the
// real steps that exist today and stand-ins for the others. The thread object (id 1000003) is made before
// the runner's step, as the engine's thread start does.

#include "OzmObjModelTestSupport.h"

#include <sstream>
#include <string>
#include <vector>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmAtomicSubObj.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmECGetOzmSubObjInterface.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmECProxySubscriptionChange.h"
#include "4_ObjectModel/OzmECStrongObjRefList.h"
#include "4_ObjectModel/OzmECSubscribe.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmMenu.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjFunctions.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmObjTypeStandIn.h"
#include "4_ObjectModel/OzmProfileObj.h"
#include "4_ObjectModel/OzmStringSubObj.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmTest.h"
#include "4_ObjectModel/OzmTestRunner.h"
#include "4_ObjectModel/OzmTimeSubObj.h"
#include "common/OzmTestSupport.h"

class OzmRunnerTest : public OzmObjModelTest
{
protected:
  static constexpr int64_t c_nThreadID = 4545;

  void SetUp() override
  {
    OzmObjModelTest::SetUp();
    OzmObjList_CreateThreadTable(c_nThreadID);
  }
  void TearDown() override
  {
    OzmObjList_DestroyThreadTable();
    if (OzmObjModel_GetRegistry()) {
      OzmMenuContainer_UnregisterType();
      OzmMenuSeparator_UnregisterType();
      OzmMenuAction_UnregisterType();
      OzmTestRunner_UnregisterType();
      OzmTest_UnregisterTypes();
      OzmProfileItemObj_UnregisterType();
      OzmProfileObj_UnregisterType();
    }
    OzmObjModelTest::TearDown();
  }

  // Ids 28 to 318; with isThreadObj the thread object of the calling thread.
  static void RegisterUpToTheTests(bool isThreadObj = true)
  {
    OzmObjModel_RegisterBaseLibraryTypeRange(28, 318);
    if (isThreadObj)
      OzmObj_Create(nullptr, OzmObjType_FindIDByName("OzmObjThread", 0),
                    {.nObjectID = OZMTESTRUNNER_THREAD_OBJ_ID, .isNotify = false});
  }
  // Ids 319 to 457.
  static void RegisterFromTheTests()
  {
    OzmObjModel_RegisterBaseLibraryTypeRange(319, 330);
    OzmObjTypeStandIn_RegisterRange(331, OZMSTANDIN_LAST_ID);
  }
  static void RegisterAll()
  {
    RegisterUpToTheTests();
    RegisterFromTheTests();
  }

  static std::string NameOf(uint16_t uTypeID)
  {
    const OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
    return pType ? pType->GetName() : "<none>";
  }
  static const OzmObjType_c *TypeNamed(const char *szName)
  {
    return OzmObjType_GetObjType(OzmObjType_FindIDByName(szName, 0));
  }
  // "name kind flags category display-name" for every member a type registered itself, in order.
  static std::vector<std::string> OwnMembers(const char *szType)
  {
    const OzmObjType_c *pType = TypeNamed(szType);
    std::vector<std::string> v;
    for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
      const OzmSubObjType_c *p = pType->GetSubObj(i);
      if (p->GetOwnerTypeID() != pType->GetTypeID()) continue;
      v.push_back(std::string(p->GetInternalName()) + " " + NameOf(p->GetTypeID()) + " " +
                  std::to_string(p->GetFlags()) + " " +
                  OzmObjModel_GetOzmSubObjCategory(p->GetCategory())->szInternalName + " \"" +
                  p->GetDisplayName() + "\"");
    }
    return v;
  }
  static std::string Text(const OzmString_c &r) { return r.GetNonNullBuffer(); }
};
