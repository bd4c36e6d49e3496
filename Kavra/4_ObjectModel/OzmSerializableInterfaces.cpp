// The process-wide serializable-object interfaces: argument checks, wide-text conversion and the
// "modified" marking around the scene object's save and load commands.
#include "5_ProxyInterface/OzmSerializableInterfaces.h"

#include "2_SceneObjects/OzmSceneObj.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmSceneObjPersistence.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

using namespace Ozm::KavraLib;

namespace {

// The object base has no field of its own for the auxiliary flag yet: it lives in a bit of the object's
// flags that no other part of the engine uses.
constexpr uint32_t c_uAuxiliaryFlag = 0x40000000u;
static_assert((OZMOBJ_INITIAL_FLAGS & c_uAuxiliaryFlag) == 0);

OzmObj_c *AsObj(IOzmObj *pObj)
{
  return static_cast<OzmObj_c *>(pObj);
}

OzmSceneObj_c *AsSceneObj(IOzmObj *pObj)
{
  return dynamic_cast<OzmSceneObj_c *>(AsObj(pObj));
}

bool IsException(const OzmObj_c *pResult)
{
  return pResult && OzmObj_IsKindOf(pResult, OzmECException_c::GetStaticOzmObjType());
}

IOzmObj *NoObjectSave()
{
  return OzmECException_c::CreateSerialization("no object");
}

IOzmObj *NoObjectLoad()
{
  return OzmECException_c::CreateDeserialization("no object", -1);
}

IOzmObj *NotSceneObject(bool isLoad, const OzmObj_c *pObj)
{
  return isLoad ? static_cast<IOzmObj *>(OzmECException_c::CreateDeserialization(
                      "the object cannot be saved or loaded", pObj->GetOzmObjID()))
                : OzmECException_c::CreateWithKind("SERIALIZATION", "the object cannot be saved or loaded",
                                                   pObj->GetOzmObjID());
}

class SerializableObjectImpl_c : public IStandAloneSerializableObject
{
public:
  bool IsModified(IOzmObj *pObj) override { return !pObj || AsObj(pObj)->IsModifiedRecursive(true); }
  void SetModified(IOzmObj *pObj, bool isModified) override
  {
    if (pObj) AsObj(pObj)->SetModifiedRecursive(isModified);
  }
  bool IsPersistedRecursive(IOzmObj *pObj) override { return !pObj || AsObj(pObj)->IsPersistentInTree(); }
  void SetIsPersisted(IOzmObj *pObj, bool isPersisted) override
  {
    if (pObj) AsObj(pObj)->isPersistent = isPersisted ? 1 : 0;
  }
  // Internal children are never saved.
  bool IsPersistenceDisabledInternally(IOzmObj *pObj) override
  {
    return pObj && AsObj(pObj)->isInternalChild != 0;
  }
  bool GetAuxiliaryFlag(IOzmObj *pObj) override { return !pObj || (AsObj(pObj)->uFlags & c_uAuxiliaryFlag); }
  void SetAuxiliaryFlag(IOzmObj *pObj, bool isFlag) override
  {
    if (!pObj) return;
    OzmObj_c *p = AsObj(pObj);
    p->uFlags = isFlag ? (p->uFlags | c_uAuxiliaryFlag) : (p->uFlags & ~c_uAuxiliaryFlag);
  }

  const char *GetSerializationName(IOzmObj *pObj) override
  {
    const OzmSceneObj_c *p = AsSceneObj(pObj);
    return p ? p->GetSerializationInfo().cSerializationName.GetNonNullBuffer() : "";
  }
  void SetSerializationNameW(IOzmObj *pObj, const char16_t *wszName) override
  {
    const OzmString_c cName(wszName ? wszName : u"");
    SetSerializationName(pObj, cName.GetNonNullBuffer());
  }
  void SetSerializationName(IOzmObj *pObj, const char *szName) override
  {
    if (OzmSceneObj_c *p = AsSceneObj(pObj)) p->GetSerializationInfo().cSerializationName.Assign(szName);
  }
  const char *GetSerializationDirectory(IOzmObj *pObj) override
  {
    const OzmSceneObj_c *p = AsSceneObj(pObj);
    return p ? p->GetSerializationInfo().cSerializationDirectory.GetNonNullBuffer() : "";
  }
  IOzmObj *SaveToDirectoryW(IOzmObj *pObj, const char16_t *wszFolder, bool isWriteAll) override
  {
    const OzmString_c cFolder(wszFolder ? wszFolder : u"");
    return SaveToDirectory(pObj, cFolder.GetNonNullBuffer(), isWriteAll);
  }
  IOzmObj *SaveToDirectory(IOzmObj *pObj, const char *szFolder, bool isWriteAll) override
  {
    if (!pObj) return NoObjectSave();
    OzmSceneObj_c *p = AsSceneObj(pObj);
    return p ? p->SaveToDirectory(szFolder, isWriteAll, false, true) : NotSceneObject(false, AsObj(pObj));
  }
  IOzmObj *SaveCopyToDirectoryW(IOzmObj *pObj, const char16_t *wszFolder, bool isForceMembers) override
  {
    const OzmString_c cFolder(wszFolder ? wszFolder : u"");
    return SaveCopyToDirectory(pObj, cFolder.GetNonNullBuffer(), isForceMembers);
  }
  IOzmObj *SaveCopyToDirectory(IOzmObj *pObj, const char *szFolder, bool isForceMembers) override
  {
    if (!pObj) return NoObjectSave();
    OzmSceneObj_c *p = AsSceneObj(pObj);
    return p ? p->SaveToDirectoryDefault(szFolder, isForceMembers) : NotSceneObject(false, AsObj(pObj));
  }
  IOzmObj *Save(IOzmObj *pObj) override
  {
    if (!pObj) return NoObjectSave();
    OzmSceneObj_c *p = AsSceneObj(pObj);
    return p ? p->Save() : NotSceneObject(false, AsObj(pObj));
  }
  IOzmObj *SaveWithModeFalse(IOzmObj *pObj) override { return ReloadWithMode(pObj, false); }
  IOzmObj *SaveWithModeTrue(IOzmObj *pObj) override { return ReloadWithMode(pObj, true); }
  IOzmObj *LoadW(IOzmObj *pObj, const char16_t *wszPath) override
  {
    const OzmString_c cPath(wszPath ? wszPath : u"");
    return Load(pObj, cPath.GetNonNullBuffer());
  }
  IOzmObj *Load(IOzmObj *pObj, const char *szPath) override
  {
    if (!pObj) return NoObjectLoad();
    OzmSceneObj_c *p = AsSceneObj(pObj);
    if (!p) return NotSceneObject(true, AsObj(pObj));
    OzmObj_c *pResult = p->LoadFromPath(szPath);
    if (!IsException(pResult)) p->SetModified(true);
    return pResult;
  }
  IOzmObj *ReloadFromW(IOzmObj *pObj, const char16_t *wszPath) override
  {
    const OzmString_c cPath(wszPath ? wszPath : u"");
    return ReloadFrom(pObj, cPath.GetNonNullBuffer());
  }
  IOzmObj *ReloadFrom(IOzmObj *pObj, const char *szPath) override
  {
    if (!pObj) return nullptr;
    OzmSceneObj_c *p = AsSceneObj(pObj);
    return p ? p->QuerySerializationDirectory(szPath) : NotSceneObject(true, AsObj(pObj));
  }

private:
  static IOzmObj *ReloadWithMode(IOzmObj *pObj, bool isUseSearchDirectories)
  {
    if (!pObj) return NoObjectLoad();
    OzmSceneObj_c *p = AsSceneObj(pObj);
    return p ? p->ReloadWithMode(isUseSearchDirectories) : NotSceneObject(true, AsObj(pObj));
  }
};

class SerializableManagerImpl_c : public ISerializableManager
{
public:
  IOzmObj *LoadChildW(IOzmObjList *pContainer, const char16_t *wszPath, bool isPurgeTemporaries) override
  {
    const OzmString_c cPath(wszPath ? wszPath : u"");
    return LoadChild(pContainer, cPath.GetNonNullBuffer(), isPurgeTemporaries);
  }
  IOzmObj *LoadChild(IOzmObjList *pContainer, const char *szPath, bool isPurgeTemporaries) override
  {
    if (!pContainer) return OzmECException_c::CreateDeserialization("no parent", -1);
    auto *pList = dynamic_cast<OzmStrongObjRefContainer_c *>(pContainer);
    OzmObj_c *pOwner = pList ? AsObj(pList->GetOwner()) : nullptr;
    OzmSceneObj_c *pScene = dynamic_cast<OzmSceneObj_c *>(pOwner);
    if (!pScene) return OzmECException_c::CreateDeserialization("no parent", -1);
    OzmObj_c *pResult = pScene->LoadIntoContainer(pList, szPath, true, true, isPurgeTemporaries);
    if (!IsException(pResult)) pScene->SetModified(true);
    return pResult;
  }
};

const char c_szIllegalParent[] = "ISerializableSessionManager::Load() : Illegal parent object";

class SerializableSessionManagerImpl_c : public ISerializableSessionManager
{
public:
  IOzmObj *LoadW(IOzmObj *pParent, const char16_t *wszPath, bool isPurgeTemporaries) override
  {
    const OzmString_c cPath(wszPath ? wszPath : u"");
    return Load(pParent, cPath.GetNonNullBuffer(), isPurgeTemporaries);
  }
  // No type offers a session container yet: every parent answers the illegal-parent exception, with its
  // scoped id as the offending object.
  IOzmObj *Load(IOzmObj *pParent, const char *, bool) override
  {
    return OzmECException_c::Create(c_szIllegalParent, pParent ? AsObj(pParent)->GetOzmObjID() : -1);
  }
};

} // namespace

ISerializableObject *OzmSceneObjPersistence_GetSerializableObject()
{
  return OzmSceneObjPersistence_GetStandAloneSerializableObject();
}

IStandAloneSerializableObject *OzmSceneObjPersistence_GetStandAloneSerializableObject()
{
  static SerializableObjectImpl_c s_oImpl;
  return &s_oImpl;
}

ISerializableManager *OzmSceneObjPersistence_GetSerializableManager()
{
  static SerializableManagerImpl_c s_oImpl;
  return &s_oImpl;
}

ISerializableSessionManager *OzmSceneObjPersistence_GetSerializableSessionManager()
{
  static SerializableSessionManagerImpl_c s_oImpl;
  return &s_oImpl;
}
