#pragma once
// Produce replies: the output container of one production. The handler of
// "RequestProduceAsAllInputsAvailable" makes one on its stack, fills it, and the reply's end of life hands
// the result to the shape data cache for the requester and part named in the request. A production that
// registered a job can be cancelled through the job list; a cancelled reply delivers nothing and reports the
// cancellation as progress instead.
//
// A reply is made and destroyed on the producing object's thread and never copied. The cancelled flag is
// written by the job list from any thread and read once at the end.

#include <cstdint>
#include <memory>

#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "0_BasicTypes/OzmProperty/OzmRequestProduceContext.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmFullObjID.h"

class OzmDataFlowObject_c;
class OzmECRequestProduceAsAllInputsAvailable_c;
class OzmObj_c;
class OzmShapeDataBinary_c;

// Progress of one production, sent to the object being produced as "UpdatePropertyBasePercentageComplete"
// for the reply's hash: at most once per report interval, always for a factor of 1 and when the clock went
// backwards.
class OzmProgressReporter_c
{
public:
  OzmProgressReporter_c(const OzmFullObjID_g &gObject, uint64_t uHash, const uint8_t *pisCancelled);
  void SetProgress(float rFactor);
  bool IsCancelled() const { return m_pisCancelled && *m_pisCancelled; }
  // The production was given up: the object shows no progress for it.
  void ReportCancelled();
  float GetProgress() const { return m_rFactor; }

  // The report interval in milliseconds (the memory-management configuration sets it).
  static void SetReportTimeout(uint32_t uMilliseconds);
  static uint32_t GetReportTimeout();

private:
  void Send(float rFactor);
  OzmFullObjID_g m_gObject;
  uint64_t m_uHash;
  const uint8_t *m_pisCancelled;
  uint32_t m_uLastReport;
  float m_rFactor = 0.0f;
};

class OzmProduceReplyBase_c
{
public:
  OzmProduceReplyBase_c(const OzmProduceReplyBase_c &) = delete;
  OzmProduceReplyBase_c &operator=(const OzmProduceReplyBase_c &) = delete;

  OzmProgressReporter_c &GetProgressReporter() { return m_oProgress; }
  bool IsCancelled() const { return isCancelled != 0; }

  OzmFullObjID_g gRequester;
  uint64_t uContentsHash = 0;
  int64_t nJobID = 0;
  uint8_t isCancelled = 0;
  int32_t iPart = 0;
  std::unique_ptr<OzmRequestProduceContext_c> pPayload; // taken over from the request
  OzmString_c cResult;                            // the producer's own error text

protected:
  // From the request: its payload, and with isRegisterJob a job whose id goes back into the event.
  OzmProduceReplyBase_c(OzmObj_c *pObj, OzmECRequestProduceAsAllInputsAvailable_c *pEvent,
                        bool isRegisterJob);
  OzmProduceReplyBase_c(OzmObj_c *pObj, const OzmFullObjID_g &gRequesterKey, int32_t nPart);
  ~OzmProduceReplyBase_c();
  // Ends the job; true when the production was cancelled (then reported as such).
  bool EndJob();

private:
  OzmProgressReporter_c m_oProgress;
};

class OzmProducePropertyReply_c : public OzmProduceReplyBase_c
{
public:
  OzmProducePropertyReply_c(OzmDataFlowObject_c *pObj, OzmECRequestProduceAsAllInputsAvailable_c *pEvent,
                            bool isRegisterJob);
  // Without a request: a direct object answering from its own data (no payload, no job).
  OzmProducePropertyReply_c(OzmDataFlowObject_c *pObj, const OzmFullObjID_g &gRequesterKey, int32_t nPart);
  // Finishes and delivers (unless cancelled).
  ~OzmProducePropertyReply_c();

  uint8_t isUpdateValueRanges = 1;
  OzmPropertyData_c cOzmPropertyData{"OzmProducePropertyReply_c::cOzmPropertyData"};
  OzmPropertyData_c cOzmPropertyDataSidekick{"OzmProducePropertyReply_c::cOzmPropertyDataSidekick"};
};

// The producing shape's generation settings, in the order of the shape's members.
struct OzmShapeGenerationSettings_s
{
  int32_t eLineRepresentation = 0;
  int32_t eSurfaceRepresentation = 0;
  int32_t eVolumeRepresentation = 0;
  int32_t eUVWGenerationMethod = 0;
  float cUVWGenerationScale[3] = {0.0f, 0.0f, 0.0f};
  float cUVWGenerationOffset[3] = {0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(OzmShapeGenerationSettings_s) == 40);

// What a shape reply needs of the shape model and its data. Installed by the engine start
// (KavraModule_InstallHooks); a missing entry is fatal. Until the shape subsystem exists the fallbacks give
// a shape reply no shape data, so that it only delivers the hash (through the cache's shape delivery).
struct OzmProduceShapeReplyHooks_s
{
  void (*pfnGetSettings)(OzmObj_c *pShape, OzmShapeGenerationSettings_s *pSettings) = nullptr;
  OzmShapeDataBinary_c *(*pfnCreate)() = nullptr;
  void (*pfnDelete)(OzmShapeDataBinary_c *pData) = nullptr;
  void (*pfnFinish)(OzmShapeDataBinary_c *pData) = nullptr; // copy hook and lock release
  void (*pfnGenerateUVW)(OzmShapeDataBinary_c *pData, int32_t eMethod, const float *pScale,
                         const float *pOffset) = nullptr;
  void (*pfnComputeBoundingBox)(OzmShapeDataBinary_c *pData) = nullptr; // of the used vertices
  void (*pfnDeliver)(const OzmFullObjID_g &gRequester, int32_t nPart, uint64_t uHash,
                     OzmShapeDataBinary_c *pData) = nullptr;
};
void OzmProduceShapeReply_SetHooks(const OzmProduceShapeReplyHooks_s &rHooks);

// Shape data made by the hooks goes back through them.
struct OzmShapeDataBinaryDeleter_s
{
  void operator()(OzmShapeDataBinary_c *pData) const;
};

class OzmProduceShapeReply_c : public OzmProduceReplyBase_c
{
public:
  OzmProduceShapeReply_c(OzmDataFlowObject_c *pObj, OzmECRequestProduceAsAllInputsAvailable_c *pEvent,
                         bool isRegisterJob);
  OzmProduceShapeReply_c(OzmDataFlowObject_c *pObj, const OzmFullObjID_g &gRequesterKey, int32_t nPart);
  ~OzmProduceShapeReply_c();

  OzmShapeGenerationSettings_s oSettings;
  uint8_t isComputeBoundingBox = 1;
  std::unique_ptr<OzmShapeDataBinary_c, OzmShapeDataBinaryDeleter_s> pShapeData;

private:
  void Setup(OzmDataFlowObject_c *pObj);
};
