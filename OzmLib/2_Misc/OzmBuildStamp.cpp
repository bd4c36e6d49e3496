// The build stamp of the crash dump header. Alone in its file: it is the only code that changes
// with every build.
#include "2_Misc/OzmStackTrace.h"

const char *OzmStackTrace_GetBuildStamp()
{
  return __DATE__ " " __TIME__;
}
