#include "3_Collections/OzmBucketList.h"

#include <climits>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"

namespace {

const char *const kSource = "3_Collections\\OzmBucketList";

} // namespace

OzmBucketListBase_c::OzmBucketListBase_c(const char *szDebugName)
    : m_lcBuckets("_tcOzmGrowingListBucketReference"), m_szDebugName(szDebugName)
{}

OzmBucketListBase_c::~OzmBucketListBase_c()
{
  for (int32_t i = m_lcBuckets.GetCount() - 1; i >= 0; --i)
    OzmMem_FreeFn(m_lcBuckets[i].pBucket);
}

void OzmBucketListBase_c::AddBucket(size_t nBucketBytes, int32_t nBucketSize)
{
  OZM_ASSERT_MSG(m_nCapacity <= INT32_MAX - nBucketSize, kSource, "%s: more than 2^31 - 1 elements",
                 m_szDebugName);
  void *pBucket = OzmMem_MallocFn(nBucketBytes);
  m_lcBuckets.AddNew()->pBucket = pBucket;
  m_nCapacity += nBucketSize;
}

void OzmBucketListBase_c::FreeBucketsFrom(int32_t nFirstFreed, int32_t nBucketSize)
{
  for (int32_t i = m_lcBuckets.GetCount() - 1; i >= nFirstFreed && i >= 0; --i) {
    OzmMem_FreeFn(m_lcBuckets[i].pBucket);
    m_lcBuckets.RemoveRange(i, 1); // the last one: the others keep their order
    m_nCapacity -= nBucketSize;
  }
}
