#pragma once
// The interface "ProxyConnectionInterface", one object per client thread: the client's processing step
// (the body of every client main loop), textual commands, deletes by id, event subscriptions delivered to
// the client's event sinks, and the attachment of auxiliary client threads. The sink interface is
// implemented by the proxy library. Operations are called by position: the declaration order is a
// binary contract, append, never insert or reorder.

#include <cstdint>

namespace Ozm::KavraLib {

class IOzmObj;
class IOzmString;
class ProxyConnectionString;

// Implemented by the client; the engine never deletes a sink.
class ProxyEventSink
{
public:
  virtual ~ProxyEventSink() {}
  // A subscribed event reached the thread: the event context's id and the proxy event object's id.
  virtual void OnEvent(int64_t nEventContextID, int64_t nProxyEventObjID) = 0;
  virtual void OnLastError(const char *szText) = 0;
  virtual void RunHandlerList1() = 0;   // after each processing step
  virtual bool QueryHandlerList4() = 0; // at the end of the checking step
  virtual bool IsBusy() = 0;
  virtual void RunHandlerList2() = 0;
  virtual void RunHandlerList3(int32_t nFlag) = 0;
};

class ProxyConnectionInterface
{
public:
  virtual ~ProxyConnectionInterface() {}
  // Runs the command on the calling thread; the result and error texts go to the objects given.
  virtual void ExecuteCommand(ProxyConnectionString *pCommand, ProxyConnectionString *pResult,
                              ProxyConnectionString *pError) = 0;
  // "OzmEC" is dropped from the event name. The new proxy event object's id goes to *pnID, -1 when none
  // was made.
  virtual void SubscribeEventW(const char16_t *wszEventName, const char16_t *wszTypeName, int64_t nSubscriber,
                               IOzmObj *pObj, int64_t *pnID, int32_t nFlags) = 0;
  virtual void SubscribeEvent(const char *szEventName, const char *szTypeName, int64_t nSubscriber,
                              IOzmObj *pObj, int64_t *pnID, int32_t nFlags) = 0;
  virtual void SubscribeEventS(ProxyConnectionString *pEventName, ProxyConnectionString *pTypeName,
                               int64_t nSubscriber, IOzmObj *pObj, int64_t *pnID, int32_t nFlags) = 0;
  virtual void DeleteObject(int64_t nObjectID) = 0; // unknown ids are ignored
  // Triggers the event context here or posts it to its target thread: 0 when the id names no object.
  virtual int32_t PostEvent(int64_t nEventContextID) = 0;
  virtual void AddEventSink(ProxyEventSink *pSink) = 0;
  virtual int32_t RemoveEventSink(ProxyEventSink *pSink) = 0; // the table's length
  virtual int32_t Process(int32_t nFlag) = 0;                 // one processing step
  virtual void RunSinkHandlerList2() = 0;
  // Throws the fatal exception when a worker thread has failed; else one processing step without the
  // sinks' step. Whether any sink's QueryHandlerList4 answered true.
  virtual bool ProcessCheckFatal() = 0;
  virtual void RunSinkHandlerList3(int32_t nFlag) = 0;
  virtual IOzmString *GetStringAccessor() = 0;
  virtual bool IsShuttingDown() = 0;
  // An auxiliary thread attaches before it uses objects and detaches before it ends; both do nothing on
  // the engine's main thread.
  virtual void AttachThread() = 0;
  virtual void DetachThread() = 0;
  virtual bool IsAnySinkBusy() = 0;
};

} // namespace Ozm::KavraLib
