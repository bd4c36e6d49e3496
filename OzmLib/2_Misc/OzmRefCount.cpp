#include "2_Misc/OzmRefCount.h"

#include "2_Misc/OzmDebug.h"

void OzmRefCountNew_c::Release()
{
  int32_t nLeft = nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  OZM_ASSERT(nLeft >= 0, "2_Misc\\OzmRefCount");
  if (nLeft == 0) delete this;
}
