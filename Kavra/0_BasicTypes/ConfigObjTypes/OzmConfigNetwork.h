#pragma once
// The network configuration ("OzmConfigNetwork"): whether this instance takes part in networking and under
// which network id (from the boot options), extra path aliases, extra addresses of other instances, and the
// per-computer policy list that it keeps in step with the computer objects of the workgroup topology.
//
// Main thread, no locks of its own; access points are added under the network layer's write lock.

#include "0_BasicTypes/ConfigObjTypes/OzmConfigObj.h"
#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmWorkgroupTopologyObj.h"

#include <cstdint>
#include <string>
#include <vector>

class OzmObjComputer_c;

struct OzmConfigNetworkSettings_s
{
  int32_t isNetworkEnabled = 0;
  int32_t nNetworkID = 0;
  OzmString_c cAliases;
  OzmString_c cAdditionalIPAddresses;
  OzmGrowingList_tc<OzmObjComputerPolicyWithName_s> lcObjComputerPolicyWithName{
      "_lcOzmObjComputerPolicyWithName"};
};

class OzmConfigNetwork_c : public OzmObj_tc<OzmConfigNetwork_c, OzmConfigObj_c>
{
public:
  OzmConfigNetwork_c() = default;
  OzmConfigNetwork_c(const OzmConfigNetwork_c &rOther);
  ~OzmConfigNetwork_c() override;

  static OzmConfigNetwork_c *GetInstance();
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }

  OzmConfigNetworkSettings_s cSettings;
  OzmConfigNetworkSettings_s cCopy; // taken at creation; only its address text is refreshed
};

// One entry of the address text: a host and a port (0 when absent); numeric when the host is digits and
// dots only.
struct OzmConfigNetworkAddress_s
{
  std::string sHost;
  int32_t nPort = 0;
  bool isNumeric = false;
};
std::vector<OzmConfigNetworkAddress_s> OzmConfigNetwork_ParseAddresses(const char *szText);
// The "|"-separated NAME=VALUE pairs of the alias text (at most 4096; pairs without "=" are skipped).
std::vector<std::pair<std::string, std::string>> OzmConfigNetwork_ParseAliases(const char *szText);

// Where the addresses go: the network layer by default (tests put their own).
void OzmConfigNetwork_SetAccessPointSink(void (*pfnAdd)(const OzmConfigNetworkAddress_s &rAddress));
// Hands one address to the sink (dropped while the network has no localhost node).
void OzmConfigNetwork_AddAccessPoint(const OzmConfigNetworkAddress_s &rAddress);

// The policy hook of the computer objects.
void OzmConfigNetwork_SyncComputerPolicy(OzmObjComputer_c *pComputer, OzmEC_c *pContext);

// The engine module's registration step of the fixed ids 430 and 431 (list type, configuration type and
// the computer hook), and its reverse.
void OzmConfigNetwork_Register();
void OzmConfigNetwork_Unregister();
