// Runs the G-code reader's fuzz entry point over its kept seed corpus and
// the cuts of each seed, so each test run exercises it briefly.
#include "CorpusReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(GCodeReaderFuzzReplay, SeedCorpusAndItsCutsRunClean)
{
    testing::internal::CaptureStderr(); // the reader's diagnostic lines
    const size_t runs = fuzzreplay::replayCorpus("gcode_reader", LLVMFuzzerTestOneInput, 8);
    testing::internal::GetCapturedStderr();
    EXPECT_GT(runs, 100u);
}
