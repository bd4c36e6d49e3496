#pragma once
// The parallel bounding-volume hierarchy builder. It sorts the primitives along a Morton curve of their box
// centres, builds a binary radix tree over the sorted codes, improves it against the surface-area
// heuristic (treelet restructuring, or an exact sweep for three to six primitives), collapses cheap
// two-primitive nodes into leaves, and writes the tree in depth-first order as flat arrays.
//
// The result does not depend on the number of threads: every tie is broken by a stable order.
//
// Output arrays (allocated with OzmMem_MallocFn, owned by the caller, freed with OzmMem_FreeFn):
//   nodes        node count entries, pre-order; inner node k: its second child is at k + value (its first
//                at k + 1); leaf: -(leaf number)
//   leaf table   leaf count + 1 entries: the first primitive-order position of each leaf; the last is n
//   primitive order  n primitive ids
//   node minima  node count + 2 float triples; the first two (24 bytes) are left to the caller
//   node maxima  node count float triples
// The result is the node count (2 x leaf count - 1). Callers pass n >= 1 and only primitives whose boxes
// are non-empty and lie inside the scene box.

#include <cstdint>

int32_t OzmBVH_Build(int32_t **ppNodes, int32_t **ppLeafTable, int32_t *pLeafCount,
                     int32_t **ppPrimitiveOrder, float **ppNodeMin, float **ppNodeMax, int32_t nPrimitives,
                     const int32_t *pPrimitives, const float *pPrimitiveMin, const float *pPrimitiveMax,
                     const double *pSceneMin, const double *pSceneMax);

// The first phase alone (codes, sort, radix tree), for benchmarks; returns the root's primitive count.
int32_t OzmBVH_BuildInitialTree(int32_t nPrimitives, const int32_t *pPrimitives, const float *pPrimitiveMin,
                                const float *pPrimitiveMax, const double *pSceneMin, const double *pSceneMax);

// The building blocks, exposed for the tests.
uint64_t OzmBVH_MortonCode(const float *pMin, const float *pMax, const float *pSceneMin, const float *pScale);
// The per-axis scale and the scene minimum, both in single precision, that OzmBVH_MortonCode expects.
void OzmBVH_MortonFrame(const double *pSceneMin, const double *pSceneMax, float *pSceneMinF, float *pScale);

struct OzmBVHSortRecord_s
{
  uint64_t uCode;
  int32_t nPrimitive;
};
// Ascending by code; equal codes keep their order. A comparison sort up to 8191 records, a parallel radix
// sort above (pScratch holds as many records as pRecords).
void OzmBVH_SortByCode(OzmBVHSortRecord_s *pRecords, OzmBVHSortRecord_s *pScratch, int32_t nCount);
