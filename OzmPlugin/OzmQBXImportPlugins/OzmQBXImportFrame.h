#pragma once
// The frame shared by the import plug-in libraries: the factory record of a plug-in class, the rows of a
// parameter table, the operations every importer answers the same way, the library-wide BLOB factory,
// and the file access both importers use. Each library links its own copy of the frame and exports only
// OzmPlugin_Init and OzmPlugin_DeInit (OzmQBXImportEntry.cpp).
//
// Nothing of a plug-in throws into the engine: allocation failures and every other error end in the
// operation's own failure channel (the "ErrorString" output, a status report at level 2, a null result).

#include "5_ProxyInterface/OzmComponentInterfaces.h"
#include "5_ProxyInterface/OzmDataFlowPluginInterfaces.h"
#include "5_ProxyInterface/OzmPluginInterfaces.h"
#include "5_ProxyInterface/OzmPluginParameterInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Ozm::KavraLib {

// The static factory record of plug-in class T. T provides a constructor taking the creation context, and
// the static members c_aParameterTable (rows ending with a row of type PARAMETER_END) and
// c_nParameterRowCount (rows before the end row).
template <class T> class PluginFactoryTemplate final : public PluginFactory
{
public:
  PluginFactoryTemplate(const char *szKindArg, const char *szInternalNameArg, const char *szDisplayNameArg,
                        const char *szDescriptionArg)
      : PluginFactory(szKindArg, szInternalNameArg, szDisplayNameArg, szDescriptionArg)
  {}

  void *CreatePlugin(void *pContext) override
  {
    try {
      return static_cast<QBXImportPlugin *>(new T(pContext));
    } catch (...) {
      return nullptr;
    }
  }
  void DestroyPlugin(void *pInstance) override
  {
    if (pInstance) delete static_cast<QBXImportPlugin *>(pInstance);
  }
  // Rows outside the table read as the end row, so a caller that walks past the end stops there.
  PluginParameterDescriptor *GetParameterDescriptor(PluginParameterDescriptor *pOut, int32_t nIndex) override
  {
    if (!pOut) return pOut;
    *pOut = T::c_aParameterTable[nIndex >= 0 && nIndex < T::c_nParameterRowCount ? nIndex
                                                                                 : T::c_nParameterRowCount];
    return pOut;
  }
};

} // namespace Ozm::KavraLib

// --- Parameter rows ----------------------------------------------------------------------------------------

namespace OzmQBXImport {

using Ozm::KavraLib::PluginParameterDescriptor;

constexpr PluginParameterDescriptor Row(int32_t eType, const char *szName, const char *szDisplayName,
                                        const char *szDescription)
{
  PluginParameterDescriptor o{};
  o.eType = eType;
  o.szName = szName;
  o.szDisplayName = szDisplayName;
  o.szDescription = szDescription;
  return o;
}

constexpr PluginParameterDescriptor IntRow(const char *szName, const char *szDisplayName, int32_t nDefault,
                                           const char *szDescription = "")
{
  PluginParameterDescriptor o = Row(Ozm::KavraLib::PARAMETER_INT, szName, szDisplayName, szDescription);
  o.oDefault.anInt[0] = nDefault;
  return o;
}

constexpr PluginParameterDescriptor FloatRow(const char *szName, const char *szDisplayName, float rDefault,
                                             const char *szDescription = "")
{
  PluginParameterDescriptor o = Row(Ozm::KavraLib::PARAMETER_FLOAT, szName, szDisplayName, szDescription);
  o.oDefault.arFloat[0] = rDefault;
  return o;
}

constexpr PluginParameterDescriptor DoubleRow(const char *szName, const char *szDisplayName, double rDefault,
                                              const char *szDescription = "")
{
  PluginParameterDescriptor o = Row(Ozm::KavraLib::PARAMETER_DOUBLE, szName, szDisplayName, szDescription);
  o.oDefault.arDouble[0] = rDefault;
  return o;
}

constexpr PluginParameterDescriptor DoubleVector2Row(const char *szName, const char *szDisplayName,
                                                     const char *szDescription = "")
{
  return Row(Ozm::KavraLib::PARAMETER_DOUBLE_VECTOR2, szName, szDisplayName, szDescription);
}

constexpr PluginParameterDescriptor StringRow(const char *szName, const char *szDisplayName,
                                              const char *szDefault, const char *szDescription = "")
{
  PluginParameterDescriptor o = Row(Ozm::KavraLib::PARAMETER_STRING, szName, szDisplayName, szDescription);
  o.oDefault.szString = szDefault;
  return o;
}

constexpr PluginParameterDescriptor BLOBRow(const char *szName, const char *szDisplayName,
                                            const char *szDescription = "")
{
  return Row(Ozm::KavraLib::PARAMETER_BLOB, szName, szDisplayName, szDescription);
}

constexpr PluginParameterDescriptor BoolRow(const char *szName, const char *szDisplayName, bool isDefault,
                                            const char *szDescription = "")
{
  PluginParameterDescriptor o = Row(Ozm::KavraLib::PARAMETER_BOOL, szName, szDisplayName, szDescription);
  o.oDefault.isBool = isDefault ? 1 : 0;
  return o;
}

constexpr PluginParameterDescriptor EndRow()
{
  return Row(Ozm::KavraLib::PARAMETER_END, nullptr, nullptr, nullptr);
}

// --- The operations every importer answers the same way ---------------------------------------------------

// An importer has no inputs, one channel, no full-resolution dimension, reads best in the dimension group of
// dimensions 0 and 1, and ignores the processing-unit brackets, invalidation notices and changed regions.
class ImportPluginBase : public Ozm::KavraLib::QBXImportPlugin
{
public:
  explicit ImportPluginBase(void *pContextArg) : pContext(pContextArg) {}

  Ozm::KavraLib::InputQBXDescriptor *GetInputQBXDescriptor(Ozm::KavraLib::InputQBXDescriptor *pOut,
                                                           int32_t nIndex) override;
  Ozm::KavraLib::InputShapeDescriptor *GetInputShapeDescriptor(Ozm::KavraLib::InputShapeDescriptor *pOut,
                                                               int32_t nIndex) override;
  Ozm::KavraLib::InputPropertyDescriptor *
  GetInputPropertyDescriptor(Ozm::KavraLib::InputPropertyDescriptor *pOut, int32_t nIndex) override;
  void OnDataInvalidated(Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess) override {}
  int32_t GetChannelCount(Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess) override { return 1; }
  void BeginProcessingUnit(int32_t nUnit) override {}
  void EndProcessingUnit(int32_t nUnit) override {}
  void GetChangedRegion(int32_t anMin[6], int32_t anMax[6]) override {}
  int32_t GetFullResolutionDimension() override { return -1; }
  int32_t GetPreferredDimensionsND(Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess) override
  {
    return 20;
  }

  void *pContext; // what the instance was created with
};

// Merges a brick's metadata value into the stored one: pSource holds {int32 first element, int32 element
// count, that many 8-byte elements}; they are copied to element position "first" of pTarget, which grows to
// hold them. A source that is not such a record is refused (false) and pTarget is left alone.
bool MergeElementBlock(Ozm::KavraLib::ProxyBLOB *pTarget, const Ozm::KavraLib::ProxyBLOB *pSource);

// --- Bricks
// -------------------------------------------------------------------------------------------------

// Where the samples of a chunk go in its data block.
struct BrickPlacement
{
  int32_t anMin[6]; // the chunk's range per volume dimension; the end is exclusive
  int32_t anEnd[6];
  int64_t anPitch[6]; // elements per index step of each volume dimension, 0 for one the block does not hold
  void *pData;        // the block's writable elements
};

// Checks that pBlock can hold chunk pChunk as an importer writes it, and fills rPlacement. False when the
// chunk is at a level of detail above 0, its range leaves the volume (anVolumeSize; 1 beyond the volume's
// dimensions), a dimension the block does not hold spans more than one index, the block's dimensions are not
// the chunk's in ascending order, the block is smaller than the range or its pitches reach outside it,
// dimension 0 is not contiguous, or the elements are not of eFormat with one component.
bool PlaceBrick(Ozm::KavraLib::VolumeDataChunk *pChunk, Ozm::KavraLib::DataBlock *pBlock, int32_t eFormat,
                const int64_t anVolumeSize[6], BrickPlacement &rPlacement);

constexpr const char *c_szBlockMismatch = "Data block does not match the chunk";

// --- The library-wide BLOB factory ------------------------------------------------------------------------

// Set by the library's init entry point for libraries that make BLOBs; null before.
Ozm::KavraLib::ProxyBLOBFactory *GetBLOBFactory();
void SetBLOBFactory(Ozm::KavraLib::ProxyBLOBFactory *pFactory);

// --- Files
// --------------------------------------------------------------------------------------------------

// The name as the file system takes it: UTF-8 as it stands, any other text read as Windows-1252 and
// converted. False for names no file can have (empty, or longer than the system's path limit).
bool FileSystemName(const std::string &sName, std::string &rsOut);

// A file opened for reading by name; closed with the object.
class InputFile
{
public:
  InputFile() = default;
  ~InputFile() { Close(); }
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;

  bool Open(const std::string &sName); // false when the name is refused or the file cannot be opened
  void Close();
  bool IsOpen() const { return nDescriptor >= 0; }
  int64_t Size() const; // -1 when not open or unknown
  // Reads exactly nSize bytes at nOffset; false for a short read, an error or a negative offset.
  bool ReadAt(int64_t nOffset, void *pBuffer, int64_t nSize) const;

private:
  int nDescriptor = -1;
};

// printf into a string.
std::string Format(const char *szFormat, ...) __attribute__((format(printf, 1, 2)));

} // namespace OzmQBXImport

// The attach functions of the two libraries: they keep the interfaces their library needs and answer its
// factory record. The entry point of each library calls its own (OZM_QBX_IMPORT_ATTACH).
Ozm::KavraLib::PluginFactory *OzmQBXSEGY_Attach(Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator);
Ozm::KavraLib::PluginFactory *OzmQBXImportSEP_Attach(Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator);
