#include "0_BasicTypes/OzmMersenneTwister.h"

#include "2_Misc/OzmSystem.h"

OzmMersenneTwister_c::OzmMersenneTwister_c()
{
  Seed((uint32_t)OzmVFS_GenerateRandomID());
}

OzmMersenneTwister_c::OzmMersenneTwister_c(uint32_t uSeed)
{
  Seed(uSeed);
}

void OzmMersenneTwister_c::Seed(uint32_t uSeed)
{
  m_uSeed = uSeed;
  m_auState[0] = uSeed;
  for (int32_t i = 1; i < c_nStateSize; ++i)
    m_auState[i] = m_auState[i - 1] * 69069u;
  m_nIndex = c_nStateSize;
}

uint32_t OzmMersenneTwister_c::Reseed()
{
  const uint32_t uSeed = (uint32_t)OzmVFS_GenerateRandomID();
  Seed(uSeed);
  return uSeed;
}

uint32_t OzmMersenneTwister_c::NextUInt32()
{
  if (m_nIndex >= c_nStateSize) {
    for (int32_t k = 0; k < c_nStateSize; ++k) {
      const uint32_t y = (m_auState[k] & 0x80000000u) | (m_auState[(k + 1) % c_nStateSize] & 0x7FFFFFFFu);
      m_auState[k] = m_auState[(k + 397) % c_nStateSize] ^ (y >> 1) ^ ((y & 1) ? 0x9908B0DFu : 0u);
    }
    m_nIndex = 0;
  }
  uint32_t y = m_auState[m_nIndex++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

float OzmMersenneTwister_c::NextFloat()
{
  const int32_t i = (int32_t)NextUInt32();
  return (float)((double)i * (1.0 / 4294967296.0) + (0.5 + 1.0 / 8589934592.0));
}

double OzmMersenneTwister_c::NextDouble()
{
  const int32_t i = (int32_t)NextUInt32();
  const uint32_t j = NextUInt32() & 0xFFFFFu;
  return (double)i * (1.0 / 4294967296.0) + (0.5 + 1.0 / 9007199254740992.0) +
         (double)j * (1.0 / 4503599627370496.0);
}
