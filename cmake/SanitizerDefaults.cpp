// The sanitizers' run-time defaults of every program of a sanitizer build (cmake/Sanitizers.cmake). The
// runtimes call these hooks before main; options from the environment come after and win.

#define KAVRA3_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

// Stop at the first error; leaks are checked at exit; stacks for every report.
KAVRA3_SANITIZER_HOOK const char *__asan_default_options()
{
  return "halt_on_error=1:detect_leaks=1:print_stacktrace=1:check_initialization_order=1:"
         "detect_stack_use_after_return=1";
}

KAVRA3_SANITIZER_HOOK const char *__ubsan_default_options()
{
  return "halt_on_error=1:print_stacktrace=1:report_error_type=1";
}

// Leaks inside third-party libraries only; see the file.
KAVRA3_SANITIZER_HOOK const char *__lsan_default_options()
{
  return "suppressions=" KAVRA3_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
