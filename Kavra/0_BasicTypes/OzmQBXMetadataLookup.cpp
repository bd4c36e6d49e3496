#include "0_BasicTypes/OzmQBXMetadataLookup.h"

#include <cstring>

const char *const gOzmQBXMetadataTypeNames[kOzmQBXMetadataTypeCount] = {
    "QBXMetadataInt",    "QBXMetadataIntVector2",    "QBXMetadataIntVector3",    "QBXMetadataIntVector4",
    "QBXMetadataFloat",  "QBXMetadataFloatVector2",  "QBXMetadataFloatVector3",  "QBXMetadataFloatVector4",
    "QBXMetadataDouble", "QBXMetadataDoubleVector2", "QBXMetadataDoubleVector3", "QBXMetadataDoubleVector4",
    "QBXMetadataString", "QBXMetadataBLOB",
};

int32_t OzmQBXMetadata_GetTypeFromName(const char *sTypeName)
{
  if (sTypeName == nullptr) return 0;
  for (int32_t eType = 0; eType < kOzmQBXMetadataTypeCount; eType++) {
    if (std::strcmp(sTypeName, gOzmQBXMetadataTypeNames[eType]) == 0) return eType;
  }
  return 0;
}

// An item without a text is treated as having the empty one.
static const char *OzmQBXMetadata_TextOrEmpty(const char *sText)
{
  return sText != nullptr ? sText : "";
}

OzmQBXMetadataEntry_c *OzmQBXMetadata_FindEntry(const OzmQBXMetadataContainer_c &rContainer,
                                                int32_t eMetadataType, const char *sCategory,
                                                const char *sName)
{
  if (rContainer.GetCount() <= 0) return nullptr;
  // The count is asked again for every item, so a container that shrinks is never read past its end.
  for (int32_t iEntry = 0; iEntry < rContainer.GetCount(); iEntry++) {
    OzmQBXMetadataEntry_c *pEntry = rContainer.GetEntry(iEntry);
    if (pEntry == nullptr || pEntry->GetMetadataType() != eMetadataType) continue;
    if (std::strcmp(OzmQBXMetadata_TextOrEmpty(pEntry->GetName()), sName) != 0) continue;
    if (std::strcmp(OzmQBXMetadata_TextOrEmpty(pEntry->GetCategory()), sCategory) != 0) continue;
    return pEntry;
  }
  return nullptr;
}
