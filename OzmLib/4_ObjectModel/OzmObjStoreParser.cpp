#include "4_ObjectModel/OzmObjStoreParser.h"

#include <cstdio>
#include <cstring>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "1_AtomicTypes/OzmASCII.h"
#include "2_OzmVFS/OzmInlineString128.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmAtomicSubObj.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjStoreToken.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjText.h"
#include "4_ObjectModel/OzmSubObjType.h"

namespace {

const char *const c_szLogSource = "OzmObjModel";
constexpr int64_t c_nNameBuffer = 256; // names and arguments: at most 255 characters
constexpr int32_t c_nMaxIncludeDepth = 8;

thread_local int32_t t_nParseInProgress = 0;
thread_local int32_t t_nEventText = 0; // OzmObjStore_EventTextScope_c

class ParseCounter_c
{
public:
  ParseCounter_c() { ++t_nParseInProgress; }
  ~ParseCounter_c() { --t_nParseInProgress; }
  ParseCounter_c(const ParseCounter_c &) = delete;
  ParseCounter_c &operator=(const ParseCounter_c &) = delete;
};

// The include files being read on this thread, innermost first: a file that includes itself, directly
// or not, would never end.
struct IncludeFrame_s
{
  const char *szPath;
  const IncludeFrame_s *pOuter;
};
thread_local const IncludeFrame_s *t_pIncludes = nullptr;

// What every statement of one body shares.
struct Parse_s
{
  const char **ppCursor = nullptr;
  const char *pEnd = nullptr; // the terminator of the text
  const char *szPath = nullptr;
  int32_t nLevel = 0;
  bool isMerge = false;
  bool isCarrySubscriptions = true;
  bool isBinary = false;
  OzmGrowingList_tc<int64_t> *pList = nullptr;
};

const char *PathForMessages(const char *szPath)
{
  return szPath ? szPath : "undefined path";
}

void WarnUnknownSymbol(const char *szName, const char *szPath)
{
  OzmLog_c::Message(5, c_szLogSource, "Warning: unknown symbol \"%s\" (in '%s')\n", szName,
                    PathForMessages(szPath));
}

// The next token, unquoted, into a buffer of c_nNameBuffer characters; false when there is none or it
// does not fit.
bool NextName(const char **ppCursor, char *pBuffer)
{
  pBuffer[0] = 0;
  OzmObjStoreToken oToken;
  if (!OzmObjStore_NextToken(&oToken, ppCursor)) return false;
  return oToken.CopyText(pBuffer, c_nNameBuffer, true);
}

// ( type , container , id ) or, for "NewObj", ( type ). The cursor stays where reading stopped.
bool ReadArguments(const char **ppCursor, bool isNewObj, char *pType, char *pContainer, char *pID)
{
  pContainer[0] = pID[0] = 0;
  if (!OzmObjStore_NextTokenIsChar(nullptr, ppCursor, '(') || !NextName(ppCursor, pType)) return false;
  if (!isNewObj) {
    if (!OzmObjStore_NextTokenIsChar(nullptr, ppCursor, ',') || !NextName(ppCursor, pContainer) ||
        !OzmObjStore_NextTokenIsChar(nullptr, ppCursor, ',') || !NextName(ppCursor, pID))
      return false;
  }
  return OzmObjStore_NextTokenIsChar(nullptr, ppCursor, ')');
}

// Whether text may create objects of the type: below a text-creatable base, or an event context in event
// text. Everything else the engine makes for itself (threads, inboxes, the root ...).
bool IsAllowedForText(uint16_t uType)
{
  if (OzmObjType_IsTextCreatable(uType)) return true;
  const uint16_t uContext = OzmEC_c::GetStaticOzmObjType();
  return t_nEventText > 0 && uContext && OzmObjType_IsKindOf(uType, uContext);
}

// A type that text may create: registered, an object type the text may make (*pisRefused tells these
// apart), and with an allocator. Texts name the same few types again and again: the id found last is tried
// first, and taken when its type still has that name.
uint16_t FindCreatableType(const char *szName, bool *pisRefused)
{
  static thread_local uint16_t t_uLast = 0;
  *pisRefused = false;
  uint16_t uType = t_uLast;
  const OzmObjType_c *pType = uType ? OzmObjType_GetObjType(uType) : nullptr;
  if (!pType || strcmp(pType->GetName(), szName) != 0) {
    uType = OzmObjType_FindIDByName(szName, 1);
    pType = uType ? OzmObjType_GetObjType(uType) : nullptr;
    if (!pType) return 0;
    t_uLast = uType;
  }
  if (!OzmObjType_IsKindOf(uType, OzmObjType_GetRootTypeID())) return 0;
  if (!IsAllowedForText(uType)) {
    *pisRefused = true;
    return 0;
  }
  const uint16_t uAllocEvent = OzmECAlloc_c::GetEventType();
  const OzmObjEventHandler_t pAlloc = OzmObjType_GetEventHandler(uType, uAllocEvent);
  if (!pAlloc) return 0;
  // A type without an allocator of its own gets objects of the class whose allocator it inherits; its
  // members must lie inside them (a base registered without a class of its own has members beyond).
  const OzmObjType_c *pAllocating = pType;
  for (const OzmObjType_c *pBase; (pBase = OzmObjType_GetObjType(pAllocating->GetBaseTypeID())) &&
                                  OzmObjType_GetEventHandler(pBase->GetTypeID(), uAllocEvent) == pAlloc;)
    pAllocating = pBase;
  const int64_t nSize = pAllocating->GetObjectSize();
  if (pAllocating != pType && pType->GetObjectSize() > pAllocating->GetObjectSize())
    for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
      const OzmSubObjType_c *pMember = pType->GetSubObj(i);
      const OzmObjType_c *pKind = OzmObjType_GetObjType(pMember->GetTypeID());
      if (pMember->GetOffset() + (pKind ? (int64_t)pKind->GetObjectSize() : 0) > nSize) return 0;
    }
  return uType;
}

// The named object-reference member of the target, after its member aliases; null for the child list.
OzmStrongObjRefContainer_c *FindContainer(OzmObj_c *pTarget, const char *szName)
{
  if (!pTarget || !szName[0]) return nullptr;
  const int32_t nCount = pTarget->GetObjRefContainerCount();
  // The name as written first (the writer uses the internal names), then through the member aliases.
  const char *szStripped = OzmSubObjType_SkipPrefix(szName);
  for (int32_t c = 0; c < nCount; ++c) {
    const OzmSubObjType_c *pMember = pTarget->GetObjRefContainerDescriptor(c);
    if (pMember && OzmASCII_IsEqualNoCase(szStripped, pMember->GetInternalName()))
      return pTarget->GetObjRefContainer(c);
  }
  const char *szResolved = OzmObjType_ResolveSubObjName(pTarget->GetOzmObjType(), szName);
  for (int32_t c = 0; c < nCount; ++c) {
    const OzmSubObjType_c *pMember = pTarget->GetObjRefContainerDescriptor(c);
    if (pMember && pMember->IsNamed(szResolved)) return pTarget->GetObjRefContainer(c);
  }
  return nullptr;
}

// Ids of text that name no object (0, negative, not a number) ask for a fresh one.
int64_t ParseObjID(const char *szText)
{
  int64_t nID = -1;
  if (!OzmSubObjText_ParseInt64(szText, &nID) || nID <= 0) return -1;
  return nID;
}

// The member a name stands for. Texts list the members in their order, so the search by the same rule
// as the full look-up (prefix passed over, case ignored) starts after the previous find; member aliases
// are left to the full look-up.
const OzmSubObjType_c *FindMember(uint16_t uType, const OzmObjType_c *pType, const char *szName,
                                  int32_t *pGuess)
{
  if (!pType) return nullptr;
  const char *szStripped = OzmSubObjType_SkipPrefix(szName);
  const int32_t nCount = pType->GetSubObjCount();
  const int32_t nStart = *pGuess >= 0 && *pGuess < nCount ? *pGuess : 0;
  for (int32_t n = 0; n < nCount; ++n) {
    const int32_t i = nStart + n < nCount ? nStart + n : nStart + n - nCount;
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    if (OzmASCII_IsEqualNoCase(szStripped, pMember->GetInternalName())) {
      *pGuess = i + 1;
      return pMember;
    }
  }
  return OzmObjType_FindSubObj(uType, szName);
}

// The statement words, told apart from property names without comparing every token in full.
enum Keyword_e
{
  eNoKeyword,
  eCreateObj,
  eNewObj,
  eInclude,
};

inline Keyword_e KeywordOf(const OzmObjStoreToken &rToken)
{
  switch (rToken.GetLength()) {
  case 9:
    return memcmp(rToken.pStart, "CreateObj", 9) == 0 ? eCreateObj : eNoKeyword;
  case 6:
    return memcmp(rToken.pStart, "NewObj", 6) == 0 ? eNewObj : eNoKeyword;
  case 7:
    return memcmp(rToken.pStart, "Include", 7) == 0 ? eInclude : eNoKeyword;
  default:
    return eNoKeyword;
  }
}

bool IsObjIDKind(uint16_t uValueType)
{
  const uint16_t uObjID = OzmObjID_GetTypeID();
  return uObjID && OzmObjType_IsKindOf(uValueType, uObjID);
}

void SetUpReader(OzmECReadASCII_c *pReader, const Parse_s &rParse, int32_t nLevel, bool isMerge,
                 bool isCarrySubscriptions, bool isCompact, bool isBinary)
{
  pReader->eOriginalEventType = OzmECReadASCII_c::GetEventType();
  pReader->ppCursor = rParse.ppCursor;
  pReader->pInputEnd = rParse.pEnd;
  pReader->szPath = rParse.szPath;
  pReader->nNestingLevel = nLevel;
  pReader->isConstructor = 1;
  pReader->isIDExists = 0;
  pReader->isMergeExistingIDs = isMerge ? 1 : 0;
  pReader->isCompact = isCompact ? 1 : 0;
  pReader->isBinary = isBinary ? 1 : 0;
  pReader->isCarrySubscriptions = isCarrySubscriptions ? 1 : 0;
  pReader->plNewlyCreatedIDs = rParse.pList;
}

// One member value through its kind's handler. An object id is looked at first: one that another object
// of the thread has already is refused (the table would hold two objects under it), unless merging keeps
// it. pReadID receives the id read, -1 for other kinds.
void ReadMember(OzmECReadASCII_c *pReader, void *pValue, uint16_t uValueType, OzmObj_c *pOwner,
                const OzmSubObjType_c *pMember, int64_t *pReadID)
{
  *pReadID = -1;
  if (IsObjIDKind(uValueType)) {
    const char **ppCursor = pReader->ppCursor;
    const char *pPeek = *ppCursor;
    pReader->ppCursor = &pPeek;
    int64_t nID = 0;
    const bool isRead = OzmSubObjText_Read(pReader, &nID, OzmI64_GetTypeID(), pOwner, pMember);
    pReader->ppCursor = ppCursor;
    if (!isRead) {
      *ppCursor = pPeek; // refused as the kind refuses it
      return;
    }
    *pReadID = nID;
    OzmObj_c *pHolder = nID > 0 ? OzmObj_GetOzmObjByID(nID) : nullptr;
    const bool isKept = pReader->isMergeExistingIDs && uValueType == OzmObjID_GetTypeID();
    if (pHolder && pHolder != pOwner && !isKept) {
      char acText[96];
      snprintf(acText, sizeof(acText), "Object ID %lld is already in use", (long long)nID);
      OzmObj_AddErrorMessage(3, acText);
      *ppCursor = pPeek;
      return;
    }
  }
  OzmObj_TriggerSubObjEvent(pValue, uValueType, pOwner, pMember, OzmECReadASCII_c::GetEventType(), pReader);
}

// Merging: the body's id names an object that exists. It takes the place of the target that the enclosing
// statement created, which is deleted. Returns the object the body goes on with (null when none is left).
// The caller's own target (level 0) is never given up.
OzmObj_c *TakeOverExisting(OzmObj_c *pTarget, int64_t nExistingID, const Parse_s &rParse)
{
  OzmObj_c *pExisting = OzmObj_GetOzmObjByID(nExistingID);
  // Only objects of the factory take part: contexts and other objects made by their constructor do not.
  if (!pExisting || pExisting == pTarget || rParse.nLevel == 0 ||
      (pExisting->uFlags & (OZMOBJ_UNMANAGED | OZMOBJ_DELETING)))
    return pTarget;
  const int64_t nTargetID = pTarget->oSelf;
  if (OzmGrowingList_tc<int64_t> *pList = rParse.pList)
    for (int32_t i = 0; i < pList->GetCount(); ++i)
      if ((*pList)[i] == nTargetID) {
        (*pList)[i] = nExistingID;
        break;
      }
  OzmObj_DeleteOzmObj(pTarget, 1);
  // The deletion may have taken the other object with it (a child of the target).
  return OzmObj_GetOzmObjByID(nExistingID);
}

// ---------------------------------------------------------------------------------------------------
// Finishing

void UpdateAndAnnounce(OzmObj_c *pObj, OzmECUpdateInternalData_c *pUpdate)
{
  const int64_t nID = pObj->oSelf;
  OzmObj_UpdateInternalData(pObj, pUpdate);
  if (OzmObj_c *pStill = OzmObj_GetOzmObjByID(nID)) OzmObj_NotifyChange(pStill, 0);
}

void UpdateCreatedTree(OzmObj_c *pObj)
{
  OzmGrowingList_tc<int64_t, int32_t, 16> lcIDs("OzmObjStore_UpdateCreatedTree");
  for (int32_t c = 0; c < pObj->GetObjRefContainerCount(); ++c) {
    const OzmStrongObjRefContainer_c *pContainer = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pContainer->GetNumObjs(); ++i)
      if (const OzmObj_c *pChild = pContainer->GetObjAt(i)) lcIDs.Append(pChild->oSelf);
  }
  for (int32_t i = 0; i < lcIDs.GetCount(); ++i) {
    OzmObj_c *pChild = OzmObj_GetOzmObjByID(lcIDs[i]);
    if (!pChild) continue;
    UpdateAndAnnounce(pChild, nullptr);
    if ((pChild = OzmObj_GetOzmObjByID(lcIDs[i]))) UpdateCreatedTree(pChild);
  }
}

void FinishParse(OzmObj_c *pTarget, OzmECUpdateInternalData_c *pUpdate, OzmGrowingList_tc<int64_t> *pList)
{
  if (pTarget) UpdateAndAnnounce(pTarget, pUpdate);
  for (int32_t i = 0; i < pList->GetCount(); ++i) {
    const int64_t nID = (*pList)[i];
    OzmObj_c *pObj = OzmObj_GetOzmObjByID(nID);
    if (!pObj) continue;
    UpdateAndAnnounce(pObj, nullptr);
    if ((pObj = OzmObj_GetOzmObjByID(nID))) UpdateCreatedTree(pObj);
  }
  pList->Clear();
}

// ---------------------------------------------------------------------------------------------------
// Statements

void ParsePlain(OzmObj_c *pTarget, Parse_s &rParse, OzmECUpdateInternalData_c *pUpdate);
void ParsePositional(OzmObj_c *pTarget, Parse_s &rParse, bool isBinary, OzmECUpdateInternalData_c *pUpdate);

// In a binary text the raw values cannot be told from statements: what follows a statement that could not
// be read is given up.
void GiveUpRest(const Parse_s &rParse)
{
  *rParse.ppCursor = rParse.pEnd;
}

// "CreateObj" and "NewObj", their arguments read up to the body. The new object reads its own body
// through its "ReadASCII" handler.
void CreateStatement(OzmObj_c *pTarget, Parse_s &rParse, bool isNewObj, bool isPositional)
{
  const char **ppCursor = rParse.ppCursor;
  const char *pArguments = *ppCursor;
  char acType[c_nNameBuffer], acContainer[c_nNameBuffer], acID[c_nNameBuffer];
  if (!ReadArguments(ppCursor, isNewObj, acType, acContainer, acID)) {
    // Positional texts end a malformed statement where reading stopped.
    if (!isPositional) OzmObjStore_SkipStatement(ppCursor);
    return;
  }
  bool isRefused = false;
  const uint16_t uType = FindCreatableType(acType, &isRefused);
  const char *pBeforeBrace = *ppCursor;
  const bool isBrace = OzmObjStore_NextTokenIsChar(nullptr, ppCursor, '{');
  if (!uType) {
    // An error for this object only: its whole statement is passed over.
    char acText[c_nNameBuffer + 64];
    if (isRefused) {
      OzmLog_c::Message(4, c_szLogSource,
                        "Object type \"%s\" may not be created from object text (in '%s')\n", acType,
                        PathForMessages(rParse.szPath));
      snprintf(acText, sizeof(acText), "Object type '%s' may not be created from object text", acType);
      OzmObj_AddErrorMessage(3, acText);
    } else
      OzmLog_c::Message(5, c_szLogSource, "Warning: unknown object type \"%s\" (in '%s')\n", acType,
                        PathForMessages(rParse.szPath));
    if (!isPositional) {
      *ppCursor = pArguments;
      OzmObjStore_SkipStatement(ppCursor);
      return;
    }
    if (!isRefused) {
      snprintf(acText, sizeof(acText), "Unknown object type '%s' in object text", acType);
      OzmObj_AddErrorMessage(3, acText);
    }
    if (rParse.isBinary)
      GiveUpRest(rParse);
    else if (isBrace)
      OzmObjStore_SkipBlock(ppCursor);
    return;
  }
  if (!isBrace) {
    if (!isPositional) {
      *ppCursor = pBeforeBrace;
      OzmObjStore_SkipStatement(ppCursor);
    }
    return;
  }
  if (rParse.nLevel >= OZMOBJSTORE_MAX_NESTING) {
    OzmLog_c::Message(5, c_szLogSource, "Warning: objects nested too deeply (in '%s')\n",
                      PathForMessages(rParse.szPath));
    OzmObj_AddErrorMessage(3, "Objects nested too deeply in object text");
    if (isPositional && rParse.isBinary)
      GiveUpRest(rParse);
    else
      OzmObjStore_SkipBlock(ppCursor);
    return;
  }
  OzmStrongObjRefContainer_c *pContainer = isNewObj ? nullptr : FindContainer(pTarget, acContainer);
  const int64_t nID = isNewObj ? -1 : ParseObjID(acID);
  if (!isPositional && !isNewObj && rParse.isMerge && nID > 0 && OzmObj_GetOzmObjByID(nID)) {
    OzmObjStore_SkipBlock(ppCursor); // the existing object stays as it is
    return;
  }
  OzmObjStoreHeader_s oBody;
  if (isPositional) {
    oBody.isNonCompatible = true;
    oBody.isBinary = rParse.isBinary;
    OzmObjStore_ReadHeaderWords(&oBody, ppCursor);
  }
  // An id in use is not given twice: the factory keeps the new object's own id then.
  OzmObj_c *pNew = OzmObj_Create(pTarget, uType,
                                 {.pContainer = pContainer,
                                  .isRunUpdate = false,
                                  .nObjectID = nID,
                                  .isNotify = false,
                                  .pIDList = rParse.pList});
  if (!pNew) {
    if (isPositional && oBody.isBinary)
      GiveUpRest(rParse);
    else
      OzmObjStore_SkipBlock(ppCursor);
    return;
  }
  if (rParse.nLevel == 0 && rParse.pList) rParse.pList->Append(pNew->oSelf);
  const char *pBody = *ppCursor;
  {
    OzmReusableEC_tc<OzmECReadASCII_c> oReader;
    SetUpReader(oReader.Get(), rParse, rParse.nLevel, rParse.isMerge, true, isPositional, oBody.isBinary);
    OzmEC_c::TriggerOnTarget(oReader.Get(), pNew, 0);
  }
  // A type that reads no body would leave it to the parent.
  if (*ppCursor == pBody) {
    if (isPositional && oBody.isBinary)
      GiveUpRest(rParse);
    else
      OzmObjStore_SkipBlock(ppCursor);
  }
}

// Include ( path ): a text file below the home folder, parsed at once into the same target.
void IncludeStatement(OzmObj_c *pTarget, Parse_s &rParse, OzmECUpdateInternalData_c *pUpdate)
{
  const char **ppCursor = rParse.ppCursor;
  char acPath[c_nNameBuffer];
  if (!OzmObjStore_NextTokenIsChar(nullptr, ppCursor, '(') || !NextName(ppCursor, acPath) ||
      !OzmObjStore_NextTokenIsChar(nullptr, ppCursor, ')')) {
    OzmObjStore_SkipStatement(ppCursor);
    return;
  }
  // The path is taken below the home folder and may not leave it.
  bool isInside = acPath[0] != 0 && !OzmFile_IsAbsolutePath(acPath);
  for (const char *p = acPath; isInside && *p;) {
    const char *pPart = p;
    while (*p && *p != '/' && *p != '\\')
      ++p;
    if (p - pPart == 2 && pPart[0] == '.' && pPart[1] == '.') isInside = false;
    if (*p) ++p;
  }
  int32_t nDepth = 0;
  for (const IncludeFrame_s *pFrame = t_pIncludes; pFrame; pFrame = pFrame->pOuter) {
    ++nDepth;
    if (strcmp(pFrame->szPath, acPath) == 0) isInside = false;
  }
  OzmString_c cText;
  if (!isInside || nDepth >= c_nMaxIncludeDepth || rParse.nLevel >= OZMOBJSTORE_MAX_NESTING ||
      !cText.ReadTextFile(acPath, true)) {
    OzmLog_c::Message(5, c_szLogSource, "Warning: Failed to open include file \"%s\"\n", acPath);
    OzmObjStore_SkipStatement(ppCursor);
    return;
  }
  const IncludeFrame_s oFrame = {acPath, t_pIncludes};
  t_pIncludes = &oFrame;
  const int64_t nLength = cText.GetSize();
  if (nLength > 0) {
    char *pText = cText.LockBuffer("OzmObjStore Include");
    OzmObjStore_ParseText(pTarget, pText, rParse.szPath, true, rParse.nLevel + 1, rParse.isMerge,
                          rParse.isCarrySubscriptions, pUpdate, rParse.pList, nLength);
    cText.UnlockBuffer();
  }
  t_pIncludes = oFrame.pOuter;
}

void ParsePlain(OzmObj_c *pTarget, Parse_s &rParse, OzmECUpdateInternalData_c *pUpdate)
{
  if (rParse.nLevel == 0) rParse.pList->Clear();
  ParseCounter_c oCounter;
  const char **ppCursor = rParse.ppCursor;
  OzmReusableEC_tc<OzmECReadASCII_c> oReader;
  char acName[c_nNameBuffer];
  int64_t nDepth = 0;
  const OzmObjType_c *pType = pTarget ? OzmObjType_GetObjType(pTarget->GetOzmObjType()) : nullptr;
  int32_t nGuess = 0;
  OzmObjStoreToken oToken;
  while (OzmObjStore_NextToken(&oToken, ppCursor)) {
    const Keyword_e eKeyword = KeywordOf(oToken);
    if (eKeyword == eCreateObj || eKeyword == eNewObj) {
      CreateStatement(pTarget, rParse, eKeyword == eNewObj, false);
      continue;
    }
    if (oToken.IsChar('{')) {
      ++nDepth;
      continue;
    }
    if (oToken.IsChar('}')) {
      if (nDepth == 0) break;
      --nDepth;
      continue;
    }
    if (oToken.IsChar(';')) continue;
    if (eKeyword == eInclude) {
      IncludeStatement(pTarget, rParse, pUpdate);
      continue;
    }
    oToken.CopyText(acName, c_nNameBuffer, true); // a longer name is cut
    const OzmSubObjType_c *pMember =
        pTarget ? FindMember(pTarget->GetOzmObjType(), pType, acName, &nGuess) : nullptr;
    const char *pBeforeSeparator = *ppCursor;
    OzmObjStoreToken oSeparator;
    const bool isSeparator =
        OzmObjStore_NextToken(&oSeparator, ppCursor) && (oSeparator.IsChar('=') || oSeparator.IsChar(':'));
    if (!pMember || !isSeparator) {
      WarnUnknownSymbol(acName, rParse.szPath);
      // A token that is no separator belongs to what follows (a closing brace of the body, say).
      if (!isSeparator) *ppCursor = pBeforeSeparator;
      OzmObjStore_SkipStatement(ppCursor);
      continue;
    }
    SetUpReader(oReader.Get(), rParse, 0, rParse.isMerge, rParse.isCarrySubscriptions, false, false);
    int64_t nReadID = -1;
    ReadMember(oReader.Get(), (char *)pTarget + pMember->GetOffset(), pMember->GetTypeID(), pTarget, pMember,
               &nReadID);
    if (oReader->isIDExists && rParse.isMerge) {
      pTarget = TakeOverExisting(pTarget, nReadID, rParse);
      if (!pTarget) {
        // Nothing is left to read the rest of the body into.
        OzmObjStore_SkipBlock(ppCursor);
        break;
      }
      pType = OzmObjType_GetObjType(pTarget->GetOzmObjType());
    }
  }
  if (rParse.nLevel == 0) FinishParse(pTarget, pUpdate, rParse.pList);
}

// Advances over the one separator character, never over the end of the text.
inline void PassSeparator(const Parse_s &rParse)
{
  const char *&rCursor = *rParse.ppCursor;
  if (rCursor < rParse.pEnd) ++rCursor;
}

void ParsePositional(OzmObj_c *pTarget, Parse_s &rParse, bool isBinary, OzmECUpdateInternalData_c *pUpdate)
{
  if (rParse.nLevel == 0) rParse.pList->Clear();
  ParseCounter_c oCounter;
  rParse.isBinary = isBinary;
  const char **ppCursor = rParse.ppCursor;
  const char *pStart = *ppCursor;
  if (OzmObjStore_NextTokenIsChar(nullptr, ppCursor, '{')) {
    const OzmObjType_c *pType = pTarget ? OzmObjType_GetObjType(pTarget->GetOzmObjType()) : nullptr;
    OzmReusableEC_tc<OzmECReadASCII_c> oReader;
    bool isAfterFirst = false;
    for (int32_t i = 0; pType && i < pType->GetSubObjCount(); ++i) {
      const OzmSubObjType_c *pMember = pType->GetSubObj(i);
      // The members the writer leaves out, with a separator only between the values it writes.
      if (pMember->GetFlags() & (OZMSUBOBJ_NO_TEXT | OZMSUBOBJ_NOT_READABLE)) continue;
      if (isAfterFirst && !isBinary) PassSeparator(rParse);
      isAfterFirst = true;
      SetUpReader(oReader.Get(), rParse, 0, rParse.isMerge, true, true, isBinary);
      int64_t nReadID = -1;
      ReadMember(oReader.Get(), (char *)pTarget + pMember->GetOffset(), pMember->GetTypeID(), pTarget,
                 pMember, &nReadID);
      if (oReader->isIDExists && rParse.isMerge) {
        pTarget = TakeOverExisting(pTarget, nReadID, rParse);
        if (!pTarget) {
          GiveUpRest(rParse);
          break;
        }
        pType = OzmObjType_GetObjType(pTarget->GetOzmObjType());
      }
    }
    PassSeparator(rParse); // the closing brace
  } else
    *ppCursor = pStart;
  OzmObjStoreToken oToken;
  while (OzmObjStore_NextToken(&oToken, ppCursor)) {
    if (oToken.IsChar('}')) break;
    const Keyword_e eKeyword = KeywordOf(oToken);
    if (eKeyword == eCreateObj || eKeyword == eNewObj)
      CreateStatement(pTarget, rParse, eKeyword == eNewObj, true);
  }
  if (rParse.nLevel == 0) FinishParse(pTarget, pUpdate, rParse.pList);
}

// ---------------------------------------------------------------------------------------------------
// Compound values

void ReadSubObjByName(void *pValue, uint16_t uValueType, OzmECReadASCII_c *pContext, OzmObj_c *pOwner)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uValueType);
  int32_t nGuess = 0;
  const char **ppCursor = pContext->ppCursor;
  OzmReusableEC_tc<OzmECReadASCII_c> oReader;
  Parse_s oParse;
  oParse.ppCursor = ppCursor;
  oParse.pEnd = pContext->pInputEnd;
  oParse.szPath = pContext->szPath;
  oParse.pList = pContext->plNewlyCreatedIDs;
  char acName[c_nNameBuffer];
  // The members usually stand in braces. Without them the value is the run of its own member statements:
  // it ends before the first other token or closing brace, which are left to the enclosing body.
  const char *pStart = *ppCursor;
  int64_t nDepth = 1;
  if (!OzmObjStore_NextTokenIsChar(nullptr, ppCursor, '{')) {
    *ppCursor = pStart;
    nDepth = 0;
  }
  OzmObjStoreToken oToken;
  for (;;) {
    const char *pBeforeToken = *ppCursor;
    if (!OzmObjStore_NextToken(&oToken, ppCursor)) break;
    if (oToken.IsChar('{')) {
      ++nDepth;
      continue;
    }
    if (oToken.IsChar('}')) {
      if (nDepth == 0) {
        *ppCursor = pBeforeToken;
        break;
      }
      if (--nDepth <= 0) break;
      continue;
    }
    if (oToken.IsChar(';') || oToken.IsChar(',')) continue;
    oToken.CopyText(acName, c_nNameBuffer, true);
    const OzmSubObjType_c *pMember = FindMember(uValueType, pType, acName, &nGuess);
    const char *pBeforeSeparator = *ppCursor;
    OzmObjStoreToken oSeparator;
    const bool isSeparator =
        OzmObjStore_NextToken(&oSeparator, ppCursor) && (oSeparator.IsChar('=') || oSeparator.IsChar(':'));
    if ((!pMember || !isSeparator) && nDepth == 0) {
      // Without braces the value is the run of its own member statements.
      *ppCursor = pBeforeToken;
      break;
    }
    if (!pMember || !isSeparator) {
      WarnUnknownSymbol(acName, pContext->szPath);
      if (!isSeparator) *ppCursor = pBeforeSeparator;
      OzmObjStore_SkipStatement(ppCursor);
      continue;
    }
    SetUpReader(oReader.Get(), oParse, 0, false, true, false, false);
    int64_t nReadID = -1;
    ReadMember(oReader.Get(), (char *)pValue + pMember->GetOffset(), pMember->GetTypeID(), pOwner, pMember,
               &nReadID);
  }
}

void ReadSubObjPositional(void *pValue, uint16_t uValueType, OzmECReadASCII_c *pContext, OzmObj_c *pOwner)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uValueType);
  OzmReusableEC_tc<OzmECReadASCII_c> oReader;
  Parse_s oParse;
  oParse.ppCursor = pContext->ppCursor;
  oParse.pEnd = pContext->pInputEnd;
  oParse.szPath = pContext->szPath;
  oParse.pList = pContext->plNewlyCreatedIDs;
  const bool isBinary = pContext->isBinary != 0;
  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    if (pMember->GetFlags() & OZMSUBOBJ_NO_TEXT) continue;
    if (i > 0 && !isBinary) {
      const char *&rCursor = *oParse.ppCursor;
      if (oParse.pEnd ? rCursor < oParse.pEnd : *rCursor != 0) ++rCursor;
    }
    SetUpReader(oReader.Get(), oParse, 0, false, true, pContext->isCompact != 0, isBinary);
    int64_t nReadID = -1;
    ReadMember(oReader.Get(), (char *)pValue + pMember->GetOffset(), pMember->GetTypeID(), pOwner, pMember,
               &nReadID);
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Entry points

void OzmObjStore_ParseText(OzmObj_c *pTarget, char *pText, const char *szPath, bool isStripComments,
                           int32_t nLevel, bool isMerge, bool isCarrySubscriptions,
                           OzmECUpdateInternalData_c *pUpdate, OzmGrowingList_tc<int64_t> *plNewlyCreated,
                           int64_t nLength)
{
  if (!pText) return;
  if (nLength < 0) nLength = (int64_t)strlen(pText);
  const char *pCursor = pText;
  OzmObjStoreHeader_s oHeader;
  OzmObjStore_ReadHeaderWords(&oHeader, &pCursor);
  if (oHeader.isNonCompatible) {
    OzmObjStore_ParseTextWithHeaders(pTarget, &pCursor, szPath, nLevel, isMerge, true, oHeader.isBinary,
                                     isCarrySubscriptions, pUpdate, plNewlyCreated, pText + nLength);
    return;
  }
  const char *pEnd = pText + nLength;
  if (isStripComments) {
    // Removing comments only shortens the text; a terminator inside it ends the text there.
    char *pRest = pText + (pCursor - pText);
    OzmText_StripComments(pRest);
    pEnd = pRest + strlen(pRest);
  }
  OzmObjStore_ParseTextPlain(pTarget, &pCursor, szPath, nLevel, isMerge, isCarrySubscriptions, pUpdate,
                             plNewlyCreated, pEnd);
}

namespace {

// The state of a parse entered from outside: the end defaults to the terminator, levels start at 0.
Parse_s TopLevelParse(const char **ppCursor, const char *szPath, int32_t nLevel, bool isMerge,
                      bool isCarrySubscriptions, OzmGrowingList_tc<int64_t> *pList, const char *pInputEnd)
{
  Parse_s oParse;
  oParse.ppCursor = ppCursor;
  oParse.pEnd = pInputEnd ? pInputEnd : *ppCursor + strlen(*ppCursor);
  oParse.szPath = szPath;
  oParse.nLevel = nLevel < 0 ? 0 : nLevel;
  oParse.isMerge = isMerge;
  oParse.isCarrySubscriptions = isCarrySubscriptions;
  oParse.pList = pList;
  return oParse;
}

} // namespace

void OzmObjStore_ParseTextPlain(OzmObj_c *pTarget, const char **ppCursor, const char *szPath, int32_t nLevel,
                                bool isMerge, bool isCarrySubscriptions, OzmECUpdateInternalData_c *pUpdate,
                                OzmGrowingList_tc<int64_t> *plNewlyCreated, const char *pInputEnd)
{
  if (!ppCursor || !*ppCursor) return;
  OzmGrowingList_tc<int64_t> lOwn("loNewlyCreated");
  Parse_s oParse = TopLevelParse(ppCursor, szPath, nLevel, isMerge, isCarrySubscriptions,
                                 plNewlyCreated ? plNewlyCreated : &lOwn, pInputEnd);
  ParsePlain(pTarget, oParse, pUpdate);
}

void OzmObjStore_ParseTextWithHeaders(OzmObj_c *pTarget, const char **ppCursor, const char *szPath,
                                      int32_t nLevel, bool isMerge, bool isCompact, bool isBinary,
                                      bool isCarrySubscriptions, OzmECUpdateInternalData_c *pUpdate,
                                      OzmGrowingList_tc<int64_t> *plNewlyCreated, const char *pInputEnd)
{
  (void)isCompact; // this layout is the compact one
  if (!ppCursor || !*ppCursor) return;
  OzmGrowingList_tc<int64_t> lOwn("loNewlyCreated");
  Parse_s oParse = TopLevelParse(ppCursor, szPath, nLevel, isMerge, isCarrySubscriptions,
                                 plNewlyCreated ? plNewlyCreated : &lOwn, pInputEnd);
  ParsePositional(pTarget, oParse, isBinary, pUpdate);
}

OzmECException_c *OzmObjStore_CreateObjFromText(OzmObj_c *pParent, const char *szText, const char *szFilePath,
                                                bool isCarrySubscriptions)
{
  (void)isCarrySubscriptions; // the body is read with subscriptions carried, as every body is
  const char *szFile = szFilePath ? szFilePath : "";
  const auto Corrupt = [szFile]() {
    OzmString_c cText("File '");
    cText.Add(szFile);
    cText.Add("' failed to load and parse correctly. It may be corrupt.");
    return OzmECException_c::CreateDeserialization(cText.GetNonNullBuffer(), -1);
  };
  const char *pCursor = szText;
  if (!szText || !OzmObjStore_NextTokenIs(nullptr, &pCursor, "CreateObj")) return Corrupt();
  {
    const char *pPeek = pCursor;
    char acType[c_nNameBuffer], acContainer[c_nNameBuffer], acID[c_nNameBuffer];
    if (ReadArguments(&pPeek, false, acType, acContainer, acID)) {
      const int64_t nID = ParseObjID(acID);
      if (nID > 0 && OzmObj_GetOzmObjByID(nID)) {
        OzmString_c cText("Object being deserialized from file '");
        cText.Add(szFile);
        cText.Add("' has ID that already exists in scope.");
        return OzmECException_c::CreateObjectAlreadyExists(cText.GetNonNullBuffer(), nID);
      }
    }
  }
  ParseCounter_c oCounter;
  OzmGrowingList_tc<int64_t> lNewlyCreated("loNewlyCreated");
  OzmString_c cFolder;
  if (*szFile) OzmString_c::GetDirectory(cFolder, OzmString_c(szFile));
  Parse_s oParse;
  oParse.ppCursor = &pCursor;
  oParse.pEnd = szText + strlen(szText);
  oParse.szPath = cFolder.GetNonNullBuffer();
  oParse.isMerge = true;
  oParse.isCarrySubscriptions = true;
  oParse.pList = &lNewlyCreated;
  CreateStatement(pParent, oParse, false, false);
  if (lNewlyCreated.GetCount() == 0) return Corrupt();
  FinishParse(pParent, nullptr, &lNewlyCreated);
  return nullptr;
}

bool OzmObjStore_IsParseStringInProgress()
{
  return t_nParseInProgress != 0;
}

OzmObjStore_EventTextScope_c::OzmObjStore_EventTextScope_c()
{
  ++t_nEventText;
}

OzmObjStore_EventTextScope_c::~OzmObjStore_EventTextScope_c()
{
  --t_nEventText;
}

void OzmObjStore_ReplaceIDInList(int64_t nNewID, int64_t nOldID, OzmGrowingList_tc<int64_t> *pList)
{
  if (!pList || nNewID == nOldID) return;
  for (int32_t i = 0; i < pList->GetCount(); ++i)
    if ((*pList)[i] == nOldID) (*pList)[i] = nNewID;
}

void OzmObjStore_OnObjReadASCII(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmECReadASCII_c *pReader = OzmSubObjText_AsReader(pContext);
  if (!pObj || !pReader || !pReader->ppCursor || !*pReader->ppCursor) return;
  // The body shares the enclosing parse's list: ids that change while it is read are rewritten there.
  OzmGrowingList_tc<int64_t> lOwn("loNewlyCreatedc");
  OzmGrowingList_tc<int64_t> *pList = pReader->plNewlyCreatedIDs ? pReader->plNewlyCreatedIDs : &lOwn;
  const int32_t nLevel = pReader->nNestingLevel + 1;
  if (pReader->isCompact)
    OzmObjStore_ParseTextWithHeaders(pObj, pReader->ppCursor, pReader->szPath, nLevel,
                                     pReader->isMergeExistingIDs != 0, true, pReader->isBinary != 0,
                                     pReader->isCarrySubscriptions != 0, nullptr, pList, pReader->pInputEnd);
  else
    OzmObjStore_ParseTextPlain(pObj, pReader->ppCursor, pReader->szPath, nLevel,
                               pReader->isMergeExistingIDs != 0, pReader->isCarrySubscriptions != 0, nullptr,
                               pList, pReader->pInputEnd);
}

void OzmObjStore_OnSubObjReadASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  OzmECReadASCII_c *pReader = OzmSubObjText_AsReader(pContext);
  const OzmObjType_c *pType = OzmObjType_GetObjType(uValueType);
  // A kind without members and without a reader of its own has nothing to read.
  if (!pValue || !pReader || !pReader->ppCursor || !*pReader->ppCursor || !pType ||
      pType->GetSubObjCount() == 0)
    return;
  OzmObj_c *pOwner = pReader->pcSubObjOwner;
  if (pReader->isCompact)
    ReadSubObjPositional(pValue, uValueType, pReader, pOwner);
  else
    ReadSubObjByName(pValue, uValueType, pReader, pOwner);
}
