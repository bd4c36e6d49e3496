#pragma once
// The explorer's events: a client asks for a node's data with "RequestExplorerNodeData" and receives
// "DeliverExplorerNodeData" at the request's reply address; while a delivery is built, the object behind
// the node is asked through further events how its members are listed and shown. This file registers the
// contexts and events and provides the operations that fill a delivery.
//
// Contexts belong to the thread that dispatches them; the count of request contexts is kept for the whole
// process.

#include "0_BasicTypes/OzmNameValuePair.h"
#include "0_BasicTypes/OzmQBX/OzmRL.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "9_Graphics/OzmBmp.h"

#include <cstdint>

class OzmObj_c;
class OzmSubObjType_c;

// Bits of uRequestNodeData.
constexpr uint32_t OZMEXPLORER_WANT_ANY_CHILDREN = 0x02;
constexpr uint32_t OZMEXPLORER_WANT_NAME = 0x08;
constexpr uint32_t OZMEXPLORER_WANT_TOOLTIP = 0x10;
constexpr uint32_t OZMEXPLORER_WANT_CHILD_LIST = 0x80;
constexpr uint32_t OZMEXPLORER_WANT_FLAT_PATHS = 0x200;

// Explorer view modes (eOzmRLContext): 3 properties, 4 custom; 7 asks for no find data.
constexpr uint32_t OZMEXPLORER_VIEW_PROPERTIES = 3;
constexpr uint32_t OZMEXPLORER_VIEW_CUSTOM = 4;
constexpr uint32_t OZMEXPLORER_VIEW_NONE = 7;

class OzmECRequestExplorerNodeData_c : public OzmEC_tc<OzmECRequestExplorerNodeData_c, OzmECTwoWay_c>
{
public:
  OzmECRequestExplorerNodeData_c();
  OzmECRequestExplorerNodeData_c(const OzmECRequestExplorerNodeData_c &rOther);
  ~OzmECRequestExplorerNodeData_c() override;
  static void RegisterProperties();
  // Request contexts that exist now, and the highest count reached.
  static int32_t GetLiveCount();
  static int32_t GetHighestCount();

  OzmRL_c cOzmRL; // the node asked for
  uint32_t eOzmRLContext = OZMEXPLORER_VIEW_NONE;
  uint32_t uRequestNodeData = 0;
  uint32_t nWantedBmpSize = 16;
  uint32_t uWantedTransparentColor = 0;
  int32_t isRootNode = 0;
  int32_t isAddFullObjState = 0;
  uint16_t eWantedObjType = 0;
  void *pReserved1 = nullptr;
  void *pReserved2 = nullptr;
  uint64_t uRequestID = 0; // the client's id of the request, returned in the delivery
};

class OzmECDeliverExplorerNodeData_c : public OzmEC_tc<OzmECDeliverExplorerNodeData_c>
{
public:
  static void RegisterProperties();

  OzmNameValuePairGrowingList_c lcNameValuePair;
  uint16_t eForceObjTypeRedraw = 0;
  OzmRL_c cParent;
  int32_t isAnyChildren = 0;
  int32_t eOzmRLEventsCheckmark = 0; // 1 check set, 2 check clear, 3 radio set, 4 radio clear
  OzmString_c cName;
  OzmString_c cToolTip;
  int32_t isEnabled = 1;
  int32_t isForceAddFullObjState = 0;
  OzmRLGrowingList_t lcOzmRLChild{"_lcOzmRLChild"};
  uint32_t nUpdateOzmRLChildListInterval = 0;
  OzmString_c cFullObjState;
  OzmString_c cBinaryContent;
  uint64_t uRequestID = 0;
  uint32_t uRequestNodeData = 0;
  OzmECRequestExplorerNodeData_c *pRequest = nullptr; // the request being answered, not owned
  int32_t isSend = 1;                                 // the finished delivery is sent
};

// Listing status of a member: 0 show, 1 show disabled, 2 do not show.
class OzmECBeginFindOzmSubObjNameValueStatus_c : public OzmEC_tc<OzmECBeginFindOzmSubObjNameValueStatus_c>
{
public:
  int32_t eStatus = 0;
  OzmString_c cText; // shown with the member's rows
  const OzmSubObjType_c *pDescriptor = nullptr;
  uint32_t nAutoReloadTime = 0; // given to the rows built (0 none)
};

class OzmECEndFindOzmSubObjNameValueStatus_c : public OzmEC_tc<OzmECEndFindOzmSubObjNameValueStatus_c>
{
public:
  OzmECEndFindOzmSubObjNameValueStatus_c() = default;
  // The end context starts as a copy of the begin context after the begin event has run.
  explicit OzmECEndFindOzmSubObjNameValueStatus_c(const OzmECBeginFindOzmSubObjNameValueStatus_c &rBegin);
  int32_t eStatus = 0;
  OzmString_c cText;
  const OzmSubObjType_c *pDescriptor = nullptr;
  uint32_t nAutoReloadTime = 0;
};

class OzmECFindExplorerNodeData_c : public OzmEC_tc<OzmECFindExplorerNodeData_c, OzmECTwoWay_c>
{
public:
  OzmRL_c cOzmRL;
};

class OzmECSerializeExplorerTableCell_c : public OzmEC_tc<OzmECSerializeExplorerTableCell_c>
{
public:
  OzmNameValuePair_c *pNameValuePair = nullptr; // the row to fill, not owned
};

class OzmECPrepareForFindOzmObjData_c : public OzmEC_tc<OzmECPrepareForFindOzmObjData_c>
{
public:
  int32_t eOzmRLContext = 0; // the view mode of the request being answered
};

// A value-type event: the handlers read the value type, the wanted size and colour and write the icons.
class OzmECGetSubObjIcon_c : public OzmEC_tc<OzmECGetSubObjIcon_c>
{
public:
  int64_t nValue = 0;
  uint16_t eValueType = 0;
  OzmBmp_c cIcon;
  OzmBmp_c cIconOpen;
  uint32_t nWantedBmpSize = 0;
  uint32_t uWantedTransparentColor = 0;
};

// The engine module's registration step of the fixed ids 363 to 371: "OzmSubObjCategory", the contexts
// and their events, then "FindExplorerNodeData" and the five find events of the base context. The
// reverse removes them.
void OzmExplorerEC_RegisterTypes();
void OzmExplorerEC_UnregisterTypes();

// The five find events of the base context (0 while not registered).
uint16_t OzmExplorerEC_GetFindOzmObjDataEvent();
uint16_t OzmExplorerEC_GetFindOzmSubObjDataEvent();
uint16_t OzmExplorerEC_GetFindOzmSubObjCategoryDataEvent();
uint16_t OzmExplorerEC_GetFindFileDataEvent();
uint16_t OzmExplorerEC_GetFindFolderDataEvent();

// The stock icon of a check-mark value (1 to 4), else null.
const OzmBmp_c *OzmExplorerEC_GetCheckmarkIcon(int32_t eCheckmark);

// Delivery operations (the request is pDelivery->pRequest; without one nothing is asked for).
// Children: with bit 0x02 whether any object of the object's strong-reference containers is shown in the
// explorer; with 0x80 a locator of each such child, in member and container order.
void OzmExplorerEC_DeliverChildren(OzmECDeliverExplorerNodeData_c *pDelivery, OzmObj_c *pObj);
// Bit 0x08 the object's type display name, bit 0x10 its type's description.
void OzmExplorerEC_DeliverNameAndToolTip(OzmECDeliverExplorerNodeData_c *pDelivery, const OzmObj_c *pObj);
// The index of the first row with this context (case-sensitive), else of a new heading row with sort
// priority 1000000.
int32_t OzmExplorerEC_FindOrAddHeading(OzmECDeliverExplorerNodeData_c *pDelivery, const char *szContext,
                                       const char *szVisibleName, const OzmObj_c *pObj);
// Rows without indentation whose parent index is 0 or more take the parent's indentation + 1 (1 when the
// parent has none), in list order; every row for view modes 3 and 4, else the first row only.
void OzmExplorerEC_IndentRows(OzmECDeliverExplorerNodeData_c *pDelivery);
