// The progress file that --import-progress reads: whatever it accepts writes back to the same
// values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/store/ProgressFile.h"

// Parses the bytes, formats the values and parses that text again; a trap reports any broken rule
// to the fuzzer as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::ProgressFile::Values values;
    std::string error;
    if (!platform::ProgressFile::parse("fuzz.json", text, values, error)) {
        // A refusal must give a reason and leave no half-read values behind.
        if (error.empty() || !values.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    platform::ProgressFile::Values again;
    // The values are compared, not the text, so input laid out differently from format's output
    // still passes.
    if (!platform::ProgressFile::parse("again.json", platform::ProgressFile::format(values), again,
                                       error) ||
        again != values) {
        __builtin_trap();
    }
    return 0;
}
