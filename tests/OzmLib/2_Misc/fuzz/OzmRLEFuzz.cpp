// Run-length streams from outside (a damaged cache or store file): decoding never reads or writes outside
// its buffers, and what it accepts re-encodes to the same data.
#include "2_Misc/OzmRLE.h"
#include "common/OzmFuzz.h"

#include <cstring>

namespace {

std::vector<std::vector<uint8_t>> MakeRLESeeds()
{
  std::vector<std::vector<uint8_t>> vSeeds;
  const int32_t anElement[] = {1, 2, 4, 8};
  for (int32_t nElement : anElement) {
    std::vector<uint8_t> vInput(nElement * 300);
    for (size_t i = 0; i < vInput.size(); i++)
      vInput[i] = (uint8_t)(i < vInput.size() / 2 ? 7 : i * 31);
    std::vector<uint8_t> vCoded(vInput.size() * 2 + 12);
    const int64_t n =
        OzmRLE_Encode(vCoded.data(), (int64_t)vCoded.size(), vInput.data(), (int64_t)vInput.size(), nElement);
    vCoded.resize((size_t)n);
    vSeeds.push_back(vCoded);
  }
  return vSeeds;
}

} // namespace

OZM_FUZZ_TARGET(RunLengthStream, MakeRLESeeds)
{
  // The output sits between guards; a decoder that writes past its capacity changes them.
  const int64_t nCapacity = 4096;
  std::vector<uint8_t> vOut(nCapacity + 64, 0xA5);
  const int64_t nDecoded = OzmRLE_Decode(vOut.data() + 32, nCapacity, pData, (int64_t)nSize);
  OZM_FUZZ_CHECK(nDecoded >= -1 && nDecoded <= nCapacity);
  for (int i = 0; i < 32; i++)
    OZM_FUZZ_CHECK(vOut[i] == 0xA5 && vOut[32 + nCapacity + i] == 0xA5);
  if (nDecoded <= 0 || nSize < sizeof(OzmRLEHeader_s)) return;
  OzmRLEHeader_s oHeader;
  memcpy(&oHeader, pData, sizeof oHeader);
  if (nDecoded % oHeader.nElementSize) return;
  std::vector<uint8_t> vAgain(nDecoded * 2 + 12), vBack(nDecoded);
  const int64_t nCoded =
      OzmRLE_Encode(vAgain.data(), (int64_t)vAgain.size(), vOut.data() + 32, nDecoded, oHeader.nElementSize);
  OZM_FUZZ_CHECK(nCoded > 0);
  OZM_FUZZ_CHECK(OzmRLE_Decode(vBack.data(), nDecoded, vAgain.data(), nCoded) == nDecoded);
  OZM_FUZZ_CHECK(memcmp(vBack.data(), vOut.data() + 32, (size_t)nDecoded) == 0);
}
