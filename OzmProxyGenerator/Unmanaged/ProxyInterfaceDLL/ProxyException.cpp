#include "ProxyException.h"

#include "5_ProxyInterface/OzmKavraLibInterfaces.h"
#include "EventContextReaders.h"
#include "ProxyInterface.h"
#include "ProxyObject.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Ozm::ProxyLib {

namespace {

std::atomic<ProxyException::ActionOnRaise> g_eMode{ProxyException::Throw};
std::atomic<MessageBoxHook_t> g_pfnMessageBoxHook{nullptr};

// Whether a debugger traces this process (TracerPid in /proc/self/status).
bool IsTraced()
{
  FILE *pFile = fopen("/proc/self/status", "r");
  if (!pFile) return false;
  char aLine[256];
  bool isTraced = false;
  while (fgets(aLine, sizeof aLine, pFile))
    if (strncmp(aLine, "TracerPid:", 10) == 0) {
      isTraced = atoi(aLine + 10) != 0;
      break;
    }
  fclose(pFile);
  return isTraced;
}

std::string Joined(const char *szFirst, const char *szSecond, const char *szThird = "",
                   const char *szFourth = "")
{
  return std::string(szFirst) + szSecond + szThird + szFourth;
}

} // namespace

void SetMessageBoxHook(MessageBoxHook_t pfnHook)
{
  g_pfnMessageBoxHook = pfnHook;
}

int ShowMessageBox(const char *szText, const char *szCaption, bool isWithCancel)
{
  fprintf(stderr, "%s : %s\n", szCaption, szText);
  fflush(stderr);
  if (MessageBoxHook_t pfn = g_pfnMessageBoxHook.load()) return pfn(szText, szCaption, isWithCancel);
  return isWithCancel ? 2 : 1;
}

ProxyException::ProxyException(const char *szMessage) : m_sMessage(szMessage) {}
ProxyException::ProxyException(const ProxyException &rOther) = default;
ProxyException::~ProxyException() = default;

const char *ProxyException::Type() const
{
  return "ProxyException";
}

ProxyException::ActionOnRaise ProxyException::ExceptionMode()
{
  return g_eMode.load();
}

void ProxyException::SetExceptionMode(ActionOnRaise eMode)
{
  g_eMode = eMode;
}

void ProxyException::ReportAndAbort(const char *szText)
{
  fprintf(stderr, "%s\n", szText);
  fflush(stderr);
  ShowMessageBox(szText, "Ozm::ProxyLib::ProxyInterface", false);
  if (IsTraced()) raise(SIGTRAP);
  abort();
}

void ProxyException::TryRaiseExceptionFromLastKavraError()
{
  // A thread without an interface has no engine to ask.
  ProxyInterface *pInterface = ProxyInterface::ThreadInstance();
  Ozm::KavraLib::Kavra2 *pLib = pInterface ? pInterface->GetKavraLibInterface() : nullptr;
  const char *szError = pLib ? pLib->GetLastError() : nullptr;
  if (!szError || !*szError) return;
  RuntimeException(Joined("An unrecoverable Kavra runtime error has occured:\n", szError).c_str()).Raise();
}

void ProxyException::HandleUnknownException(ProxyException &rException)
{
  TryRaiseExceptionFromLastKavraError();
  if (ExceptionMode() == Throw) rException.Raise();
  ReportAndAbort(rException.Message().c_str());
}

void ProxyException::HandleUnknownException(std::exception &rException)
{
  TryRaiseExceptionFromLastKavraError();
  // libstdc++'s std::exception carries no text: the copy is a runtime_error with the same what().
  if (ExceptionMode() == Throw) throw std::runtime_error(rException.what());
  ReportAndAbort(rException.what());
}

void ProxyException::HandleUnknownException()
{
  TryRaiseExceptionFromLastKavraError();
  if (ExceptionMode() == Throw) RuntimeException("unknown exception").Raise();
  ReportAndAbort("unknown exception");
}

void ProxyException::RaiseExceptionFromCause(const char *szCause, int64_t nOffendingObject)
{
  const char *szColon = strchr(szCause, ':');
  // A cause without text is the keyword alone: the detail is then empty.
  const char *szDetail = szColon ? szColon + 1 : "";
  const auto Is = [szCause](const char *szKeyword) {
    return strncmp(szCause, szKeyword, strlen(szKeyword)) == 0;
  };
  if (Is("NOTIMPLEMENTED")) NotImplementedException(szDetail).Raise();
  if (Is("SERIALIZATION")) SerializationException(szDetail).Raise();
  if (Is("DESERIALIZATION")) DeSerializationException(szDetail, nOffendingObject).Raise();
  if (Is("OPERATIONCANCELED")) OperationCanceledException(szDetail).Raise();
  if (Is("INVALIDARGUMENT")) ArgumentException(szDetail, "(unknown)").Raise();
  if (Is("INVALIDOPERATION")) InvalidOperationException(szDetail).Raise();
  if (Is("OBJECTALREADYEXISTS")) ObjectAlreadyExistsException(szDetail, nOffendingObject).Raise();
  if (Is("READONLY")) NotSupportedException(szDetail).Raise();
  NotImplementedException(szDetail).Raise();
}

void ProxyException::RaiseExceptionFromEngineResult(Ozm::KavraLib::IOzmObj *pResult)
{
  if (!pResult) return;
  ProxyInterface *pInterface = ProxyInterface::Instance();
  const Ozm::KavraLib::IObjectTypeDescriptor *pType = pInterface->FindEngineType("OzmECException");
  if (!pType || !pResult->IsKindOf(pType)) return;
  ProxyObject *pContext = ProxyObject::StaticFindOrCreate(pResult);
  const int64_t nOffending = ExceptionEventContext::OffendingObject(pContext);
  const std::string sCause = ExceptionEventContext::Cause(pContext);
  pContext->Delete();
  RaiseExceptionFromCause(sCause.c_str(), nOffending);
}

// --- The classes -----------------------------------------------------------------------------------------

#define OZM_PROXY_EXCEPTION_DEFINE(NAME, BASE, ALWAYS_THROWS)                                                \
  NAME::NAME(const NAME &rOther) = default;                                                                  \
  NAME::~NAME() = default;                                                                                   \
  const char *NAME::Type() const                                                                             \
  {                                                                                                          \
    return #NAME;                                                                                            \
  }                                                                                                          \
  void NAME::Raise() const                                                                                   \
  {                                                                                                          \
    if (ALWAYS_THROWS) throw NAME(*this);                                                                    \
    RaiseByMode(*this);                                                                                      \
  }

OZM_PROXY_EXCEPTION_DEFINE(RuntimeException, ProxyException, false)
OZM_PROXY_EXCEPTION_DEFINE(ProgramException, ProxyException, false)
OZM_PROXY_EXCEPTION_DEFINE(NotSupportedException, ProgramException, false)
OZM_PROXY_EXCEPTION_DEFINE(InvalidOperationException, ProgramException, false)
OZM_PROXY_EXCEPTION_DEFINE(ArgumentException, ProgramException, false)
OZM_PROXY_EXCEPTION_DEFINE(ArgumentNullException, ProgramException, false)
OZM_PROXY_EXCEPTION_DEFINE(ArgumentOutOfRangeException, ProgramException, false)
OZM_PROXY_EXCEPTION_DEFINE(ObjectLockedException, ProgramException, false)
OZM_PROXY_EXCEPTION_DEFINE(InvalidStateException, ProgramException, false)
OZM_PROXY_EXCEPTION_DEFINE(IndexOutOfRangeException, ProgramException, false)
OZM_PROXY_EXCEPTION_DEFINE(NotImplementedException, ProgramException, false)
OZM_PROXY_EXCEPTION_DEFINE(SerializationException, ProgramException, true)
OZM_PROXY_EXCEPTION_DEFINE(DeSerializationException, ProxyException, true)
OZM_PROXY_EXCEPTION_DEFINE(ObjectAlreadyExistsException, DeSerializationException, true)
OZM_PROXY_EXCEPTION_DEFINE(OperationCanceledException, ProxyException, true)

RuntimeException::RuntimeException(const char *szMessage) : ProxyException(szMessage) {}
ProgramException::ProgramException(const char *szMessage) : ProxyException(szMessage) {}
NotSupportedException::NotSupportedException(const char *szMessage) : ProgramException(szMessage) {}
InvalidOperationException::InvalidOperationException(const char *szMessage) : ProgramException(szMessage) {}

ArgumentException::ArgumentException(const char *szParameterName)
    : ProgramException(Joined("An illegal argument was passed.\nArgument: ", szParameterName).c_str()),
      sParameterName(szParameterName)
{}

ArgumentException::ArgumentException(const char *szDetail, const char *szParameterName)
    : ProgramException(
          Joined("An illegal argument was passed.\n", szDetail, "\nArgument: ", szParameterName).c_str()),
      sDetail(szDetail), sParameterName(szParameterName)
{}

ArgumentNullException::ArgumentNullException(const char *szParameterName)
    : ProgramException(
          Joined("An illegal null-value argument was passed. \nArgument: ", szParameterName).c_str()),
      sParameterName(szParameterName)
{}

ArgumentOutOfRangeException::ArgumentOutOfRangeException(const char *szParameterName)
    : ProgramException(Joined("An out-of-range argument was passed.\nArgument: ", szParameterName).c_str()),
      sParameterName(szParameterName)
{}

ArgumentOutOfRangeException::ArgumentOutOfRangeException(const char *szDetail, const char *szParameterName)
    : ProgramException(
          Joined("An out-of-range argument was passed.\n", szDetail, "\nArgument: ", szParameterName)
              .c_str()),
      sDetail(szDetail), sParameterName(szParameterName)
{}

#define OZM_PROXY_DETAIL_CONSTRUCTOR(NAME, BASE, FIRST_LINE)                                                 \
  NAME::NAME(const char *szDetail) : BASE(Joined(FIRST_LINE, szDetail).c_str()), sDetail(szDetail) {}

OZM_PROXY_DETAIL_CONSTRUCTOR(ObjectLockedException, ProgramException,
                             "An illegal operation was performed on a locked object.\n")
OZM_PROXY_DETAIL_CONSTRUCTOR(InvalidStateException, ProgramException,
                             "An illegal operation was performed on an object in an invalid state.\n")
OZM_PROXY_DETAIL_CONSTRUCTOR(IndexOutOfRangeException, ProgramException,
                             "An out-of-range index was supplied.\n")
OZM_PROXY_DETAIL_CONSTRUCTOR(NotImplementedException, ProgramException, "Feature not implemented.\n")
OZM_PROXY_DETAIL_CONSTRUCTOR(SerializationException, ProgramException, "Serialization error.\n")
OZM_PROXY_DETAIL_CONSTRUCTOR(OperationCanceledException, ProxyException, "Operation canceled.\n")

DeSerializationException::DeSerializationException(const char *szDetail, int64_t nOffending)
    : ProxyException(Joined("Deserialization error.\n", szDetail).c_str()), nOffendingObject(nOffending),
      sDetail(szDetail)
{}

ObjectAlreadyExistsException::ObjectAlreadyExistsException(const char *szDetail, int64_t nOffending)
    : DeSerializationException(szDetail, nOffending)
{}

} // namespace Ozm::ProxyLib
