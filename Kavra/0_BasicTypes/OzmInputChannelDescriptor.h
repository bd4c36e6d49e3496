#pragma once
// Input channel descriptors: what a volume data store that computes its data from other volumes expects of
// each data channel of an input (format, components, name and unit, whether it reads, forwards or can do
// without the channel, its no-value handling and its channel mapping). A store keeps one list of them per
// input, filled from its plug-in's report. The plug-in driven kinds condense the accepted descriptors into
// a channel list: the channels the plug-in reads, followed by those that pass through unchanged.
//
// Values only: no locks; a list belongs to its owner's thread.

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"

#include <cstdint>

class OzmInputChannelDescriptor_c
{
public:
  // Components value 0, 1, 2 give 1, 2, 4; fatal "Unknown components" for any other value.
  int32_t GetComponentCount() const;

  int32_t eFormat = 0;     // OzmVCVoxelFormat_e to read (the system converts)
  int32_t eComponents = 0; // OzmVCVoxelComponents_e
  OzmString_c cName;
  OzmString_c cUnit;
  int32_t isRead = 0;
  int32_t isForwarded = 0;
  int32_t isOptional = 0;
  int32_t isReplaceNoValue = 0;
  float rNoValue = 0;
  int64_t oChannelMapping = -1; // the channel mapping's identifier, -1 when read directly
};

typedef OzmGrowingList_tc<OzmInputChannelDescriptor_c, int32_t, 4> OzmInputChannelDescriptorList_t;

// "OzmInputChannelDescriptor" with its members, then "OzmInputChannelDescriptorGrowingList"; the reverse
// removes the list type, then the descriptor type.
void OzmInputChannelDescriptor_RegisterType();
void OzmInputChannelDescriptor_UnregisterType();

// The channels a plug-in reads (positions 0 up to the read count) and forwards (the rest).
class OzmQBXChannelList
{
public:
  static constexpr int32_t c_nCapacity = 20;

  struct Entry_s
  {
    int32_t eFormat = -1;        // -1 for a forwarded entry
    int32_t nComponentCount = 1; // 1, 2 or 4
    OzmString_c cName;           // the channel's name in the input's layout
    int32_t nInputIndex = -1;    // -1 when unset
    int32_t nPluginChannel = -1; // the descriptor's place in the plug-in's list, -1 when unset
    int32_t nOutputChannel = -1; // where the host passes a forwarded channel on
    int32_t isReplaceNoValue = 0;
    float rNoValue = 0;
  };

  // Both counts 0; every entry back to its defaults except the no-value settings.
  void Reset();
  // The position of a new entry: forwarded entries go last, a read entry goes after the read ones (the
  // forwarded ones move up). -1, with nothing changed, when the list is full.
  int32_t ReserveEntry(bool isForwarded);
  // A read entry when the descriptor is read, then a forwarded one when it is forwarded. False when the list
  // could not take them (it then holds what fitted).
  bool AddFromDescriptor(int32_t nInputIndex, int32_t nPluginChannel,
                         const OzmInputChannelDescriptor_c &rDescriptor, const char *szChannelName);
  // Removes the entry; later entries move down.
  void RemoveEntry(int32_t nPosition);
  bool IsInputUsed(int32_t nInputIndex) const;

  int32_t GetReadCount() const { return m_nReadCount; }
  int32_t GetForwardedCount() const { return m_nForwardedCount; }
  const Entry_s &GetEntry(int32_t nPosition) const { return m_aEntries[nPosition]; }
  Entry_s &GetEntry(int32_t nPosition) { return m_aEntries[nPosition]; }

private:
  int32_t m_nReadCount = 0;
  int32_t m_nForwardedCount = 0;
  Entry_s m_aEntries[c_nCapacity];
};
