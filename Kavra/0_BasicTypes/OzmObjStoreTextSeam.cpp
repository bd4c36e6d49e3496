#include "0_BasicTypes/OzmObjStoreTextSeam.h"

#include <cstring>
#include <vector>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjStore.h"
#include "4_ObjectModel/OzmObjStoreParser.h"

namespace {

OzmObjStoreTextSeam_s g_oSeam;

bool ParseWithObjectStore(OzmObj_c *pTarget, const char *szText, bool isStripComments,
                          OzmGrowingList_tc<int64_t> *pNewlyCreated)
{
  if (!szText) return false;
  // The reader strips comments in place: it works on its own copy.
  const size_t uLength = std::strlen(szText);
  std::vector<char> oCopy(szText, szText + uLength + 1);
  OzmObjStore_ParseText(pTarget, oCopy.data(), "", isStripComments, 0, false, false, nullptr, pNewlyCreated,
                        (int64_t)uLength);
  return true;
}

bool WriteWithObjectStore(OzmObj_c *pObj, OzmString_c *pText)
{
  if (!pObj || !pText) return false;
  OzmECWriteASCII_c oWriter(1, 1, 1, 2, 1);
  oWriter.pcOutput = pText;
  OzmObjStore_WriteObj(pObj, &oWriter, false, false, nullptr);
  return true;
}

} // namespace

void OzmObjStoreTextSeam_Set(const OzmObjStoreTextSeam_s &rSeam)
{
  g_oSeam = rSeam;
}

bool OzmObjStoreTextSeam_IsReaderInstalled()
{
  return g_oSeam.pfnParseText != nullptr;
}

bool OzmObjStoreTextSeam_IsWriterInstalled()
{
  return g_oSeam.pfnWriteSubObjects != nullptr;
}

bool OzmObjStoreTextSeam_ParseText(OzmObj_c *pTarget, const char *szText, bool isStripComments,
                                   OzmGrowingList_tc<int64_t> *pNewlyCreated)
{
  return g_oSeam.pfnParseText && g_oSeam.pfnParseText(pTarget, szText, isStripComments, pNewlyCreated);
}

bool OzmObjStoreTextSeam_WriteSubObjects(OzmObj_c *pObj, OzmString_c *pText)
{
  return g_oSeam.pfnWriteSubObjects && g_oSeam.pfnWriteSubObjects(pObj, pText);
}

void OzmObjStoreTextSeam_InstallObjectStore()
{
  OzmObjStoreTextSeam_s oSeam;
  oSeam.pfnParseText = &ParseWithObjectStore;
  oSeam.pfnWriteSubObjects = &WriteWithObjectStore;
  OzmObjStoreTextSeam_Set(oSeam);
}
