#pragma once
// Small process-wide services: clocks, run-time identifiers, the reversible scrambling of object
// identifiers, a few integer functions, machine queries and the texts of socket error codes.

#include <cstdint>

// Clocks.
int64_t OzmTime_Now();              // calendar seconds since 1970
uint32_t OzmTime_GetMilliseconds(); // since the first call in the process; wraps after ~49.7 days
uint64_t OzmTime_GetPerformanceCounter();
constexpr uint64_t OZMTIME_PERFORMANCE_FREQUENCY = 1000000000; // ticks per second (nanoseconds)
uint64_t OzmTime_CounterToMicroseconds(uint64_t uTicks);

// A 64-bit value that differs from call to call and from process to process. Reseeds the calling thread's
// pseudo-random generator. Callers that need a non-negative id clear bit 63.
uint64_t OzmVFS_GenerateRandomID();

// Reversible scrambling: OzmID_Obfuscate(k, OzmID_Obfuscate(k, v)) == v, and a non-negative value stays
// non-negative. A negative key or value is returned unchanged. The same in every process.
int64_t OzmID_Obfuscate(int64_t nKey, int64_t nValue);

// Integers.
uint32_t OzmMath_NextPowerOfTwo(uint32_t uValue); // 0 for 0; 0 above 2^31 (no 32-bit power left)
uint32_t OzmMath_ByteSwap32(uint32_t uValue);
// Every decimal digit d becomes (10 - d) mod 10, from the lowest digit up; a digit whose step would
// overflow 64 bits ends the conversion (the digits above it are dropped).
uint64_t OzmMath_ComplementDecimalDigits(uint64_t uValue);

// Machine.
uint64_t OzmSystem_GetPhysicalMemoryMB();
// The computer's network name, cut to nSize - 1 characters and terminated. False when nothing could be
// written (no buffer, or the name could not be read; the buffer then holds an empty text when it can).
bool OzmSystem_GetComputerName(char *szBuffer, int32_t nSize);

// Text of a socket error code (Winsock numbering), or "Unknown system error". Writes at most nSize bytes,
// the terminator included, and returns szBuffer.
char *OzmVFS_GetSocketErrorText(int32_t nErrorCode, char *szBuffer, int32_t nSize);
