#pragma once
// Linux side of the fatal path: crash signals in place of structured exceptions, debugger
// presence from the tracer of the process, breakpoint trap by SIGTRAP.

#include <cstdint>

// Exception code (Windows numbering) of a crash signal and its si_code; 0 for other signals.
uint32_t OzmLinuxDebug_SignalToCode(int nSignal, int nSignalCode);

// Frames that the crash-signal handler puts between the exception filter and the failing code
// on the calling thread: 2 (handler, signal return trampoline) while it runs, else 0.
int OzmLinuxDebug_GetHandlerFrames();
