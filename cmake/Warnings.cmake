# Compile options shared by every target of the project.

# Everything is hidden unless marked for export: libKavra3.so exports only its entry points.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Warnings for our own code only (third-party headers are included as system headers). Every program of
# a sanitizer build also gets the sanitizers' run-time defaults (cmake/Sanitizers.cmake).
function(kavra3_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" AND TARGET KavraSanitizerDefaults)
    target_link_libraries(${target} PRIVATE KavraSanitizerDefaults)
  endif()
endfunction()
