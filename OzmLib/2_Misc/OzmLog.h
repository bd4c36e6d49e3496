#pragma once
// The engine's leveled log front. Level 4 is an error, 5 a warning, 2 and 3 information, any
// other level a debugging trace. A thread may pause its own logging.

class OzmLog_c
{
public:
  // Formats into a 20000-byte buffer; a longer text is cut (and still ends with a line break).
  static void Message(int nLevel, const char *szSource, const char *szFormat, ...)
      __attribute__((format(printf, 3, 4)));
  static void MessageText(int nLevel, const char *szSource, const char *szText);
  static bool IsPaused();
  static void SetPaused(bool isPaused);
  static void Output(int nLevel, const char *szSource, const char *szText);
};

void OzmLog_Enable();
void OzmLog_Disable();
bool OzmLog_IsEnabled();
