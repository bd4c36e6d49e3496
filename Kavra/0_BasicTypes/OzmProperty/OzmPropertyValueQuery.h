#pragma once
// The value query of every property: clients read values as doubles, whatever the element type, by filling
// the request fields of a context, triggering it on the property and reading the reply fields. One element
// at a time (reply in up to four doubles) or a run of elements (reply in the list for the property's
// component count). Without the direct flag indexes are logical elements (through the active element set);
// with it they address the stored elements. Every element outside the stored ones reads as the undefined
// value; the context's update step reports bad indexes as error messages before the question is asked.
//
// Runs on the thread that owns the property and the context.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmCompoundSubObj.h"
#include "4_ObjectModel/OzmQueryResponse.h"

class OzmPropertyQueryResponse_c : public OzmECQueryResponse_tc<OzmPropertyQueryResponse_c>
{
public:
  static constexpr int32_t c_nNotRequested = -1234567890;

  // The fields, in their order. Member registrations take their offsets from here.
  int32_t RequestValuesAsDoubleDirect = 0;
  int32_t RequestValueAsDouble = c_nNotRequested;
  int32_t RequestValuesAsDouble[2] = {c_nNotRequested, c_nNotRequested}; // first element, count
  double arReplyValue[4] = {0.0, 0.0, 0.0, 0.0};
  OzmGrowingList_tc<double> lcReplyValuesAsR64{"_lcReplyValuesAsR64"};
  OzmGrowingList_tc<OzmR64x2_s, int32_t, 4> lcReplyValuesAsR64x2{"_lcReplyValuesAsR64x2"};
  OzmGrowingList_tc<OzmR64x3_s> lcReplyValuesAsR64x3{"_lcReplyValuesAsR64x3"};
  OzmGrowingList_tc<OzmR64x4_s, int32_t, 4> lcReplyValuesAsR64x4{"_lcReplyValuesAsR64x4"};
};

// The context type "OzmECPropertyQueryResponse" with its event "PropertyQueryResponse", its "EndCreate" and
// "UpdateInternalData" handlers and the eight query functions of "OzmProperty". Unregistration: the context
// type and its event (first step of the property's unregistration).
void OzmPropertyQueryResponse_RegisterType();
void OzmPropertyQueryResponse_UnregisterType();

// Engine module step "OzmECPropertyQueryResponse": the above, then the property's handler of the event.
// Needs "OzmECQueryResponse" and "OzmProperty".
void OzmProperty_RegisterQueryHandler();
