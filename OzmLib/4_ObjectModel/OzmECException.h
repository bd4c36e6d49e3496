#pragma once
// Exception and status-message contexts. Object-model operations that can fail in a way the caller may
// handle answer null on success or an "OzmECException" context whose cause is an upper-case kind word,
// alone or followed by ":" and a message (no blank after the colon); the proxy library turns the kind
// word into one of its exception classes. The caller owns a returned context and releases it.
// Importers report progress problems through "OzmECStatusMessage" contexts.

#include <cstdint>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"

class OzmECException_c : public OzmEC_tc<OzmECException_c>
{
public:
  static void RegisterProperties();

  // A new context made by the object factory without parent; a null text gives an empty cause.
  static OzmECException_c *Create(const char *szMessage, int64_t nOffendingObject);
  // The kind word alone for a null or empty text, else "KIND:text".
  static OzmECException_c *CreateWithKind(const char *szKind, const char *szMessage,
                                          int64_t nOffendingObject);
  static OzmECException_c *CreateNotImplemented(const char *szMessage);
  static OzmECException_c *CreateReadOnly(const char *szMessage);
  static OzmECException_c *CreateSerialization(const char *szMessage);
  static OzmECException_c *CreateDeserialization(const char *szMessage, int64_t nOffendingObject);
  static OzmECException_c *CreateOperationCanceled(const char *szMessage);
  static OzmECException_c *CreateInvalidArgument(const char *szMessage);
  static OzmECException_c *CreateArgumentNull(const char *szMessage);
  static OzmECException_c *CreateArgumentOutOfRange(const char *szMessage);
  static OzmECException_c *CreateInvalidOperation(const char *szMessage);
  static OzmECException_c *CreateObjectAlreadyExists(const char *szMessage, int64_t nOffendingObject);
  // From the calling thread's error text (null when there is none), which is cleared afterwards. The
  // error level gives the kind: 3 invalid argument, 4 null argument, 5 out of range, else invalid
  // operation.
  static OzmECException_c *CreateFromThreadError();

  OzmString_c cCause;
  int64_t oOffendingObject = -1;
};

// The status-message types, the values of the enumerator "StatusMessageType".
enum OzmStatusMessageType_e : int32_t
{
  eOzmStatusMessageInfo = 0,
  eOzmStatusMessageWarning = 1,
  eOzmStatusMessageError = 2,
};

struct OzmStatusMessageTypeValue_s
{
  int32_t nValue;
  const char *szName;
  const char *szDisplayName;
  const char *szDescription;
};
// The three values with their names, in value order.
const OzmStatusMessageTypeValue_s *OzmStatusMessageType_GetValues(int32_t *pCount);
// Registers the enumerator type "StatusMessageType" (base "OzmEnum32"); returns its id.
uint16_t OzmStatusMessageType_Register();

class OzmECStatusMessage_c : public OzmEC_tc<OzmECStatusMessage_c>
{
public:
  static void RegisterProperties(); // also installs the "EndCreate" handler that sets the type to "Info"

  int32_t eStatusMessageType = eOzmStatusMessageInfo;
  OzmString_c cStatusMessage;
};

// The family registrations: "Exception" ("OzmECException") and, after the enumerator, "StatusMessage"
// ("OzmECStatusMessage"); and their removal.
void OzmECException_RegisterClasses();
void OzmECException_UnregisterClasses();
