#pragma once
// The event contexts that steer saving and loading of object graphs. The saver and the loader
// (Kavra/4_ObjectModel/OzmObjSerialization.h) trigger them on the objects they write or read; handlers on
// the object types do the type-specific work; clients watch progress, errors and supplemental data.
//
// Every class is registered as "OzmEC" + its event name with its event (and the event's relay twin).
// The fields that are not registered are kept by the driver and the handlers. The element views, the
// serializer, the saver and the loader belong to a higher layer: this layer only carries their pointers.
//
// isFailed stands for the failed state of a context: a handler that cannot do its part sets it, and the
// driver reads it after the trigger.
//
// Contexts belong to the thread that triggers them.

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmMapSubObject.h"

#include <cstdint>

class OzmXMLSerializer_c;
class OzmXMLObjectElement;
class OzmXMLPropertyElement;
class OzmObjSerializationSaver_c;
class OzmObjSerialization_c;
struct OzmObjSerializationRecord_s;

class OzmECRequestSerializationInfo_c : public OzmEC_tc<OzmECRequestSerializationInfo_c>
{
public:
  // Empties the answer; the asked-about sub-object and object are cleared.
  void ResetForReuse();

  OzmString_c cFileName;     // the object's file name without extension
  OzmString_c cSubDirectory; // the directory of a container's children, relative
  int32_t isInline = 0;      // stored inside the parent's file
  int32_t isKeepSeparate = 0;
  int32_t isParentInline = 0; // set by the driver for a child of an inline container
};

// The supplemental serialization of an object: name-value pairs stored with it.
class OzmECSerializeObject_c : public OzmEC_tc<OzmECSerializeObject_c>
{
public:
  static void RegisterProperties();
  OzmString_c cSerializationDirectory;
  OzmStringOzmStringMap_c cObjectContext;
  int32_t isFailed = 0;
};

class OzmECDeSerializeObject_c : public OzmEC_tc<OzmECDeSerializeObject_c>
{
public:
  static void RegisterProperties();
  OzmString_c cSerializationDirectory;
  OzmStringOzmStringMap_c cObjectContext;
  int32_t isFailed = 0;
};

class OzmECSerializeObjectInternal_c : public OzmEC_tc<OzmECSerializeObjectInternal_c>
{
public:
  // True when the descriptor's name equals that of a descriptor on the exclusion list (case and the
  // lower-case prefix ignored).
  bool IsExcluded(const OzmSubObjType_c *pDescriptor) const;
  void Exclude(const OzmSubObjType_c *pDescriptor) { m_lExcluded.Append(pDescriptor); }

  OzmString_c cDirectory;
  OzmString_c cName;
  int32_t isInline = 0;
  OzmXMLSerializer_c *pSerializer = nullptr;
  OzmObjSerializationSaver_c *pSaver = nullptr;

private:
  OzmGrowingList_tc<const OzmSubObjType_c *> m_lExcluded{"OzmECSerializeObjectInternal exclusions"};
};

class OzmECDeSerializeManagerInfo_c : public OzmEC_tc<OzmECDeSerializeManagerInfo_c>
{
public:
  OzmString_c cDirectory;
  OzmString_c cFilePath;
  int32_t isMakeReadOnly = 0;
  const OzmXMLObjectElement *pElement = nullptr;
  OzmObjSerialization_c *pLoader = nullptr;
  OzmEC_c *pResult = nullptr; // the first error, handed to the caller
};

class OzmECDeSerializeObjectInternalBegin_c : public OzmEC_tc<OzmECDeSerializeObjectInternalBegin_c>
{
public:
  OzmString_c cDirectory;
  OzmString_c cName; // a handler may leave the object's new serialization name here
  const OzmXMLObjectElement *pElement = nullptr;
  OzmObjSerialization_c *pLoader = nullptr;
  OzmEC_c *pResult = nullptr; // handed to the caller
};

class OzmECDeSerializeObjectInternal_c : public OzmEC_tc<OzmECDeSerializeObjectInternal_c>
{
public:
  OzmString_c cDirectory;
  OzmString_c cName;
  const OzmXMLObjectElement *pElement = nullptr;
  OzmObjSerialization_c *pLoader = nullptr;
  OzmEC_c *pResult = nullptr; // handed to the caller
};

class OzmECDeSerializeObjectInternalPreUpdate_c : public OzmEC_tc<OzmECDeSerializeObjectInternalPreUpdate_c>
{
public:
  const OzmObjSerializationRecord_s *pRecord = nullptr;
  OzmObjSerialization_c *pLoader = nullptr;
  OzmEC_c *pResult = nullptr; // handed to the caller
};

class OzmECDeSerializeObjectInternalEnd_c : public OzmEC_tc<OzmECDeSerializeObjectInternalEnd_c>
{
public:
  OzmObjSerialization_c *pLoader = nullptr;
};

class OzmECSerializeSubObject_c : public OzmEC_tc<OzmECSerializeSubObject_c>
{
public:
  // Clears object, sub-object, directory, serializer and list-item mode.
  void ResetForReuse();
  OzmString_c cDirectory;
  OzmXMLSerializer_c *pSerializer = nullptr;
  int32_t isListItem = 0;
};

class OzmECDeSerializeSubObject_c : public OzmEC_tc<OzmECDeSerializeSubObject_c>
{
public:
  OzmString_c cDirectory;
  OzmXMLPropertyElement *pProperty = nullptr;
  int32_t nItemIndex = 0;
};

class OzmECSerializationProgress_c : public OzmEC_tc<OzmECSerializationProgress_c>
{
public:
  static void RegisterProperties();
  void SetProgress(float fValue); // clamped into [0, 1]
  float fProgress = 0.0f;
  int32_t IsCancel = 0;
  int32_t isFailed = 0;
};

class OzmECDeSerializationProgress_c : public OzmEC_tc<OzmECDeSerializationProgress_c>
{
public:
  static void RegisterProperties();
  void SetProgress(float fValue);
  float fProgress = 0.0f;
  int32_t IsCancel = 0;
  int32_t isFailed = 0;
};

class OzmECDeSerializationError_c : public OzmEC_tc<OzmECDeSerializationError_c>
{
public:
  static void RegisterProperties();
  // Composes Info from the object (described when asked), the directory, the file and the message; with
  // isDelete the object's id becomes the id to delete.
  void Fill(OzmObj_c *pObj, const char *szDirectory, const char *szFile, const char *szMessage, bool isDelete,
            bool isDescribe);
  OzmString_c cInfo;
  int32_t IsCancel = 0;
  OzmString_c cMessage;
  int64_t nDeleteObjID = -1;
  OzmString_c cDirectory;
  OzmString_c cFile;
};

class OzmECSerializationFileWillBeDeleted_c : public OzmEC_tc<OzmECSerializationFileWillBeDeleted_c>
{
public:
  static void RegisterProperties();
  OzmString_c cPath;
  int32_t IsDirectory = 0;
  int32_t IsCancel = 0;
};

// The steps of the start-up: "RequestSerializationInfo" (id 293), then, after the string pair type, the
// other fourteen in the order of the classes above (ids 295-308). The reverse removes them.
void OzmECSerialization_RegisterRequestInfo();
void OzmECSerialization_RegisterClasses();
void OzmECSerialization_UnregisterClasses();

// The scoped form of an id: the object model's mapping of nID through nScopeID when nID is not negative,
// differs from the scope id and no object has it or that object lists the scope among its scopes; else nID.
int64_t OzmObj_MapIDThroughScope(int64_t nScopeID, int64_t nID);
// nID through the scope of pObj's owner chain, when there is one.
int64_t OzmObj_MakePersistentID(const OzmObj_c *pObj, int64_t nID);

// The name shown for an object in error reports: the hook's answer when one is installed (named objects
// live in a higher layer), else the type's display name.
typedef bool (*OzmObjDisplayNameFn_t)(const OzmObj_c *pObj, OzmString_c *pName);
void OzmObjSerialization_SetDisplayNameHook(OzmObjDisplayNameFn_t pHook);
void OzmObjSerialization_GetDisplayName(const OzmObj_c *pObj, OzmString_c *pName);
