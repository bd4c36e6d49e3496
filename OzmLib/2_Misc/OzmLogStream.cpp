#include "2_Misc/OzmLogStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"

#define OZM_LOGSTREAM_SOURCE "2_Misc\\OzmLogStream"

namespace {

const int kLineBufferCount = 8;
const size_t kFilePathSize = 261; // 260 characters and the terminator

// All guarded by the stream lock, except the path, which only OzmLogStream_Init writes.
FILE *g_pFile = nullptr; // null: the standard output
char g_szFilePath[kFilePathSize] = "Kavra3.log";
OzmLogStreamLine_c *g_lpLines[kLineBufferCount] = {};

const char *const g_lszLevelNames[kLineBufferCount] = {"Error", "Warning", "Info",  "Debug",
                                                       "Debug", "Debug",   "Debug", "Debug"};

// Variables that matter to the engine, dumped into the header in this order.
const char *const g_lszDumpedVariables[] = {"KAVRA3_HOME",
                                            "KAVRA_DEBUG",
                                            "OZMWORK",
                                            "OZMHOME",
                                            "Kavra_EnableNetworking",
                                            "OZMLOGSTREAM_MODE_APPEND",
                                            "KAVRA3_PLUGIN_MASK",
                                            "KAVRA3_EXTERNAL_CUDA_CONTEXT",
                                            "PATH",
                                            "LD_LIBRARY_PATH",
                                            "LD_PRELOAD",
                                            "CUDA_PATH",
                                            "CUDA_BIN_PATH",
                                            "PYTHONPATH",
                                            "OMP_SCHEDULE",
                                            "OMP_NUM_THREADS",
                                            "OMP_DYNAMIC",
                                            "OMP_PROC_BIND",
                                            "OMP_NESTED",
                                            "OMP_STACKSIZE",
                                            "OMP_WAIT_POLICY",
                                            "OMP_MAX_ACTIVE_LEVELS",
                                            "OMP_THREAD_LIMIT"};

// Created once and kept for the process: a thread may still be waiting for it while the stream is
// closed, so it is never deleted.
OzmMutex &StreamMutex()
{
  static OzmMutex *s_pMutex = new OzmMutex("OzmLogStream");
  return *s_pMutex;
}

FILE *CurrentFile()
{
  return g_pFile ? g_pFile : stdout;
}

void CloseFile()
{
  if (g_pFile) fclose(g_pFile);
  g_pFile = nullptr;
}

// Copies the start of the variable's value (at most nSize - 1 characters); empty when unset. Only for
// values where a cut is harmless (a mode switch, the dump).
void ReadVariableCut(const char *szName, char *pBuffer, size_t nSize)
{
  const char *szValue = getenv(szName);
  snprintf(pBuffer, nSize, "%s", szValue ? szValue : "");
}

void WriteHeaderLine(const char *szText)
{
  OzmLogStreamLine_c *pLine = OzmLogStream_BeginLine(2);
  pLine->Append(szText);
  OzmLogStream_EndLine(pLine);
}

void WriteHeader()
{
  WriteHeaderLine("--------------------------------------------------------");
  WriteHeaderLine("Starting Kavra ");

  char szCompiler[1024];
  snprintf(szCompiler, sizeof szCompiler, "%s", "GNU C++ " __VERSION__);
  OzmLogStreamLine_c *pLine = OzmLogStream_BeginLine(2);
  pLine->Append("Compiler version: ");
  pLine->Append(szCompiler);
  OzmLogStream_EndLine(pLine);

  pLine = OzmLogStream_BeginLine(2);
  pLine->Append("Environment Variables:\n");
  for (const char *szName : g_lszDumpedVariables) {
    const char *szValue = getenv(szName);
    if (!szValue || !*szValue) continue;
    pLine->Append("- ");
    pLine->Append(szName);
    pLine->Append("=");
    pLine->Append(szValue, strnlen(szValue, 32766));
    pLine->Append("\n");
  }
  OzmLogStream_EndLine(pLine);
}

} // namespace

OzmLogStreamLine_c::~OzmLogStreamLine_c()
{
  if (m_pText) OzmMem_FreeFn(m_pText);
}

void OzmLogStreamLine_c::Append(const char *szText)
{
  if (szText) Append(szText, strlen(szText));
}

void OzmLogStreamLine_c::Append(const char *pText, size_t nLength)
{
  if (m_nLength + nLength + 1 > m_nCapacity) {
    size_t nCapacity = m_nCapacity ? m_nCapacity : 256;
    while (nCapacity < m_nLength + nLength + 1)
      nCapacity *= 2;
    m_pText = (char *)OzmMem_ReAllocFn(m_pText, nCapacity);
    m_nCapacity = nCapacity;
  }
  if (nLength) memcpy(m_pText + m_nLength, pText, nLength);
  m_nLength += nLength;
  m_pText[m_nLength] = 0;
}

void OzmLogStreamLine_c::AppendInt64(int64_t nValue)
{
  char szNumber[32];
  Append(szNumber, (size_t)snprintf(szNumber, sizeof szNumber, "%lld", (long long)nValue));
}

void OzmLogStreamLine_c::AppendUInt64(uint64_t uValue)
{
  char szNumber[32];
  Append(szNumber, (size_t)snprintf(szNumber, sizeof szNumber, "%llu", (unsigned long long)uValue));
}

const char *OzmLogStream_GetLogFileName()
{
  static const char *const s_szName = [] {
    static char s_szValue[kFilePathSize];
    const char *szValue = getenv("KAVRA3_LOGFILE");
    if (!szValue || !*szValue) return "Kavra3.log";
    // A cut name would be another file: an over-long one is not used at all.
    if (strlen(szValue) >= kFilePathSize) {
      OzmLog_c::Message(5, "OzmLib", "KAVRA3_LOGFILE is longer than 260 characters and is ignored\n");
      return "Kavra3.log";
    }
    strcpy(s_szValue, szValue);
    return (const char *)s_szValue;
  }();
  return s_szName;
}

void OzmLogStream_Init(const char *szFileName)
{
  StreamMutex();
  if (!szFileName) return;

  char szPath[kFilePathSize];
  int nLength = OzmFile_IsAbsolutePath(szFileName)
                    ? snprintf(szPath, sizeof szPath, "%s", szFileName)
                    : snprintf(szPath, sizeof szPath, "%s/%s", OzmFile_GetWorkFolder(), szFileName);
  OzmLogStream_Lock();
  if (nLength < 0 || (size_t)nLength >= sizeof szPath) {
    // Never open a path that was cut: it names another file.
    OzmLogStream_Unlock();
    OzmLog_c::Message(5, "OzmLib", "Log file path is too long: %s\n", szFileName);
    return;
  }
  strcpy(g_szFilePath, szPath);

  CloseFile();
  char szAppend[32];
  ReadVariableCut("Kavra_LogModeAppend", szAppend, sizeof szAppend);
  const bool isAppend = szAppend[0] && szAppend[0] != '0';
  // "e": the log file is not inherited by child processes.
  g_pFile = fopen(g_szFilePath, isAppend ? "a+e" : "we");

  WriteHeader();
  OzmLogStream_Unlock();
}

void OzmLogStream_DeInit()
{
  OzmLogStream_Lock();
  for (OzmLogStreamLine_c *&pLine : g_lpLines) {
    delete pLine;
    pLine = nullptr;
  }
  CloseFile();
  OzmLogStream_Unlock();
}

void OzmLogStream_Lock()
{
  StreamMutex().Lock(OZM_LOGSTREAM_SOURCE, __LINE__);
}

void OzmLogStream_Unlock()
{
  StreamMutex().Unlock();
}

OzmLogStreamLine_c *OzmLogStream_BeginLine(int nStreamLevel)
{
  // No fatal check here: the fatal path itself logs, and the caller holds the stream lock.
  if (nStreamLevel < 0 || nStreamLevel >= kLineBufferCount) nStreamLevel = 3;
  OzmLogStreamLine_c *&pLine = g_lpLines[nStreamLevel];
  if (!pLine) pLine = new OzmLogStreamLine_c;

  time_t nNow = time(nullptr);
  tm oLocal;
  if (!localtime_r(&nNow, &oLocal)) memset(&oLocal, 0, sizeof oLocal);
  char szStamp[64];
  int nStamp = snprintf(szStamp, sizeof szStamp, "%04d-%02d-%02d %02d:%02d:%02d[%s] ", oLocal.tm_year + 1900,
                        oLocal.tm_mon + 1, oLocal.tm_mday, oLocal.tm_hour, oLocal.tm_min, oLocal.tm_sec,
                        g_lszLevelNames[nStreamLevel]);
  pLine->Append(szStamp, (size_t)nStamp);
  return pLine;
}

void OzmLogStream_WriteLine(OzmLogStreamLine_c *pLine)
{
  FILE *pFile = CurrentFile();
  fwrite(pLine->GetText(), 1, pLine->GetLength(), pFile);
  fflush(pFile);
  pLine->Clear();
}

void OzmLogStream_EndLine(OzmLogStreamLine_c *pLine)
{
  pLine->Append("\n", 1);
  OzmLogStream_WriteLine(pLine);
}

const char *OzmLogStream_GetFilePath()
{
  return g_szFilePath;
}
