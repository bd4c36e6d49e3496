#include "4_ObjectModel/OzmObjCategory.h"

#include <atomic>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmSystem.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjTypeTable.h"

static const char *const c_szSource = "4_ObjectModel\\OzmObjCategory";

namespace {

std::atomic<int64_t> g_nSceneUnchangedStamp{-1};

} // namespace

int32_t OzmObjModel_RegisterOzmObjCategory(const char *szName, const char *szDisplayName,
                                           const char *szDescription)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  const int32_t nIndex = rRegistry.lcOzmObjCategory.GetCount();
  if (szName && OzmASCII_IsEqual(szName, "Abstract")) rRegistry.nAbstractCategory = nIndex;
  OzmObjCategory_c *pCategory = rRegistry.lcOzmObjCategory.AddNew();
  pCategory->sName.Assign(szName);
  pCategory->sDisplayName.Assign(szDisplayName);
  pCategory->sDescription.Assign(szDescription);
  return nIndex;
}

const OzmObjCategory_c *OzmObjModel_GetOzmObjCategory(int32_t nIndex)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  OZM_ASSERT_MSG(nIndex >= 0 && nIndex < rRegistry.lcOzmObjCategory.GetCount(), c_szSource,
                 "object category %d is not registered", nIndex);
  return &rRegistry.lcOzmObjCategory[nIndex];
}

int32_t OzmObjModel_GetOzmObjCategoryCount()
{
  return OzmObjModel_Registry().lcOzmObjCategory.GetCount();
}

int32_t OzmObjModel_FindOzmObjCategory(const char *szName)
{
  const OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  for (int32_t i = 0; i < rRegistry.lcOzmObjCategory.GetCount(); ++i)
    if (rRegistry.lcOzmObjCategory[i].sName == szName) return i;
  OZM_ERROR("4_ObjectModel\\OzmObjType", "OzmObjModel_FindOzmObjCategory");
}

bool OzmObjModel_IsAbstractCategory(int32_t nIndex)
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  return pRegistry && nIndex >= 0 && nIndex == pRegistry->nAbstractCategory;
}

int32_t OzmObjModel_GetSystemOnlyCategory()
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  return pRegistry ? pRegistry->nSystemOnlyCategory : -1;
}

void OzmObjModel_SetSystemOnlyCategory(int32_t nIndex)
{
  OzmObjModel_Registry().nSystemOnlyCategory = nIndex;
}

// The millisecond clock is taken as an unsigned 32-bit value: a stamp is never negative, so it never reads
// as "changed" however long the process runs.
void OzmObjModel_StampSceneUnchanged()
{
  g_nSceneUnchangedStamp.store((int64_t)OzmTime_GetMilliseconds(), std::memory_order_relaxed);
}

int64_t OzmObjModel_GetSceneUnchangedStamp()
{
  return g_nSceneUnchangedStamp.load(std::memory_order_relaxed);
}

void OzmObjModel_MarkSceneChanged()
{
  if (g_nSceneUnchangedStamp.load(std::memory_order_relaxed) >= 0 && OzmObj_IsInMainThread())
    g_nSceneUnchangedStamp.store(-1, std::memory_order_relaxed);
}

const OzmSubObjCategory_c *OzmObjModel_RegisterOzmSubObjCategory(const char *szInternalName,
                                                                 const char *szDisplayName,
                                                                 const char *szDescription, int32_t nFlags)
{
  OzmSubObjCategory_c *pCategory = OzmObjModel_Registry().lcOzmSubObjCategory.AddNew();
  pCategory->szInternalName = szInternalName;
  pCategory->szDisplayName = szDisplayName;
  pCategory->szDescription = szDescription;
  pCategory->nFlags = nFlags;
  return pCategory;
}

const OzmSubObjCategory_c *OzmObjModel_GetOzmSubObjCategory(int32_t nIndex)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  OZM_ASSERT_MSG(nIndex >= 0 && nIndex < rRegistry.lcOzmSubObjCategory.GetCount(), c_szSource,
                 "sub-object category %d is not registered", nIndex);
  return &rRegistry.lcOzmSubObjCategory[nIndex];
}

int32_t OzmObjModel_GetOzmSubObjCategoryCount()
{
  return OzmObjModel_Registry().lcOzmSubObjCategory.GetCount();
}

int32_t OzmSubObjType_FindOzmSubObjCategory(const char *szInternalName)
{
  const OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  if (szInternalName)
    for (int32_t i = 0; i < rRegistry.lcOzmSubObjCategory.GetCount(); ++i) {
      const char *szName = rRegistry.lcOzmSubObjCategory[i].szInternalName;
      if (szName && OzmASCII_IsEqual(szName, szInternalName)) return i;
    }
  OZM_ERROR("4_ObjectModel\\OzmSubObjType", "OzmSubObjType_FindOzmSubObjCategory");
}

void OzmObjModel_RegisterStandardSubObjCategories()
{
  struct Category_s
  {
    const char *szName, *szDisplayName, *szDescription;
    int32_t nFlags;
  };
  static const Category_s c_aCategories[] = {
      {"System", "System properties",
       "These subobjects are used internally by the system, and should not be touched", 18},
      {"Bookkeeping", "System", "These read-only subobjects are used for internal bookkeeping purposes", 1},
      {"Parameters", "Parameters", "These subobjects are general parameters", 12},
      {"Actions", "Actions", "These subobjects can be triggered to invoke various object actions", 3},
      {"Behavior", "Behavior", "These parameters affect the general object behavior", 7},
      {"MemoryCacheBehavior", "Memory caching",
       "These parameters describe how the object is caching data in memory", 7},
      {"DiskCacheBehavior", "Disk caching",
       "These parameters describe how the object is caching data to disk", 7},
      {"GenerateParameters", "Generate parameters",
       "These parameters describe how the object generates it's output data", 7},
      {"Private", "Private",
       "These private properties are only accessible by means of proxy interface wrapper code", 7},
      {"GUIRepresentation", "GUI representation",
       "These parameters are only shown in the GUI and have no internal consequences", 7},
      {"Data", "Data", "These subobjects contain general object data", 8},
      {"DataInput", "Data input", "These subobjects control object data input", 8},
      {"DataOutput", "Data output", "These subobjects control object data output", 8},
      {"Status", "Status", "These subobjects describe the status of the object", 8},
      {"SubObjData", "Contents", "These subobjects contain the data components of the subobject", 8},
      {"Statistics", "Statistics", "Read-only information about the internal state of the object", 8},
  };
  for (const Category_s &c : c_aCategories)
    OzmObjModel_RegisterOzmSubObjCategory(c.szName, c.szDisplayName, c.szDescription, c.nFlags);
}
