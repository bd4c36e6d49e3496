#pragma once
// SEAM: the object-store text reader and writer of the object model. Command scripts and workspace files
// are object-store text; until the object model's own reader (OzmObjStore_ParseText) and writer (the
// name-value lines of OzmObj_WriteASCIIText) are installed here, scripts cannot run and workspace files
// can be neither written nor read: the operations answer false and leave the output empty.
//
// Installed once at start-up on the main thread, read afterwards.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"

class OzmObj_c;
class OzmString_c;

struct OzmObjStoreTextSeam_s
{
  // Reads the text into the target (null: at top level), comments removed when asked. The list is the
  // parse's list of created ids (the object model's reader empties it when the parse is finished). False
  // when the text could not be read.
  bool (*pfnParseText)(OzmObj_c *pTarget, const char *szText, bool isStripComments,
                       OzmGrowingList_tc<int64_t> *pNewlyCreated) = nullptr;
  // Appends the object's sub-objects as name-value lines, without a header and without its children.
  bool (*pfnWriteSubObjects)(OzmObj_c *pObj, OzmString_c *pText) = nullptr;
};

void OzmObjStoreTextSeam_Set(const OzmObjStoreTextSeam_s &rSeam);
bool OzmObjStoreTextSeam_IsReaderInstalled();
bool OzmObjStoreTextSeam_IsWriterInstalled();
bool OzmObjStoreTextSeam_ParseText(OzmObj_c *pTarget, const char *szText, bool isStripComments,
                                   OzmGrowingList_tc<int64_t> *pNewlyCreated);
bool OzmObjStoreTextSeam_WriteSubObjects(OzmObj_c *pObj, OzmString_c *pText);

// Installs the object model's own reader (OzmObjStore_ParseText) and member writer; the engine module's
// start does this.
void OzmObjStoreTextSeam_InstallObjectStore();
