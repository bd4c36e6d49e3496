#include "4_ObjectModel/OzmECException.h"

#include "2_Misc/OzmDebug.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static const char *const c_szSource = "4_ObjectModel\\OzmECException";

// ---------------------------------------------------------------------------------------------------
// OzmECException_c

void OzmECException_c::RegisterProperties()
{
  OzmObjType_AddSubObj(GetTypeName(), "OzmString", (int32_t)offsetof(OzmECException_c, cCause), "cCause",
                       "Cause", "Cause of exception", 0, "Data", nullptr, nullptr);
  OzmObjType_AddSubObj(GetTypeName(), "N64", (int32_t)offsetof(OzmECException_c, oOffendingObject),
                       "oOffendingObject", "Offending object", "ID of the offending object", 0, "Data",
                       nullptr, nullptr);
}

OzmECException_c *OzmECException_c::Create(const char *szMessage, int64_t nOffendingObject)
{
  const uint16_t uType = GetStaticOzmObjType();
  if (!uType || !OzmObjType_GetObjType(uType))
    OZM_ERROR(c_szSource, "OzmECException_c::Create: the type \"OzmECException\" is not registered");
  OzmObj_c *pObj = OzmObj_Create(nullptr, uType);
  OzmECException_c *pException = static_cast<OzmECException_c *>(pObj);
  pException->cCause.Assign(szMessage);
  pException->oOffendingObject = nOffendingObject;
  return pException;
}

OzmECException_c *OzmECException_c::CreateWithKind(const char *szKind, const char *szMessage,
                                                   int64_t nOffendingObject)
{
  OzmECException_c *pException = Create(szKind, nOffendingObject);
  if (szMessage && *szMessage) {
    pException->cCause.Add(":");
    pException->cCause.Add(szMessage);
  }
  return pException;
}

OzmECException_c *OzmECException_c::CreateNotImplemented(const char *szMessage)
{
  return CreateWithKind("NOTIMPLEMENTED", szMessage, -1);
}

OzmECException_c *OzmECException_c::CreateReadOnly(const char *szMessage)
{
  return CreateWithKind("READONLY", szMessage, -1);
}

OzmECException_c *OzmECException_c::CreateSerialization(const char *szMessage)
{
  return CreateWithKind("SERIALIZATION", szMessage, -1);
}

OzmECException_c *OzmECException_c::CreateDeserialization(const char *szMessage, int64_t nOffendingObject)
{
  return CreateWithKind("DESERIALIZATION", szMessage, nOffendingObject);
}

OzmECException_c *OzmECException_c::CreateOperationCanceled(const char *szMessage)
{
  return CreateWithKind("OPERATIONCANCELED", szMessage, -1);
}

OzmECException_c *OzmECException_c::CreateInvalidArgument(const char *szMessage)
{
  return CreateWithKind("INVALIDARGUMENT", szMessage, -1);
}

OzmECException_c *OzmECException_c::CreateArgumentNull(const char *szMessage)
{
  OzmString_c sMessage("Argument cannot be NULL: ");
  sMessage.Add(szMessage);
  return CreateWithKind("INVALIDARGUMENT", sMessage.GetNonNullBuffer(), -1);
}

OzmECException_c *OzmECException_c::CreateArgumentOutOfRange(const char *szMessage)
{
  OzmString_c sMessage("Argument out of range: ");
  sMessage.Add(szMessage);
  return CreateWithKind("INVALIDARGUMENT", sMessage.GetNonNullBuffer(), -1);
}

OzmECException_c *OzmECException_c::CreateInvalidOperation(const char *szMessage)
{
  return CreateWithKind("INVALIDOPERATION", szMessage, -1);
}

OzmECException_c *OzmECException_c::CreateObjectAlreadyExists(const char *szMessage, int64_t nOffendingObject)
{
  return CreateWithKind("OBJECTALREADYEXISTS", szMessage, nOffendingObject);
}

OzmECException_c *OzmECException_c::CreateFromThreadError()
{
  const char *szError = OzmObj_GetErrorMessage();
  if (!szError) return nullptr;
  // Copied first: creating the context runs handlers, which may add to the text.
  const OzmString_c sError(szError);
  OzmECException_c *pException = nullptr;
  switch (OzmObj_GetErrorLevel()) {
  case 3:
    pException = CreateWithKind("INVALIDARGUMENT", sError.GetNonNullBuffer(), -1);
    break;
  case 4:
    pException = CreateArgumentNull(sError.GetNonNullBuffer());
    break;
  case 5:
    pException = CreateArgumentOutOfRange(sError.GetNonNullBuffer());
    break;
  default:
    pException = CreateWithKind("INVALIDOPERATION", sError.GetNonNullBuffer(), -1);
    break;
  }
  OzmObj_ClearErrorMessage();
  return pException;
}

// ---------------------------------------------------------------------------------------------------
// Status messages

namespace {

const OzmStatusMessageTypeValue_s c_aStatusMessageTypes[] = {
    {eOzmStatusMessageInfo, "Info", "Info", "Information message"},
    {eOzmStatusMessageWarning, "Warning", "Warning", "Warning message "},
    {eOzmStatusMessageError, "Error", "Error", "Error message"},
};

void OnStatusMessageEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  static_cast<OzmECStatusMessage_c *>(pObj)->eStatusMessageType = eOzmStatusMessageInfo;
}

} // namespace

const OzmStatusMessageTypeValue_s *OzmStatusMessageType_GetValues(int32_t *pCount)
{
  *pCount = (int32_t)(sizeof(c_aStatusMessageTypes) / sizeof(c_aStatusMessageTypes[0]));
  return c_aStatusMessageTypes;
}

// The enumerator's value list and its "GetEnumList" handler come with the enumerator kinds.
uint16_t OzmStatusMessageType_Register()
{
  return OzmObjType_Register("StatusMessageType", "OzmEnum32", 4, "Status message type",
                             "Status message types", "This enumerator lists the types of status messages",
                             nullptr, nullptr);
}

void OzmECStatusMessage_c::RegisterProperties()
{
  OzmObjType_AddSubObj(GetTypeName(), "StatusMessageType",
                       (int32_t)offsetof(OzmECStatusMessage_c, eStatusMessageType), "eStatusMessageType",
                       "Status message type", "This property contains the status message type.", 1,
                       "Behavior", nullptr, nullptr);
  OzmObjType_AddSubObj(GetTypeName(), "OzmString", (int32_t)offsetof(OzmECStatusMessage_c, cStatusMessage),
                       "cStatusMessage", "Status message", "This property contains the status message.", 1,
                       "Behavior", nullptr, nullptr);
  OzmObjType_SetEventHandlerByID(GetStaticOzmObjType(), OzmECEndCreate_c::GetEventType(),
                                 &OnStatusMessageEndCreate);
}

void OzmECException_RegisterClasses()
{
  OzmECException_c::RegisterClass("Exception", "This event is triggered when a Kavra exception has occured.");
  OzmStatusMessageType_Register();
  OzmECStatusMessage_c::RegisterClass(
      "StatusMessage", "This event is triggered on an object (typically a data importer of some kind) "
                       "to inform about errors and other noteworthy events.");
}

void OzmECException_UnregisterClasses()
{
  OzmECStatusMessage_c::UnregisterClass();
  if (const uint16_t uEnum = OzmObjType_FindIDByName("StatusMessageType", 1))
    if (OzmObjType_GetObjType(uEnum)) OzmObjType_UnregisterByName("StatusMessageType", 0);
  OzmECException_c::UnregisterClass();
}
