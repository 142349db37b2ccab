// The field readers: text lines and length-prefixed fields of any code never
// read past the end; a damaged field raises FileReadError and moves nothing.
#include "fuzz_support.h"

#include <stdexcept>

#include "services/byte_files.h"
#include "services/file_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the order of operations; the rest is the file.
    const uint8_t plan = data[0];
    InputFile f = InputFile::FromBytes(fuzzsupport::Bytes(data + 1, size - 1));
    static const int codes[] = {-3, -1, -2, 0, 1, 7, 300, -10, -20, -100, -1000, -3000};
    for (int step = 0; step < 64 && !f.AtEnd(); ++step) {
        const int64_t at = f.Position();
        const int code = codes[(plan + step) % (sizeof codes / sizeof codes[0])];
        const bool bigEndian = ((plan >> 4) + step) & 1;
        try {
            switch ((plan + step) % 3) {
                case 0: (void)ReadTextLine(f); break;
                case 1:
                    if (code <= -10) SkipField(code, f, bigEndian);
                    else (void)ReadFieldString(code, f, bigEndian);
                    break;
                default: SkipField(code, f, bigEndian); break;
            }
        } catch (const FileReadError&) {
            FUZZ_CHECK(f.Position() >= at);  // never moved back, never past the end
        } catch (const std::invalid_argument&) {
            std::abort();  // the codes used are all valid
        }
        FUZZ_CHECK(f.Position() >= 0 && f.Position() <= f.Size());
    }
    return 0;
}
