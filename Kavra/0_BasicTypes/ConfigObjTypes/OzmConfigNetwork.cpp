#include "0_BasicTypes/ConfigObjTypes/OzmConfigNetwork.h"

#include "2_Misc/OzmAlias.h"
#include "2_Misc/OzmSystem.h"
#include "2_OzmVFS/OzmBootConfig.h"
#include "2_OzmVFS/OzmVFSNetwork.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <cstddef>
#include <cstring>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

OzmConfigNetwork_c *g_pInstance = nullptr;
constexpr int32_t c_nMaxAliasPairs = 4096;

// The network layer takes the address when it runs (a localhost node exists).
void AddToNetwork(const OzmConfigNetworkAddress_s &r)
{
  OzmVFSNetworkWriteLock oLock(__FILE__, __LINE__);
  if (!OzmVFSNetwork_c::GetLocalhostNode()) return;
  OzmVFSNetwork_c::AddAccessPoint(r.isNumeric ? "" : r.sHost.c_str(), r.isNumeric ? r.sHost.c_str() : "",
                                  r.nPort, r.nPort);
}
void (*g_pfnAddAccessPoint)(const OzmConfigNetworkAddress_s &) = &AddToNetwork;

bool IsSamePolicies(const OzmConfigNetworkSettings_s &a, const OzmConfigNetworkSettings_s &b)
{
  const auto &la = a.lcObjComputerPolicyWithName, &lb = b.lcObjComputerPolicyWithName;
  if (la.GetCount() != lb.GetCount()) return false;
  for (int32_t i = 0; i < la.GetCount(); ++i)
    if (!(la[i].cComputerID == lb[i].cComputerID) || la[i].nReserved != lb[i].nReserved ||
        la[i].isPersistantDataStorage != lb[i].isPersistantDataStorage)
      return false;
  return true;
}

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmConfigNetwork_c *>(pObj);
  g_pInstance = p;
  p->cSettings.isNetworkEnabled = OzmBootConfig_FindInt("EnableNetworking") != 0 ? 1 : 0;
  p->cSettings.nNetworkID = (int32_t)OzmBootConfig_FindInt("NetworkID");
  p->cSettings.cAliases = "@SHAREDFOLDERS@=@KAVRA3_HOME@/Shared";
  p->cSettings.cAdditionalIPAddresses = "";
  p->cSettings.lcObjComputerPolicyWithName.RemoveAll();
  p->cCopy.isNetworkEnabled = p->cSettings.isNetworkEnabled;
  p->cCopy.nNetworkID = p->cSettings.nNetworkID;
  p->cCopy.cAliases = p->cSettings.cAliases;
  p->cCopy.cAdditionalIPAddresses = p->cSettings.cAdditionalIPAddresses;
  p->cCopy.lcObjComputerPolicyWithName = p->cSettings.lcObjComputerPolicyWithName;
}

void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  if (g_pInstance == pObj) g_pInstance = nullptr;
}

void OnUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmConfigNetwork_c *>(pObj);
  const OzmConfigNetworkSettings_s &s = p->cSettings;
  OzmConfigNetworkSettings_s &c = p->cCopy;
  if (s.nNetworkID == c.nNetworkID && s.isNetworkEnabled == c.isNetworkEnabled &&
      s.cAdditionalIPAddresses == c.cAdditionalIPAddresses && s.cAliases == c.cAliases &&
      IsSamePolicies(s, c))
    return;
  for (const auto &r : OzmConfigNetwork_ParseAliases(s.cAliases.GetNonNullBuffer())) {
    OzmString_c cOld;
    if (OzmAlias_Get(OzmString_c(r.first.c_str()), cOld) && cOld == r.second.c_str()) continue;
    OzmAlias_Set(OzmString_c(r.first.c_str()), OzmString_c(r.second.c_str()));
  }
  char aName[1024] = {};
  if (OzmSystem_GetComputerName(aName, (int32_t)sizeof(aName)))
    OzmAlias_Set(OzmString_c("@COMPUTERNAME@"), OzmString_c(aName));
  // The binary form of posted object text is not part of the object store yet: nothing to switch.
  if (!(s.cAdditionalIPAddresses == c.cAdditionalIPAddresses)) {
    for (const OzmConfigNetworkAddress_s &r :
         OzmConfigNetwork_ParseAddresses(s.cAdditionalIPAddresses.GetNonNullBuffer()))
      g_pfnAddAccessPoint(r);
    c.cAdditionalIPAddresses = s.cAdditionalIPAddresses;
  }
}

std::string Trim(const std::string &s)
{
  size_t a = 0, b = s.size();
  while (a < b && (unsigned char)s[a] <= ' ')
    ++a;
  while (b > a && (unsigned char)s[b - 1] <= ' ')
    --b;
  return s.substr(a, b - a);
}

} // namespace

OzmConfigNetwork_c::OzmConfigNetwork_c(const OzmConfigNetwork_c &rOther)
    : OzmObj_tc<OzmConfigNetwork_c, OzmConfigObj_c>(rOther)
{
  cSettings.isNetworkEnabled = rOther.cSettings.isNetworkEnabled;
  cSettings.nNetworkID = rOther.cSettings.nNetworkID;
  cSettings.cAliases = rOther.cSettings.cAliases;
  cSettings.cAdditionalIPAddresses = rOther.cSettings.cAdditionalIPAddresses;
  cSettings.lcObjComputerPolicyWithName = rOther.cSettings.lcObjComputerPolicyWithName;
}

OzmConfigNetwork_c::~OzmConfigNetwork_c()
{
  if (g_pInstance == this) g_pInstance = nullptr;
}

OzmConfigNetwork_c *OzmConfigNetwork_c::GetInstance()
{
  return g_pInstance;
}

std::vector<OzmConfigNetworkAddress_s> OzmConfigNetwork_ParseAddresses(const char *szText)
{
  std::vector<OzmConfigNetworkAddress_s> v;
  const std::string sText = szText ? szText : "";
  size_t nStart = 0;
  while (nStart <= sText.size()) {
    size_t nEnd = sText.find(',', nStart);
    if (nEnd == std::string::npos) nEnd = sText.size();
    const std::string sEntry = Trim(sText.substr(nStart, nEnd - nStart));
    nStart = nEnd + 1;
    if (sEntry.empty()) continue;
    OzmConfigNetworkAddress_s o;
    const size_t nColon = sEntry.find(':');
    o.sHost = Trim(sEntry.substr(0, nColon));
    if (nColon != std::string::npos) {
      // The leading digits of the port.
      int64_t n = 0;
      for (size_t i = nColon + 1; i < sEntry.size() && sEntry[i] >= '0' && sEntry[i] <= '9' && n < 65536; ++i)
        n = n * 10 + (sEntry[i] - '0');
      o.nPort = n < 65536 ? (int32_t)n : 0;
    }
    o.isNumeric = !o.sHost.empty() && o.sHost.find_first_not_of("0123456789.") == std::string::npos;
    if (!o.sHost.empty()) v.push_back(o);
  }
  return v;
}

std::vector<std::pair<std::string, std::string>> OzmConfigNetwork_ParseAliases(const char *szText)
{
  std::vector<std::pair<std::string, std::string>> v;
  const std::string sText = szText ? szText : "";
  size_t nStart = 0;
  int32_t nPairs = 0;
  while (nStart <= sText.size() && nPairs < c_nMaxAliasPairs) {
    size_t nEnd = sText.find('|', nStart);
    if (nEnd == std::string::npos) nEnd = sText.size();
    const std::string sPair = sText.substr(nStart, nEnd - nStart);
    nStart = nEnd + 1;
    ++nPairs;
    const size_t nEqual = sPair.find('=');
    if (nEqual == std::string::npos || nEqual == 0) continue;
    v.emplace_back(sPair.substr(0, nEqual), sPair.substr(nEqual + 1));
  }
  return v;
}

void OzmConfigNetwork_SetAccessPointSink(void (*pfnAdd)(const OzmConfigNetworkAddress_s &rAddress))
{
  g_pfnAddAccessPoint = pfnAdd ? pfnAdd : &AddToNetwork;
}

void OzmConfigNetwork_AddAccessPoint(const OzmConfigNetworkAddress_s &rAddress)
{
  g_pfnAddAccessPoint(rAddress);
}

void OzmConfigNetwork_SyncComputerPolicy(OzmObjComputer_c *pComputer, OzmEC_c *)
{
  OzmConfigNetwork_c *p = g_pInstance;
  if (!p || !pComputer || !pComputer->cHostName.GetNonNullBuffer()[0]) return;
  auto &l = p->cSettings.lcObjComputerPolicyWithName;
  int32_t nIndex = -1;
  for (int32_t i = 0; i < l.GetCount() && nIndex < 0; ++i)
    if (l[i].cComputerID == pComputer->cHostName) nIndex = i;
  if (nIndex < 0) {
    OzmObjComputerPolicyWithName_s o;
    o.cComputerID = pComputer->cHostName;
    l.Append(o);
    nIndex = l.GetCount() - 1;
  }
  if (pComputer->isPersistantDataStorage != pComputer->isLastPersistantDataStorage) {
    l[nIndex].isPersistantDataStorage = pComputer->isPersistantDataStorage;
    OzmObj_NotifyChange(p, 1);
  }
  if (l[nIndex].isPersistantDataStorage != pComputer->isPersistantDataStorage) {
    pComputer->isPersistantDataStorage = l[nIndex].isPersistantDataStorage;
    OzmObj_NotifyChange(pComputer, 1);
  }
  pComputer->isLastPersistantDataStorage = pComputer->isPersistantDataStorage;
}

void OzmConfigNetwork_Register()
{
  OzmWorkgroupTopology_SetComputerUpdateHook(&OzmConfigNetwork_SyncComputerPolicy);
  OzmGrowingList_RegisterValueListKind("OzmObjComputerPolicyWithNameGrowingList", "OzmGrowingList",
                                       "Computer policy list", "Computer policy lists",
                                       "List of all computer policies used by this instance of OzmViewer",
                                       "OzmObjComputerPolicyWithName");
  const uint16_t uType = OzmObj_RegisterClass<OzmConfigNetwork_c, OzmConfigObj_c>(
      "OzmConfigNetwork", "OzmConfigObject", "Network settings", "Network settings",
      "This object contains the necessary network configuration when OzmViewer performs rendering on a "
      "cluster",
      OzmConfigObj_IsObjCategoryRegistered("Config") ? "Config" : "");
  OzmObjType_GetObjType(uType)->SetSingleton(1);
  OzmObjModel_RegisterOzmSubObjCategory("NetworkOptions", "Network options",
                                        "These subobjects contain generation network options", 14);
  OzmObjModel_RegisterOzmSubObjCategory("Paths", "Paths", "", 15);
  OzmObjModel_RegisterOzmSubObjCategory("NetworkConnection", "Connection",
                                        "These subobjects control how network connections behave", 15);
  typedef OzmConfigNetworkSettings_s S;
  const size_t nBase = offsetof(OzmConfigNetwork_c, cSettings);
  OzmObjType_AddSubObj(
      "OzmConfigNetwork", "BOOL", (int32_t)(nBase + offsetof(S, isNetworkEnabled)), "isNetworkEnabled",
      "Network",
      "The client application also acts as a server connecting to other application with the same "
      "NetworkID. Networking may be enabled by setting the Kavra_EnableNetworking environment "
      "variable to 1.",
      1, "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObj("OzmConfigNetwork", "N32", (int32_t)(nBase + offsetof(S, nNetworkID)), "nNetworkID",
                       "Network ID",
                       "Applications communicate with other applications with similar Network ID.", 1,
                       "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObj(
      "OzmConfigNetwork", "OzmString", (int32_t)(nBase + offsetof(S, cAliases)), "cAliases", "Variables",
      "This property contains a semicolon separated list of additional environment variables of the "
      "form NAME=VALUE.",
      0, "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObj("OzmConfigNetwork", "OzmString",
                       (int32_t)(nBase + offsetof(S, cAdditionalIPAddresses)), "cAdditionalIPAddresses",
                       "Additional IP addresses",
                       "This text string contains a comma separated list of additional IP addresses that the "
                       "application should try to connect to.",
                       0, "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObj(
      "OzmConfigNetwork", "OzmObjComputerPolicyWithNameGrowingList",
      (int32_t)(nBase + offsetof(S, lcObjComputerPolicyWithName)), "lcObjComputerPolicyWithName",
      "Computer policy list",
      "This list contains separate storage/rendering policies for each recognized computer on the "
      "network.",
      8, "Parameters", nullptr, nullptr);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &OnUpdateInternalData);
}

void OzmConfigNetwork_Unregister()
{
  uint16_t *pSlot = OzmConfigNetwork_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
  if (OzmObj_FindRegisteredTypeID("OzmObjComputerPolicyWithNameGrowingList"))
    OzmObjType_UnregisterByName("OzmObjComputerPolicyWithNameGrowingList", 0);
  OzmWorkgroupTopology_SetComputerUpdateHook(nullptr);
}
