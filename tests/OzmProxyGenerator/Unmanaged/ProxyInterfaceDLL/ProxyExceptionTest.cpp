// The exception classes' texts and kinds, the throw and report-and-abort modes, and the translation of an
// engine cause text ("KEYWORD:text") into the proxy exception its keyword names.
#include "ProxyException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Ozm::ProxyLib;

namespace {

struct Raised_s
{
  std::string sType;
  std::string sMessage;
  int64_t nOffending = -2;
};

Raised_s RaiseOf(const std::function<void()> &f)
{
  try {
    f();
  } catch (const DeSerializationException &e) {
    return {e.Type(), e.Message(), e.nOffendingObject};
  } catch (const ProxyException &e) {
    return {e.Type(), e.Message()};
  }
  return {"none", ""};
}

} // namespace

TEST(ProxyException, ConstructorsBuildTheFixedTexts)
{
  struct Case
  {
    const char *szName;
    std::function<void()> fRaise;
    const char *szType;
    const char *szMessage;
  };
  const Case lCases[] = {
      {"argument by name", [] { ArgumentException("count").Raise(); }, "ArgumentException",
       "An illegal argument was passed.\nArgument: count"},
      {"argument with detail", [] { ArgumentException("too big", "count").Raise(); }, "ArgumentException",
       "An illegal argument was passed.\ntoo big\nArgument: count"},
      {"null argument keeps its blank", [] { ArgumentNullException("p").Raise(); }, "ArgumentNullException",
       "An illegal null-value argument was passed. \nArgument: p"},
      {"out of range", [] { ArgumentOutOfRangeException("i").Raise(); }, "ArgumentOutOfRangeException",
       "An out-of-range argument was passed.\nArgument: i"},
      {"locked", [] { ObjectLockedException("d").Raise(); }, "ObjectLockedException",
       "An illegal operation was performed on a locked object.\nd"},
      {"invalid state", [] { InvalidStateException("d").Raise(); }, "InvalidStateException",
       "An illegal operation was performed on an object in an invalid state.\nd"},
      {"index", [] { IndexOutOfRangeException("d").Raise(); }, "IndexOutOfRangeException",
       "An out-of-range index was supplied.\nd"},
      {"not implemented", [] { NotImplementedException("d").Raise(); }, "NotImplementedException",
       "Feature not implemented.\nd"},
      {"serialization", [] { SerializationException("d").Raise(); }, "SerializationException",
       "Serialization error.\nd"},
      {"already exists", [] { ObjectAlreadyExistsException("d", 7).Raise(); }, "ObjectAlreadyExistsException",
       "Deserialization error.\nd"},
      {"canceled", [] { OperationCanceledException("d").Raise(); }, "OperationCanceledException",
       "Operation canceled.\nd"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    const Raised_s o = RaiseOf(c.fRaise);
    EXPECT_EQ(o.sType, c.szType);
    EXPECT_EQ(o.sMessage, c.szMessage);
  }
  // The null and out-of-range kinds are not argument exceptions.
  EXPECT_THROW(
      try { ArgumentNullException("p").Raise(); } catch (const ArgumentException &){}, ArgumentNullException);
  EXPECT_THROW(ObjectAlreadyExistsException("d", 1).Raise(), DeSerializationException);
}

TEST(ProxyException, CauseKeywordsChooseTheClass)
{
  struct Case
  {
    const char *szCause;
    const char *szType;
    const char *szMessage;
  };
  const Case lCases[] = {
      {"NOTIMPLEMENTED:x", "NotImplementedException", "Feature not implemented.\nx"},
      {"SERIALIZATION:x", "SerializationException", "Serialization error.\nx"},
      {"DESERIALIZATION:x", "DeSerializationException", "Deserialization error.\nx"},
      {"OPERATIONCANCELED:x", "OperationCanceledException", "Operation canceled.\nx"},
      {"INVALIDARGUMENT:bad", "ArgumentException",
       "An illegal argument was passed.\nbad\nArgument: (unknown)"},
      {"INVALIDOPERATION:x", "InvalidOperationException", "x"},
      {"OBJECTALREADYEXISTS:x", "ObjectAlreadyExistsException", "Deserialization error.\nx"},
      {"READONLY:x", "NotSupportedException", "x"},
      {"READONLYX:x", "NotSupportedException", "x"}, // a prefix of the keyword's length decides
      {"readonly:x", "NotImplementedException", "Feature not implemented.\nx"}, // case matters
      {"READ ONLY:x", "NotImplementedException", "Feature not implemented.\nx"},
      {"INVALIDOPERATION:a:b:c", "InvalidOperationException", "a:b:c"}, // later colons stay in the detail
      {"INVALIDOPERATION", "InvalidOperationException", ""},            // the keyword alone
      {"", "NotImplementedException", "Feature not implemented.\n"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szCause);
    const Raised_s o = RaiseOf([&] { ProxyException::RaiseExceptionFromCause(c.szCause, 42); });
    EXPECT_EQ(o.sType, c.szType);
    EXPECT_EQ(o.sMessage, c.szMessage);
    if (o.sType == "DeSerializationException" || o.sType == "ObjectAlreadyExistsException") {
      EXPECT_EQ(o.nOffending, 42) << "the offending object travels with the deserialization kinds";
    }
  }
}

TEST(ProxyExceptionDeathTest, OutsideThrowModeOnlyTheLoadingKindsThrow)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ProxyException::SetExceptionMode(ProxyException::ReportAbort);
        try {
          SerializationException("still thrown").Raise();
        } catch (const SerializationException &) {
          InvalidOperationException("reported, then abort").Raise();
        }
        _exit(0);
      },
      testing::KilledBySignal(SIGABRT), "reported, then abort");
  EXPECT_EQ(ProxyException::ExceptionMode(), ProxyException::Throw) << "the mode starts as Throw";
}
