#include "2_Misc/OzmRandom.h"

namespace {
thread_local uint32_t t_uRandomState = 1;
}

void OzmRandom_Seed(uint32_t uSeed)
{
  t_uRandomState = uSeed;
}

int OzmRandom_Rand()
{
  return OzmRandom_Next(t_uRandomState);
}
