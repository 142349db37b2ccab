// The update catalogue ("_updates.dat"): a damaged catalogue or one without
// a newer version leaves the result empty and the version and notes of an
// earlier check as they were; a catalogue that offers a version names its
// setup, a size in range and a digest or none, and reads the same twice.
#include "fuzz_support.h"

#include "services/byte_files.h"
#include "services/update_check.h"

namespace {

void Preset() {
    Update = UpdateCheckState{};
    Update.UpdateVersionText = "9.99.99";
    Update.UpdateNotes1 = "earlier one";
    Update.UpdateNotes2 = "earlier two";
    Update.UpdateSetupName = "earlier.exe";
    Update.UpdateSetupSize = 77;
    Update.UpdateSetupDigest = "0CC175B9C0F1B6A831C399E269772661";
}

bool IsHexDigest(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = fuzzsupport::Bytes(data, size);
    Preset();
    InputFile in = InputFile::FromBytes(bytes);
    const bool found = ReadUpdateCatalogue(in);
    if (!found) {
        FUZZ_CHECK(Update.UpdateSetupName.empty());
        FUZZ_CHECK(Update.UpdateSetupSize == 0);
        FUZZ_CHECK(Update.UpdateSetupDigest.empty());
        FUZZ_CHECK(Update.UpdateVersionText == "9.99.99");
        FUZZ_CHECK(Update.UpdateNotes1 == "earlier one" && Update.UpdateNotes2 == "earlier two");
        return 0;
    }
    FUZZ_CHECK(!Update.UpdateVersionText.empty());
    FUZZ_CHECK(Update.UpdateSetupName == UpdateBaseName() + "-" + Update.UpdateVersionText + "-setup.exe");
    FUZZ_CHECK(Update.UpdateSetupSize >= 0 && Update.UpdateSetupSize <= MaxSetupBytes);
    FUZZ_CHECK(Update.UpdateSetupDigest.empty() || IsHexDigest(Update.UpdateSetupDigest));
    const UpdateCheckState first = Update;
    Preset();
    InputFile again = InputFile::FromBytes(bytes);
    FUZZ_CHECK(ReadUpdateCatalogue(again));
    FUZZ_CHECK(Update.UpdateSetupName == first.UpdateSetupName && Update.UpdateSetupSize == first.UpdateSetupSize &&
               Update.UpdateSetupDigest == first.UpdateSetupDigest && Update.UpdateNotes1 == first.UpdateNotes1 &&
               Update.UpdateNotes2 == first.UpdateNotes2 && Update.UpdateVersionText == first.UpdateVersionText);
    return 0;
}
