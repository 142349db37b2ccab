#pragma once
#include <set>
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
// The names in folder dir, without "." and ".."; empty when it cannot be read.
std::set<std::string> FolderNames(const std::string& dir);
// A copy of a font file whose family oldFamily is renamed newFamily (of the
// same length: the name table's strings are patched in place, in both of
// their encodings), written as folder/fileName. Gives a face no system has
// installed, with the outlines of the original. "" when the names differ in
// length or the file does not hold oldFamily.
std::string RenamedFontCopy(const std::string& fontFile, const std::string& oldFamily, const std::string& folder,
                            const std::string& fileName, const std::string& newFamily);
}  // namespace testsupport

namespace testsupport {
// Every view and generator option of the settings at zero (what a design
// model test expects), the others at their start-up values.
void ZeroViewOptions();
}  // namespace testsupport
