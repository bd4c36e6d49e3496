#pragma once
// The exception classes of the proxy API and the translation of engine failures into them. A raise throws
// (mode Throw, the initial mode) or reports the text and aborts the process; the serialization,
// deserialization, object-already-exists and operation-canceled kinds always throw.

#include "ProxyString.h"

#include <cstdint>
#include <exception>

namespace Ozm::KavraLib {
class IOzmObj;
}

namespace Ozm::ProxyLib {

// Answers a message box: text, caption, whether Cancel is offered; returns 1 for OK, 2 for Cancel. Without
// a hook the box is headless: OK, or Cancel when Cancel is offered.
typedef int (*MessageBoxHook_t)(const char *szText, const char *szCaption, bool isWithCancel);
OZM_PROXY_EXPORT void SetMessageBoxHook(MessageBoxHook_t pfnHook);
// Writes "caption : text" to stderr and asks the hook.
OZM_PROXY_EXPORT int ShowMessageBox(const char *szText, const char *szCaption, bool isWithCancel);

class OZM_PROXY_EXPORT ProxyException
{
public:
  enum ActionOnRaise : int32_t
  {
    Throw = 1,
    ReportAbort = 0, // any value but Throw reports and aborts
  };

  explicit ProxyException(const char *szMessage);
  ProxyException(const ProxyException &rOther);
  virtual ~ProxyException();
  [[noreturn]] virtual void Raise() const = 0;
  virtual const char *Type() const;

  const ProxyString &Message() const { return m_sMessage; }

  static ActionOnRaise ExceptionMode();
  static void SetExceptionMode(ActionOnRaise eMode);
  static void TryRaiseExceptionFromLastKavraError();
  [[noreturn]] static void HandleUnknownException(ProxyException &rException);
  [[noreturn]] static void HandleUnknownException(std::exception &rException);
  [[noreturn]] static void HandleUnknownException();
  // Null and non-exception results return; an engine exception object is deleted, then raised as the
  // proxy exception its cause keyword names.
  static void RaiseExceptionFromEngineResult(Ozm::KavraLib::IOzmObj *pResult);
  // The keyword table on its own: raises the exception a cause text names.
  [[noreturn]] static void RaiseExceptionFromCause(const char *szCause, int64_t nOffendingObject);
  // Writes the text to stderr, shows the box and aborts.
  [[noreturn]] static void ReportAndAbort(const char *szText);

protected:
  // Throws a copy in mode Throw; otherwise reports and aborts.
  template <typename T> [[noreturn]] static void RaiseByMode(const T &r)
  {
    if (ExceptionMode() == Throw) throw T(r);
    ReportAndAbort(r.Message().c_str());
  }

private:
  ProxyString m_sMessage;
};

#define OZM_PROXY_EXCEPTION_COMMON(NAME)                                                                     \
  NAME(const NAME &rOther);                                                                                  \
  ~NAME() override;                                                                                          \
  [[noreturn]] void Raise() const override;                                                                  \
  const char *Type() const override;

class OZM_PROXY_EXPORT RuntimeException : public ProxyException
{
public:
  explicit RuntimeException(const char *szMessage);
  OZM_PROXY_EXCEPTION_COMMON(RuntimeException)
};

class OZM_PROXY_EXPORT ProgramException : public ProxyException
{
public:
  explicit ProgramException(const char *szMessage);
  OZM_PROXY_EXCEPTION_COMMON(ProgramException)
};

class OZM_PROXY_EXPORT NotSupportedException : public ProgramException
{
public:
  explicit NotSupportedException(const char *szMessage);
  OZM_PROXY_EXCEPTION_COMMON(NotSupportedException)
};

class OZM_PROXY_EXPORT InvalidOperationException : public ProgramException
{
public:
  explicit InvalidOperationException(const char *szMessage);
  OZM_PROXY_EXCEPTION_COMMON(InvalidOperationException)
};

class OZM_PROXY_EXPORT ArgumentException : public ProgramException
{
public:
  explicit ArgumentException(const char *szParameterName);
  ArgumentException(const char *szDetail, const char *szParameterName);
  OZM_PROXY_EXCEPTION_COMMON(ArgumentException)
  ProxyString sDetail;
  ProxyString sParameterName;
};

class OZM_PROXY_EXPORT ArgumentNullException : public ProgramException
{
public:
  explicit ArgumentNullException(const char *szParameterName);
  OZM_PROXY_EXCEPTION_COMMON(ArgumentNullException)
  ProxyString sParameterName;
};

class OZM_PROXY_EXPORT ArgumentOutOfRangeException : public ProgramException
{
public:
  explicit ArgumentOutOfRangeException(const char *szParameterName);
  ArgumentOutOfRangeException(const char *szDetail, const char *szParameterName);
  OZM_PROXY_EXCEPTION_COMMON(ArgumentOutOfRangeException)
  ProxyString sDetail;
  ProxyString sParameterName;
};

// The kinds with one detail text after a fixed first line.
#define OZM_PROXY_DETAIL_EXCEPTION(NAME, BASE)                                                               \
  class OZM_PROXY_EXPORT NAME : public BASE                                                                  \
  {                                                                                                          \
  public:                                                                                                    \
    explicit NAME(const char *szDetail);                                                                     \
    OZM_PROXY_EXCEPTION_COMMON(NAME)                                                                         \
    ProxyString sDetail;                                                                                     \
  };

OZM_PROXY_DETAIL_EXCEPTION(ObjectLockedException, ProgramException)
OZM_PROXY_DETAIL_EXCEPTION(InvalidStateException, ProgramException)
OZM_PROXY_DETAIL_EXCEPTION(IndexOutOfRangeException, ProgramException)
OZM_PROXY_DETAIL_EXCEPTION(NotImplementedException, ProgramException)
OZM_PROXY_DETAIL_EXCEPTION(SerializationException, ProgramException)
OZM_PROXY_DETAIL_EXCEPTION(OperationCanceledException, ProxyException)

class OZM_PROXY_EXPORT DeSerializationException : public ProxyException
{
public:
  DeSerializationException(const char *szDetail, int64_t nOffendingObject);
  OZM_PROXY_EXCEPTION_COMMON(DeSerializationException)
  int64_t nOffendingObject;
  ProxyString sDetail;
};

class OZM_PROXY_EXPORT ObjectAlreadyExistsException : public DeSerializationException
{
public:
  ObjectAlreadyExistsException(const char *szDetail, int64_t nOffendingObject);
  OZM_PROXY_EXCEPTION_COMMON(ObjectAlreadyExistsException)
};

} // namespace Ozm::ProxyLib
