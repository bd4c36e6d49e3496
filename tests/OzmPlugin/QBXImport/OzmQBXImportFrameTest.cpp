// The plug-in contract of the import libraries: the shared interfaces keep their slots and record layouts,
// each library exports only its two entry points, registers one factory record with the fields the registry
// reads, hands out its parameter table, and loads through the engine's own plug-in scan.
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmComponentInterfaces.h"
#include "0_BasicTypes/OzmInputDescriptors.h"
#include "0_BasicTypes/OzmPluginHost.h"
#include "0_BasicTypes/OzmPluginRegistry.h"
#include "OzmQBXImportTestHost.h"
#include "common/OzmVTableSlot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

using namespace OzmQBXTest;
using OzmTest::SlotOf;

namespace {

// --- Slots ------------------------------------------------------------------------------------------------

struct Slot_s
{
  const char *szName;
  int nSlot;     // in the table, as the ABI lays it out
  int nExpected; // the position the contract gives (after the destructor, where there is one)
};

// Tables with a virtual destructor at position 0 give it two entries.
#define SLOT_D(cls, op, n)                                                                                   \
  {                                                                                                          \
#cls "::" #op, SlotOf(&cls::op), (n) + 1                                                                 \
  }
#define SLOT(cls, op, n)                                                                                     \
  {                                                                                                          \
#cls "::" #op, SlotOf(&cls::op), (n)                                                                     \
  }

TEST(OzmQBXImportFrame, SharedInterfacesKeepTheirSlots)
{
  typedef DataFlowObjectPlugin::PluginContext Context;
  typedef QBXPlugin::PluginContext QBXContext;
  const Slot_s aSlots[] = {
      SLOT(AccessCommonPluginParameterInterface, GetInputShapeContentsHash, 0),
      SLOT(AccessCommonPluginParameterInterface, GetInputPropertyPartInfo, 5),
      SLOT(AccessCommonPluginParameterInterface, GetBool, 6),
      SLOT(AccessCommonPluginParameterInterface, GetInt, 7),
      SLOT(AccessCommonPluginParameterInterface, GetFloat, 11),
      SLOT(AccessCommonPluginParameterInterface, GetDouble, 15),
      SLOT(AccessCommonPluginParameterInterface, GetDoubleVector2, 16),
      SLOT(AccessCommonPluginParameterInterface, GetString, 19),
      SLOT(AccessCommonPluginParameterInterface, GetBLOB, 20),
      SLOT(AccessCommonPluginParameterInterface, SetBool, 21),
      SLOT(AccessCommonPluginParameterInterface, SetInt, 22),
      SLOT(AccessCommonPluginParameterInterface, SetFloat, 26),
      SLOT(AccessCommonPluginParameterInterface, SetDouble, 30),
      SLOT(AccessCommonPluginParameterInterface, SetDoubleVector2, 31),
      SLOT(AccessCommonPluginParameterInterface, SetString, 34),
      SLOT(AccessCommonPluginParameterInterface, SetBLOB, 35),
      SLOT(AccessCommonPluginParameterInterface, GetFlag0, 36),
      SLOT(AccessCommonPluginParameterInterface, GetFlag10, 43),
      SLOT(AccessCommonPluginParameterInterface, SetFlag0, 44),
      SLOT(AccessCommonPluginParameterInterface, SetFlag10, 51),
      SLOT(AccessCommonPluginParameterInterface, GetValueMin, 52),
      SLOT(AccessCommonPluginParameterInterface, SetValueStep, 57),
      SLOT(QBXMetadataWriteAccess, SetMetadataInt, 0),
      SLOT(QBXMetadataWriteAccess, SetMetadataDoubleVector2, 9),
      SLOT(QBXMetadataWriteAccess, SetMetadataBLOB, 13),
      SLOT(QBXMetadataWriteAccess, CopyMetadata, 14),
      SLOT(QBXMetadataWriteAccess, GetInputVolumeDataLayout, 17),
      SLOT(QBXMetadataWriteAccess, GetInputChannelDescriptor, 19),
      SLOT(QBXMetadataReadAccess, IsMetadataIntAvailable, 0),
      SLOT(QBXMetadataReadAccess, IsMetadataBLOBAvailable, 13),
      SLOT(QBXMetadataReadAccess, GetMetadataInt, 14),
      SLOT(QBXMetadataReadAccess, GetMetadataBLOB, 27),
      // The layout's destructor follows the 28 metadata reads and takes two entries.
      SLOT(VolumeDataLayout, GetDimensionality, 30),
      SLOT(VolumeDataLayout, GetChannelDescriptor, 34),
      SLOT(VolumeDataLayout, GetDimensionNumSamples, 46),
      SLOT(VolumeDataLayout, GetDimensionMin, 49),
      SLOT(VolumeDataLayout, GetDimensionMax, 50),
      SLOT(VolumeDataLayout, GetChannelNoValue, 53),
      SLOT_D(VolumeDataChunk, GetLayout, 1),
      SLOT_D(VolumeDataChunk, GetChannel, 2),
      SLOT_D(VolumeDataChunk, GetDimension, 4),
      SLOT_D(VolumeDataChunk, GetMinMax, 5),
      SLOT_D(VolumeDataChunk, GetLOD, 7),
      SLOT_D(VolumeDataCacheItem, GetDataBlock, 1),
      SLOT_D(VolumeDataCacheItem, GetChunk, 2),
      SLOT_D(VolumeDataCacheItem, SetConstant, 4),
      SLOT_D(VolumeDataCacheItem, CreateDataBlock, 8),
      SLOT_D(VolumeDataCacheItem, GetChildChunk, 11),
      SLOT_D(Context, GetInputShapeContentsHash, 1),
      SLOT_D(Context, GetInputPropertyPartInfo, 6),
      SLOT_D(Context, GetInputPropertyDataInt1, 7),
      SLOT_D(Context, GetInputPropertyDataDouble4, 18),
      SLOT_D(Context, GetInputShapeVertexColors, 23),
      SLOT_D(Context, GetInputShapeSplineCurveSet, 30),
      SLOT_D(Context, GetInputShapeCellCenters, 42),
      SLOT_D(Context, GetInputShapeVertexToPoint, 43),
      SLOT_D(Context, GetInputShapeConnectionToPolyhedron, 69),
      SLOT_D(QBXContext, GetMetadataBLOB, 70),
      SLOT_D(QBXContext, ReportStatus, 71),
      SLOT_D(QBXContext, GetProcessingUnit, 72),
      SLOT_D(QBXContext, GetCUDAStream, 73),
      SLOT_D(QBXImportPlugin, GetInputQBXDescriptor, 1),
      SLOT_D(QBXImportPlugin, GetInputPropertyDescriptor, 3),
      SLOT_D(QBXImportPlugin, CopyInputBlock, 4),
      SLOT_D(QBXImportPlugin, ReadParameters, 5),
      SLOT_D(QBXImportPlugin, Update, 6),
      SLOT_D(QBXImportPlugin, OnDataInvalidated, 7),
      SLOT_D(QBXImportPlugin, GetDimensionality, 8),
      SLOT_D(QBXImportPlugin, GetAxisDescriptor, 9),
      SLOT_D(QBXImportPlugin, GetChannelCount, 10),
      SLOT_D(QBXImportPlugin, GetChannelDescriptor, 11),
      SLOT_D(QBXImportPlugin, BeginProcessingUnit, 12),
      SLOT_D(QBXImportPlugin, EndProcessingUnit, 13),
      SLOT_D(QBXImportPlugin, GetChangedRegion, 14),
      SLOT_D(QBXImportPlugin, GetFullResolutionDimension, 15),
      SLOT_D(QBXImportPlugin, ProduceBrick, 16),
      SLOT_D(QBXImportPlugin, GetPreferredDimensionsND, 17),
  };
  for (const Slot_s &r : aSlots)
    EXPECT_EQ(r.nSlot, r.nExpected) << r.szName;
}

// The engine reads a plug-in's input descriptions into records of its own: both sides lay them out alike.
TEST(OzmQBXImportFrame, InputRecordsMatchTheEngines)
{
  EXPECT_EQ(sizeof(InputQBXDescriptor), sizeof(OzmPluginInputQBXDescriptor_s));
  EXPECT_EQ(offsetof(InputQBXDescriptor, isOptional), offsetof(OzmPluginInputQBXDescriptor_s, isOptional));
  EXPECT_EQ(sizeof(InputShapeDescriptor), sizeof(OzmPluginInputShapeDescriptor_s));
  EXPECT_EQ(offsetof(InputShapeDescriptor, nShapeType),
            offsetof(OzmPluginInputShapeDescriptor_s, nRequestedShapeType));
  EXPECT_EQ(offsetof(InputShapeDescriptor, isAllowConversion),
            offsetof(OzmPluginInputShapeDescriptor_s, isAllowConversion));
  EXPECT_EQ(sizeof(InputPropertyDescriptor), sizeof(OzmPluginInputPropertyDescriptor_s));
  EXPECT_EQ(offsetof(InputPropertyDescriptor, uFlags), offsetof(OzmPluginInputPropertyDescriptor_s, uFlags));
}

// --- The libraries ----------------------------------------------------------------------------------------

struct LibraryCase_s
{
  const char *szLibrary;
  const char *szInternalName;
  const char *szDisplayName;
  const char *szDescription;
  std::vector<std::string> lAsked; // the interfaces its init asks for, in order
};

const LibraryCase_s c_aLibraries[] = {
    {"OzmQBXSEGY",
     "IMPORT_SEGY",
     "Import SEG-Y",
     "This plugin imports SEG-Y files",
     {"PluginRegistry", "ProxyBLOBFactory"}},
    {"OzmQBXImportSEP",
     "IMPORT_SEP",
     "Import SEPv1.0",
     "This plugin imports SEP files (non-3D version)",
     {"PluginRegistry"}},
};

TEST(OzmQBXImportFrame, EachLibraryRegistersOneFactoryRecord)
{
  for (const LibraryCase_s &c : c_aLibraries) {
    SCOPED_TRACE(c.szLibrary);
    Library_s &r = Library(c.szLibrary);
    ASSERT_NE(r.pfnDeInit, nullptr);
    ASSERT_NE(r.pFactory, nullptr);
    const PluginFactory &f = *r.pFactory;
    // The tag is a number with "O" most significant: in memory its first byte is the last character.
    const uint8_t *pRecord = reinterpret_cast<const uint8_t *>(&f);
    EXPECT_EQ(std::string((const char *)pRecord + 8, 4), "!MZO");
    EXPECT_EQ(f.uTag, kPluginFactoryTag);
    EXPECT_EQ(f.uVersion, 0x00010144u);
    EXPECT_STREQ(f.szKind, "QBXImportPlugin");
    EXPECT_STREQ(f.szInternalName, c.szInternalName);
    EXPECT_STREQ(f.szDisplayName, c.szDisplayName);
    EXPECT_STREQ(f.szDescription, c.szDescription);

    // De-initialising unregisters the same record; initialising again asks for the library's interfaces and
    // registers it again.
    r.pfnDeInit(&r.oEnumerator);
    EXPECT_TRUE(r.oEnumerator.lFactories.empty());
    r.oEnumerator.lAsked.clear();
    r.pfnInit(&r.oEnumerator);
    EXPECT_EQ(r.oEnumerator.lAsked, c.lAsked);
    ASSERT_EQ(r.oEnumerator.lFactories.size(), 1u);
    EXPECT_EQ(r.oEnumerator.lFactories[0], r.pFactory);
  }
}

// Row order, names, types, defaults and texts of both tables; row 31 and everything after ends them.
TEST(OzmQBXImportFrame, ParameterTablesAreTheImportersOwn)
{
  struct Row_s
  {
    int32_t nRow;
    const char *szName;
    int32_t eType;
    const char *szDisplayName;
    const char *szDescription;
    double rDefault; // numbers; texts are checked for ""
  };
  const Row_s aSEGY[] = {
      {0, "Filename", PARAMETER_STRING, "Filename", "", 0},
      {1, "InlineByteLocation", PARAMETER_INT, "Inline byte location", "", 189},
      {3, "CrosslineByteLocation", PARAMETER_INT, "Crossline byte location", "", 193},
      {6, "CoordinateScaleFieldWidth", PARAMETER_INT, "Coordinate scale field width", "", 2},
      {7, "XCoordinateByteLocation", PARAMETER_INT, "X-Coordinate byte location", "", 73},
      {12, "StartTimeFieldWidth", PARAMETER_INT, "Start time field width", "", 2},
      {14, "IntegerScale", PARAMETER_FLOAT, "Integer scale", "", 1.0},
      {16, "Is2D", PARAMETER_INT, "Interpret as 2D line", "", 0},
      {19, "SampleInterval", PARAMETER_INT, "Sample interval (microseconds)", "", 0},
      {23, "InlineSegmentInfo", PARAMETER_BLOB, "Inline segment info", "", 0},
      {24, "Origin", PARAMETER_DOUBLE_VECTOR2, "Origin of survey coordinate system", "", 0},
      {27, "StartTime", PARAMETER_DOUBLE, "StartTime", "", 0},
      {29, "ValueRangeMax", PARAMETER_FLOAT, "Value range max", "", 1.0},
      {30, "Endianness", PARAMETER_INT, "Endianness", "0=Big Endian, 1=Little Endian", 0},
  };
  const Row_s aSEP[] = {
      {0, "Filename", PARAMETER_STRING, "Filename", "Filename of history file", 0},
      {3, "esize", PARAMETER_INT, "esize",
       "Element size in bytes in binary stream (1 or 2 for bytes, 4 for floats)", -1},
      {4, "switch_endianness", PARAMETER_BOOL, "switch_endianness",
       "Switch the endianness of the binary data", 1},
      {5, "ValueRangeMin", PARAMETER_FLOAT, "Value range min", "", 0},
      {6, "ValueRangeMax", PARAMETER_FLOAT, "Value range max", "", 1.0},
      {7, "n1", PARAMETER_INT, "n1", "Size along the first dimension", 1},
      {12, "o2", PARAMETER_DOUBLE, "o2", "Origin of the second dimension", 0},
      {29, "d6", PARAMETER_DOUBLE, "d6", "Steplength of the sixth dimension", 0},
      {30, "label6", PARAMETER_STRING, "label6", "Label of the sixth dimension", 0},
  };
  auto Check = [](PluginFactory &rFactory, const Row_s *pRows, size_t nRows) {
    for (size_t i = 0; i < nRows; ++i) {
      const Row_s &c = pRows[i];
      SCOPED_TRACE(c.szName);
      PluginParameterDescriptor o;
      memset(&o, 0xCC, sizeof o);
      ASSERT_EQ(rFactory.GetParameterDescriptor(&o, c.nRow), &o);
      EXPECT_EQ(o.eType, c.eType);
      EXPECT_STREQ(o.szName, c.szName);
      EXPECT_STREQ(o.szDisplayName, c.szDisplayName);
      EXPECT_STREQ(o.szDescription, c.szDescription);
      EXPECT_EQ(o.nPadding0, 0);
      EXPECT_EQ(o.uFlags, 0u);
      EXPECT_EQ(o.rValueMin, 0.0);
      EXPECT_EQ(o.rValueMax, std::string(c.szName) == "Endianness" ? 1.0 : 0.0);
      EXPECT_EQ(o.rValueStep, 0.0);
      switch (c.eType) {
      case PARAMETER_INT:
        EXPECT_EQ(o.oDefault.anInt[0], (int32_t)c.rDefault);
        break;
      case PARAMETER_FLOAT:
        EXPECT_EQ(o.oDefault.arFloat[0], (float)c.rDefault);
        break;
      case PARAMETER_DOUBLE:
        EXPECT_EQ(o.oDefault.arDouble[0], c.rDefault);
        break;
      case PARAMETER_BOOL:
        EXPECT_EQ(o.oDefault.isBool, (uint8_t)c.rDefault);
        break;
      case PARAMETER_STRING:
        EXPECT_STREQ(o.oDefault.szString, "");
        break;
      }
      for (int b = c.eType == PARAMETER_STRING ? 8 : c.eType == PARAMETER_BOOL ? 1 : 8; b < 32; ++b)
        EXPECT_EQ(o.oDefault.aBytes[b], 0) << "default byte " << b;
    }
    std::set<std::string> oNames;
    for (int32_t n = 0; n < 31; ++n) {
      PluginParameterDescriptor o{};
      rFactory.GetParameterDescriptor(&o, n);
      EXPECT_NE(o.eType, PARAMETER_END) << "row " << n;
      ASSERT_NE(o.szName, nullptr);
      EXPECT_TRUE(oNames.insert(o.szName).second) << o.szName;
    }
    for (int32_t n : {31, 32, 1000, -1}) {
      PluginParameterDescriptor o{};
      rFactory.GetParameterDescriptor(&o, n);
      EXPECT_EQ(o.eType, PARAMETER_END) << "row " << n;
    }
  };
  Check(SEGYFactory(), aSEGY, std::size(aSEGY));
  Check(SEPFactory(), aSEP, std::size(aSEP));
}

// The operations both importers answer alike; DestroyPlugin of null does nothing.
TEST(OzmQBXImportFrame, ImportersHaveNoInputsAndOneChannel)
{
  for (PluginFactory *pFactory : {&SEGYFactory(), &SEPFactory()}) {
    SCOPED_TRACE(pFactory->szInternalName);
    Import_s oImport(*pFactory);
    QBXImportPlugin *p = oImport.pPlugin;
    InputQBXDescriptor oQBX;
    memset(&oQBX, 0xCC, sizeof oQBX);
    EXPECT_EQ(p->GetInputQBXDescriptor(&oQBX, 0), &oQBX);
    EXPECT_EQ(oQBX.szName, nullptr);
    EXPECT_EQ(oQBX.isOptional, 0);
    InputShapeDescriptor oShape;
    memset(&oShape, 0xCC, sizeof oShape);
    p->GetInputShapeDescriptor(&oShape, 3);
    EXPECT_EQ(oShape.szName, nullptr);
    InputPropertyDescriptor oProperty;
    memset(&oProperty, 0xCC, sizeof oProperty);
    p->GetInputPropertyDescriptor(&oProperty, 0);
    EXPECT_EQ(oProperty.szName, nullptr);
    EXPECT_EQ(oProperty.uFlags, 3u);
    EXPECT_EQ(p->GetChannelCount(&oImport.oParameters), 1);
    EXPECT_EQ(p->GetFullResolutionDimension(), -1);
    EXPECT_EQ(p->GetPreferredDimensionsND(&oImport.oParameters), 20);
    EXPECT_EQ(oImport.Dimensionality(), 0) << "a new import has no data";
    pFactory->DestroyPlugin(nullptr);
  }
}

// The SEG-Y library merges the per-brick trace metadata into the stored value: a record {first element,
// element count, elements} lands at the first element, growing the target; damaged records change nothing.
// The SEP library ignores the operation.
TEST(OzmQBXImportFrame, CopyInputBlockMergesBrickMetadata)
{
  Import_s oSEGY(SEGYFactory());
  auto Record = [](int32_t nFirst, int32_t nCount, std::vector<double> v) {
    TestBLOB_c o;
    o.Resize(8 + 8 * (int64_t)v.size());
    memcpy(o.vBytes.data(), &nFirst, 4);
    memcpy(o.vBytes.data() + 4, &nCount, 4);
    if (!v.empty()) memcpy(o.vBytes.data() + 8, v.data(), 8 * v.size());
    return o;
  };
  TestBLOB_c oTarget, oFirst = Record(2, 2, {5, 6}), oSecond = Record(0, 1, {7}), oNone = Record(6, 0, {});
  EXPECT_TRUE(oSEGY.pPlugin->CopyInputBlock(&oTarget, "TraceCoordinates", "TracePositions", &oFirst));
  ASSERT_EQ(oTarget.GetAllocatedSize(), 32);
  EXPECT_EQ(reinterpret_cast<const double *>(oTarget.GetBuffer())[2], 5.0);
  EXPECT_EQ(reinterpret_cast<const double *>(oTarget.GetBuffer())[3], 6.0);
  EXPECT_TRUE(oSEGY.pPlugin->CopyInputBlock(&oTarget, "c", "n", &oSecond));
  EXPECT_EQ(oTarget.GetAllocatedSize(), 32) << "a smaller record keeps the size";
  EXPECT_EQ(reinterpret_cast<const double *>(oTarget.GetBuffer())[0], 7.0);
  TestBLOB_c oEmpty;
  EXPECT_TRUE(oSEGY.pPlugin->CopyInputBlock(&oEmpty, "c", "n", &oNone));
  EXPECT_EQ(oEmpty.GetAllocatedSize(), 48) << "a count of 0 still grows to first x 8 bytes";
  for (TestBLOB_c oBad : {Record(-1, 1, {1}), Record(0, 3, {1}), Record(0, -2, {}), TestBLOB_c()}) {
    TestBLOB_c oUntouched;
    EXPECT_FALSE(oSEGY.pPlugin->CopyInputBlock(&oUntouched, "c", "n", &oBad));
    EXPECT_EQ(oUntouched.GetAllocatedSize(), 0);
  }
  Import_s oSEP(SEPFactory());
  TestBLOB_c oSEPTarget;
  EXPECT_FALSE(oSEP.pPlugin->CopyInputBlock(&oSEPTarget, "c", "n", &oFirst));
  EXPECT_EQ(oSEPTarget.GetAllocatedSize(), 0);
}

// The built libraries export their two entry points and nothing else, and need nothing of the engine.
TEST(OzmQBXImportFrame, LibrariesExportOnlyTheirEntryPoints)
{
  for (const char *szName : {"OzmQBXSEGY", "OzmQBXImportSEP"}) {
    SCOPED_TRACE(szName);
    const std::string sPath = std::string(KAVRA3_PLUGIN_DIR) + "/lib" + szName + ".so";
    auto Symbols = [&](const char *szOption) {
      std::set<std::string> o;
      FILE *pPipe = popen((std::string(KAVRA3_NM) + " -D " + szOption + " " + sPath).c_str(), "r");
      EXPECT_NE(pPipe, nullptr);
      if (!pPipe) return o;
      char aLine[1024], aName[900];
      while (fgets(aLine, sizeof aLine, pPipe))
        if (sscanf(aLine, "%*s %*s %899s", aName) == 1 || sscanf(aLine, "%*s %899s", aName) == 1)
          o.insert(aName);
      EXPECT_EQ(pclose(pPipe), 0);
      return o;
    };
    EXPECT_EQ(Symbols("--defined-only"), (std::set<std::string>{"OzmPlugin_DeInit", "OzmPlugin_Init"}));
    for (const std::string &s : Symbols("--undefined-only"))
      EXPECT_EQ(s.find("Ozm"), std::string::npos) << s << " comes from outside the library";
  }
}

// The engine's own scan of the run-time tree finds both libraries in its plug-in folder and registers them.
TEST(OzmQBXImportFrame, TheEnginesScanLoadsBothLibraries)
{
  unsetenv("KAVRA3_PLUGIN_MASK");
  KavraModule_InstallHooks(); // registering a factory makes its plug-in objects through the engine's hooks
  OzmPluginHost_SetInterfaceEnumerator(&OzmInterfaceEnumeratorImpl_c::GetInstance());
  OzmPluginHost_ScanPluginFolder();
  OzmPluginRegistry_c &r = OzmPluginRegistry_c::GetInstance();
  PluginFactory *pSEGY = r.FindPluginFactory("IMPORT_SEGY");
  PluginFactory *pSEP = r.FindPluginFactory("IMPORT_SEP");
  EXPECT_NE(pSEGY, nullptr);
  EXPECT_NE(pSEP, nullptr);
  EXPECT_EQ(OzmPluginHost_GetLibraryCount(), 2);
  if (pSEGY) {
    // Its instances work with the engine's own BLOBs.
    void *p = pSEGY->CreatePlugin(nullptr);
    EXPECT_NE(p, nullptr);
    pSEGY->DestroyPlugin(p);
  }
  OzmPluginHost_UnloadPlugins();
  OzmPluginHost_SetInterfaceEnumerator(nullptr);
  EXPECT_EQ(r.FindPluginFactory("IMPORT_SEGY"), nullptr);
  EXPECT_EQ(OzmPluginHost_GetLibraryCount(), 0);
}

} // namespace
