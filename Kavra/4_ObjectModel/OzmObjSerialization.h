#pragma once
// Saving object graphs into object files (.osf) and reading them back.
//
// The saver writes one object with its properties and its managers through OzmXMLSerializer_c; the
// properties go through the "SerializeSubObject" handlers registered on the value kinds (plain values,
// compound values, lists, maps, lists of references). The loader parses object files, creates the objects
// of their Object elements in the right container, reads their properties through the "DeSerializeSubObject"
// handlers, runs the de-serialization events in their fixed order, puts manager children into their stored
// order and either delivers everything (Finish) or, when it did not complete, removes the objects it
// created. Objects that existed before a load are never deleted by a failed load.
//
// Files are outside input: every problem is reported through "DeSerializationError" or returned as an
// exception context, never as a fatal check.
//
// A saver or a loader belongs to the thread that made it; all events run on that thread.

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmECSerialization.h"
#include "4_ObjectModel/OzmXMLObjFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class OzmEC_c;
class OzmObj_c;
class OzmStrongObjRefContainer_c;
class OzmXMLSerializer_c;

// The handlers of the property kinds and of every object; run once the value kinds exist.
void OzmObjSerialization_RegisterHandlers();
void OzmObjSerialization_UnregisterHandlers();

// The object's id in base 53, least significant digit first, always 11 characters.
void OzmObj_MakeFileNameFromID(const OzmObj_c *pObj, OzmString_c *pName);
void OzmObj_MakeFileNameFromID(int64_t nID, OzmString_c *pName);

// Objects stored with the first type are created with the second.
void OzmObjSerialization_SetTypeSubstitute(uint16_t uTypeID, uint16_t uSubstituteID);
uint16_t OzmObjSerialization_GetTypeSubstitute(uint16_t uTypeID);

// The calling thread's counter of nested reading calls.
bool OzmObjSerialization_IsParseStringInProgress();
void OzmObjSerialization_AdjustParseDepth(int32_t n);

// The persisted children of a container, in container order.
bool OzmObjSerialization_IsPersisted(const OzmObj_c *pObj);

// Triggers "RequestSerializationInfo" on the object, then on each parent, until a handler marks it handled.
void OzmObjSerialization_AskSerializationInfo(OzmObj_c *pObj, OzmECRequestSerializationInfo_c *pContext);
// True for a name that stays in its directory: not empty, not "." or "..", no separator or control
// character, at most 200 bytes. Names answered by objects (which may come from files) are checked with it.
bool OzmObjSerialization_IsPlainFileName(const char *szName);

// A directory the saver plans: the objects of a container stored in files of their own go there.
struct OzmSerializationDirEntry_s
{
  std::string sPath; // '/' separators
  int64_t nOwnerID = -1;
  OzmStrongObjRefContainer_c *pContainer = nullptr;
  bool isInline = false;
};

// A planned file: of an object, or of a container whose objects are stored in one file of its own.
struct OzmSerializationFileEntry_s
{
  std::string sPath; // without extension
  int64_t nObjID = -1;
  OzmStrongObjRefContainer_c *pContainer = nullptr;
  bool isInline = false; // written inside the parent's file
  bool isWritten = false;
  bool isReadOnly = false;
};

class OzmObjSerializationSaver_c
{
public:
  OzmObjSerializationSaver_c(bool isWithProgress, int32_t nIntervalMs);
  ~OzmObjSerializationSaver_c();
  OzmObjSerializationSaver_c(const OzmObjSerializationSaver_c &) = delete;
  OzmObjSerializationSaver_c &operator=(const OzmObjSerializationSaver_c &) = delete;

  // Plans one object stored in the file szPathWithoutExtension + ".osf" with every container inline.
  void PlanObjectFile(OzmObj_c *pObj, const char *szPathWithoutExtension);

  // --- Planning a hierarchy --------------------------------------------------------------------------
  void AddDirectoryEntry(const char *szPath, OzmObj_c *pOwner, OzmStrongObjRefContainer_c *pContainer,
                         bool isInline);
  void AddFileEntry(const char *szPath, OzmObj_c *pObj, OzmStrongObjRefContainer_c *pContainer,
                    bool isInline);
  // Plans every object-reference container of the object after the first (the child list every object
  // inherits), skipping members with flag 0x200. isInline: the object is stored inside its parent's file;
  // isForce: plan containers whose objects could be saved on their own too.
  void PlanObject(OzmObj_c *pObj, const char *szDirectory, bool isInline, bool isForce);
  // Plans one container and, through its children, everything below it.
  void PlanContainer(OzmStrongObjRefContainer_c *pContainer, OzmECRequestSerializationInfo_c *pContext,
                     const char *szDirectory, bool isInline, bool isForce);

  int32_t GetDirectoryCount() const { return (int32_t)m_lDirectories.size(); }
  const OzmSerializationDirEntry_s &GetDirectory(int32_t n) const { return m_lDirectories[(size_t)n]; }
  int32_t GetFileCount() const { return (int32_t)m_lFiles.size(); }
  OzmSerializationFileEntry_s &GetFile(int32_t n) { return m_lFiles[(size_t)n]; }
  OzmSerializationFileEntry_s *FindObjectEntry(const OzmObj_c *pObj);
  OzmSerializationFileEntry_s *FindContainerFileEntry(const OzmStrongObjRefContainer_c *pContainer);
  const OzmSerializationDirEntry_s *FindContainerEntry(const OzmStrongObjRefContainer_c *pContainer) const;

  // --- Writing ---------------------------------------------------------------------------------------
  // Writes one Object element; null or an exception context (the caller releases it).
  OzmEC_c *SerializeObject(OzmObj_c *pObj, OzmXMLSerializer_c *pSerializer, const char *szDirectory);
  OzmEC_c *SerializeManager(OzmECSerializeObjectInternal_c *pExclusions,
                            OzmStrongObjRefContainer_c *pContainer, OzmXMLSerializer_c *pSerializer,
                            const char *szDirectory);
  // Writes the planned object file of pObj to szPath (the final or a temporary path); null or a context.
  OzmEC_c *WriteObjectFile(OzmObj_c *pObj, const char *szPath);
  // Writes the objects of a container planned as a file of its own to szPath; null or a context.
  OzmEC_c *WriteContainerFile(OzmStrongObjRefContainer_c *pContainer, const char *szPath);
  // Whether the object (or an object stored inside its file) is persisted and modified.
  bool NeedsWriting(OzmObj_c *pObj);
  void ReportProgress(OzmObj_c *pObj, OzmEC_c **ppResult);

  bool IsCanceled() const { return m_pProgress && m_pProgress->IsCancel; }
  void SetCompleted() { m_isCompleted = true; }
  int32_t GetWrittenCount() const { return (int32_t)m_lWritten.size(); }
  int64_t GetWrittenID(int32_t n) const { return m_lWritten[(size_t)n]; }
  OzmECSerializationProgress_c *GetProgressContext() { return m_pProgress.get(); }

  bool aFlags[6] = {};

private:
  bool ContainerNeedsWriting(OzmStrongObjRefContainer_c *pContainer, int32_t nDepth);
  bool NeedsWriting(OzmObj_c *pObj, int32_t nDepth);

  std::vector<OzmSerializationDirEntry_s> m_lDirectories;
  std::vector<OzmSerializationFileEntry_s> m_lFiles;
  std::unordered_map<int64_t, int32_t> m_mObjectEntry;
  std::unordered_map<const OzmStrongObjRefContainer_c *, int32_t> m_mContainerEntry;
  std::unordered_map<const OzmStrongObjRefContainer_c *, int32_t> m_mContainerFileEntry;
  std::vector<int64_t> m_lWritten;
  std::unique_ptr<OzmECSerializationProgress_c> m_pProgress;
  int32_t m_nIntervalMs = 0;
  int64_t m_nReported = 0;
  int64_t m_nLastReportMs = 0;
  bool m_isAllInline = false; // planned with PlanObjectFile: every container is written inline
  bool m_isCompleted = false;
};

// One object created or matched by a loader.
struct OzmObjSerializationRecord_s
{
  int64_t nObjID = -1;
  bool isNew = false;
  OzmXMLObjectElement oElement;
  std::string sFilePath;
};

class OzmObjSerialization_c
{
public:
  OzmObjSerialization_c(int32_t nIntervalMs, const char *szRootDirectory, OzmObj_c *pRoot);
  // Without a completed Finish every object this loader created is deleted; objects that existed before
  // and were only filled stay as they are.
  ~OzmObjSerialization_c();
  OzmObjSerialization_c(const OzmObjSerialization_c &) = delete;
  OzmObjSerialization_c &operator=(const OzmObjSerialization_c &) = delete;

  // Loads every object file of a directory into the container; with isAllowEmpty false a directory
  // without any is reported. Null or an exception context.
  OzmEC_c *CollectFiles(OzmStrongObjRefContainer_c *pContainer, const char *szDirectory, bool isAllowEmpty,
                        bool isReadOnly);
  // Loads every top-level object of one file into the container; null or an exception context.
  OzmEC_c *LoadXMLFile(OzmStrongObjRefContainer_c *pContainer, const char *szDirectory, const char *szPath,
                       bool isMakeReadOnly, bool isMarkReadOnly);
  // Creates (or with replace/reload matches) the object of one element; null or an exception context.
  OzmEC_c *CreateObjectForElement(OzmStrongObjRefContainer_c *pContainer, const OzmXMLObjectElement &rElement,
                                  const char *szDirectory, const char *szPath, OzmObj_c **ppResult,
                                  bool isMakeReadOnly);
  OzmEC_c *Finish();
  // Triggers "DeSerializationError" on the object (else the root) and its parents; with isDelete the object
  // is deleted in Finish. A handler's cancel gives "DeSerialization canceled".
  OzmEC_c *ReportError(const char *szDirectory, const char *szFile, const char *szMessage, OzmObj_c *pObj,
                       bool isDelete, bool isDescribe);

  bool IsCanceled() const { return m_pProgress && m_pProgress->IsCancel; }
  bool IsCompleted() const { return m_isCompleted; }
  int32_t GetRecordCount() const { return (int32_t)m_lRecords.size(); }
  const OzmObjSerializationRecord_s &GetRecord(int32_t n) const { return *m_lRecords[(size_t)n]; }
  // The first object created for the container's top level, -1 when none.
  int64_t GetFirstTopLevelID() const { return m_nFirstTopLevel; }

  bool isReplace = false;
  bool isReload = false;
  bool isImport = false;

private:
  OzmEC_c *DeserializeObjects(size_t nFirst, size_t nLast);
  OzmEC_c *ResolveManagerChildren(OzmObj_c *pObj, const OzmXMLObjectElement &rElement);
  // Loads the objects of the object's containers that were saved in files of their own.
  OzmEC_c *LoadChildFiles(OzmObj_c *pObj, const std::string &sDirectory, bool isReadOnly);
  OzmEC_c *ReportProgress(OzmObj_c *pObj);

  OzmObj_c *m_pRoot = nullptr;
  int64_t m_nRootID = -1;
  std::string m_sRootDirectory;
  std::vector<std::unique_ptr<OzmObjSerializationRecord_s>> m_lRecords;
  std::vector<std::unique_ptr<OzmXMLObjFile_c>> m_lFiles;
  std::unordered_set<std::string> m_lProcessed; // paths compared as given: the file system is case-sensitive
  std::vector<int64_t> m_lToDelete;
  std::unique_ptr<OzmECDeSerializationProgress_c> m_pProgress;
  int32_t m_nIntervalMs = 0;
  int64_t m_nLastReportMs = 0;
  float m_fLastProgress = 0.0f;
  int32_t m_nExpected = 0;
  int32_t m_nCounted = 0;
  int64_t m_nFirstTopLevel = -1;
  int32_t m_nChildFileDepth = 0;
  bool m_isCompleted = false;
};

// For the handlers of the two reading events: when the minimum is above the VERSION of the file of the
// context's element, the context's result becomes a deserialization error naming the type, both versions
// and the file, and the answer is false; otherwise true.
bool OzmObjSerialization_CheckVersion(OzmECDeSerializeObjectInternalBegin_c *pContext, double rMinimum,
                                      const char *szTypeName);
bool OzmObjSerialization_CheckVersion(OzmECDeSerializeObjectInternal_c *pContext, double rMinimum,
                                      const char *szTypeName);

// Both files exist with the same bytes.
bool OzmObjSerialization_IsSameFile(const char *szA, const char *szB);

// Saves pObj with everything below it into szPath (an .osf file): written to szPath + ".htmp" first, then
// renamed over szPath, so a crash or a failure leaves the previous file as it was. An unchanged object file
// is not rewritten. Null or an exception context.
OzmEC_c *OzmObjSerialization_SaveObjectFile(OzmObj_c *pObj, const char *szPath);
// Loads the objects of one object file into the container; *ppFirst gets the first top-level object. On
// failure nothing the load created remains and existing objects are untouched.
OzmEC_c *OzmObjSerialization_LoadObjectFile(OzmStrongObjRefContainer_c *pContainer, const char *szPath,
                                            OzmObj_c **ppFirst);
