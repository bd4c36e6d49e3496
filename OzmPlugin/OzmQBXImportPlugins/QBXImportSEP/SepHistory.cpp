#include "SepHistory.h"

#include "../OzmQBXImportFrame.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>

namespace OzmSep {

namespace {

constexpr int64_t c_nMaxHistorySize = 64 << 20;
constexpr char c_acSeparator[3] = {0x0C, 0x0C, 0x04};

size_t SkipWhiteSpace(const std::string &s)
{
  size_t i = 0;
  while (i < s.size() && isspace((unsigned char)s[i]))
    ++i;
  return i;
}

} // namespace

int32_t TextToInt(const std::string &s)
{
  size_t i = SkipWhiteSpace(s);
  bool isNegative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) isNegative = s[i++] == '-';
  int64_t n = 0;
  for (; i < s.size() && isdigit((unsigned char)s[i]); ++i)
    n = std::min<int64_t>(n * 10 + (s[i] - '0'), (int64_t)std::numeric_limits<int32_t>::max() + 1);
  n = isNegative ? -n : n;
  return (int32_t)std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max());
}

double TextToDouble(const std::string &s)
{
  size_t i = SkipWhiteSpace(s);
  if (i < s.size() && s[i] == '+') ++i;
  const size_t nDigit = i < s.size() && s[i] == '-' ? i + 1 : i;
  if (nDigit >= s.size() || !(isdigit((unsigned char)s[nDigit]) || s[nDigit] == '.'))
    return 0.0; // no inf, nan
  double r = 0.0;
  const std::from_chars_result oResult = std::from_chars(s.data() + i, s.data() + s.size(), r);
  return oResult.ec == std::errc() ? r : 0.0;
}

bool IsSectionHeader(const std::string &sLine)
{
  const size_t nSpace = sLine.find(' ');
  return nSpace != std::string::npos && nSpace > 0 && sLine[nSpace - 1] == ':';
}

void ParseHistoryLine(const std::string &sLine, SepKeyTable &rTable)
{
  std::string sRest = sLine;
  for (size_t q; (q = sRest.find('=')) != std::string::npos;) {
    // The key starts after the last space before the '=', else after the last tab, else at the start.
    size_t nKeyStart = 0;
    const size_t nSpace = q ? sRest.rfind(' ', q - 1) : std::string::npos;
    const size_t nTab = q ? sRest.rfind('\t', q - 1) : std::string::npos;
    if (nSpace != std::string::npos)
      nKeyStart = nSpace + 1;
    else if (nTab != std::string::npos)
      nKeyStart = nTab + 1;
    std::string sKey = sRest.substr(nKeyStart, q - nKeyStart);
    std::string sValue;
    if (q + 1 < sRest.size() && sRest[q + 1] == '"') {
      const size_t nClose = sRest.find('"', q + 2);
      if (nClose == std::string::npos) {
        rTable[sKey] = sRest.substr(q + 2);
        return;
      }
      sValue = sRest.substr(q + 2, nClose - q - 2);
      sRest = sRest.substr(nClose);
    } else {
      const size_t nEnd = sRest.find(' ', q + 1);
      sValue = sRest.substr(q + 1, nEnd == std::string::npos ? std::string::npos : nEnd - q - 1);
      sRest = nEnd == std::string::npos ? std::string() : sRest.substr(nEnd);
    }
    rTable[std::move(sKey)] = std::move(sValue);
  }
}

SepHeaderRecord ParseSepHistory(const std::string &sText)
{
  SepKeyTable oTable;
  for (size_t nStart = 0; nStart < sText.size();) {
    size_t nEnd = sText.find('\n', nStart);
    if (nEnd == std::string::npos) nEnd = sText.size();
    const std::string sLine = sText.substr(nStart, nEnd - nStart);
    nStart = nEnd + 1;
    if (IsSectionHeader(sLine))
      oTable.clear();
    else if (sLine.find('=') != std::string::npos)
      ParseHistoryLine(sLine, oTable);
  }
  SepHeaderRecord oRecord;
  auto Find = [&](const std::string &sKey) -> const std::string * {
    const auto it = oTable.find(sKey);
    return it == oTable.end() ? nullptr : &it->second;
  };
  if (const std::string *p = Find("in")) oRecord.sBinaryPath = *p;
  if (const std::string *p = Find("data_format")) oRecord.sDataFormat = *p;
  if (const std::string *p = Find("esize")) oRecord.nElementSize = TextToInt(*p);
  for (int32_t i = 0; i < c_nAxes; ++i) {
    const std::string sAxis = std::to_string(i + 1);
    if (const std::string *p = Find("n" + sAxis)) {
      const int32_t n = TextToInt(*p);
      oRecord.an[i] = n > 0 ? n : 1;
    }
    if (const std::string *p = Find("o" + sAxis)) oRecord.ao[i] = TextToDouble(*p);
    if (const std::string *p = Find("d" + sAxis)) oRecord.ad[i] = TextToDouble(*p);
    if (const std::string *p = Find("label" + sAxis)) oRecord.asLabel[i] = *p;
  }
  return oRecord;
}

SepHeaderRecord ReadSepHistory(const std::string &sHistoryPath)
{
  std::string sText;
  OzmQBXImport::InputFile oFile;
  if (oFile.Open(sHistoryPath)) {
    const int64_t nSize = std::min<int64_t>(std::max<int64_t>(oFile.Size(), 0), c_nMaxHistorySize);
    sText.resize((size_t)nSize);
    int64_t nRead = 0;
    // A file that shrinks meanwhile is read as far as it goes.
    for (const int64_t nPiece = 1 << 20; nRead < nSize;) {
      const int64_t n = std::min(nPiece, nSize - nRead);
      if (!oFile.ReadAt(nRead, sText.data() + nRead, n)) break;
      nRead += n;
    }
    sText.resize((size_t)nRead);
    const size_t nSeparator = sText.find(std::string(c_acSeparator, sizeof c_acSeparator));
    if (nSeparator != std::string::npos) sText.resize(nSeparator);
  }
  SepHeaderRecord oRecord = ParseSepHistory(sText);
  oRecord.sHistoryPath = sHistoryPath;
  return oRecord;
}

} // namespace OzmSep
