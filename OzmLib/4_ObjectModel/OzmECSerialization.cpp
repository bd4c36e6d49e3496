#include "4_ObjectModel/OzmECSerialization.h"

#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <cstddef>
#include <cstdio>

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr const char *c_szParameters = "Parameters";

void AddMember(const char *szOwner, const char *szValueType, size_t uOffset, const char *szInternalName,
               const char *szDisplayName, int32_t nFlags, const char *szDescription)
{
  OzmEC_AddPropertyIfKnown(szOwner, szValueType, (int32_t)uOffset, szInternalName, szDisplayName,
                           szDescription, nFlags, c_szParameters, nullptr);
}

template <typename CONTEXT> void AddContextMembers()
{
  // The pair type of the map: found, or registered when the start-up has not made it yet.
  OzmStringOzmStringMap_RegisterPairType();
  AddMember(CONTEXT::GetTypeName(), "OzmString", offsetof(CONTEXT, cSerializationDirectory),
            "cSerializationDirectory", "Serialization Directory", 0x1,
            "This is the directory where the object is serialized");
  AddMember(CONTEXT::GetTypeName(), "OzmMapSubObject", offsetof(CONTEXT, cObjectContext), "cObjectContext",
            "ObjectContext", 0, "This collection of name-value pairs is serialized together with the object");
}

float Clamp01(float fValue)
{
  if (!(fValue > 0.0f)) return 0.0f; // NaN too
  return fValue > 1.0f ? 1.0f : fValue;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Contexts

void OzmECRequestSerializationInfo_c::ResetForReuse()
{
  cFileName.Clear();
  cSubDirectory.Clear();
  isInline = 0;
  isKeepSeparate = 0;
  isParentInline = 0;
  PropertyDescriptor = nullptr;
  pcSubObjOwner = nullptr;
  isEventHandled = 0;
}

void OzmECSerializeObject_c::RegisterProperties()
{
  AddContextMembers<OzmECSerializeObject_c>();
}

void OzmECDeSerializeObject_c::RegisterProperties()
{
  AddContextMembers<OzmECDeSerializeObject_c>();
}

bool OzmECSerializeObjectInternal_c::IsExcluded(const OzmSubObjType_c *pDescriptor) const
{
  if (!pDescriptor) return false;
  for (int32_t i = 0; i < m_lExcluded.GetCount(); ++i) {
    const OzmSubObjType_c *pExcluded = m_lExcluded[i];
    if (pExcluded && pDescriptor->IsNamed(pExcluded->GetNameWithoutPrefix())) return true;
  }
  return false;
}

void OzmECSerializeSubObject_c::ResetForReuse()
{
  PropertyDescriptor = nullptr;
  pcSubObjOwner = nullptr;
  cDirectory.Clear();
  pSerializer = nullptr;
  isListItem = 0;
}

void OzmECSerializationProgress_c::RegisterProperties()
{
  AddMember(GetTypeName(), "R32", offsetof(OzmECSerializationProgress_c, fProgress), "fProgress", "Progress",
            0x80801,
            "This property is an indication of the progress made in serialization. It is in the range "
            "[0.0,1.0], where 1.0 means serialization has completed successfully.");
  AddMember(GetTypeName(), "BOOL", offsetof(OzmECSerializationProgress_c, IsCancel), "IsCancel",
            "Cancel Serialization", 0x800,
            "If this property is set to true, serialization is immediately aborted.");
}

void OzmECSerializationProgress_c::SetProgress(float fValue)
{
  fProgress = Clamp01(fValue);
}

void OzmECDeSerializationProgress_c::RegisterProperties()
{
  AddMember(GetTypeName(), "R32", offsetof(OzmECDeSerializationProgress_c, fProgress), "fProgress",
            "Progress", 0x80801,
            "This property is an indication of the progress made in deserialization. It is in the range "
            "[0.0,1.0], where 1.0 means deserialization has completed successfully.");
  AddMember(GetTypeName(), "BOOL", offsetof(OzmECDeSerializationProgress_c, IsCancel), "IsCancel",
            "Cancel Serialization", 0x800,
            "If this property is set to true, deserialization is immediately aborted.");
}

void OzmECDeSerializationProgress_c::SetProgress(float fValue)
{
  fProgress = Clamp01(fValue);
}

void OzmECDeSerializationError_c::RegisterProperties()
{
  AddMember(GetTypeName(), "OzmString", offsetof(OzmECDeSerializationError_c, cInfo), "cInfo", "Info", 0x1,
            "This property indicates where the deserialization problem was encountered and the specific "
            "nature of the problem.");
  AddMember(GetTypeName(), "BOOL", offsetof(OzmECDeSerializationError_c, IsCancel), "IsCancel",
            "Cancel Serialization", 0x800,
            "If this property is set to true, deserialization is immediately aborted.");
}

void OzmECDeSerializationError_c::Fill(OzmObj_c *pObj, const char *szDirectory, const char *szFile,
                                       const char *szMessage, bool isDelete, bool isDescribe)
{
  cMessage.Assign(szMessage ? szMessage : "");
  cDirectory.Assign(szDirectory ? szDirectory : "");
  cFile.Assign(szFile ? szFile : "");
  nDeleteObjID = isDelete && pObj ? pObj->GetOzmObjID() : -1;
  const bool isDescribed = isDescribe && pObj;
  cInfo.Assign("Error deserializing");
  if (isDescribed) cInfo.Add(" the following object");
  cInfo.Add(":\n");
  char aNumber[32];
  if (isDescribed) {
    OzmString_c cText;
    pObj->GetTypeDisplayName(&cText);
    cInfo.Add("  Type:                    ");
    cInfo.Add(cText);
    cInfo.Add("\n  Persisted ID:            ");
    snprintf(aNumber, sizeof(aNumber), "%lld", (long long)pObj->GetOzmObjID());
    cInfo.Add(aNumber);
    cInfo.Add("\n  Scoped ID:               ");
    snprintf(aNumber, sizeof(aNumber), "%lld", (long long)OzmObj_MakePersistentID(pObj, pObj->GetOzmObjID()));
    cInfo.Add(aNumber);
    // Named objects answer their name through the display-name hook of a higher layer.
    cText.Clear();
    OzmObjSerialization_GetDisplayName(pObj, &cText);
    cInfo.Add("\n  Name:                    ");
    cInfo.Add(cText);
    cInfo.Add("\n  Deleted:                 ");
    cInfo.Add(isDelete ? "Yes\n" : "No\n");
  }
  if (!cDirectory.IsEmpty()) {
    cInfo.Add("  Serialization Directory: ");
    cInfo.Add(cDirectory);
    cInfo.Add("\n");
  }
  if (!cFile.IsEmpty()) {
    cInfo.Add("  Serialization File:      ");
    cInfo.Add(cFile);
    cInfo.Add("\n");
  }
  if (!cMessage.IsEmpty()) {
    cInfo.Add("  Error:                   ");
    cInfo.Add(cMessage);
    cInfo.Add("\n");
  }
}

void OzmECSerializationFileWillBeDeleted_c::RegisterProperties()
{
  AddMember(GetTypeName(), "OzmString", offsetof(OzmECSerializationFileWillBeDeleted_c, cPath), "cPath",
            "Path", 0x1, "This property indicates what file or directory is about to be deleted.");
  AddMember(GetTypeName(), "BOOL", offsetof(OzmECSerializationFileWillBeDeleted_c, IsDirectory),
            "IsDirectory", "Path is a Directory", 0x1,
            "If this property is set to true, the Path in question refers to a directory.");
  AddMember(GetTypeName(), "BOOL", offsetof(OzmECSerializationFileWillBeDeleted_c, IsCancel), "IsCancel",
            "Cancel Serialization", 0,
            "If this property is set to true, the file or directory in question will not be deleted.");
}

// ---------------------------------------------------------------------------------------------------
// Registration

void OzmECSerialization_RegisterRequestInfo()
{
  OzmECRequestSerializationInfo_c::RegisterClass(
      "RequestSerializationInfo", "This events requests the serialization parameters for a given object.",
      "SystemOnly");
}

void OzmECSerialization_RegisterClasses()
{
  OzmECSerializeObject_c::RegisterClass("SerializeObject",
                                        "This event is triggered on objects to be serialized.");
  OzmECDeSerializeObject_c::RegisterClass(
      "DeSerializeObject", "This event is triggered on objects after they have been deserialized.");
  OzmECSerializeObjectInternal_c::RegisterClass(
      "SerializeObjectInternal", "This event is triggered internally on objects to be serialized.",
      "SystemOnly");
  OzmECDeSerializeManagerInfo_c::RegisterClass(
      "DeSerializeManagerInfo",
      "This event is triggered internally on a newly created object to deserialize the managers.",
      "SystemOnly");
  OzmECDeSerializeObjectInternalBegin_c::RegisterClass(
      "DeSerializeObjectInternalBegin",
      "This event is triggered internally on a newly created object to deserialize the subobjects.",
      "SystemOnly");
  OzmECDeSerializeObjectInternal_c::RegisterClass(
      "DeSerializeObjectInternal", "This event is triggered internally on deserialized objects.",
      "SystemOnly");
  OzmECDeSerializeObjectInternalPreUpdate_c::RegisterClass(
      "DeSerializeObjectInternalPreUpdate",
      "This event is triggered internally on deserialized objects just before update internal data has been "
      "called.",
      "SystemOnly");
  OzmECDeSerializeObjectInternalEnd_c::RegisterClass("DeSerializeObjectInternalEnd",
                                                     "This event is triggered internally on deserialized "
                                                     "objects after update internal data has been called.",
                                                     "SystemOnly");
  OzmECSerializeSubObject_c::RegisterClass(
      "SerializeSubObject", "This event is triggered on subobjects to be serialized.", "SystemOnly");
  OzmECDeSerializeSubObject_c::RegisterClass(
      "DeSerializeSubObject", "This event is triggered on subobjects to be deserialized.", "SystemOnly");
  OzmECSerializationProgress_c::RegisterClass("SerializationProgress",
                                              "This event is raised as object serialization is progressing.");
  OzmECDeSerializationProgress_c::RegisterClass(
      "DeSerializationProgress", "This event is raised as object deserialization is progressing.");
  OzmECDeSerializationError_c::RegisterClass(
      "DeSerializationError",
      "This event is raised when an incomplete object definition is encountered during deserialization");
  OzmECSerializationFileWillBeDeleted_c::RegisterClass(
      "SerializationFileWillBeDeleted",
      "This event is raised when an obsolete or unknown file or directory is "
      "about to be deleted as a result of serialization");
}

void OzmECSerialization_UnregisterClasses()
{
  OzmECSerializationFileWillBeDeleted_c::UnregisterClass();
  OzmECDeSerializationError_c::UnregisterClass();
  OzmECDeSerializationProgress_c::UnregisterClass();
  OzmECSerializationProgress_c::UnregisterClass();
  OzmECDeSerializeSubObject_c::UnregisterClass();
  OzmECSerializeSubObject_c::UnregisterClass();
  OzmECDeSerializeObjectInternalEnd_c::UnregisterClass();
  OzmECDeSerializeObjectInternalPreUpdate_c::UnregisterClass();
  OzmECDeSerializeObjectInternal_c::UnregisterClass();
  OzmECDeSerializeObjectInternalBegin_c::UnregisterClass();
  OzmECDeSerializeManagerInfo_c::UnregisterClass();
  OzmECSerializeObjectInternal_c::UnregisterClass();
  OzmECDeSerializeObject_c::UnregisterClass();
  OzmECSerializeObject_c::UnregisterClass();
  OzmECRequestSerializationInfo_c::UnregisterClass();
}

// ---------------------------------------------------------------------------------------------------
// Scoped ids

// Combining with the scope id by exclusive or is its own inverse and keeps positive ids positive.
int64_t OzmObj_MapIDThroughScope(int64_t nScopeID, int64_t nID)
{
  if (nID < 0 || nScopeID < 0 || nID == nScopeID) return nID;
  OzmObj_c *pObj = OzmObj_GetOzmObjByID(nID);
  if (pObj) {
    bool isInScope = false;
    for (OzmObj_c *pScope = pObj->GetPersistentIDScope(); pScope;
         pScope = pScope->GetParentObj() ? pScope->GetParentObj()->GetPersistentIDScope() : nullptr)
      if (pScope->GetOzmObjID() == nScopeID) {
        isInScope = true;
        break;
      }
    if (!isInScope) return nID;
  }
  return nID ^ nScopeID;
}

int64_t OzmObj_MakePersistentID(const OzmObj_c *pObj, int64_t nID)
{
  const OzmObj_c *pScope = pObj ? pObj->GetPersistentIDScope() : nullptr;
  return pScope ? OzmObj_MapIDThroughScope(pScope->GetOzmObjID(), nID) : nID;
}

namespace {
OzmObjDisplayNameFn_t s_pDisplayNameHook = nullptr; // set at module start
} // namespace

void OzmObjSerialization_SetDisplayNameHook(OzmObjDisplayNameFn_t pHook)
{
  s_pDisplayNameHook = pHook;
}

void OzmObjSerialization_GetDisplayName(const OzmObj_c *pObj, OzmString_c *pName)
{
  if (!pObj || !pName) return;
  pName->Clear();
  if (s_pDisplayNameHook && s_pDisplayNameHook(pObj, pName)) return;
  pObj->GetTypeDisplayName(pName);
}
