#include "0_BasicTypes/OzmObjStoreTextSeam.h"

namespace {

OzmObjStoreTextSeam_s g_oSeam;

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
