# Sanitizer builds, each in its own build tree:
#   KAVRA3_SANITIZE  AddressSanitizer + UndefinedBehaviorSanitizer (scripts/test runs the suite so in build-asan)
#   KAVRA3_TSAN      ThreadSanitizer
#   KAVRA3_FUZZ      clang only: the engine for libFuzzer (scripts/fuzz), with ASan + UBSan
# Any report ends the program: UBSan does not recover, ASan halts on its first error and LeakSanitizer runs
# at exit.

if(KAVRA3_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KAVRA3_FUZZ needs clang (CC=clang CXX=clang++); scripts/fuzz sets it up")
  endif()
  set(KAVRA3_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
  # GCC names an ASan build with __SANITIZE_ADDRESS__, clang 14 does not; the engine's pools test it.
  add_compile_definitions(__SANITIZE_ADDRESS__=1)
  # Clang names every "omp simd" loop it leaves scalar; that is no fault.
  add_compile_options(-Wno-pass-failed)
endif()

if(KAVRA3_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's flow analysis is blurred by the instrumentation: it warns of maybe-uninitialised members inside
    # libstdc++ (<regex>, std::function). The plain build keeps the warning.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  # The run-time defaults, linked into every program (kavra3_target_options), so that a test program run
  # by hand behaves as under ctest; ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS still override them.
  add_library(KavraSanitizerDefaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp)
  target_compile_definitions(KavraSanitizerDefaults PRIVATE
    KAVRA3_LSAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/LeakSanitizer.supp")
endif()

if(KAVRA3_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()
