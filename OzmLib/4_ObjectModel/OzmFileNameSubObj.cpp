#include "4_ObjectModel/OzmFileNameSubObj.h"

#include <cstring>

#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmStringSubObj.h"
#include "4_ObjectModel/OzmSubObjText.h"

namespace {

uint16_t g_uFileNameTypeID = 0;
uint16_t g_uInputFileNameTypeID = 0;
uint16_t g_uOutputFileNameTypeID = 0;

void AnswerAllFiles(OzmEC_c *pContext, int32_t isInput)
{
  auto *pAsk = dynamic_cast<OzmECGetWantedFileSelectorProperties_c *>(pContext);
  if (!pAsk) return;
  pAsk->nFilterCount = 0;
  pAsk->AddFilter("*.*", "All files (*.*)");
  pAsk->cTitle = "Select file";
  pAsk->isInput = isInput;
}

void UnregisterIfPresent(const char *szName)
{
  const uint16_t uID = OzmObjType_FindIDByName(szName, 1);
  if (uID && OzmObjType_GetObjType(uID)) OzmObjType_UnregisterByName(szName, 0);
}

} // namespace

void OzmECGetWantedFileSelectorProperties_c::AddFilter(const char *szPattern, const char *szName)
{
  if (nFilterCount < 0 || nFilterCount >= OZMFILESELECTOR_MAX_FILTERS) return;
  acFilterPattern[nFilterCount] = szPattern;
  acFilterName[nFilterCount] = szName;
  ++nFilterCount;
}

void OzmFileName_GetFolder(OzmString_c *pFolder, const char *szPath)
{
  pFolder->Clear();
  if (!szPath) return;
  const char *pLast = nullptr;
  for (const char *p = szPath; *p; ++p)
    if (*p == '/' || *p == '\\') pLast = p;
  if (!pLast) return;
  pFolder->Assign(szPath, (int)(pLast - szPath + 1));
  pFolder->Replace('\\', '/');
}

void OzmFileName_OnGetWantedFileSelectorProperties(void *, uint16_t, OzmEC_c *pContext)
{
  AnswerAllFiles(pContext, 0);
}

void OzmInputFileName_OnGetWantedFileSelectorProperties(void *, uint16_t, OzmEC_c *pContext)
{
  AnswerAllFiles(pContext, 1);
}

void OzmOutputFileName_OnGetWantedFileSelectorProperties(void *, uint16_t, OzmEC_c *pContext)
{
  AnswerAllFiles(pContext, 0);
}

// Names below the base folder are written relative to it. The folder is taken with a closing '/', so
// that a name merely beginning with the same letters ("C:/database.txt" for "C:/data") stays whole.
void OzmFileName_OnWriteASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  OzmECTextWriter_c *pWriter = OzmSubObjText_AsWriter(pContext);
  if (!pWriter) return;
  const OzmString_c *pName = static_cast<const OzmString_c *>(pValue);
  if (pWriter->szBaseFolder && *pWriter->szBaseFolder && !pName->IsEmpty()) {
    OzmString_c cFolder(pWriter->szBaseFolder);
    const char cLast = (char)cFolder.GetCharacter((int)cFolder.GetSize() - 1);
    if (cLast != '/' && cLast != '\\') cFolder.Add("/", 1);
    if (pName->StartsWith(cFolder)) {
      OzmString_c cRelative(*pName);
      cRelative.Replace(cFolder.GetNonNullBuffer(), (int)cFolder.GetSize(), OZMFILENAME_SERIALIZATION_PATH,
                        (int)strlen(OZMFILENAME_SERIALIZATION_PATH));
      OzmString_OnWriteASCII(&cRelative, uValueType, pContext);
      return;
    }
  }
  OzmString_OnWriteASCII(pValue, uValueType, pContext);
}

void OzmFileName_OnReadASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  OzmECTextReader_c *pReader = OzmSubObjText_AsReader(pContext);
  if (!pReader) return;
  const int64_t nRefusals = OzmSubObjText_GetRefusalCount();
  OzmString_OnReadASCII(pValue, uValueType, pContext);
  OzmString_c *pName = static_cast<OzmString_c *>(pValue);
  if (OzmSubObjText_GetRefusalCount() != nRefusals || !pName->StartsWith(OZMFILENAME_SERIALIZATION_PATH))
    return;
  OzmString_c cFolder;
  OzmFileName_GetFolder(&cFolder, pReader->szPath);
  pName->Replace(OZMFILENAME_SERIALIZATION_PATH, (int)strlen(OZMFILENAME_SERIALIZATION_PATH),
                 cFolder.GetNonNullBuffer(), (int)cFolder.GetSize());
}

uint16_t OzmFileName_GetTypeID()
{
  return g_uFileNameTypeID;
}

uint16_t OzmInputFileName_GetTypeID()
{
  return g_uInputFileNameTypeID;
}

uint16_t OzmOutputFileName_GetTypeID()
{
  return g_uOutputFileNameTypeID;
}

void OzmFileNameSubObj_RegisterTypes()
{
  OzmECGetWantedFileSelectorProperties_c::RegisterWithBaseContext("GetWantedFileSelectorProperties");
  const uint32_t uSize = (uint32_t)sizeof(OzmString_c);
  g_uFileNameTypeID = OzmObjType_Register("OzmFileName", "OzmString", uSize, "File name", "File names",
                                          "Name of a file", "", nullptr);
  g_uInputFileNameTypeID = OzmObjType_Register("OzmInputFileName", "OzmFileName", uSize, "Input file name",
                                               "Input file names", "Name of an input file", "", nullptr);
  g_uOutputFileNameTypeID = OzmObjType_Register("OzmOutputFileName", "OzmFileName", uSize, "Output file name",
                                                "Output file names", "Name of an output file", "", nullptr);
  const uint16_t uSelector = OzmECGetWantedFileSelectorProperties_c::GetEventType();
  OzmObjType_SetTypeEventHandlerByID(g_uFileNameTypeID, uSelector,
                                     &OzmFileName_OnGetWantedFileSelectorProperties);
  OzmObjType_SetTypeEventHandlerByID(g_uInputFileNameTypeID, uSelector,
                                     &OzmInputFileName_OnGetWantedFileSelectorProperties);
  OzmObjType_SetTypeEventHandlerByID(g_uOutputFileNameTypeID, uSelector,
                                     &OzmOutputFileName_OnGetWantedFileSelectorProperties);
  OzmObjType_SetTypeEventHandlerByID(g_uFileNameTypeID, OzmECReadASCII_c::GetEventType(),
                                     &OzmFileName_OnReadASCII);
  OzmObjType_SetTypeEventHandlerByID(g_uFileNameTypeID, OzmECWriteASCII_c::GetEventType(),
                                     &OzmFileName_OnWriteASCII);
}

void OzmFileNameSubObj_UnregisterTypes()
{
  OzmECGetWantedFileSelectorProperties_c::UnregisterClass();
  UnregisterIfPresent("OzmInputFileName");
  UnregisterIfPresent("OzmOutputFileName");
  UnregisterIfPresent("OzmFileName");
  g_uFileNameTypeID = g_uInputFileNameTypeID = g_uOutputFileNameTypeID = 0;
}
