// The string accessor and the engine child list are called by slot: the destructor's two entries, then
// the operations of their bases, then their own.
#include "5_ProxyInterface/OzmObjListInterfaces.h"
#include "5_ProxyInterface/OzmStringInterfaces.h"
#include "common/OzmVTableSlot.h"

#include <gtest/gtest.h>

using namespace Ozm::KavraLib;
using OzmTest::SlotOf;

namespace {

struct Slot_s
{
  const char *szName;
  int nSlot;
  int nPosition; // position in the table after the destructor's first entry
};

#define SLOT(cls, op, n)                                                                                     \
  {                                                                                                          \
#cls "::" #op, SlotOf(&cls::op), n                                                                       \
  }

TEST(OzmSubObjInterfaceSlots, StringAccessorAndChildListKeepTheirOrder)
{
  const Slot_s aSlots[] = {
      SLOT(IOzmString, IsCollection, 1),
      SLOT(IOzmString, Data, 2),
      SLOT(IOzmString, DataSize, 3),
      SLOT(IOzmString, SetData, 4),
      SLOT(IOzmString, GetText, 5),
      SLOT(IOzmString, GetTextW, 6),
      SLOT(IOzmString, SetText, 7),
      SLOT(IOzmString, SetTextW, 8),
      SLOT(IOzmObjList, IsCollection, 1),
      SLOT(IOzmObjList, SetExternallyChanged, 2),
      SLOT(IOzmObjList, IsExternallyChanged, 3),
      SLOT(IOzmObjList, Collection, 4),
      SLOT(IOzmObjList, PODCollection, 5),
      SLOT(IOzmObjList, Map, 6),
      SLOT(IOzmObjList, ByReferenceCollection, 7),
      SLOT(IOzmObjList, OzmObjList, 8),
      SLOT(IOzmObjList, IsSparse, 9),
      SLOT(IOzmObjList, GetCount, 10),
      SLOT(IOzmObjList, GetObj, 11),
      SLOT(IOzmObjList, GetOwner, 12),
      SLOT(IOzmObjList, ReleaseAll, 13),
      SLOT(IOzmObjList, InsertObj, 14),
      SLOT(IOzmObjList, DeleteObjAt, 15),
      SLOT(IOzmObjList, IndexOf, 16),
      SLOT(IOzmObjList, DeleteObj, 17),
      SLOT(IOzmObjList, ObjectType, 18),
      SLOT(IOzmObjList, GetEditModeCounter, 19),
      SLOT(IOzmObjList, EnterEditMode, 20),
      SLOT(IOzmObjList, ExitEditMode, 21),
  };
  for (const Slot_s &r : aSlots)
    EXPECT_EQ(r.nSlot, r.nPosition + 1) << r.szName;
}

} // namespace
