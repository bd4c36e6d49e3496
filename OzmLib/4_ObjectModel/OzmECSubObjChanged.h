#pragma once
// The sub-object change context "OzmECSubObjChanged" (event "SubObjChanged"): raised on an object after one
// of its members changed, it carries the member's descriptor and private copies of the old and the new
// value, so that a handler on another object, or later in the pending-event queue, still reads both after
// the object has moved on. The scene editor keeps one as the record of an edit: it captures the member's
// value before and after and can write the old value back.
//
// The copies are made and released through the member's value kind ("CopySubObject" into raw memory,
// "BeginDelete"), so strings, lists and BLOBs are owned by the context. A value wider than a buffer is not
// copied: its pointer stays 0.
//
// A context belongs to the thread that raised it, like every event context.

#include <cstdint>

#include "4_ObjectModel/OzmEC.h"

class OzmECSubObjChanged_c : public OzmEC_tc<OzmECSubObjChanged_c>
{
public:
  static constexpr int32_t c_nBufferSize = 1024;

  OzmECSubObjChanged_c();
  // The copy holds copies of the other's values in its own buffers.
  OzmECSubObjChanged_c(const OzmECSubObjChanged_c &rOther);
  OzmECSubObjChanged_c &operator=(const OzmECSubObjChanged_c &) = delete;
  ~OzmECSubObjChanged_c() override;

  static void RegisterProperties();

  // Copies the new value, then the old value, into the buffers and names the member.
  static void SetValues(OzmECSubObjChanged_c *pContext, const OzmSubObjType_c *pDescriptor,
                        const void *pNewValue, const void *pOldValue);
  // The member's current value of the object into the old or the new buffer; capturing the old value also
  // names the object as the member's owner.
  static void CaptureOldValue(OzmECSubObjChanged_c *pContext, OzmObj_c *pObj,
                              const OzmSubObjType_c *pDescriptor);
  static void CaptureNewValue(OzmECSubObjChanged_c *pContext, OzmObj_c *pObj,
                              const OzmSubObjType_c *pDescriptor);
  // Assigns the captured old value to the object's member; nothing when no old value is held.
  static void RestoreOldValue(OzmECSubObjChanged_c *pContext, OzmObj_c *pObj,
                              const OzmSubObjType_c *pDescriptor);

  // The held copies, or null.
  const void *GetOldValue() const;
  const void *GetNewValue() const;
  // Releases both copies (the context's "BeginDelete" does it; the destructor too, for contexts that the
  // factory did not make).
  void ReleaseValues();

  int64_t OldValuePtr = 0; // address of the old-value buffer while it holds a value, else 0
  int64_t NewValuePtr = 0;
  alignas(16) unsigned char aOldValue[c_nBufferSize];
  alignas(16) unsigned char aNewValue[c_nBufferSize];

private:
  // The kind whose values the buffers hold (kept for the release: the descriptor may be changed by then).
  uint16_t m_uValueType = 0;
};

// Registers the class (id 149, after "NotifyChangeInChild") with its members and its "EndCreate" and
// "BeginDelete" handlers; the reverse removes the type and the event.
void OzmECSubObjChanged_RegisterClass();
void OzmECSubObjChanged_UnregisterClass();

// The raiser, called by OzmObj_c::ReportSubObjChanged: a context made by the object factory with copies of
// both values, its targets set to the object, handed to the calling thread's message-box manager. Answers 1
// when it raised the event.
int32_t OzmECSubObjChanged_Raise(OzmObj_c *pObj, const OzmSubObjType_c *pDescriptor, const void *pNewValue,
                                 const void *pOldValue);
