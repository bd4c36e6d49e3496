#include "0_BasicTypes/OzmGeometry/OzmMouseState.h"

#include <cstring>

OzmMouseState &OzmMouseState_Clear(OzmMouseState &rState)
{
  std::memset(&rState, 0, sizeof(rState));
  return rState;
}
