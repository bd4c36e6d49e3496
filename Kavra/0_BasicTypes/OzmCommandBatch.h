#pragma once
// Two concrete commands: the batch ("OzmCommandBatch") executes its child commands one after the other, as
// one step of the command history; the sub-object function command ("OzmCommandSubObjFunction") calls a
// named function of an object, of one of its members, or statically of a type, through the
// "SubObjFunctionCall" event whose handlers announce the functions they implement.
//
// Commands run on the thread that owns them; the batch depth is a process-wide counter.

#include "0_BasicTypes/OzmCommandObj.h"
#include "3_Collections/OzmString.h"

#include <cstdint>

class OzmCommandBatch_c : public OzmObj_tc<OzmCommandBatch_c, OzmCommand_c>
{
public:
  OzmCommandBatch_c() = default;
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }

  void Execute(int32_t isNotifyMenuNow, OzmCommandOutput_s *pOutput, int32_t isNotifyByID) override;
  // Another batch with the same id whose command children are pairwise equivalent, in order.
  int32_t IsEquivalent(const OzmCommand_c *pOther) const override;

  int64_t nBatchID = -1; // not published; only the equivalence test reads it
};

class OzmCommandSubObjFunction_c : public OzmObj_tc<OzmCommandSubObjFunction_c, OzmCommand_c>
{
public:
  OzmCommandSubObjFunction_c() = default;
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }

  void Execute(int32_t isNotifyMenuNow, OzmCommandOutput_s *pOutput, int32_t isNotifyByID) override;
  int32_t IsEquivalent(const OzmCommand_c *) const override { return 1; }
  void Set(int64_t nTarget, const char *szSubObjName, const char *szFunctionName, const char *szParameters);

  int64_t oObjTarget = -1;
  OzmString_c cSubObjName;
  OzmString_c cFunctionName;
  OzmString_c cFunctionParameters;
  OzmString_c cObjTypeTarget;
  int32_t isNotifyWorkspaceChange = 1;
  int32_t isNotifyMenuChangeOnLButtonUp = 0;
};

// Whether a batch is executing.
bool OzmCommandBatch_IsExecuting();

// The registration steps of the two types (after the VM types, in the module's order) and their reverses.
void OzmCommandSubObjFunction_RegisterType();
void OzmCommandSubObjFunction_UnregisterType();
void OzmCommandBatch_RegisterType();
void OzmCommandBatch_UnregisterType();
