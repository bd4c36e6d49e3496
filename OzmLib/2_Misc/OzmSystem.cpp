#include "2_Misc/OzmSystem.h"

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmRandom.h"
#include "2_OzmVFS/OzmMutex.h"

#include <limits.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace {

#define OZMSYSTEM_SRC "2_Misc\\OzmSystem"

uint64_t MonotonicNanoseconds()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

// Mixing states of OzmVFS_GenerateRandomID, guarded by IDMutex().
uint64_t g_uIDState1 = 0x184EB8A5C01A773Dull;
uint64_t g_uIDState2 = 0xBB7A1339085EFFE1ull;

OzmMutex &IDMutex()
{
  static OzmMutex *s_pMutex = new OzmMutex("OzmVFS_GenerateRandomID"); // never destroyed
  return *s_pMutex;
}

// Stored identifiers depend on these two constants: never change them.
constexpr uint32_t c_uObfuscateSeed = 0x2F6E2B1Du;
constexpr uint8_t c_uObfuscateStart = 0x5A;

// 256 involutions of the byte values, each pairing every value with another one of the same half.
struct ObfuscateTable_s
{
  uint8_t lPartner[256][256];

  ObfuscateTable_s()
  {
    uint32_t uState = c_uObfuscateSeed;
    for (int p = 0; p < 256; ++p) {
      bool lPaired[256] = {};
      for (int j = 0; j < 256; ++j) {
        if (lPaired[j]) continue;
        for (;;) {
          const int c = OzmRandom_Next(uState) & 0xFF;
          if (c > j && !lPaired[c] && (c & 0x80) == (j & 0x80)) {
            lPartner[p][j] = (uint8_t)c;
            lPartner[p][c] = (uint8_t)j;
            lPaired[j] = lPaired[c] = true;
            break;
          }
        }
      }
    }
  }
};

struct SocketError_s
{
  int32_t nCode;
  const char *szText;
};

const SocketError_s c_lSocketErrors[] = {
    {10004, "Interrupted function call."},
    {10013, "Permission denied."},
    {10014, "Bad address."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Resource temporarily unavailable."},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on nonsocket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Network dropped connection on reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send after socket shutdown."},
    {10060, "Connection timed out."},
    {10061, "Connection refused."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10067, "Too many processes."},
    {10091, "Network subsystem is unavailable."},
    {10092, "Winsock.dll version out of range."},
    {10093, "Successful WSAStartup not yet performed."},
    {10101, "Graceful shutdown in progress.Graceful shutdown in progress."},
    {10109, "Class type not found."},
    {11001, "Host not found."},
    {11002, "Nonauthoritative host not found."},
    {11003, "This is a nonrecoverable error."},
};

// Copies at most nSize - 1 characters and terminates.
void CopyCut(char *szBuffer, int32_t nSize, const char *szText)
{
  size_t uLength = strlen(szText);
  if (uLength > (size_t)nSize - 1) uLength = (size_t)nSize - 1;
  memcpy(szBuffer, szText, uLength);
  szBuffer[uLength] = 0;
}

} // namespace

int64_t OzmTime_Now()
{
  return (int64_t)time(nullptr);
}

uint32_t OzmTime_GetMilliseconds()
{
  static const uint64_t s_uOrigin = MonotonicNanoseconds() / 1000000;
  return (uint32_t)(MonotonicNanoseconds() / 1000000 - s_uOrigin);
}

uint64_t OzmTime_GetPerformanceCounter()
{
  return MonotonicNanoseconds();
}

uint64_t OzmTime_CounterToMicroseconds(uint64_t uTicks)
{
  const uint64_t f = OZMTIME_PERFORMANCE_FREQUENCY;
  return uTicks / f * 1000000 + uTicks % f * 1000000 / f;
}

uint64_t OzmVFS_GenerateRandomID()
{
  const uint64_t uCounter = OzmTime_GetPerformanceCounter();
  const int64_t lValues[4] = {(int64_t)uCounter, (int64_t)(int32_t)OzmTime_GetMilliseconds(),
                              0x0123456789ABCDEFll, (int64_t)(int32_t)OzmTime_Now()};
  // Four values of at most 40 letters each, then fewer than 164 digits.
  char sText[512];
  int nLength = 0;
  for (int64_t v : lValues)
    for (; v != 0; v /= 3)
      sText[nLength++] = (char)('A' + v % 23);
  OzmRandom_Seed((uint32_t)uCounter);
  OzmRandom_Rand();
  for (int nDigits = 0; nDigits < (OzmRandom_Rand() & 63) + 100; ++nDigits)
    sText[nLength++] = (char)('0' + OzmRandom_Rand() % 10);
  sText[nLength] = 0;

  uint64_t h = OzmASCII_Hash64(sText) + (uint64_t)nLength * 0x00B0685C72535CBDull;
  OzmScopedLock oLock(IDMutex(), OZMSYSTEM_SRC, __LINE__);
  h ^= g_uIDState1;
  g_uIDState1 += (uint64_t)OzmRandom_Rand() * 0x0001E5DDFBE6EC4Dull;
  g_uIDState1 += (uint64_t)(int64_t)(int32_t)OzmTime_GetMilliseconds();
  g_uIDState2 += g_uIDState1 * 0x3262A8B9ull;
  return g_uIDState2 + h;
}

int64_t OzmID_Obfuscate(int64_t nKey, int64_t nValue)
{
  if (nKey < 0 || nValue < 0) return nValue;
  static const ObfuscateTable_s s_oTable;
  const uint64_t uKey = (uint64_t)nKey, uValue = (uint64_t)nValue;
  uint8_t uIndex = c_uObfuscateStart;
  uint64_t uResult = 0;
  for (int nShift = 0; nShift < 64; nShift += 8) {
    uIndex = (uint8_t)(uIndex + (uint8_t)(uKey >> nShift));
    uResult |= (uint64_t)s_oTable.lPartner[uIndex][(uint8_t)(uValue >> nShift)] << nShift;
  }
  return (int64_t)uResult;
}

uint32_t OzmMath_NextPowerOfTwo(uint32_t uValue)
{
  if (uValue <= 1) return uValue;
  if (uValue > 0x80000000u) return 0;
  return 1u << (32 - __builtin_clz(uValue - 1));
}

uint32_t OzmMath_ByteSwap32(uint32_t uValue)
{
  return __builtin_bswap32(uValue);
}

uint64_t OzmMath_ComplementDecimalDigits(uint64_t uValue)
{
  uint64_t uResult = 0, uPlace = 1;
  for (uint64_t v = uValue; v != 0; v /= 10) {
    const uint64_t d = (10 - v % 10) % 10;
    if (d != 0 && uPlace > (UINT64_MAX - uResult) / d) break;
    uResult += d * uPlace;
    if (v >= 10 && uPlace > UINT64_MAX / 10) break;
    uPlace *= 10;
  }
  return uResult;
}

uint64_t OzmSystem_GetPhysicalMemoryMB()
{
  struct sysinfo oInfo;
  if (sysinfo(&oInfo) != 0) return 0;
  return ((uint64_t)oInfo.totalram * oInfo.mem_unit) >> 20;
}

bool OzmSystem_GetComputerName(char *szBuffer, int32_t nSize)
{
  if (!szBuffer || nSize <= 0) return false;
  char sName[HOST_NAME_MAX + 1];
  if (gethostname(sName, sizeof(sName)) != 0) {
    szBuffer[0] = 0;
    return false;
  }
  sName[HOST_NAME_MAX] = 0;
  CopyCut(szBuffer, nSize, sName);
  return true;
}

char *OzmVFS_GetSocketErrorText(int32_t nErrorCode, char *szBuffer, int32_t nSize)
{
  if (!szBuffer || nSize <= 0) return szBuffer;
  const char *szText = "Unknown system error";
  for (const SocketError_s &e : c_lSocketErrors)
    if (e.nCode == nErrorCode) {
      szText = e.szText;
      break;
    }
  CopyCut(szBuffer, nSize, szText);
  return szBuffer;
}
