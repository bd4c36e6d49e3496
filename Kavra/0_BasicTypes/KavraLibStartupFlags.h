#pragma once
// The start-up flag word given to the library's initialisation. Several subsystems read it: bit 1 (2) makes
// system-only objects user-visible; bit 7 (0x80) turns off scope-unique default names and the configuration
// file; 0x100 blocks loading and 0x400 saving of the configuration file.
//
// One process-wide word, written by the initialisation on the initialising thread before other engine
// threads exist, read afterwards.

#include <cstdint>

constexpr int32_t KAVRALIB_DEFAULT_STARTUP_FLAGS = 0x883;
constexpr int32_t KAVRALIB_STARTUP_SYSTEM_OBJECTS_VISIBLE = 0x2;
constexpr int32_t KAVRALIB_STARTUP_NO_UNIQUE_NAMES = 0x80;

// The word, readable and writable; the default until the initialisation stores its own.
int32_t *KavraLib_GetStartupFlags();
// Stores the word the initialisation was given; 0 and 1 stand for the default.
void KavraLib_SetStartupFlags(int32_t nFlags);
