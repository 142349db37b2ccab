#pragma once
#include <string>

namespace testsupport {
// The program folder assembled by the build (executable, assets, fonts).
std::string ProgramDir();
// Folder of committed test fixtures.
std::string FixturesDir();
// A fresh empty folder for one test; removed when the process ends.
std::string MakeTempDir();
// Whole file as bytes; empty when it cannot be read.
std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);
}  // namespace testsupport

namespace testsupport {
// Every view and generator option of the settings at zero (what a design
// model test expects), the others at their start-up values.
void ZeroViewOptions();
}  // namespace testsupport
