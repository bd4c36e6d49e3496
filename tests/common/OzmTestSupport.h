#pragma once
// Helpers shared by the test programs. Every test process runs with its own temporary work folder
// (KAVRA3_WORK), made by the test main before any test starts and removed afterwards.

#include <string>
#include <vector>

namespace OzmTest {

// The process's temporary work folder (absolute, no trailing '/').
const std::string &WorkFolder();

// A fresh empty folder below the work folder.
std::string MakeTempFolder(const char *szName);

std::string ReadFile(const std::string &sPath);
void WriteFile(const std::string &sPath, const std::string &sContents);

// Path of a committed fixture in tests/data.
std::string DataPath(const char *szRelative);

// The engine's fixed type names by id, from tests/data/registry/EngineTypeIds.txt.
std::vector<std::string> EngineTypeNames();

// The text with every byte outside printable ASCII written as \xNN, for failure messages.
std::string Printable(const std::string &s);

} // namespace OzmTest
