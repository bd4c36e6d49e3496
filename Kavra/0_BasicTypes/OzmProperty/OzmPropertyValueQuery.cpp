#include "0_BasicTypes/OzmProperty/OzmPropertyValueQuery.h"

#include <algorithm>
#include <cstddef>

#include "0_BasicTypes/OzmProperty/OzmProperty.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

typedef OzmPropertyQueryResponse_c Query_c;
constexpr int32_t c_nMarker = Query_c::c_nNotRequested;

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  Query_c *q = dynamic_cast<Query_c *>(pObj);
  if (!q) return;
  q->RequestValueAsDouble = c_nMarker;
  q->RequestValuesAsDouble[0] = c_nMarker;
  q->RequestValuesAsDouble[1] = c_nMarker;
  q->RequestValuesAsDoubleDirect = 0;
  for (double &r : q->arReplyValue)
    r = 0.0;
}

// The checks of the requested indexes; only the first failing test of each request reports.
void OnCheck(OzmObj_c *pObj, OzmEC_c *)
{
  Query_c *q = dynamic_cast<Query_c *>(pObj);
  if (!q || q->oTargetObject == -1) return;
  const OzmProperty_c *p = OzmProperty_Cast(OzmObj_GetOzmObjByID(q->oTargetObject));
  if (!p) return;
  const bool isDirect = q->RequestValuesAsDoubleDirect != 0;
  if (q->RequestValueAsDouble != c_nMarker) {
    const int32_t e = q->RequestValueAsDouble;
    if (e < 0)
      OzmObj_AddErrorMessageString("Illegal (negative) index sent to GetValueAsDouble()");
    else if (isDirect && e >= p->nInternalElementCount)
      OzmObj_AddErrorMessageString("Illegal (too high) index sent to GetValueAsDoubleDirect()");
    else if (!isDirect && e >= p->nLogicalSize)
      OzmObj_AddErrorMessageString("Illegal (too high) index sent to GetValueAsDouble()");
  }
  if (q->RequestValuesAsDouble[0] != c_nMarker && q->RequestValuesAsDouble[1] != c_nMarker) {
    const int64_t s = q->RequestValuesAsDouble[0], n = q->RequestValuesAsDouble[1];
    if (s < 0)
      OzmObj_AddErrorMessageString("Illegal (negative) index sent to GetValuesAsDouble()");
    else if (isDirect && s + n > p->nInternalElementCount)
      OzmObj_AddErrorMessageString("Illegal (too high) index sent to GetValuesAsDoubleDirect()");
    else if (!isDirect && s + n > p->nLogicalSize)
      OzmObj_AddErrorMessageString("Trying to read double values beyond the end of the property");
    else if (n < 0)
      OzmObj_AddErrorMessageString("Trying to read a negative number of items from property");
  }
}

void OnAnswer(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmProperty_c *p = OzmProperty_Cast(pObj);
  Query_c *q = dynamic_cast<Query_c *>(pContext);
  if (p && q) p->AnswerValueQuery(q);
}

// Reads elements of one property: the values pinned once, logical elements mapped through the inverse map.
class Reader_c
{
public:
  Reader_c(const OzmProperty_c &rProperty, bool isDirect)
      : m_r(rProperty.GetPropertyData()), m_lcPins(__FILE__, __LINE__),
        m_rNoValue(m_r.GetUndefinedValueAsDouble()), m_nComponents(m_r.GetComponentCount()),
        m_nStored(m_r.GetCount())
  {
    m_pData = OzmPropertyData_c::LockData(&m_r, m_lcPins);
    if (!isDirect && rProperty.HasActiveElementSet()) {
      m_isMapped = true;
      // The set's class may rebuild its tables on any call: the pointer is taken last, and nothing asks
      // the set again while it is in use.
      m_nInverse = rProperty.GetActiveElementInverseMapSize();
      m_pnInverse = m_nInverse > 0 ? rProperty.GetActiveElementInverseMap() : nullptr;
      if (!m_pnInverse) m_nInverse = 0;
    }
  }
  double Read(int64_t e, int32_t c) const
  {
    if (m_isMapped) {
      if (e < 0 || e >= m_nInverse) return m_rNoValue;
      e = m_pnInverse[e];
    }
    if (e < 0 || e >= m_nStored || !m_pData) return m_rNoValue;
    bool isUndefined = false;
    return m_r.GetValueR64(&isUndefined, m_pData, e * m_nComponents + c);
  }

  // Elements s to s + n - 1 without a map in one typed pass, the ones outside the stored elements as the
  // undefined value; false for Bool and mapped reads, which go value by value.
  bool ReadRun(double *pr, int64_t s, int64_t n) const
  {
    if (m_isMapped || !m_pData || m_r.GetType() == eOzmPropertyTypeBool) return false;
    const int64_t nBegin = std::clamp<int64_t>(s, 0, m_nStored),
                  nEnd = std::clamp<int64_t>(s + n, nBegin, m_nStored);
    const int64_t c = m_nComponents;
    for (int64_t k = s; k < nBegin && k < s + n; ++k)
      for (int64_t i = 0; i < c; ++i)
        pr[(k - s) * c + i] = m_rNoValue;
    double *prRun = pr + (nBegin - s) * c;
    const int64_t nValues = (nEnd - nBegin) * c;
    switch (m_r.GetType()) {
    case eOzmPropertyTypeUInt8:
      Convert(prRun, (const uint8_t *)m_pData + nBegin * c, nValues);
      break;
    case eOzmPropertyTypeUInt16:
      Convert(prRun, (const uint16_t *)m_pData + nBegin * c, nValues);
      break;
    case eOzmPropertyTypeUInt32:
      Convert(prRun, (const uint32_t *)m_pData + nBegin * c, nValues);
      break;
    case eOzmPropertyTypeUInt64:
      Convert(prRun, (const uint64_t *)m_pData + nBegin * c, nValues);
      break;
    case eOzmPropertyTypeInt8:
      Convert(prRun, (const int8_t *)m_pData + nBegin * c, nValues);
      break;
    case eOzmPropertyTypeInt16:
      Convert(prRun, (const int16_t *)m_pData + nBegin * c, nValues);
      break;
    case eOzmPropertyTypeInt32:
      Convert(prRun, (const int32_t *)m_pData + nBegin * c, nValues);
      break;
    case eOzmPropertyTypeInt64:
      Convert(prRun, (const int64_t *)m_pData + nBegin * c, nValues);
      break;
    case eOzmPropertyTypeFloat:
      Convert(prRun, (const float *)m_pData + nBegin * c, nValues);
      break;
    default:
      Convert(prRun, (const double *)m_pData + nBegin * c, nValues);
      break;
    }
    for (int64_t k = std::max(nEnd, s); k < s + n; ++k)
      for (int64_t i = 0; i < c; ++i)
        pr[(k - s) * c + i] = m_rNoValue;
    return true;
  }

private:
  // Every type's stored value reads as itself: the types' ranges are their own.
  template <typename T> static void Convert(double *pr, const T *p, int64_t n)
  {
#pragma omp simd
    for (int64_t i = 0; i < n; ++i)
      pr[i] = (double)p[i];
  }

  const OzmPropertyData_c &m_r;
  OzmBLOBDataPinList m_lcPins;
  const void *m_pData = nullptr;
  double m_rNoValue;
  int32_t m_nComponents;
  int64_t m_nStored;
  bool m_isMapped = false;
  const int32_t *m_pnInverse = nullptr;
  int64_t m_nInverse = 0;
};

} // namespace

double OzmProperty_c::ReadComponentAsDouble(int64_t nElement, int32_t nComponent, bool isDirect) const
{
  return Reader_c(*this, isDirect).Read(nElement, nComponent);
}

void OzmProperty_c::AnswerValueQuery(OzmPropertyQueryResponse_c *q)
{
  const int32_t c = cPropertyData.GetComponentCount();
  const bool isDirect = q->RequestValuesAsDoubleDirect != 0;
  if (q->RequestValueAsDouble != c_nMarker) {
    const Reader_c oReader(*this, isDirect);
    for (int32_t i = 0; i < c && i < 4; ++i)
      q->arReplyValue[i] = oReader.Read(q->RequestValueAsDouble, i);
    q->RequestValueAsDouble = c_nMarker;
    q->RequestValuesAsDoubleDirect = 0;
  }
  if (q->RequestValuesAsDouble[0] != c_nMarker && q->RequestValuesAsDouble[1] != c_nMarker) {
    const int64_t s = q->RequestValuesAsDouble[0];
    const int32_t n = q->RequestValuesAsDouble[1] > 0 ? q->RequestValuesAsDouble[1] : 0;
    const Reader_c oReader(*this, isDirect);
    // Element k of the list for c components takes components 0 to c - 1 of element s + k.
    auto Fill = [&](auto &rList) {
      rList.RemoveAll();
      if (n > 0) rList.AddRange(n);
      double *pr = reinterpret_cast<double *>(rList.GetData());
      if (!oReader.ReadRun(pr, s, n))
        for (int64_t k = 0; k < n; ++k)
          for (int32_t i = 0; i < c; ++i)
            pr[k * c + i] = oReader.Read(s + k, i);
    };
    switch (c) {
    case 1:
      Fill(q->lcReplyValuesAsR64);
      break;
    case 2:
      Fill(q->lcReplyValuesAsR64x2);
      break;
    case 3:
      Fill(q->lcReplyValuesAsR64x3);
      break;
    default:
      Fill(q->lcReplyValuesAsR64x4);
      break;
    }
    q->RequestValuesAsDouble[0] = c_nMarker;
    q->RequestValuesAsDouble[1] = c_nMarker;
    q->RequestValuesAsDoubleDirect = 0;
  }
}

void OzmPropertyQueryResponse_RegisterType()
{
  Query_c::RegisterClass("PropertyQueryResponse",
                         "This event is triggered on an object to perform a query operation.");
  struct Function_s
  {
    const char *szName;
    const char *szArgumentType;
    int32_t nArgument;
    const char *szArgument;
    const char *szResultType;
    int32_t nResult;
    const char *szResult;
  };
  const int32_t nSingle = (int32_t)offsetof(Query_c, RequestValueAsDouble);
  const int32_t nRange = (int32_t)offsetof(Query_c, RequestValuesAsDouble);
  const int32_t nValue = (int32_t)offsetof(Query_c, arReplyValue);
  const Function_s aFunctions[] = {
      {"RequestValueAsDouble", "I32", nSingle, "RequestValueAsDouble", "R64", nValue, "ReplyAsDouble"},
      {"RequestValueAsDoubleVector2", "I32", nSingle, "RequestValueAsDouble", "R64x2", nValue,
       "ReplyAsDoubleVector2"},
      {"RequestValueAsDoubleVector3", "I32", nSingle, "RequestValueAsDouble", "R64x3", nValue,
       "ReplyAsDoubleVector3"},
      {"RequestValueAsDoubleVector4", "I32", nSingle, "RequestValueAsDouble", "R64x4", nValue,
       "ReplyAsDoubleVector4"},
      {"RequestValuesAsDouble", "N32x2", nRange, "RequestValuesAsDouble", "OzmR64GrowingList",
       (int32_t)offsetof(Query_c, lcReplyValuesAsR64), "ReplyAsDouble"},
      {"RequestValuesAsDoubleVector2", "N32x2", nRange, "RequestValuesAsDouble", "OzmR64x2GrowingList",
       (int32_t)offsetof(Query_c, lcReplyValuesAsR64x2), "ReplyAsDoubleVector2"},
      {"RequestValuesAsDoubleVector3", "N32x2", nRange, "RequestValuesAsDouble", "OzmR64x3GrowingList",
       (int32_t)offsetof(Query_c, lcReplyValuesAsR64x3), "ReplyAsDoubleVector3"},
      {"RequestValuesAsDoubleVector4", "N32x2", nRange, "RequestValuesAsDouble", "OzmR64x4GrowingList",
       (int32_t)offsetof(Query_c, lcReplyValuesAsR64x4), "ReplyAsDoubleVector4"},
  };
  {
    QueryResponseFunctions_c oFunctions("PropertyQueryResponse", "OzmProperty");
    for (const Function_s &f : aFunctions) {
      oFunctions.AddFunction(f.szName, "");
      oFunctions.AddArgument("BOOL", (int64_t)offsetof(Query_c, RequestValuesAsDoubleDirect),
                             "RequestValuesAsDoubleDirect", "", 0, nullptr);
      oFunctions.AddArgument(f.szArgumentType, f.nArgument, f.szArgument, "", 0, nullptr);
      oFunctions.SetResult(f.szResultType, f.nResult, f.szResult, "", 0, nullptr);
    }
  }
  const uint16_t uQuery = Query_c::GetStaticOzmObjType();
  OzmObjType_SetEventHandlerByID(uQuery, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uQuery, OzmECUpdateInternalData_c::GetEventType(), &OnCheck);
}

void OzmPropertyQueryResponse_UnregisterType()
{
  Query_c::UnregisterClass();
}

void OzmProperty_RegisterQueryHandler()
{
  OzmPropertyQueryResponse_RegisterType();
  OzmObjType_SetEventHandlerByID(OzmProperty_GetTypeID(), Query_c::GetEventType(), &OnAnswer);
}
