// Every operation of the interfaces shared with the proxy library and the plug-ins stays in its slot
// (slot 0 is the destructor, which takes two entries in this ABI).
#include <gtest/gtest.h>

#include "5_ProxyInterface/OzmKavraLibInterfaces.h"
#include "common/OzmVTableSlot.h"

using namespace Ozm::KavraLib;
using OzmTest::SlotOf;

namespace {

struct Slot_s
{
  const char *szName;
  int nSlot;
  int nExpected; // position after the destructor: entry 1 + position
};

void ExpectSlots(const Slot_s *pSlots, size_t nCount)
{
  for (size_t i = 0; i < nCount; ++i)
    EXPECT_EQ(pSlots[i].nSlot, pSlots[i].nExpected + 1) << pSlots[i].szName;
}

#define SLOT(cls, op, n)                                                                                     \
  {                                                                                                          \
#cls "::" #op, SlotOf(&cls::op), n                                                                       \
  }

TEST(OzmInterfaceSlots, ComponentInterfacesKeepTheirOrder)
{
  const Slot_s aSlots[] = {
      SLOT(OzmInterfaceEnumerator, GetInterface, 1),
      SLOT(Kavra2, Init, 1),
      SLOT(Kavra2, DeInit, 2),
      SLOT(Kavra2, GetLastError, 3),
      SLOT(ProxyBLOBFactory, CreateBLOB, 1),
      SLOT(ProxyBLOBFactory, CreateBLOBWithDeleter, 2),
      SLOT(ProxyBLOBFactory, CloneBLOB, 3),
      SLOT(ProxyBLOBFactory, CreateEmptyBLOB, 4),
      SLOT(ProxyBLOBFactory, DeleteBLOB, 5),
      SLOT(ProxyConnectionStringFactory, CreateString, 1),
      SLOT(ProxyConnectionString, Clear, 1),
      SLOT(ProxyConnectionString, IsEmpty, 2),
      SLOT(ProxyConnectionString, GetLength, 3),
      SLOT(ProxyConnectionString, GetContents, 4),
      SLOT(ProxyConnectionString, GetContentsW, 5),
      SLOT(ProxyConnectionString, SetContentsW, 6),
      SLOT(ProxyConnectionString, SetContents, 7),
      SLOT(ProxyConnectionString, Release, 8),
      SLOT(OzmObjTypeEnumerator, GetObjectTypeCount, 1),
      SLOT(OzmObjTypeEnumerator, GetObjectTypeNames, 2),
      SLOT(OzmObjTypeEnumerator, IsKindOf, 3),
      SLOT(OzmObjTypeEnumerator, HashName, 4),
      SLOT(ObjectModelMetaData, SaveObjectModelXML, 1),
      SLOT(DataStoreFormatter, FormatChunkTable, 1),
      SLOT(DataStoreFormatter, GetHeaderSize, 8),
  };
  ExpectSlots(aSlots, sizeof aSlots / sizeof aSlots[0]);
}

TEST(OzmInterfaceSlots, ObjectModelKeepsItsOrder)
{
  const Slot_s aSlots[] = {
      SLOT(IObjectModel, GetThreadObjectCount, 1),
      SLOT(IObjectModel, GetThreadObject, 2),
      SLOT(IObjectModel, GetObjectByPersistentID, 3),
      SLOT(IObjectModel, GetObjectByID, 4),
      SLOT(IObjectModel, CreateObject, 5),
      SLOT(IObjectModel, CreateChildObject, 6),
      SLOT(IObjectModel, FindObjects, 7),
      SLOT(IObjectModel, GetObjectTypeCount, 8),
      SLOT(IObjectModel, GetObjectTypeDescriptor, 9),
      SLOT(IObjectModel, FindObjectTypeDescriptorW, 10),
      SLOT(IObjectModel, FindObjectTypeDescriptor, 11),
      SLOT(IObjectModel, CheckSubObjWrite, 12),
      SLOT(IObjectModel, NotifySubObjChanged, 13),
      SLOT(IObjectModel, BeginUpdate, 14),
      SLOT(IObjectModel, EndUpdate, 15),
      SLOT(IObjectModel, BeginChangeBatch, 16),
      SLOT(IObjectModel, EndChangeBatch, 17),
      SLOT(IObjectModel, GetCurrentThreadID, 18),
      SLOT(IObjectModel, GetMainThreadID, 19),
      SLOT(IObjectModel, PostObjects, 20),
      SLOT(IObjectModel, GetSerializableSessionManager, 21),
      SLOT(IObjectModel, GetSerializableManager, 22),
      SLOT(IObjectModel, GetSerializableObjectInterface, 23),
      SLOT(IObjectModel, GetStandAloneSerializableObjectInterface, 24),
      SLOT(IObjectModel, GetMessageBoxManager, 25),
      SLOT(IObjectModel, AddObjectDestroyedCallback, 26),
      SLOT(IObjectModel, RemoveObjectDestroyedCallback, 27),
  };
  ExpectSlots(aSlots, sizeof aSlots / sizeof aSlots[0]);
}

TEST(OzmInterfaceSlots, ProxyConnectionAndSinkKeepTheirOrder)
{
  const Slot_s aSlots[] = {
      SLOT(ProxyConnectionInterface, ExecuteCommand, 1),
      SLOT(ProxyConnectionInterface, SubscribeEventW, 2),
      SLOT(ProxyConnectionInterface, SubscribeEvent, 3),
      SLOT(ProxyConnectionInterface, SubscribeEventS, 4),
      SLOT(ProxyConnectionInterface, DeleteObject, 5),
      SLOT(ProxyConnectionInterface, PostEvent, 6),
      SLOT(ProxyConnectionInterface, AddEventSink, 7),
      SLOT(ProxyConnectionInterface, RemoveEventSink, 8),
      SLOT(ProxyConnectionInterface, Process, 9),
      SLOT(ProxyConnectionInterface, RunSinkHandlerList2, 10),
      SLOT(ProxyConnectionInterface, ProcessCheckFatal, 11),
      SLOT(ProxyConnectionInterface, RunSinkHandlerList3, 12),
      SLOT(ProxyConnectionInterface, GetStringAccessor, 13),
      SLOT(ProxyConnectionInterface, IsShuttingDown, 14),
      SLOT(ProxyConnectionInterface, AttachThread, 15),
      SLOT(ProxyConnectionInterface, DetachThread, 16),
      SLOT(ProxyConnectionInterface, IsAnySinkBusy, 17),
      SLOT(ProxyEventSink, OnEvent, 1),
      SLOT(ProxyEventSink, OnLastError, 2),
      SLOT(ProxyEventSink, RunHandlerList1, 3),
      SLOT(ProxyEventSink, QueryHandlerList4, 4),
      SLOT(ProxyEventSink, IsBusy, 5),
      SLOT(ProxyEventSink, RunHandlerList2, 6),
      SLOT(ProxyEventSink, RunHandlerList3, 7),
  };
  ExpectSlots(aSlots, sizeof aSlots / sizeof aSlots[0]);
}

} // namespace
