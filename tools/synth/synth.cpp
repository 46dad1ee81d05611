// mp_synth: renders the game's sound clips from code, so that the audio in content/audio can be
// rebuilt, tweaked and reviewed like any other source instead of being an opaque binary.
//
//   mp_synth OUT_DIR [clip...]                  (default: every clip; --help lists them)
//   mp_synth --voice room|radio IN.wav OUT.wav  finishes a spoken line (tools/voices)
//
// Output is deterministic: all noise comes from seeded generators, so two runs give
// byte-identical files and a regenerated clip only shows up in a diff when its recipe changed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Dsp.h"
#include "Recipes.h"
#include "Track.h"
#include "Voice.h"
#include "WavWriter.h"

namespace synth {
namespace {

/// Half the rate, through a windowed-sinc low-pass that keeps everything below about 9.5 kHz and
/// removes what would fold back above 11 kHz. A loop is filtered around its seam, so it still
/// repeats without a step.
std::vector<double> halveRate(const Track& track) {
    constexpr int kTaps = 127;
    constexpr int kCentre = kTaps / 2;
    constexpr double kCutoff = 10300.0 / kSr;  // cycles per input sample
    double taps[kTaps];
    double sum = 0.0;
    for (int j = 0; j < kTaps; ++j) {
        double n = j - kCentre;
        double sinc = n == 0 ? 2.0 * kCutoff : std::sin(2.0 * kPi * kCutoff * n) / (kPi * n);
        double w = 0.42 - 0.5 * std::cos(2.0 * kPi * j / (kTaps - 1)) +
                   0.08 * std::cos(4.0 * kPi * j / (kTaps - 1));
        taps[j] = sinc * w;
        sum += taps[j];
    }
    const std::vector<double>& x = track.samples();
    const auto n = static_cast<int64_t>(x.size());
    // A one-shot keeps its filter tail; a loop has an even length so the seam lands on a sample.
    const int64_t outFrames = track.loops() ? n / 2 : (n + kCentre + 1) / 2;
    std::vector<double> y(static_cast<size_t>(outFrames), 0.0);
    for (int64_t k = 0; k < outFrames; ++k) {
        double acc = 0.0;
        for (int j = 0; j < kTaps; ++j) {
            int64_t at = 2 * k + j - kCentre;
            if (track.loops()) {
                at = ((at % n) + n) % n;
            } else if (at < 0 || at >= n) {
                continue;
            }
            acc += taps[j] * x[static_cast<size_t>(at)];
        }
        y[static_cast<size_t>(k)] = acc / sum;
    }
    return y;
}

/// Brings the track to `rate`, removes DC and scales to the target peak, then converts to 16-bit.
/// For a loop the mean is simply subtracted (a constant keeps the seam intact). For a one-shot
/// the correction is shaped by a window that is zero at both ends, so the clip still starts and
/// ends on silence and the mixer never hears a step when it starts or stops it.
std::vector<int16_t> master(const Track& track, int rate, double peakDb) {
    std::vector<double> x = rate == kSampleRate ? track.samples() : halveRate(track);
    if (!track.loops()) {
        // A few milliseconds of true silence at the end, for decoders that skip the last block.
        x.resize(x.size() + static_cast<size_t>(std::lround(0.004 * rate)), 0.0);
    }
    const auto n = static_cast<double>(x.size());
    double mean = 0.0;
    for (double v : x) {
        mean += v;
    }
    mean /= n;
    if (track.loops()) {
        for (double& v : x) {
            v -= mean;
        }
    } else {
        std::vector<double> window(x.size());
        double windowSum = 0.0;
        for (size_t i = 0; i < x.size(); ++i) {
            double s = std::sin(kPi * static_cast<double>(i) / (n - 1.0));
            window[i] = s * s;
            windowSum += window[i];
        }
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] -= mean * n * window[i] / windowSum;
        }
    }
    scaleToPeak(x, std::pow(10.0, peakDb / 20.0));
    std::vector<int16_t> pcm(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        long q = std::lround(x[i] * 32767.0);
        pcm[i] = static_cast<int16_t>(std::clamp(q, -32767L, 32767L));
    }
    return pcm;
}

const std::vector<ClipRecipe>& recipes() {
    static const std::vector<ClipRecipe> all = [] {
        std::vector<ClipRecipe> list;
        addInterfaceRecipes(list);
        addMusicRecipes(list);
        addCombatRecipes(list);
        addVehicleRecipes(list);
        return list;
    }();
    return all;
}

void printUsage(std::FILE* to) {
    std::fprintf(to, "usage: mp_synth OUT_DIR [clip...]\n  clips:");
    for (const ClipRecipe& r : recipes()) {
        std::fprintf(to, " %.*s", static_cast<int>(r.name.size()), r.name.data());
    }
    std::fprintf(to, " (default: all)\n       mp_synth --voice room|radio IN.wav OUT.wav\n");
}

int run(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--voice") {
        return runVoice(argc, argv);
    }
    if (argc >= 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        printUsage(stdout);
        return 0;
    }
    if (argc < 2 || argv[1][0] == '\0') {
        printUsage(stderr);
        return 1;
    }
    const std::filesystem::path outDir = argv[1];

    // Check every name before writing anything, so a typo does not leave half a set behind.
    std::vector<const ClipRecipe*> chosen;
    for (int i = 2; i < argc; ++i) {
        std::string_view name = argv[i];
        if (name.ends_with(".wav")) {
            name.remove_suffix(4);
        }
        auto found = std::find_if(recipes().begin(), recipes().end(),
                                  [&](const ClipRecipe& r) { return r.name == name; });
        if (found == recipes().end()) {
            std::fprintf(stderr, "SYNTH: unknown clip \"%s\"\n", argv[i]);
            printUsage(stderr);
            return 1;
        }
        if (std::find(chosen.begin(), chosen.end(), &*found) == chosen.end()) {
            chosen.push_back(&*found);
        }
    }
    if (chosen.empty()) {
        for (const ClipRecipe& r : recipes()) {
            chosen.push_back(&r);
        }
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec || !std::filesystem::is_directory(outDir)) {
        std::fprintf(stderr, "SYNTH: cannot use output folder %s: %s\n", outDir.string().c_str(),
                     ec ? ec.message().c_str() : "not a folder");
        return 1;
    }

    for (const ClipRecipe* recipe : chosen) {
        const std::vector<int16_t> pcm = master(recipe->make(), recipe->rate, recipe->peakDb);
        const std::filesystem::path path = outDir / (std::string(recipe->name) + ".wav");
        std::string error;
        if (!writeFileAtomically(path, encodeWav16(pcm, static_cast<uint32_t>(recipe->rate), 1),
                                 error)) {
            std::fprintf(stderr, "SYNTH: %s\n", error.c_str());
            return 1;
        }
        int peak = 0;
        for (int16_t s : pcm) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        std::printf("SYNTH: wrote %s (%.3f s, %d Hz mono 16-bit, peak %.2f dBFS)\n",
                    path.string().c_str(), static_cast<double>(pcm.size()) / recipe->rate,
                    recipe->rate, 20.0 * std::log10(static_cast<double>(peak) / 32768.0));
    }
    return 0;
}

}  // namespace
}  // namespace synth

int main(int argc, char** argv) {
    return synth::run(argc, argv);
}
