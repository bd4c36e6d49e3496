#pragma once
// The SEP history file: a text of key=value lines in sections, describing a regular grid of up to six axes
// and naming the binary file that holds its samples. Only the keys after the last section header count; a
// later value of a key replaces an earlier one. Reading never fails: what cannot be read keeps its default.

#include <cstdint>
#include <map>
#include <string>

namespace OzmSep {

constexpr int32_t c_nAxes = 6;

struct SepHeaderRecord
{
  std::string sHistoryPath;
  std::string sBinaryPath;   // "in", as the history gives it
  std::string sDataFormat;   // "data_format"
  int32_t nElementSize = -1; // "esize"; -1 when the history has none
  int32_t an[c_nAxes] = {1, 1, 1, 1, 1, 1};
  double ao[c_nAxes] = {};
  double ad[c_nAxes] = {};
  std::string asLabel[c_nAxes];
};

typedef std::map<std::string, std::string> SepKeyTable;

// Adds the key=value pairs of one line to the table.
void ParseHistoryLine(const std::string &sLine, SepKeyTable &rTable);
// True for a line that heads a new section: its first space is not at its start and follows a ':'.
bool IsSectionHeader(const std::string &sLine);
// The record of a history text; the history path is left empty.
SepHeaderRecord ParseSepHistory(const std::string &sText);
// The record of a history file: the defaults, with the history path set, when it cannot be opened. The
// text ends at the separator 0x0C 0x0C 0x04 before data stored in the same file, and after 64 MiB.
SepHeaderRecord ReadSepHistory(const std::string &sHistoryPath);

// The decimal rules of the record: optional white space and sign, then digits (integers clamped to 32
// bits); 0 when the text does not start with a number.
int32_t TextToInt(const std::string &s);
double TextToDouble(const std::string &s);

} // namespace OzmSep
