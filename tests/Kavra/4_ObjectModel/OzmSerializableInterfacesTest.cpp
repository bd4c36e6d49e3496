// The serializable-object interfaces as a client reaches them through the object-model interface: their
// slot order, the neutral answers and exceptions without an object, the modified and persisted tests over
// ancestors and member lists, wide-text paths, and loads that mark the object modified only on success.

#include "5_ProxyInterface/OzmSerializableInterfaces.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmObjectModelInterface.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSceneObjPersistence.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "common/OzmTestSupport.h"
#include "common/OzmVTableSlot.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using namespace Ozm::KavraLib;
using OzmTest::SlotOf;

namespace {

std::string Cause(IOzmObj *pResult)
{
  auto *p = static_cast<OzmObj_c *>(pResult);
  if (!p) return "";
  if (!OzmObj_IsKindOf(p, OzmECException_c::GetStaticOzmObjType())) return "(object)";
  std::string s = static_cast<OzmECException_c *>(p)->cCause.GetNonNullBuffer();
  static_cast<OzmEC_c *>(p)->Release();
  return s;
}

// A named object with a further object list, whose objects count for the modified test.
class SerTestFolder_c : public OzmObj_tc<SerTestFolder_c, OzmNamedObj_c>
{
public:
  SerTestFolder_c() { lpcItems.SetOwner(this); }
  OzmStrongObjRefList_c lpcItems;
};

class OzmSerializableInterfacesTest : public testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    uFolder = OzmObj_RegisterClass<SerTestFolder_c, OzmNamedObj_c>("SerIfTestFolder", "OzmNamedObject",
                                                                   "Folder", "Folders", "", nullptr);
    OzmObjType_AddSubObj("SerIfTestFolder", "OzmStrongObjRefGrowingList",
                         (int32_t)offsetof(SerTestFolder_c, lpcItems), "lpcItems", "Items", "", 0, "Data",
                         nullptr, nullptr);
    OzmObjType_GetObjType(uFolder)->SetTextCreatableBase(true);
    uNamed = OzmObjType_FindIDByName("OzmNamedObject", 1);
    IObjectModel *pModel = ObjectModelInterfaceImpl::GetThreadInstance();
    pObject = pModel->GetStandAloneSerializableObjectInterface();
    pManager = pModel->GetSerializableManager();
    pSession = pModel->GetSerializableSessionManager();
    sFolder = OzmTest::MakeTempFolder("SerializableInterfaces");
  }
  void TearDown() override
  {
    for (int64_t nID : {21000, 21010})
      OzmObj_DeleteOzmObjByID(nID, 0);
    OzmObjType_UnregisterByName("SerIfTestFolder", 0);
    KavraModule_c::Stop();
  }
  SerTestFolder_c *Folder(OzmObj_c *pOwner, int64_t nID)
  {
    return static_cast<SerTestFolder_c *>(
        OzmObj_Create(pOwner, uFolder, {.nObjectID = nID, .isNotify = false}));
  }
  OzmNamedObj_c *Item(SerTestFolder_c *pOwner, int64_t nID, const char *szName)
  {
    auto *p = static_cast<OzmNamedObj_c *>(OzmObj_Create(
        pOwner, uNamed, {.pContainer = &pOwner->lpcItems, .nObjectID = nID, .isNotify = false}));
    p->cName.Assign(szName);
    return p;
  }
  uint16_t uFolder = 0, uNamed = 0;
  IStandAloneSerializableObject *pObject = nullptr;
  ISerializableManager *pManager = nullptr;
  ISerializableSessionManager *pSession = nullptr;
  std::string sFolder;
};

TEST(OzmSerializableInterfaceSlots, OperationsKeepTheirOrder)
{
  struct Slot_s
  {
    const char *szName;
    int nSlot, nPosition;
  };
#define SLOT(cls, op, n)                                                                                     \
  {                                                                                                          \
#cls "::" #op, SlotOf(&cls::op), n                                                                       \
  }
  const Slot_s aSlots[] = {
      SLOT(ISerializableObject, IsModified, 1),
      SLOT(ISerializableObject, SetModified, 2),
      SLOT(ISerializableObject, IsPersistedRecursive, 3),
      SLOT(ISerializableObject, SetIsPersisted, 4),
      SLOT(ISerializableObject, IsPersistenceDisabledInternally, 5),
      SLOT(ISerializableObject, GetAuxiliaryFlag, 6),
      SLOT(ISerializableObject, SetAuxiliaryFlag, 7),
      SLOT(IStandAloneSerializableObject, GetSerializationName, 8),
      SLOT(IStandAloneSerializableObject, SetSerializationNameW, 9),
      SLOT(IStandAloneSerializableObject, SetSerializationName, 10),
      SLOT(IStandAloneSerializableObject, GetSerializationDirectory, 11),
      SLOT(IStandAloneSerializableObject, SaveToDirectoryW, 12),
      SLOT(IStandAloneSerializableObject, SaveToDirectory, 13),
      SLOT(IStandAloneSerializableObject, SaveCopyToDirectoryW, 14),
      SLOT(IStandAloneSerializableObject, SaveCopyToDirectory, 15),
      SLOT(IStandAloneSerializableObject, Save, 16),
      SLOT(IStandAloneSerializableObject, SaveWithModeFalse, 17),
      SLOT(IStandAloneSerializableObject, SaveWithModeTrue, 18),
      SLOT(IStandAloneSerializableObject, LoadW, 19),
      SLOT(IStandAloneSerializableObject, Load, 20),
      SLOT(IStandAloneSerializableObject, ReloadFromW, 21),
      SLOT(IStandAloneSerializableObject, ReloadFrom, 22),
      SLOT(ISerializableManager, LoadChildW, 1),
      SLOT(ISerializableManager, LoadChild, 2),
      SLOT(ISerializableSessionManager, LoadW, 1),
      SLOT(ISerializableSessionManager, Load, 2),
  };
#undef SLOT
  for (const Slot_s &r : aSlots)
    EXPECT_EQ(r.nSlot, r.nPosition + 1) << r.szName;
}

TEST_F(OzmSerializableInterfacesTest, WithoutAnObjectTheAnswersAreNeutralOrExceptions)
{
  ASSERT_TRUE(pObject && pManager && pSession);
  EXPECT_EQ(ObjectModelInterfaceImpl::GetThreadInstance()->GetSerializableObjectInterface(),
            static_cast<ISerializableObject *>(pObject));
  EXPECT_TRUE(pObject->IsModified(nullptr));
  EXPECT_TRUE(pObject->IsPersistedRecursive(nullptr));
  EXPECT_FALSE(pObject->IsPersistenceDisabledInternally(nullptr));
  EXPECT_TRUE(pObject->GetAuxiliaryFlag(nullptr));
  pObject->SetModified(nullptr, true);
  pObject->SetSerializationName(nullptr, "x");
  EXPECT_STREQ(pObject->GetSerializationName(nullptr), "");
  EXPECT_STREQ(pObject->GetSerializationDirectory(nullptr), "");
  EXPECT_EQ(pObject->ReloadFrom(nullptr, "/tmp"), nullptr);

  const std::pair<IOzmObj *, const char *> aCases[] = {
      {pObject->SaveToDirectory(nullptr, "/tmp", true), "SERIALIZATION:no object"},
      {pObject->SaveCopyToDirectoryW(nullptr, u"/tmp", true), "SERIALIZATION:no object"},
      {pObject->Save(nullptr), "SERIALIZATION:no object"},
      {pObject->SaveWithModeFalse(nullptr), "DESERIALIZATION:no object"},
      {pObject->SaveWithModeTrue(nullptr), "DESERIALIZATION:no object"},
      {pObject->LoadW(nullptr, u"/tmp/x.osf"), "DESERIALIZATION:no object"},
      {pManager->LoadChild(nullptr, "/tmp/x.osf", false), "DESERIALIZATION:no parent"},
      {pManager->LoadChildW(nullptr, u"/tmp/x.osf", false), "DESERIALIZATION:no parent"},
      {pSession->Load(nullptr, "/tmp/x.osf", false),
       "ISerializableSessionManager::Load() : Illegal parent object"},
  };
  for (const auto &[pResult, szCause] : aCases)
    EXPECT_EQ(Cause(pResult), szCause);
}

// Modified counts only while the object and its ancestors are persisted; the first object list (the
// children) does not take part, the further lists do, in both directions.
TEST_F(OzmSerializableInterfacesTest, ModifiedFollowsAncestorsAndFurtherObjectLists)
{
  SerTestFolder_c *pRoot = Folder(nullptr, 21000);
  SerTestFolder_c *pFolder = Folder(pRoot, 21001);
  OzmNamedObj_c *pItem = Item(pFolder, 21002, "item");
  auto *pChild = static_cast<OzmNamedObj_c *>(OzmObj_Create(pFolder, uNamed, {.nObjectID = 21003}));

  pObject->SetModified(pFolder, false);
  EXPECT_FALSE(pFolder->isModified);
  EXPECT_FALSE(pItem->isModified);
  EXPECT_TRUE(pChild->isModified); // held only in the child list
  EXPECT_FALSE(pObject->IsModified(pFolder));

  pItem->SetModified(true);
  EXPECT_TRUE(pObject->IsModified(pFolder));
  pObject->SetIsPersisted(pRoot, false);
  EXPECT_FALSE(pObject->IsModified(pFolder));
  EXPECT_FALSE(pObject->IsPersistedRecursive(pFolder));
  pObject->SetIsPersisted(pRoot, true);
  EXPECT_TRUE(pObject->IsPersistedRecursive(pFolder));

  EXPECT_FALSE(pObject->GetAuxiliaryFlag(pItem));
  pObject->SetAuxiliaryFlag(pItem, true);
  EXPECT_TRUE(pObject->GetAuxiliaryFlag(pItem));
  EXPECT_FALSE(pObject->GetAuxiliaryFlag(pFolder));
  pObject->SetAuxiliaryFlag(pItem, false);
  EXPECT_FALSE(pObject->GetAuxiliaryFlag(pItem));

  EXPECT_FALSE(pObject->IsPersistenceDisabledInternally(pItem));
  pItem->MarkAsInternalChild();
  EXPECT_TRUE(pObject->IsPersistenceDisabledInternally(pItem));
}

// Saved through the wide-text form, loaded back as a child through the manager: the owner is marked
// modified. A load that fails answers its exception and leaves the flag alone.
TEST_F(OzmSerializableInterfacesTest, SaveAndLoadThroughTheInterfaces)
{
  SerTestFolder_c *pRoot = Folder(nullptr, 21000);
  SerTestFolder_c *pSource = Folder(pRoot, 21001);
  pObject->SetSerializationNameW(pSource, u"Wells\u00e9");
  EXPECT_STREQ(pObject->GetSerializationName(pSource), "Wells\xc3\xa9");
  pObject->SetSerializationName(pSource, "Wells");

  const std::u16string sWide(sFolder.begin(), sFolder.end());
  ASSERT_EQ(Cause(pObject->SaveToDirectoryW(pSource, sWide.c_str(), true)), "");
  EXPECT_EQ(pObject->GetSerializationDirectory(pSource), sFolder);
  const std::string sPath = sFolder + "/Wells.osf";
  // A second save to the same folder is refused (the existing file stays).
  EXPECT_NE(Cause(pObject->SaveToDirectory(pSource, sFolder.c_str(), true)), "");

  OzmObj_DeleteOzmObjByID(21000, 0); // the saved object is made anew by the load
  SerTestFolder_c *pTarget = Folder(nullptr, 21010);
  pTarget->SetModified(false);
  EXPECT_NE(Cause(pManager->LoadChild(&pTarget->lpcItems, (sFolder + "/missing.osf").c_str(), false)), "");
  EXPECT_FALSE(pTarget->isModified);
  IOzmObj *pLoaded = pManager->LoadChild(&pTarget->lpcItems, sPath.c_str(), false);
  ASSERT_EQ(Cause(pLoaded), "(object)");
  EXPECT_EQ(pTarget->lpcItems.GetNumObjs(), 1);
  EXPECT_EQ(pTarget->lpcItems.GetObjAt(0)->GetOzmObjID(), 21001);
  EXPECT_TRUE(pTarget->isModified);

  pTarget->SetModified(false);
  EXPECT_NE(Cause(pObject->Load(pTarget, (sFolder + "/missing.osf").c_str())), "");
  EXPECT_FALSE(pTarget->isModified);
  EXPECT_EQ(Cause(pSession->Load(pTarget, sPath.c_str(), false)),
            "ISerializableSessionManager::Load() : Illegal parent object");
}

} // namespace
