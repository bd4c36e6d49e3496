#include "0_BasicTypes/ConfigObjTypes/OzmConfig.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfigGUI.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigMemoryManagement.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigNetwork.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigRendering.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigThreads.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigVersion.h"
#include "0_BasicTypes/KavraLibStartupFlags.h"
#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmStackTrace.h"
#include "2_Misc/OzmSystem.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjStore.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "4_ObjectModel/OzmWorkgroupTopologyObj.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

const char *const c_szFileName = "OzmViewer.cfg";
const char *const c_szSource = "Kavra";

OzmConfig_c *g_pInstance = nullptr;
std::string g_sFolder; // empty: the engine home folder
OzmSubObjTypeContextObjRef_c g_oConfigObjectsContext(0, 1);

// --- The configuration kinds the container makes when the file did not -----------------------------------

struct Kind_s
{
  bool (*pfnExists)();
  uint16_t (*pfnGetTypeID)();
  OzmObj_c *(*pfnGetInstance)();
};

template <typename T> bool Exists()
{
  return T::GetInstance() != nullptr;
}
template <typename T> uint16_t TypeID()
{
  return T::GetObjTypeID();
}
template <typename T> OzmObj_c *Instance()
{
  return T::GetInstance();
}

// In the container's order.
const Kind_s c_aKinds[] = {
    {&Exists<OzmConfigRendering_c>, &TypeID<OzmConfigRendering_c>, &Instance<OzmConfigRendering_c>},
    {&Exists<OzmConfigGUI_c>, &TypeID<OzmConfigGUI_c>, &Instance<OzmConfigGUI_c>},
    {&Exists<OzmConfigNetwork_c>, &TypeID<OzmConfigNetwork_c>, &Instance<OzmConfigNetwork_c>},
    {&Exists<OzmConfigThreads_c>, &TypeID<OzmConfigThreads_c>, &Instance<OzmConfigThreads_c>},
    {&Exists<OzmConfigMemoryManagement_c>, &TypeID<OzmConfigMemoryManagement_c>,
     &Instance<OzmConfigMemoryManagement_c>},
    {&Exists<OzmConfigVersion_c>, &TypeID<OzmConfigVersion_c>, &Instance<OzmConfigVersion_c>},
};

void GiveFixedID(OzmObj_c *pObj)
{
  const OzmObjType_c *pType = pObj ? OzmObjType_GetObjType(pObj->GetOzmObjType()) : nullptr;
  if (!pType) return;
  const int64_t nID = OzmConfig_GetFixedObjID(pType->GetName());
  if (OzmObj_GetOzmObjID(pObj) == nID) return;
  // Another object of this thread may hold the id: it keeps it, and this one keeps its own.
  if (OzmObj_GetOzmObjByID(nID)) {
    OzmLog_c::Message(3, c_szSource, "Configuration object %s: fixed id %lld is taken\n", pType->GetName(),
                      (long long)nID);
    return;
  }
  pObj->SetOzmObjID(nID, true, 1, nullptr);
}

// --- Recent lists --------------------------------------------------------------------------------------

const char *FindLastSeparator(const char *szEntry)
{
  const char *pLast = nullptr;
  for (const char *p = strstr(szEntry, "|||"); p; p = strstr(p + 1, "|||"))
    pLast = p;
  return pLast;
}

void SortRecent(OzmGrowingList_tc<OzmString_c> *pList)
{
  // Bidirectional bubble sort.
  int32_t nLow = 0, nHigh = pList->GetCount() - 1;
  bool isSwapped = true;
  while (isSwapped && nLow < nHigh) {
    isSwapped = false;
    for (int32_t i = nLow; i < nHigh; ++i)
      if (OzmConfig_CompareRecentEntries((*pList)[i + 1], (*pList)[i]) < 0) {
        OzmString_c c = (*pList)[i];
        (*pList)[i] = (*pList)[i + 1];
        (*pList)[i + 1] = c;
        isSwapped = true;
      }
    --nHigh;
    for (int32_t i = nHigh; i > nLow; --i)
      if (OzmConfig_CompareRecentEntries((*pList)[i], (*pList)[i - 1]) < 0) {
        OzmString_c c = (*pList)[i];
        (*pList)[i] = (*pList)[i - 1];
        (*pList)[i - 1] = c;
        isSwapped = true;
      }
    ++nLow;
  }
}

// --- The file filter -----------------------------------------------------------------------------------

struct Scanner_s
{
  const char *p;
  const char *pEnd;
};

bool IsNameChar(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void SkipSpace(Scanner_s *s)
{
  while (s->p < s->pEnd && (unsigned char)*s->p <= ' ')
    ++s->p;
}

// Past a quoted text that starts at the cursor; a backslash escapes the next character.
void SkipQuoted(Scanner_s *s)
{
  ++s->p;
  while (s->p < s->pEnd && *s->p != '"') {
    if (*s->p == '\\' && s->p + 1 < s->pEnd) ++s->p;
    ++s->p;
  }
  if (s->p < s->pEnd) ++s->p;
}

// Past a balanced block that starts at the cursor with '{' (or '('); false when it never closes.
bool SkipBalanced(Scanner_s *s, char cOpen, char cClose)
{
  int32_t nDepth = 0;
  while (s->p < s->pEnd) {
    const char c = *s->p;
    if (c == '"') {
      SkipQuoted(s);
      continue;
    }
    ++s->p;
    if (c == cOpen) ++nDepth;
    if (c == cClose && --nDepth == 0) return true;
  }
  return false;
}

std::string ReadName(Scanner_s *s)
{
  const char *pStart = s->p;
  while (s->p < s->pEnd && IsNameChar(*s->p))
    ++s->p;
  return std::string(pStart, (size_t)(s->p - pStart));
}

// The quoted texts of an argument list "( "a", "b", id )" between the cursor and its end.
std::vector<std::string> QuotedArguments(const char *p, const char *pEnd)
{
  std::vector<std::string> v;
  Scanner_s s = {p, pEnd};
  while (s.p < s.pEnd) {
    if (*s.p == '"') {
      const char *pStart = s.p + 1;
      SkipQuoted(&s);
      // An unterminated text runs to the end of the arguments.
      const char *pStop = (s.p > pStart && s.p[-1] == '"') ? s.p - 1 : s.p;
      v.emplace_back(pStart, (size_t)(pStop > pStart ? pStop - pStart : 0));
    } else
      ++s.p;
  }
  return v;
}

std::string StripComments(const char *pText, size_t nLength)
{
  std::string sOut;
  sOut.reserve(nLength);
  size_t i = 0;
  while (i < nLength && pText[i]) {
    const char c = pText[i];
    if (c == '"') {
      sOut += c;
      ++i;
      while (i < nLength && pText[i] && pText[i] != '"') {
        if (pText[i] == '\\' && i + 1 < nLength && pText[i + 1]) sOut += pText[i++];
        sOut += pText[i++];
      }
      if (i < nLength && pText[i] == '"') sOut += pText[i++];
    } else if (c == '/' && i + 1 < nLength && pText[i + 1] == '/') {
      while (i < nLength && pText[i] && pText[i] != '\n')
        ++i;
    } else if (c == '/' && i + 1 < nLength && pText[i + 1] == '*') {
      i += 2;
      while (i < nLength && pText[i] && !(pText[i] == '*' && i + 1 < nLength && pText[i + 1] == '/'))
        ++i;
      i = i + 2 < nLength ? i + 2 : nLength;
      sOut += ' ';
    } else {
      sOut += c;
      ++i;
    }
  }
  return sOut;
}

enum Statement_e
{
  eMember,
  eCreateObj,
  eOther, // NewObj, Include, header words, malformed text
};

struct Statement_s
{
  Statement_e eKind = eOther;
  std::string sName; // member name or keyword
  std::vector<std::string> vArguments;
  const char *pStart = nullptr;
  const char *pEnd = nullptr;
  const char *pBodyStart = nullptr; // inside the braces of a "CreateObj" body
  const char *pBodyEnd = nullptr;
};

// One statement at the cursor; the cursor moves past it. False at the end of the text.
bool NextStatement(Scanner_s *s, Statement_s *pStatement)
{
  SkipSpace(s);
  if (s->p >= s->pEnd) return false;
  *pStatement = Statement_s();
  pStatement->pStart = s->p;
  pStatement->sName = ReadName(s);
  const std::string &rName = pStatement->sName;
  SkipSpace(s);
  const bool isObject = rName == "CreateObj" || rName == "NewObj" || rName == "Include";
  if (!rName.empty() && isObject && s->p < s->pEnd && *s->p == '(') {
    const char *pArguments = s->p;
    const bool isClosed = SkipBalanced(s, '(', ')');
    pStatement->vArguments = QuotedArguments(pArguments, s->p);
    SkipSpace(s);
    if (isClosed && rName != "Include" && s->p < s->pEnd && *s->p == '{') {
      pStatement->pBodyStart = s->p + 1;
      if (SkipBalanced(s, '{', '}')) {
        pStatement->pBodyEnd = s->p - 1;
        if (rName == "CreateObj") pStatement->eKind = eCreateObj;
      }
    } else if (s->p < s->pEnd && *s->p == ';')
      ++s->p;
  } else if (!rName.empty() && !isObject && s->p < s->pEnd && *s->p == '=') {
    // Name = value;
    while (s->p < s->pEnd && *s->p != ';') {
      if (*s->p == '"')
        SkipQuoted(s);
      else if (*s->p == '{') {
        if (!SkipBalanced(s, '{', '}')) break;
      } else
        ++s->p;
    }
    if (s->p < s->pEnd) {
      ++s->p;
      pStatement->eKind = eMember;
    }
  } else if (!rName.empty() && !isObject && s->p < s->pEnd && *s->p == ':') {
    // Name: { ... }
    ++s->p;
    SkipSpace(s);
    if (s->p < s->pEnd && *s->p == '{' && SkipBalanced(s, '{', '}')) pStatement->eKind = eMember;
  } else {
    // Not a statement: everything up to the next line end is left out.
    if (s->p == pStatement->pStart) ++s->p;
    while (s->p < s->pEnd && *s->p != '\n')
      ++s->p;
  }
  if (pStatement->eKind == eOther && s->p == pStatement->pStart) ++s->p;
  pStatement->pEnd = s->p;
  return true;
}

std::string Describe(const Statement_s &r)
{
  std::string s(r.pStart, (size_t)(r.pEnd - r.pStart) < 80 ? (size_t)(r.pEnd - r.pStart) : 80);
  for (char &c : s)
    if ((unsigned char)c < ' ') c = ' ';
  return s;
}

// Whether a configuration object's body holds only members and allowed nested objects (without objects of
// their own). The body is copied with what it may keep.
bool FilterBody(const Statement_s &rBlock, const OzmConfigFileFilter_s &rFilter, int32_t nDepth,
                std::string *pOut, std::vector<std::string> *pIgnored)
{
  Scanner_s s = {rBlock.pBodyStart, rBlock.pBodyEnd};
  Statement_s o;
  while (NextStatement(&s, &o)) {
    if (o.eKind == eMember) {
      pOut->append(o.pStart, o.pEnd);
      *pOut += '\n';
      continue;
    }
    const bool isNestedAllowed = o.eKind == eCreateObj && nDepth == 0 && o.vArguments.size() >= 1 &&
                                 rFilter.pfnIsNestedType && rFilter.pfnIsNestedType(o.vArguments[0]);
    if (!isNestedAllowed) {
      if (pIgnored) pIgnored->push_back(Describe(o));
      continue;
    }
    std::string sBody;
    if (!FilterBody(o, rFilter, nDepth + 1, &sBody, pIgnored)) continue;
    pOut->append(o.pStart, o.pBodyStart);
    *pOut += '\n';
    *pOut += sBody;
    *pOut += "}\n";
  }
  return true;
}

// The filter of configuration files as the engine's registry answers.
bool IsContainerMember(const std::string &rName)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(OzmConfig_c::GetObjTypeID());
  return pType && pType->FindProperty(rName.c_str()) != nullptr && rName != "ConfigObjects" &&
         rName != "lpcConfigObjects";
}

bool IsConfigType(const std::string &rType)
{
  const uint16_t uType = OzmObjType_FindIDByName(rType.c_str(), 1);
  const uint16_t uBase = OzmConfigObj_c::GetObjTypeID();
  if (!uType || !uBase || uType == uBase || uType == OzmConfig_c::GetObjTypeID()) return false;
  if (!OzmObjType_IsKindOf(uType, uBase)) return false;
  // A stand-in of a configuration type not built yet has no allocator of its own class.
  for (const Kind_s &k : c_aKinds)
    if (k.pfnGetTypeID() == uType) return true;
  return uType == OzmConfigGeometryEngine_c::GetObjTypeID();
}

bool IsBookmarkType(const std::string &rType)
{
  return rType == "OzmRLBookmark" && OzmObjType_FindIDByName("OzmRLBookmark", 1) != 0;
}

// --- Handlers ------------------------------------------------------------------------------------------

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmConfig_c *>(pObj);
  g_pInstance = p;
  *KavraLib_GetStartupFlags() = 0;
  p->lpcConfigObjects.SetOwner(p);
  p->lcMRWorkspace.RemoveAll();
  p->lcMRPrj.RemoveAll();
  p->cMainWindowArea = {{(int32_t)(1024 * 0.025), (int32_t)(768 * 0.025)},
                        {(int32_t)(1024 * 0.975), (int32_t)(768 * 0.975)}};
  p->iLogLevelApp = 1;
  p->iLogLevelDebug = 0;
  p->isLogGroupNotificationVisible = 1;
  p->isLogGroupCommandVisible = 1;
  p->isSave = 0;
  p->cDebugSearchPath = "";
}

void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  if (g_pInstance == pObj) g_pInstance = nullptr;
}

void OnUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmConfig_c *>(pObj);
  if (p->isSave) {
    p->isSave = 0;
    OzmConfig_Save();
  }
  char aPath[4096];
  snprintf(aPath, sizeof(aPath), "%s", p->cDebugSearchPath.GetNonNullBuffer());
  OzmStackTrace_SetSymbolSearchPath(aPath);
}

void OnEvaluateProxy(OzmObj_c *, OzmEC_c *) {}

void AddMember(const char *szValueType, size_t nOffset, const char *szName, const char *szDisplayName,
               const char *szDescription, int32_t nFlags, const char *szCategory,
               OzmSubObjTypeContext_c *pContext = nullptr, const void *pDefault = nullptr)
{
  OzmObjType_AddSubObj("OzmConfig", szValueType, (int32_t)nOffset, szName, szDisplayName, szDescription,
                       nFlags, szCategory, pContext, pDefault);
}

void AddRecent(OzmGrowingList_tc<OzmString_c> OzmConfig_c::*pList, const char *szPath)
{
  if (g_pInstance && szPath) OzmConfig_AddRecentEntry(&(g_pInstance->*pList), szPath, OzmTime_Now());
}

} // namespace

// --- Container -----------------------------------------------------------------------------------------

OzmConfig_c::OzmConfig_c()
{
  lpcConfigObjects.SetOwner(this);
}

OzmConfig_c::OzmConfig_c(const OzmConfig_c &rOther)
    : OzmObj_tc<OzmConfig_c, OzmConfigObj_c>(rOther), lcMRWorkspace(rOther.lcMRWorkspace),
      lcMRPrj(rOther.lcMRPrj), cMainWindowArea(rOther.cMainWindowArea), iLogLevelApp(rOther.iLogLevelApp),
      iLogLevelDebug(rOther.iLogLevelDebug),
      isLogGroupNotificationVisible(rOther.isLogGroupNotificationVisible),
      isLogGroupCommandVisible(rOther.isLogGroupCommandVisible), cDebugSearchPath(rOther.cDebugSearchPath)
{
  lpcConfigObjects.SetOwner(this);
}

OzmConfig_c::~OzmConfig_c()
{
  if (g_pInstance == this) g_pInstance = nullptr;
}

OzmConfig_c *OzmConfig_c::GetInstance()
{
  return g_pInstance;
}

void OzmConfig_c::AddRecentProject(const char *szPath)
{
  AddRecent(&OzmConfig_c::lcMRPrj, szPath);
}

void OzmConfig_c::AddRecentWorkspace(const char *szPath)
{
  AddRecent(&OzmConfig_c::lcMRWorkspace, szPath);
}

int64_t OzmConfig_GetRecentEntryTime(const char *szEntry)
{
  if (!szEntry || !FindLastSeparator(szEntry)) return 0;
  int64_t n = 0;
  for (const char *p = szEntry; *p >= '0' && *p <= '9' && n < INT64_MAX / 10 - 10; ++p)
    n = n * 10 + (*p - '0');
  return n;
}

const char *OzmConfig_GetRecentEntryPath(const char *szEntry)
{
  if (!szEntry) return "";
  const char *pLast = FindLastSeparator(szEntry);
  return pLast ? pLast + 3 : szEntry;
}

int OzmConfig_CompareRecentEntries(const OzmString_c &rA, const OzmString_c &rB)
{
  const int64_t nA = OzmConfig_GetRecentEntryTime(rA.GetNonNullBuffer());
  const int64_t nB = OzmConfig_GetRecentEntryTime(rB.GetNonNullBuffer());
  if (nA != nB) return nA > nB ? -1 : 1;
  const int n = strcmp(OzmConfig_GetRecentEntryPath(rA.GetNonNullBuffer()),
                       OzmConfig_GetRecentEntryPath(rB.GetNonNullBuffer()));
  return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

void OzmConfig_AddRecentEntry(OzmGrowingList_tc<OzmString_c> *pList, const char *szPath, int64_t nNow)
{
  char aTime[32];
  snprintf(aTime, sizeof(aTime), "%lld|||", (long long)nNow);
  OzmString_c cEntry(aTime);
  cEntry.Add(szPath);
  for (int32_t i = 0; i < pList->GetCount(); ++i)
    if (strcmp(OzmConfig_GetRecentEntryPath((*pList)[i].GetNonNullBuffer()), szPath) == 0) {
      pList->RemoveRange(i, 1);
      break;
    }
  if (pList->GetCount() < OZMCONFIG_RECENT_MAX)
    pList->Append(cEntry);
  else {
    SortRecent(pList);
    (*pList)[pList->GetCount() - 1] = cEntry;
  }
  SortRecent(pList);
}

int32_t KavraLib_GetDefaultStartupFlags()
{
  return KAVRALIB_DEFAULT_STARTUP_FLAGS;
}

int64_t OzmConfig_GetFixedObjID(const char *szTypeName)
{
  std::string s = "OzmConfig_c::";
  s += szTypeName ? szTypeName : "";
  return (int64_t)OzmASCII_Hash64(s.c_str());
}

void OzmConfig_SetFolder(const char *szFolder)
{
  g_sFolder = szFolder ? szFolder : "";
}

std::string OzmConfig_GetFilePath()
{
  std::string s = g_sFolder.empty() ? std::string(OzmFile_GetOzmHome()) : g_sFolder;
  if (!s.empty() && s.back() != '/') s += '/';
  return s + c_szFileName;
}

std::string OzmConfig_FilterFileText(const char *pText, size_t nLength, const OzmConfigFileFilter_s &rFilter,
                                     std::vector<std::string> *pIgnored)
{
  const std::string sText = StripComments(pText, nLength);
  std::string sOut;
  Scanner_s s = {sText.data(), sText.data() + sText.size()};
  SkipSpace(&s);
  // The positional layouts of posted text are not configuration files.
  const std::string sFirst = ReadName(&s);
  if (sFirst == "NONCOMPATIBLE" || sFirst == "BINARY") {
    if (pIgnored) pIgnored->push_back("the whole text (positional layout)");
    return sOut;
  }
  s.p = sText.data();
  std::vector<std::string> vTypesSeen;
  Statement_s o;
  while (NextStatement(&s, &o)) {
    if (o.eKind == eMember && rFilter.pfnIsMember && rFilter.pfnIsMember(o.sName)) {
      sOut.append(o.pStart, o.pEnd);
      sOut += '\n';
      continue;
    }
    bool isKept = false;
    if (o.eKind == eCreateObj && o.vArguments.size() >= 2 && rFilter.pfnIsConfigType &&
        rFilter.pfnIsConfigType(o.vArguments[0]) &&
        (o.vArguments[1] == "ConfigObjects" || o.vArguments[1] == "lpcConfigObjects")) {
      bool isSeen = false;
      for (const std::string &r : vTypesSeen)
        isSeen = isSeen || r == o.vArguments[0];
      if (!isSeen) {
        vTypesSeen.push_back(o.vArguments[0]);
        std::string sBody;
        FilterBody(o, rFilter, 0, &sBody, pIgnored);
        sOut.append(o.pStart, o.pBodyStart);
        sOut += '\n';
        sOut += sBody;
        sOut += "}\n";
        isKept = true;
      }
    }
    if (!isKept && pIgnored) pIgnored->push_back(Describe(o));
  }
  return sOut;
}

// --- Start, load, save ---------------------------------------------------------------------------------

void OzmConfig_Init(uint32_t uStartupFlags)
{
  typedef OzmConfig_c C;
  const uint16_t uType = OzmObj_RegisterClass<OzmConfig_c, OzmConfigObj_c>(
      "OzmConfig", "OzmConfigObject", "Options", "Options",
      "This object serves as a container for all OzmViewer application settings", "");
  OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  pType->SetSingleton(1);
  g_oConfigObjectsContext.uRequiredObjType = OzmConfigObj_c::GetObjTypeID();
  AddMember("OzmStrongObjRefGrowingList", offsetof(C, lpcConfigObjects), "lpcConfigObjects",
            "Configuration objects",
            "This parameter is a list containing the configuration objects owned by this object", 0x128,
            "Bookkeeping", &g_oConfigObjectsContext);
  AddMember("OzmStringGrowingList", offsetof(C, lcMRWorkspace), "lcMRWorkspace", "Most recent workspaces",
            "List of the most recently accessed workspace files", OZMSUBOBJ_SYSTEM, "System");
  AddMember("OzmStringGrowingList", offsetof(C, lcMRPrj), "lcMRPrj", "Most recent projects",
            "List of the most recently accessed project files", OZMSUBOBJ_SYSTEM, "System");
  static const OzmN32Rectangle_s s_oArea = {{25, 19}, {998, 748}};
  AddMember("N32Rectangle", offsetof(C, cMainWindowArea), "cMainWindowArea", "Main window area",
            "Screen position and size of the application main window", OZMSUBOBJ_SYSTEM, "System", nullptr,
            &s_oArea);
  static const int32_t s_nOne = 1, s_nZero = 0;
  AddMember("I32", offsetof(C, iLogLevelApp), "iLogLevelApp", "Log level", "", OZMSUBOBJ_SYSTEM, "System",
            nullptr, &s_nOne);
  AddMember("I32", offsetof(C, iLogLevelDebug), "iLogLevelDebug", "Debug log level", "", OZMSUBOBJ_SYSTEM,
            "System", nullptr, &s_nZero);
  AddMember("BOOL", offsetof(C, isLogGroupNotificationVisible), "isLogGroupNotificationVisible",
            "Log notifications", "", OZMSUBOBJ_SYSTEM, "System", nullptr, &s_nOne);
  AddMember("BOOL", offsetof(C, isLogGroupCommandVisible), "isLogGroupCommandVisible", "Log commands", "",
            OZMSUBOBJ_SYSTEM, "System", nullptr, &s_nOne);
  AddMember("ActionBOOL", offsetof(C, isSave), "isSave", "Save",
            "This action can be invoked to save to current state of the configuration to disk", 0,
            "Parameters", nullptr, &s_nZero);
  AddMember("OzmString", offsetof(C, cDebugSearchPath), "cDebugSearchPath", "DebugSearchPath",
            "This property contains a list of semicolon-separated paths to search for files containing debug "
            "information, e.g. *.pdb files.",
            0, "Parameters");
  OzmObjType_AddSubObjAlias("OzmConfig", "lcMRWorkspace", "tcMRWorkspace");
  OzmObjType_AddSubObjAlias("OzmConfig", "lcMRPrj", "tcMRPrj");
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &OnUpdateInternalData);
  if (const uint16_t uEvaluate = OzmEventType_FindIDByName("EvaluateProxy", 1))
    OzmObjType_SetEventHandlerByID(uType, uEvaluate, &OnEvaluateProxy);

  OzmObj_c *pThread = OzmObj_GetOzmObjByID(kOzmWorkgroupTopology_OwnThreadObjID);
  OzmObj_c *pConfig = OzmObj_Create(pThread, uType);
  if (!pConfig) return;
  GiveFixedID(pConfig);
  *KavraLib_GetStartupFlags() = (int32_t)uStartupFlags;
  OzmConfig_Load(uStartupFlags);
}

void OzmConfig_DeInit()
{
  if (g_pInstance) OzmObj_DeleteOzmObj(g_pInstance, 1);
  g_pInstance = nullptr;
  uint16_t *pSlot = OzmConfig_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}

void OzmConfig_Load(uint32_t uStartupFlags)
{
  OzmConfig_c *pConfig = g_pInstance;
  if (!pConfig) return;
  if ((uStartupFlags & (OZMCONFIG_NO_LOAD | OZMCONFIG_NO_FILE)) == 0) {
    const std::string sPath = OzmConfig_GetFilePath();
    if (FILE *pFile = fopen(sPath.c_str(), "rb")) {
      std::string sText;
      char aBuffer[65536];
      size_t n;
      while ((n = fread(aBuffer, 1, sizeof(aBuffer), pFile)) > 0)
        sText.append(aBuffer, n);
      fclose(pFile);
      if (sText.size() > 8) {
        OzmConfigFileFilter_s oFilter;
        oFilter.pfnIsMember = &IsContainerMember;
        oFilter.pfnIsConfigType = &IsConfigType;
        oFilter.pfnIsNestedType = &IsBookmarkType;
        std::vector<std::string> vIgnored;
        std::string sFiltered = OzmConfig_FilterFileText(sText.data(), sText.size(), oFilter, &vIgnored);
        for (const std::string &r : vIgnored)
          OzmLog_c::Message(3, c_szSource, "%s: ignored: %s\n", c_szFileName, r.c_str());
        OzmGrowingList_tc<int64_t> loNewlyCreated{"OzmConfig_Load"};
        OzmObjStore_ParseText(pConfig, sFiltered.data(), sPath.c_str(), false, 0, false, false, nullptr,
                              &loNewlyCreated, (int64_t)sFiltered.size());
      }
    }
  }
  for (const Kind_s &k : c_aKinds) {
    if (!k.pfnGetTypeID()) continue;
    if (!k.pfnExists()) OzmObj_Create(pConfig, k.pfnGetTypeID(), {.pContainer = &pConfig->lpcConfigObjects});
    GiveFixedID(k.pfnGetInstance());
  }
  if (OzmConfigGeometryEngine_c *p = OzmConfigGeometryEngine_c::GetInstance()) GiveFixedID(p);
  if (OzmConfigVersion_c *p = OzmConfigVersion_c::GetInstance()) p->ResetToBuild();
  OzmECUpdateInternalData_c oUpdate;
  OzmObj_UpdateInternalData(pConfig, &oUpdate);
  OzmObj_TriggerEventOnDescendantsAllLevels(pConfig, OzmECUpdateInternalData_c::GetEventType(), &oUpdate, 0);
}

void OzmConfig_Save()
{
  OzmConfig_c *pConfig = g_pInstance;
  if (pConfig) pConfig->isSave = 0;
  if (*KavraLib_GetStartupFlags() & (int32_t)(OZMCONFIG_NO_SAVE | OZMCONFIG_NO_FILE)) return;
  if (!pConfig) return;
  const std::string sPath = OzmConfig_GetFilePath();
  OzmString_c cText;
  OzmObjStore_WriteObjText(&cText, sPath.c_str(), pConfig, "", false);
  FILE *pFile = fopen(sPath.c_str(), "wb");
  if (!pFile) return;
  const char *szText = cText.GetNonNullBuffer();
  fwrite(szText, 1, strlen(szText), pFile);
  fclose(pFile);
}
