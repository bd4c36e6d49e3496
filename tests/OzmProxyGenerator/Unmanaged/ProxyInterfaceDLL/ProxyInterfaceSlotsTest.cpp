// The proxy interface's and the proxy object's operations keep their slots: the widget library and the
// generated classes call them by position.
#include "ProxyInterface.h"

#include "ProxyObject.h"
#include "common/OzmVTableSlot.h"

#include <gtest/gtest.h>

using namespace Ozm::ProxyLib;
using OzmTest::SlotOf;

// A position counts after the destructor, which takes two slots.
#define EXPECT_POSITION(member, position) EXPECT_EQ(SlotOf(&member), (position) + 1) << #member

TEST(ProxyInterfaceSlots, OperationsKeepTheirPositions)
{
  EXPECT_POSITION(IProxyInterface::Process, 1);
  EXPECT_POSITION(IProxyInterface::ProcessFlagged, 2);
  EXPECT_POSITION(IProxyInterface::WaitForCondition, 3);
  EXPECT_POSITION(IProxyInterface::AddReference, 4);
  EXPECT_POSITION(IProxyInterface::ReferenceCount, 5);
  EXPECT_POSITION(IProxyInterface::InstanceCount, 6);
  EXPECT_POSITION(IProxyInterface::Release, 7);
  EXPECT_POSITION(IProxyInterface::TriggerEvent, 8);
  EXPECT_POSITION(IProxyInterface::NotifyWaitStarted, 9);
  EXPECT_POSITION(IProxyInterface::ProcessWaitStep, 10);
  EXPECT_POSITION(IProxyInterface::NotifyWaitFinished, 11);
  EXPECT_POSITION(IProxyInterface::AddProcessedHandler, 12);
  EXPECT_POSITION(IProxyInterface::RemoveProxyDisposingHandler, 23);
  EXPECT_POSITION(IProxyInterface::Subscribe, 24);
  EXPECT_POSITION(IProxyInterface::Unsubscribe, 25);
  EXPECT_POSITION(ProxyInterface::PostEvent, 26);
  EXPECT_POSITION(ProxyInterface::IsMainThreadInterface, 29);
  EXPECT_POSITION(ProxyInterface::PostObjects, 32);
  EXPECT_POSITION(ProxyInterface::CheckSubObjWrite, 34);
  EXPECT_POSITION(ProxyInterface::GetKavraLibInterface, 37);
  EXPECT_POSITION(ProxyInterface::FindEngineType, 41);
  EXPECT_POSITION(ProxyInterface::GetStringService, 43);
  EXPECT_POSITION(ProxyInterfaceImpl::SubscribeEngineEventByName, 44);
  EXPECT_POSITION(ProxyInterfaceImpl::SubscribeEngineEvent, 45);
  EXPECT_POSITION(ProxyInterfaceImpl::DeleteEngineSubscription, 46);
}

TEST(ProxyInterfaceSlots, ProxyObjectOperationsKeepTheirPositions)
{
  EXPECT_POSITION(ProxyObject::Handle, 1);
  EXPECT_POSITION(ProxyObject::Parent, 2);
  EXPECT_POSITION(ProxyObject::UnsubscribeEvent, 3);
  EXPECT_POSITION(ProxyObject::TriggerEvent, 4);
  EXPECT_POSITION(ProxyObject::Manager, 5);
  EXPECT_POSITION(ProxyObject::AddManagerForChildList, 6);
  EXPECT_POSITION(ProxyObject::OnCreated, 7);
  EXPECT_POSITION(ProxyObject::InvalidateCachedValues, 8);
  EXPECT_POSITION(ProxyObject::ReleaseSupplementals, 9);
}
