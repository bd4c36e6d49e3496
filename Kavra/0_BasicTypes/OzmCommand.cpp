#include "0_BasicTypes/OzmCommand.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmCommandObj.h"
#include "0_BasicTypes/OzmObjStoreTextSeam.h"
#include "0_BasicTypes/OzmProxyThread.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "3_DataStore/OzmAction.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjStoreToken.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static const char *const c_szSource = "0_BasicTypes\\OzmCommand";

namespace {

constexpr const char *c_szVersion = "3.0";
constexpr int32_t c_nBuildNumber = KAVRA_BUILD_NUMBER;
// The image shown beside each command in the HTML help.
constexpr const char *c_szCommandIconPath = "C:/Program Files/Kavra3/Doc/Images/Command.png";
constexpr const char *c_szSetValueType = "OzmCommandSetValue";
constexpr const char *c_szSubObjFunctionType = "OzmCommandSubObjFunction";

struct AliasParameter_s
{
  OzmString_c cName;
  OzmString_c cDefault;
  OzmString_c cDescription;
  int32_t eKind = eOzmCommandParameterString;
  int32_t isRequired = 1;
};

struct Alias_s
{
  OzmString_c cName;
  OzmString_c cTemplate;
  OzmString_c cReturnValue;
  OzmString_c cDescription;
  AliasParameter_s aParameters[OZMCOMMAND_MAX_ALIAS_PARAMETERS];
  int32_t nParameters = 0;
};

typedef std::vector<std::unique_ptr<Alias_s>> AliasTable_t;

AliasTable_t &Aliases()
{
  static AliasTable_t s_lpAliases;
  return s_lpAliases;
}

Alias_s *FindAlias(const char *pName, int64_t nLength)
{
  for (const std::unique_ptr<Alias_s> &p : Aliases())
    if ((int64_t)strlen(p->cName.GetNonNullBuffer()) == nLength && p->cName.IsEqualN(pName, (int)nLength))
      return p.get();
  return nullptr;
}

Alias_s *FindAlias(const char *szName)
{
  return szName ? FindAlias(szName, (int64_t)strlen(szName)) : nullptr;
}

const char *KindName(int32_t eKind)
{
  switch (eKind) {
  case eOzmCommandParameterObjID:
    return "ObjID";
  case eOzmCommandParameterInteger32:
    return "Integer32";
  default:
    return "String";
  }
}

std::atomic<int32_t> g_nNesting{0};
std::atomic<int32_t> g_isScriptExecuting{0};
uint16_t g_uExecuteCommandEvent = 0;

// --- Tokens ---------------------------------------------------------------------------------------------

void AddToken(OzmString_c *pOut, const OzmObjStoreToken &rToken)
{
  pOut->Add(rToken.pStart, (int)rToken.GetLength());
}

bool IsDecimal(const OzmObjStoreToken &rToken)
{
  if (rToken.GetLength() <= 0) return false;
  for (const char *p = rToken.pStart; p < rToken.pEnd; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

bool IsWordToken(const OzmObjStoreToken &rToken)
{
  const char c = rToken.GetLength() > 0 ? *rToken.pStart : 0;
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// An optional '-', then digits that fit 64 bits.
bool ToInt64(const OzmObjStoreToken &rToken, int64_t *pValue)
{
  const char *p = rToken.pStart;
  const bool isNegative = rToken.GetLength() > 1 && *p == '-';
  if (isNegative) ++p;
  if (p >= rToken.pEnd) return false;
  uint64_t u = 0;
  for (; p < rToken.pEnd; ++p) {
    if (*p < '0' || *p > '9') return false;
    const uint64_t d = (uint64_t)(*p - '0');
    if (u > (9223372036854775807ull - d) / 10) return false;
    u = u * 10 + d;
  }
  *pValue = isNegative ? -(int64_t)u : (int64_t)u;
  return true;
}

// "(" and a decimal object id after the keyword.
bool ParseIDArgument(const char *szRest, int64_t *pID)
{
  OzmObjStoreToken t;
  return OzmObjStore_NextToken(&t, &szRest) && t.IsChar('(') && OzmObjStore_NextToken(&t, &szRest) &&
         ToInt64(t, pID);
}

// Arguments from after "(" up to the matching ")", split at top-level commas; each argument's tokens as
// they stand, joined by a blank. False when the text ends first.
bool ReadArguments(const char **ppCursor, OzmGrowingList_tc<OzmString_c> *pArguments)
{
  OzmString_c cCurrent;
  bool isAny = false;
  int32_t nDepth = 0;
  OzmObjStoreToken t;
  while (OzmObjStore_NextToken(&t, ppCursor)) {
    if (nDepth == 0 && (t.IsChar(')') || t.IsChar(','))) {
      if (isAny || t.IsChar(',') || pArguments->GetCount() > 0) pArguments->Append(cCurrent);
      if (t.IsChar(')')) return true;
      cCurrent.Clear();
      isAny = false;
      continue;
    }
    if (t.IsChar('(')) ++nDepth;
    if (t.IsChar(')')) --nDepth;
    if (isAny) cCurrent.Add(" ");
    AddToken(&cCurrent, t);
    isAny = true;
  }
  return false;
}

void SkipSemicolon(const char **ppCursor)
{
  const char *p = *ppCursor;
  OzmObjStoreToken t;
  if (OzmObjStore_NextToken(&t, &p) && t.IsChar(';')) *ppCursor = p;
}

void ExpandAlias(const Alias_s &rAlias, const OzmGrowingList_tc<OzmString_c> &rArguments, OzmString_c *pOut)
{
  OzmString_c cText(rAlias.cTemplate);
  for (int32_t i = 0; i < rAlias.nParameters; ++i) {
    const AliasParameter_s &r = rAlias.aParameters[i];
    OzmString_c cValue;
    const OzmString_c *pGiven =
        i < rArguments.GetCount() && rArguments[i].GetTextOrNull() ? &rArguments[i] : nullptr;
    if (r.eKind == eOzmCommandParameterString) {
      OzmString_c cPlain;
      if (pGiven && pGiven->GetCharacter(0) == '"')
        OzmString_AppendUnquoted(&cPlain, pGiven->GetNonNullBuffer(),
                                 (int64_t)strlen(pGiven->GetNonNullBuffer()));
      else
        cPlain = pGiven ? *pGiven : r.cDefault;
      OzmString_AppendQuoted(&cValue, cPlain.GetNonNullBuffer(), (int64_t)strlen(cPlain.GetNonNullBuffer()));
    } else
      cValue = pGiven ? *pGiven : r.cDefault;
    OzmString_c cMarker("<");
    cMarker.Add(r.cName);
    cMarker.Add(">");
    const char *szMarker = cMarker.GetNonNullBuffer();
    cText.Replace(szMarker, (int)strlen(szMarker), cValue.GetNonNullBuffer(),
                  (int)strlen(cValue.GetNonNullBuffer()));
  }
  pOut->Add(cText);
}

// One statement on a target: "<target><sep><member>" then "= value" or "(arguments)". Writes the command
// block and advances the cursor; false (cursor untouched) when the text is no such statement.
bool TranslateTargetStatement(const char **ppCursor, int64_t nTargetID, const OzmString_c &rTypeName,
                              OzmString_c *pOut, int32_t *pAssignments)
{
  const char *p = *ppCursor;
  OzmObjStoreToken tMember, tNext;
  if (!OzmObjStore_NextToken(&tMember, &p) || !IsWordToken(tMember) || !OzmObjStore_NextToken(&tNext, &p))
    return false;
  OzmString_c cMember;
  AddToken(&cMember, tMember);
  if (tNext.IsChar('=')) {
    OzmObjStoreToken tValue;
    if (!OzmObjStore_NextToken(&tValue, &p)) return false;
    pOut->Add("NewObj(\"");
    pOut->Add(c_szSetValueType);
    pOut->Add("\")\n{\n  oObjTarget=");
    pOut->Add(nTargetID);
    pOut->Add(";\n  cSubObjName=\"");
    pOut->Add(cMember);
    pOut->Add("\";\n  cRealValue=");
    AddToken(pOut, tValue);
    pOut->Add(";\n}\n");
    ++*pAssignments;
  } else if (tNext.IsChar('(')) {
    OzmGrowingList_tc<OzmString_c> lcArguments("OzmCommand arguments");
    if (!ReadArguments(&p, &lcArguments)) return false;
    OzmString_c cPath, cFunction(cMember);
    if (const char *pDot = strrchr(cMember.GetNonNullBuffer(), '.')) {
      cPath.AssignRange(cMember.GetNonNullBuffer(), pDot);
      cFunction.Assign(pDot + 1);
    }
    OzmString_c cJoined;
    for (int32_t i = 0; i < lcArguments.GetCount(); ++i) {
      if (i) cJoined.Add(", ");
      cJoined.Add(lcArguments[i]);
    }
    pOut->Add("NewObj(\"");
    pOut->Add(c_szSubObjFunctionType);
    pOut->Add("\")\n{\n  oObjTarget=");
    pOut->Add(nTargetID);
    pOut->Add(";\n  cSubObjName=\"");
    pOut->Add(cPath);
    pOut->Add("\";\n  cFunctionName=\"");
    pOut->Add(cFunction);
    pOut->Add("\";\n  cFunctionParameters=");
    OzmString_AppendQuoted(pOut, cJoined.GetNonNullBuffer(), (int64_t)strlen(cJoined.GetNonNullBuffer()));
    pOut->Add(";\n  cObjTypeTarget=\"");
    pOut->Add(rTypeName);
    pOut->Add("\";\n}\n");
  } else
    return false;
  SkipSemicolon(&p);
  *ppCursor = p;
  return true;
}

// Removes control characters (below 32) from the end of the text.
void StripTrailingControls(OzmString_c *pText)
{
  const char *sz = pText->GetNonNullBuffer();
  int n = (int)strlen(sz);
  while (n > 0 && (unsigned char)sz[n - 1] < 32)
    --n;
  if (n != (int)strlen(sz)) pText->SetLength(n);
}

// --- Handlers -------------------------------------------------------------------------------------------

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  OzmCommand_c *p = static_cast<OzmCommand_c *>(pObj);
  p->isExecuted = 0;
  p->isEnabled = 1;
  p->isSavedExecuted = 0;
  p->isSavedEnabled = 1;
  p->isDeleteAfterExecution = 0;
}

void OnExecuteCommand(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *pExecute = static_cast<OzmECExecuteCommand_c *>(pContext);
  OzmCommandOutput_s oOutput;
  oOutput.pcResult = pExecute ? pExecute->pcResult : nullptr;
  oOutput.pcError = pExecute ? pExecute->pcError : nullptr;
  static_cast<OzmCommand_c *>(pObj)->Execute(1, &oOutput, 1);
}

void OnEvaluateProxy(OzmObj_c *, OzmEC_c *pContext)
{
  if (pContext) static_cast<OzmECEvaluateProxy_c *>(pContext)->nAnswer = 0;
}

// Keeps the execution state right however the script ends.
class ScriptScope
{
public:
  ScriptScope()
  {
    OzmCommand_ChangeNesting(0);
    OzmCommand_SetScriptExecuting(1);
  }
  ~ScriptScope()
  {
    if (m_nContainerID != -1) OzmObj_DeleteOzmObjByID(m_nContainerID, 0);
    OzmCommand_ChangeNesting(1);
    OzmCommand_SetScriptExecuting(0);
  }
  ScriptScope(const ScriptScope &) = delete;
  ScriptScope &operator=(const ScriptScope &) = delete;
  int64_t m_nContainerID = -1;
};

} // namespace

// --- OzmCommand_c -----------------------------------------------------------------------------------------

void OzmCommand_c::Execute(int32_t, OzmCommandOutput_s *, int32_t)
{
  OZM_ERROR("0_basictypes\\OzmCommand", "Method is undefined in abstract base class");
}

// --- Translation ------------------------------------------------------------------------------------------

int32_t OzmCommand_TranslateScript(const char *szScript, OzmString_c *pOutput)
{
  pOutput->Clear();
  if (!szScript || !*szScript) return 0;
  if (strncmp(szScript, "NewObj(\"", 8) == 0) {
    pOutput->Assign(szScript);
    return 0;
  }
  int32_t nAssignments = 0, nDepth = 0;
  const char *p = szScript;
  OzmObjStoreToken t;
  while (OzmObjStore_NextToken(&t, &p)) {
    if (t.IsChar('{')) ++nDepth;
    if (t.IsChar('}') && --nDepth < 0) break;
    if (nDepth == 0 && !t.IsChar('}')) {
      const char *q = p;
      OzmObjStoreToken u;
      const bool isNext = OzmObjStore_NextToken(&u, &q);
      if (isNext && u.IsWord("::") && IsWordToken(t)) {
        OzmString_c cType;
        AddToken(&cType, t);
        if (TranslateTargetStatement(&q, -1, cType, pOutput, &nAssignments)) {
          p = q;
          continue;
        }
      } else if (isNext && u.IsChar('(') && IsWordToken(t)) {
        if (const Alias_s *pAlias = FindAlias(t.pStart, t.GetLength())) {
          OzmGrowingList_tc<OzmString_c> lcArguments("OzmCommand alias arguments");
          if (ReadArguments(&q, &lcArguments)) {
            ExpandAlias(*pAlias, lcArguments, pOutput);
            p = q;
            continue;
          }
        }
      } else if (isNext && IsDecimal(t) && (u.IsChar('.') || u.IsWord("->") || u.IsWord("::"))) {
        int64_t nID = -1;
        if (ToInt64(t, &nID) && TranslateTargetStatement(&q, nID, OzmString_c(), pOutput, &nAssignments)) {
          p = q;
          continue;
        }
      }
    }
    AddToken(pOutput, t);
    pOutput->Add(" ");
  }
  return nAssignments;
}

// --- Dispatch ---------------------------------------------------------------------------------------------

void OzmCommand_Dispatch(const char *szCommand, OzmString_c *pResult, OzmString_c *pError)
{
  OzmString_c cOwnResult, cOwnError;
  if (!pResult) pResult = &cOwnResult;
  if (!pError) pError = &cOwnError;
  if (!szCommand) szCommand = "";
  const auto StartsWith = [szCommand](const char *szKeyword) {
    return strncmp(szCommand, szKeyword, strlen(szKeyword)) == 0;
  };

  if (StartsWith("SuspendNotifications")) {
    OzmDeferredUpdates_Suspend();
    return;
  }
  if (StartsWith("ResumeNotifications")) {
    OzmDeferredUpdates_Resume();
    return;
  }
  if (StartsWith("OzmAction")) {
    pError->Clear();
    OzmAction *pAction = OzmAction_Find(szCommand);
    if (!pAction) {
      pError->Assign("Error: unrecognized OzmAction: ");
      pError->Add(szCommand);
      return;
    }
    if (OzmAction_Update(pAction, -1)) OzmAction_Run(pAction, -1);
    return;
  }
  if (StartsWith("GetCurrentThreadID")) {
    pResult->Clear();
    pResult->Add(OzmObj_GetCurrentThreadID());
    return;
  }
  int64_t nID = -1;
  if (StartsWith("CloneOzmObj") && ParseIDArgument(szCommand + strlen("CloneOzmObj"), &nID)) {
    pResult->Clear();
    if (OzmObj_c *pSource = OzmObj_GetOzmObjByID(nID)) {
      OzmObj_c *pParent = pSource->GetParentObj();
      OzmObj_c *pClone =
          OzmObj_CloneOzmObj(pParent, pParent ? pSource->GetContainerList() : nullptr, pSource, true, 1, 1);
      if (pClone) pResult->Add(OzmObj_GetOzmObjID(pClone));
    }
    return;
  }
  if (StartsWith("GetObjInfo") && ParseIDArgument(szCommand + strlen("GetObjInfo"), &nID)) {
    pResult->Clear();
    if (const OzmObj_c *pObj = OzmObj_GetOzmObjByID(nID))
      if (const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType()))
        pResult->Add(pType->GetName());
    return;
  }

  OzmString_c cTranslation;
  const int32_t nAssignments = OzmCommand_TranslateScript(szCommand, &cTranslation);
  if (cTranslation.GetCharacter(0) == '?') {
    pResult->Assign(cTranslation.GetNonNullBuffer() + 1);
    return;
  }
  // No set-value command exists, so an assignment could only fail inside the reader: refuse it here.
  if (nAssignments > 0 && !OzmObjType_FindIDByName(c_szSetValueType, 1)) {
    pResult->Clear();
    pError->Assign("Error: assignment statements are not supported by the command script: ");
    pError->Add(szCommand);
    return;
  }
  if (!OzmObjStoreTextSeam_IsReaderInstalled()) {
    pError->Assign("Error: command scripts cannot be run: no object-store text reader is installed");
    return;
  }
  ScriptScope oScope;
  OzmObj_c *pContainer = OzmObj_Create(nullptr, OzmObjType_GetRootTypeID(), {.isNotify = false});
  if (!pContainer) return;
  oScope.m_nContainerID = OzmObj_GetOzmObjID(pContainer);
  OzmGrowingList_tc<int64_t> loNewlyCreated("loNewlyCreated");
  OzmObjStoreTextSeam_ParseText(pContainer, cTranslation.GetNonNullBuffer(), false, &loNewlyCreated);
  pContainer = OzmObj_GetOzmObjByID(oScope.m_nContainerID);
  if (OzmObj_c *pFirst = pContainer ? pContainer->GetFirstChild() : nullptr) {
    OzmECExecuteCommand_c oContext;
    oContext.pcResult = pResult;
    oContext.pcError = pError;
    OzmObj_TriggerEvent(pFirst, g_uExecuteCommandEvent, &oContext, 1);
  }
  StripTrailingControls(pResult);
}

// --- Execution state --------------------------------------------------------------------------------------

bool OzmCommand_IsIdle()
{
  return g_nNesting.load() == 0;
}

void OzmCommand_ChangeNesting(int32_t isLeave)
{
  if (isLeave)
    --g_nNesting;
  else
    ++g_nNesting;
}

void OzmCommand_SetScriptExecuting(int32_t isExecuting)
{
  g_isScriptExecuting.store(isExecuting ? 1 : 0);
}

int32_t OzmCommand_IsScriptExecuting()
{
  return g_isScriptExecuting.load();
}

// --- Aliases ----------------------------------------------------------------------------------------------

void OzmCommand_AddAlias(const char *szName, const char *szTemplate, const char *szReturnValue,
                         const char *szDescription)
{
  auto pAlias = std::make_unique<Alias_s>();
  pAlias->cName = szName;
  pAlias->cTemplate = szTemplate;
  pAlias->cReturnValue = szReturnValue;
  pAlias->cDescription = szDescription;
  Aliases().push_back(std::move(pAlias));
}

void OzmCommand_AddAliasParameter(const char *szAlias, const char *szName, const char *szDefault,
                                  int32_t eKind, const char *szDescription)
{
  Alias_s *pAlias = FindAlias(szAlias);
  if (!pAlias || pAlias->nParameters >= OZMCOMMAND_MAX_ALIAS_PARAMETERS)
    OZM_ERROR(c_szSource, "OzmCommand_AddAliasParameter(): Illegal input");
  AliasParameter_s &r = pAlias->aParameters[pAlias->nParameters++];
  r.cName = szName;
  r.cDefault = szDefault;
  r.cDescription = szDescription;
  r.eKind = eKind;
  r.isRequired = szDefault ? 0 : 1;
}

void OzmCommand_DeleteAlias(const char *szName)
{
  AliasTable_t &rAliases = Aliases();
  const Alias_s *pAlias = FindAlias(szName);
  if (!pAlias) OZM_ERROR(c_szSource, "OzmCommand_DeleteAlias(): Illegal input");
  // The last entry takes the freed place.
  for (size_t i = 0; i < rAliases.size(); ++i)
    if (rAliases[i].get() == pAlias) {
      if (i + 1 != rAliases.size()) rAliases[i] = std::move(rAliases.back());
      rAliases.pop_back();
      break;
    }
}

int32_t OzmCommand_GetAliasCount()
{
  return (int32_t)Aliases().size();
}

// --- Help texts -------------------------------------------------------------------------------------------

void OzmCommand_GetHtmlHelp(OzmString_c *pText)
{
  pText->Add("<html>\n<head>\n</head>\n<body>\n<h3>Kavra script commands</h3>");
  pText->Add("The following is a complete list of script commands supported by Kavra version ");
  pText->Add(c_szVersion);
  pText->Add(", build ");
  pText->Add(c_nBuildNumber);
  pText->Add(".<br><br>");
  for (const std::unique_ptr<Alias_s> &p : Aliases()) {
    const Alias_s &a = *p;
    pText->Add("<h4><img src=\"");
    pText->Add(c_szCommandIconPath);
    pText->Add("\"> ");
    pText->Add(a.cName);
    pText->Add("</h4>");
    pText->Add(a.cDescription);
    pText->Add(". Usage: <br><h5>");
    pText->Add(a.cName);
    pText->Add("(");
    for (int32_t j = 0; j < a.nParameters; ++j) {
      const AliasParameter_s &r = a.aParameters[j];
      if (j) pText->Add(", ");
      if (r.isRequired) {
        pText->Add(KindName(r.eKind));
        pText->Add(" ");
        pText->Add(r.cName);
        continue;
      }
      pText->Add("[");
      pText->Add(KindName(r.eKind));
      pText->Add(" ");
      pText->Add(r.cName);
      if (r.cDefault.GetTextOrNull()) {
        const bool isString = r.eKind == eOzmCommandParameterString;
        pText->Add(isString ? "=\"" : "=");
        pText->Add(r.cDefault);
        if (isString) pText->Add("\"");
      }
      pText->Add("]");
    }
    pText->Add(")</h5><i>Input parameters:</i><br>");
    if (a.nParameters == 0) pText->Add("None.<br>");
    for (int32_t j = 0; j < a.nParameters; ++j) {
      const AliasParameter_s &r = a.aParameters[j];
      pText->Add("<h6>");
      pText->Add(r.cName);
      pText->Add(" (");
      pText->Add(KindName(r.eKind));
      pText->Add(")</h6>");
      pText->Add(r.cDescription);
      pText->Add("<br>");
    }
    pText->Add("<br><i>Return value:</i><br>");
    pText->Add(a.cReturnValue);
    pText->Add("<br><br>");
  }
  pText->Add("</body>\n</html>\n");
}

bool OzmCommand_WriteHtmlHelp(const char *szFileName)
{
  OzmString_c cText;
  OzmCommand_GetHtmlHelp(&cText);
  OzmFile_c oFile(szFileName, OzmFile_c::eModeWrite);
  const int64_t nLength = (int64_t)strlen(cText.GetNonNullBuffer()) + 1;
  return oFile.IsOpen() && oFile.Write(cText.GetNonNullBuffer(), nLength) == nLength;
}

void OzmCommand_ListCommands(OzmString_c *pText)
{
  pText->Add("The following commands are available in OzmViewer version ");
  pText->Add(c_szVersion);
  pText->Add(", build ");
  pText->Add(c_nBuildNumber);
  pText->Add(":\n\n");
  for (const std::unique_ptr<Alias_s> &p : Aliases()) {
    pText->Add(p->cName);
    pText->Add(" - ");
    pText->Add(p->cDescription);
    pText->Add("\n");
  }
  pText->Add("\nUse Help(<CommandName>) to get more detailed information about a specific command.");
}

void OzmCommand_DescribeCommand(OzmString_c *pText, const char *szName)
{
  const Alias_s *pAlias = FindAlias(szName);
  if (!pAlias) {
    pText->Add("Unknown command \"");
    pText->Add(szName);
    pText->Add("\"\n");
    return;
  }
  pText->Add(pAlias->cName);
  pText->Add("\n\n");
  pText->Add(pAlias->cDescription);
  pText->Add(". Input parameters:\n\n");
  for (int32_t i = 0; i < pAlias->nParameters; ++i) {
    const AliasParameter_s &r = pAlias->aParameters[i];
    pText->Add(r.cName);
    pText->Add(" (");
    pText->Add(KindName(r.eKind));
    if (!r.isRequired) {
      pText->Add(", default value \"");
      pText->Add(r.cDefault);
      pText->Add("\"");
    }
    pText->Add(")\n");
    pText->Add(r.cDescription);
    pText->Add("\n\n");
  }
  pText->Add("Return value:\n");
  pText->Add(pAlias->cReturnValue);
}

// --- Registration -----------------------------------------------------------------------------------------

uint16_t OzmCommand_GetExecuteCommandEvent()
{
  return g_uExecuteCommandEvent;
}

void OzmCommand_RegisterTypes()
{
  // Commands and their relatives (batch, sub-object function, explorer node) are grouped under it.
  OzmObjModel_RegisterOzmObjCategory("Commands", "Commands", "");
  OzmObjModel_RegisterOzmSubObjCategory("Commands", "Commands", "", 0);
  g_uExecuteCommandEvent = OzmEventType_RegisterWithBaseContext("ExecuteCommand");
  const uint16_t uCommand = OzmObj_RegisterClass<OzmCommand_c, OzmCommandBase_t>(
      "OzmCommand", "OzmSceneObject", "Command", "Commands",
      "Base type for all commands that can be placed in the command history", nullptr);
  typedef OzmCommand_c C;
  OzmObjType_AddSubObj("OzmCommand", "BOOL", (int32_t)offsetof(C, isEnabled), "isEnabled", "Enabled",
                       "Whether the command is enabled or not", 0, "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObj("OzmCommand", "BOOL", (int32_t)offsetof(C, isExecuted), "isExecuted", "Executed",
                       "Whether the command has been executed or not", 0, "Parameters", nullptr, nullptr);
  OzmObjType_SetEventHandlerByID(uCommand, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uCommand, g_uExecuteCommandEvent, &OnExecuteCommand);
  OzmObjType_SetEventHandlerByID(uCommand, OzmECEvaluateProxy_c::GetEventType(), &OnEvaluateProxy);
}

void OzmCommand_UnregisterTypes()
{
  if (OzmObj_FindRegisteredTypeID("OzmCommand")) OzmObjType_UnregisterByName("OzmCommand", 1);
  OzmEventType_Unregister(&g_uExecuteCommandEvent);
}
