#pragma once
// The project library: a container holding the projects that are loaded automatically with a workspace,
// one per project file (".ovp") found in the "PrjLib" support folders. Built-in objects, notably VM
// programs, are found in it by internal name.
//
// The folders are the engine's own: the "PrjLib" support folder found upward from the engine's home and
// the one in the user's work folder. No path read from a file or a setting decides where the library
// reads. At most OZMPRJLIB_MAX_FILES project files are loaded; further ones are reported as an error and
// left out.
//
// The library belongs to the thread that created it (the main thread's workspace); no locks.

#include "2_SceneObjects/OzmContainer.h"
#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

#include <cstdint>
#include <string>
#include <vector>

class OzmBmp_c;

constexpr int32_t OZMPRJLIB_MAX_FILES = 1024;

class OzmPrjLib_c : public OzmObj_tc<OzmPrjLib_c, OzmContainer_c>
{
public:
  OzmPrjLib_c();
  ~OzmPrjLib_c() override;

  static OzmPrjLib_c *GetInstance(); // the live library, or null
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }
  // A new library as a child of the parent, loaded.
  static OzmPrjLib_c *CreateAndLoad(OzmObj_c *pParent);
  // The folders Load reads, in order: the home support folder, then the user's (those that exist).
  static std::vector<std::string> GetFolders();

  void GetTypeDisplayName(OzmString_c *pText) const override;

  // Deletes the projects and loads every project file of the folders again. Answers false when the files
  // were more than the table holds (the first OZMPRJLIB_MAX_FILES in sorted order are loaded).
  bool Load();
  bool LoadFolders(const std::vector<std::string> &vFolders);
  // The first VM program under the library (depth first, derived types, at most 256 examined) whose
  // internal name is the text; -1 when none or for a null text.
  int64_t FindVMProgramID(const char *szInternalName) const;

  int32_t GetPathCount() const { return nPathCount; }
  const OzmString_c &GetPath(int32_t nIndex) const { return acPaths[nIndex]; }

  OzmStrongObjRefList_c lpcLibraryChildren; // not published
  OzmString_c acPaths[OZMPRJLIB_MAX_FILES];
  int32_t nPathCount = 0;
};

// Creates the project object for a project text as a child of the library (the project type installs it);
// the library then reads the text into it. Null removes it: nothing is loaded.
typedef OzmObj_c *(*OzmPrjLibProjectLoader_t)(OzmPrjLib_c *pLibrary, const char *szText, const char *szPath);
void OzmPrjLib_SetProjectLoader(OzmPrjLibProjectLoader_t pfnLoader);

// The engine module's registration step, right after the VM types, and its reverse.
void OzmPrjLib_RegisterType(const OzmBmp_c *pIconAtlas);
void OzmPrjLib_UnregisterType();
