#pragma once
// File-name value kinds: "OzmFileName" (derived from "OzmString") and its two variants "OzmInputFileName"
// and "OzmOutputFileName". Their values are strings; inside object texts that are saved to a file, a name
// below the file's folder is written relative to it with the marker "(serialization_path)" and read back
// relative to the folder of the text being read, so that a saved folder can move as a whole.
//
// A user interface asks a file-name property how to present its file selector through the event
// "GetWantedFileSelectorProperties", with a context it constructs itself (the event's contexts have the
// generic type "OzmEC"). Kinds derived elsewhere answer with the filters of their file types.
//
// Handlers run on the thread that owns the object.

#include <cstdint>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"

constexpr int32_t OZMFILESELECTOR_MAX_FILTERS = 32;

class OzmECGetWantedFileSelectorProperties_c : public OzmEC_tc<OzmECGetWantedFileSelectorProperties_c>
{
public:
  // Stores the pattern ("*.las") and its name ("LAS files (*.las)") at the next index; a 33rd filter is
  // ignored.
  void AddFilter(const char *szPattern, const char *szName);

  OzmString_c acFilterPattern[OZMFILESELECTOR_MAX_FILTERS];
  OzmString_c acFilterName[OZMFILESELECTOR_MAX_FILTERS]; // the name of the pattern at the same index
  int32_t nFilterCount = 0;
  OzmString_c cDefaultPattern; // the pattern of the preferred file type
  int32_t isInput = 0;         // 1: the selector opens an existing file; 0: it names a file to write
  int32_t isMultiple = 0;      // 1: several files may be selected
  OzmString_c cTitle;
};

// The marker of the folder of the file being written or read.
constexpr const char *OZMFILENAME_SERIALIZATION_PATH = "(serialization_path)";

// The file-name step: after the BLOB step (ids 173 to 175). Registers the event
// "GetWantedFileSelectorProperties", the three kinds and their handlers; the reverse unregisters the
// event, then "OzmInputFileName", "OzmOutputFileName" and "OzmFileName". "OzmString" must be registered.
void OzmFileNameSubObj_RegisterTypes();
void OzmFileNameSubObj_UnregisterTypes();
uint16_t OzmFileName_GetTypeID();
uint16_t OzmInputFileName_GetTypeID();
uint16_t OzmOutputFileName_GetTypeID();

// The folder part of a path with its last '/', backslashes turned into '/'; empty without a '/'.
void OzmFileName_GetFolder(OzmString_c *pFolder, const char *szPath);

// Handlers. "GetWantedFileSelectorProperties" of the three kinds: one filter "*.*" ("All files (*.*)"),
// title "Select file", input flag 1 for "OzmInputFileName" and 0 for the others. Text forms of
// "OzmFileName" (inherited by both variants).
void OzmFileName_OnGetWantedFileSelectorProperties(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmInputFileName_OnGetWantedFileSelectorProperties(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmOutputFileName_OnGetWantedFileSelectorProperties(void *pValue, uint16_t uValueType,
                                                         OzmEC_c *pContext);
void OzmFileName_OnWriteASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmFileName_OnReadASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
