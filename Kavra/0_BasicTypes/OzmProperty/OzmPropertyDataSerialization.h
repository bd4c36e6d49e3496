#pragma once
// The one stored form of a property data record: a 32-byte header (header size, format version 1009,
// content hash of the values, stored value size, a tag the writer chooses), a 482-byte description plus
// the name, then the raw values. Versions 1008 (legacy description) and 1007 (16-byte header, legacy
// description) are read, never written.
//
// Records come from files and containers that may be damaged or foreign, so the reader trusts no field:
// sizes are checked in 64 bits, a stored value size must be the size the description computes (or 0:
// values not stored), the header size must match the description and name, versions above 1009 and
// unknown element types or component counts are refused. A refused record is reported through the
// result (0), never through a fatal check.
//
// Content hash: MurmurHash3 x64-128 of the used value bytes with the seed 0xB10BDA7A, the two halves
// XORed. Everything here works on the calling thread's objects only.

#include <cstdint>

class OzmBLOB_c;
class OzmFile_c;
class OzmPropertyData_c;

constexpr uint32_t OZMPROPERTYDATA_SERIALIZED_VERSION = 1009;
constexpr int64_t OZMPROPERTYDATA_HEADER_SIZE = 32;
constexpr int64_t OZMPROPERTYDATA_DESCRIPTION_SIZE = 482;
constexpr int64_t OZMPROPERTYDATA_LEGACY_DESCRIPTION_SIZE = 528;
constexpr uint64_t OZMPROPERTYDATA_STREAM_TAG = 1009010; // the tag of records in data set streams
constexpr uint32_t OZMPROPERTYDATA_CONTENT_HASH_SEED = 0xB10BDA7A;

// Where serialized bytes are read from: a buffer or an open file.
class OzmSerializedSource_c
{
public:
  virtual ~OzmSerializedSource_c() = default;
  virtual int64_t GetSize() = 0;
  // Exactly nLength bytes at nOffset, else false.
  virtual bool ReadAt(int64_t nOffset, void *pOut, int64_t nLength) = 0;
  virtual const char *GetName() = 0;
};

class OzmSerializedMemorySource_c : public OzmSerializedSource_c
{
public:
  OzmSerializedMemorySource_c(const void *pBytes, int64_t nLength)
      : m_pBytes((const uint8_t *)pBytes), m_nLength(nLength)
  {}
  int64_t GetSize() override { return m_nLength; }
  bool ReadAt(int64_t nOffset, void *pOut, int64_t nLength) override;
  const char *GetName() override { return "(memory)"; }

private:
  const uint8_t *m_pBytes;
  int64_t m_nLength;
};

class OzmSerializedFileSource_c : public OzmSerializedSource_c
{
public:
  explicit OzmSerializedFileSource_c(OzmFile_c *pFile) : m_pFile(pFile) {}
  int64_t GetSize() override;
  bool ReadAt(int64_t nOffset, void *pOut, int64_t nLength) override;
  const char *GetName() override;

private:
  OzmFile_c *m_pFile;
};

// The content hash of a record's used value bytes (of an empty string when it has none).
uint64_t OzmPropertyData_GetContentHash(const OzmPropertyData_c &rRecord);
// The value size the record's format computes: (bits x components x count + 7) / 8.
int64_t OzmPropertyData_GetSerializedValueSize(const OzmPropertyData_c &rRecord);

// Header, description and name into the BLOB (replacing its contents); the values are not written.
// Answers the header size.
int64_t OzmPropertyData_Serialize(const OzmPropertyData_c &rRecord, OzmBLOB_c *pcBLOB, uint64_t uTag,
                                  uint64_t uContentHash, uint64_t uStoredValueSize);
// Header, description, name and the values (none when the values-not-stored flag is set) appended to the
// BLOB. Answers the bytes appended.
int64_t OzmPropertyData_AppendSerialized(const OzmPropertyData_c &rRecord, OzmBLOB_c *pcBLOB, uint64_t uTag);

// Parses the header and description at the start of a buffer into the record (no values). Answers the
// header size, or 0 for a refused header (the record is then cleared).
int64_t OzmPropertyData_DeserializeHeader(OzmPropertyData_c *pcRecord, const void *pBuffer, int64_t nLength,
                                          uint32_t *puVersion, uint64_t *puTag, uint64_t *puContentHash,
                                          uint64_t *puStoredValueSize);
// Reads one record at nOffset with its values. Answers the bytes the record takes in the source (header
// plus stored values), or 0 for a refused record (the record is then cleared). Values that the source is
// too short for are reported ("Couldn't read property data from %s") and leave the record cleared, but
// the full size is still answered, so a stream goes on after the record.
int64_t OzmPropertyData_ReadSerialized(OzmPropertyData_c *pcRecord, uint64_t *puTag,
                                       OzmSerializedSource_c &rSource, int64_t nOffset);
