#pragma once
// The object model's own event contexts, registered before any other engine type exists: creation and
// deletion, internal updates, the value-type events (copy, compare, hash, index, describe), the change
// and invalidation notices the proxy library listens to, and the events of the object text form.
// Constructors set the members' initial values; whoever raises a context sets the rest.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"

class OzmECEndCreate_c : public OzmEC_tc<OzmECEndCreate_c>
{
public:
  void ResetForReuse() { pCreationArg = nullptr; }
  void *pCreationArg = nullptr;
  int32_t isNotify = 0;
  int64_t nCloneSourceID = -1; // set by the raiser; -1 when the new object is not a clone
};

class OzmECPrepareDelete_c : public OzmEC_tc<OzmECPrepareDelete_c>
{
public:
  OzmECPrepareDelete_c() { uFlags |= OZMOBJ_SYSTEM_ONLY; }
  int32_t isNotify = 0;
};

class OzmECBeginDelete_c : public OzmEC_tc<OzmECBeginDelete_c>
{
public:
  int32_t isNotify = 0;
};

class OzmECEndDelete_c : public OzmEC_tc<OzmECEndDelete_c>
{
public:
  int32_t isNotify = 0;
};

class OzmECUpdateInternalData_c : public OzmEC_tc<OzmECUpdateInternalData_c>
{
public:
  int32_t isFullUpdate = 0;
  OzmString_c cText;
};

class OzmECUpdateInternalDataWhileEditMode_c : public OzmEC_tc<OzmECUpdateInternalDataWhileEditMode_c>
{
};

class OzmECRun_c : public OzmEC_tc<OzmECRun_c>
{
};

class OzmECValidate_c : public OzmEC_tc<OzmECValidate_c>
{
};

class OzmECNewChild_c : public OzmEC_tc<OzmECNewChild_c>
{
public:
  void ResetForReuse() { nChildID = -1; }
  int64_t nChildID = -1;
};

class OzmECDeleteChild_c : public OzmEC_tc<OzmECDeleteChild_c>
{
public:
  void ResetForReuse() { nChildID = -1; }
  int32_t isNotify = 0;
  int64_t nChildID = -1;
};

class OzmECCopySubObj_c : public OzmEC_tc<OzmECCopySubObj_c>
{
public:
  OzmECCopySubObj_c() { uFlags |= OZMOBJ_SYSTEM_ONLY; }
  void ResetForReuse()
  {
    pSource = nullptr;
    isConstruct = 0;
  }
  const void *pSource = nullptr;
  int32_t isConstruct = 0; // the destination is raw memory without a constructed value
};

class OzmECCompareSubObj_c : public OzmEC_tc<OzmECCompareSubObj_c>
{
public:
  static constexpr int32_t c_nNoAnswer = -123; // raisers preset the result to it
  OzmECCompareSubObj_c() { uFlags |= OZMOBJ_SYSTEM_ONLY; }
  void ResetForReuse()
  {
    nResult = 0;
    pOther = nullptr;
  }
  int32_t nResult = 0; // 0: equal
  const void *pOther = nullptr;
};

class OzmECEvaluateSubObjIndex_c : public OzmEC_tc<OzmECEvaluateSubObjIndex_c>
{
public:
  void *pResult = nullptr;
  uint16_t uResultType = 0;
  int32_t nIndex = -1;
};

class OzmECCalculateHash_c : public OzmEC_tc<OzmECCalculateHash_c>
{
public:
  int64_t nIgnoreObjIDs = 0; // when not 0, object ids add nothing to the hash
  uint64_t uHash = 0;
};

class OzmECGetOzmSubObjTypeDescription_c : public OzmEC_tc<OzmECGetOzmSubObjTypeDescription_c>
{
public:
  static constexpr int32_t c_nBufferSize = 32768;
  OzmECGetOzmSubObjTypeDescription_c() { aText[0] = 0; }
  char aText[c_nBufferSize];
  int32_t isHTML = 0;
};

class OzmECNotifyChange_c : public OzmEC_tc<OzmECNotifyChange_c>
{
};

class OzmECInvalidateProxyLibCachedSubObjects_c : public OzmEC_tc<OzmECInvalidateProxyLibCachedSubObjects_c>
{
};

class OzmECNotifyChangeParent_c : public OzmEC_tc<OzmECNotifyChangeParent_c>
{
public:
  void ResetForReuse()
  {
    oNewParent = -1;
    oOldParent = -1;
  }
  int64_t oNewParent = -1;
  int64_t oOldParent = -1;
};

class OzmECInvalidate_c : public OzmEC_tc<OzmECInvalidate_c>
{
};

class OzmECNotifyThreadDeleted_c : public OzmEC_tc<OzmECNotifyThreadDeleted_c>
{
public:
  int64_t nThreadID = -1;
};

// Contexts of events without a type of their own: their objects are plain "OzmEC" contexts.
class OzmECSubObjFunctionCall_c : public OzmEC_tc<OzmECSubObjFunctionCall_c>
{
public:
  OzmString_c cFunctionName;
  OzmString_c cParameters;
  OzmString_c cResult;
  OzmString_c cOther;
  int32_t isChanged = 0;
};

class OzmECEvaluateProxy_c : public OzmEC_tc<OzmECEvaluateProxy_c>
{
public:
  uint16_t uTypeID = 0;
  int32_t nAnswer = 0; // the raiser sets 0 before it triggers; 1 means exposed
};

// The read context of the object text: every "ReadASCII" handler reads its value from the cursor and moves
// it past what it took.
class OzmECReadASCII_c : public OzmEC_tc<OzmECReadASCII_c>
{
public:
  explicit OzmECReadASCII_c(int32_t isNewConstructor = 0) : isConstructor((uint8_t)(isNewConstructor != 0))
  {
    SetSystemOnly(1);
  }
  OzmECReadASCII_c(const OzmECReadASCII_c &) = delete;
  OzmECReadASCII_c &operator=(const OzmECReadASCII_c &) = delete;

  // Points the cursor at a text of nLength bytes (a terminator must follow them) and sets its end.
  void SetInput(const char **ppNewCursor, int64_t nLength)
  {
    ppCursor = ppNewCursor;
    pInputEnd = ppNewCursor && *ppNewCursor && nLength >= 0 ? *ppNewCursor + nLength : nullptr;
  }

  const char **ppCursor = nullptr; // the caller's read position; readers move it past what they took
  const char *szPath = nullptr;    // path of the text; file names read relative to its folder
  int32_t nNestingLevel = 0;       // depth of the object bodies being read
  uint8_t isConstructor = 0;       // a string value takes one token (else the whole rest of the text)
  uint8_t isIDExists = 0;          // set by the object-id reader when it kept an object's id
  uint8_t isMergeExistingIDs = 0;
  uint8_t isCompact = 0; // positional layout: enumerators are plain numbers
  uint8_t isBinary = 0;  // raw values
  uint8_t isCarrySubscriptions = 1;
  uint8_t uReserved = 0;
  OzmGrowingList_tc<int64_t> *plNewlyCreatedIDs = nullptr; // ids of the objects created while reading
  // One past the last byte of the input; null when unknown (text forms stop at the terminator, binary
  // reads are refused).
  const char *pInputEnd = nullptr;
};

// The write context of the object text: every "WriteASCII" handler appends its value to the output.
class OzmECWriteASCII_c : public OzmEC_tc<OzmECWriteASCII_c>
{
public:
  OzmECWriteASCII_c() { SetSystemOnly(1); } // only the own text buffer as output; the user sets the rest
  OzmECWriteASCII_c(int32_t isNewNested, int32_t isNewIndent, int32_t nFirstOption, int32_t nNewSecondOption,
                    int32_t isNewOmit)
      : isNested((uint8_t)(isNewNested != 0)), isIndent((uint8_t)(isNewIndent != 0)),
        uFirstOption((uint8_t)nFirstOption), isOmit((uint8_t)(isNewOmit != 0)),
        nSecondOption(nNewSecondOption)
  {
    SetSystemOnly(1);
  }
  OzmECWriteASCII_c(const OzmECWriteASCII_c &) = delete;
  OzmECWriteASCII_c &operator=(const OzmECWriteASCII_c &) = delete;

  OzmString_c cText;                  // own text buffer
  OzmString_c *pcOutput = &cText;     // every writer appends here
  const char *szBaseFolder = nullptr; // folder of the file being written; file names are made relative to it
  uint8_t isNested = 0; // a member or child is being written: strings quoted, enumerators by name
  uint8_t isIndent = 0;
  uint8_t uReserved1 = 0;
  uint8_t isCompact = 0;         // positional layout: enumerators as numbers, no indentation
  uint8_t isBinary = 0;          // raw bytes
  uint8_t isPassByReference = 0; // the target is a thread of this process: BLOB blocks may go by reference
  uint8_t uFirstOption = 0;      // 1 when a file or one value is written, 0 when posting
  uint8_t uReserved2 = 0;
  uint8_t isOmit = 0; // leave out what a saved file does not need; enumerators by bare internal name
  uint8_t isCurrentValueAtomic = 0;
  int32_t nIndentationDepth = 0;
  void *pMappingObj = nullptr;
  int32_t nSecondOption = 0; // 2 when a file is written, 1 when posting or writing one value
};

class OzmECIsAtomic_c : public OzmEC_tc<OzmECIsAtomic_c>
{
public:
  OzmECIsAtomic_c() { SetSystemOnly(1); }
  uint8_t isAtomic = 1;
};

// Start-up of the object model: the category "SystemOnly" and the core events from "Alloc" to
// "EvaluateProxy", with "OzmEC"'s empty "EndCreate" handler; and their removal.
void OzmObjModel_RegisterCoreEvents();
void OzmObjModel_UnregisterCoreEvents();
// The events of the object text form: "IsSnapshot", "ReadASCII", "WriteASCII", "IsAtomic", with the
// default text handlers of "OzmObj" (object bodies) and "OzmSubObject" (compound values).
void OzmObjStore_RegisterEvents();
void OzmObjStore_UnregisterEvents();
