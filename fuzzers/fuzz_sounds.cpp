// Sound files (RIFF WAVE): any content parses or is refused; a parsed sound
// holds no more samples than the file did.
#include "fuzz_support.h"

#include "platform/desktop_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveData wave;
    if (!ParseWave(fuzzsupport::Bytes(data, size), wave)) return 0;
    FUZZ_CHECK(wave.Samples.size() <= size);
    FUZZ_CHECK(wave.Channels > 0 && wave.SampleRate > 0);
    FUZZ_CHECK(wave.BitsPerSample == 8 || wave.BitsPerSample == 16);
    (void)wave.Seconds();
    return 0;
}
