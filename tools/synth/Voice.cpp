// Finishing for spoken lines (tools/voices renders them with a speech synthesiser): trims the
// silence around the words, takes out rumble and DC, places the voice in its scene and levels it
// like the rest of the set. Deterministic, like the clips: the same input gives the same file.
#include "Voice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "Dsp.h"
#include "WavReader.h"
#include "WavWriter.h"

namespace synth {
namespace {

/// Drops all but `before` / `after` seconds of the quiet around the words.
std::vector<double> trimSilence(const std::vector<double>& x, double rate, double before,
                                double after) {
    constexpr double kThreshold = 0.01;  // -40 dBFS: below the breath of any line
    auto loud = [&](double v) { return std::abs(v) > kThreshold; };
    auto first = std::find_if(x.begin(), x.end(), loud);
    if (first == x.end()) {
        return {};
    }
    auto last = std::find_if(x.rbegin(), x.rend(), loud).base();
    const auto from = std::max<std::ptrdiff_t>(0, (first - x.begin()) - std::lround(before * rate));
    const auto to = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(x.size()),
                                             (last - x.begin()) + std::lround(after * rate));
    return {x.begin() + from, x.begin() + to};
}

/// The interrogation room: a little early reflection, no more, so every word stays clear.
std::vector<double> room(std::vector<double> x, double rate) {
    x.resize(x.size() + static_cast<size_t>(0.25 * rate), 0.0);
    Reverb reverb(0.2, 0.6);
    Svf presence;
    for (double& v : x) {
        // A slight lift around 3 kHz brings a synthetic voice forward in the mix.
        double lift = presence.bandPass(v, 3000.0, 0.8, rate);
        v = v + 0.25 * lift + 0.1 * reverb.process(v);
    }
    return x;
}

/// The dispatcher's radio: a narrow, driven band with static under it, a burst of squelch as the
/// key opens and closes, and the short end-of-message beep.
std::vector<double> radio(const std::vector<double>& speech, double rate) {
    const auto openFrames = static_cast<size_t>(0.09 * rate);
    const auto closeFrames = static_cast<size_t>(0.16 * rate);
    std::vector<double> x(openFrames + speech.size() + closeFrames, 0.0);
    std::copy(speech.begin(), speech.end(), x.begin() + static_cast<std::ptrdiff_t>(openFrames));
    Svf hp1;
    Svf hp2;
    Svf lp1;
    Svf lp2;
    for (double& v : x) {
        v = hp2.highPass(hp1.highPass(v, 380.0, 0.7, rate), 380.0, 0.7, rate);
        v = lp2.lowPass(lp1.lowPass(v, 3000.0, 0.7, rate), 3000.0, 0.7, rate);
        v = std::tanh(3.0 * v) / std::tanh(3.0);
    }
    Rng noise(0x5A0E1C01);
    Svf hissBand;
    const double total = static_cast<double>(x.size()) / rate;
    const double speechStart = static_cast<double>(openFrames) / rate;
    const double speechEnd = static_cast<double>(openFrames + speech.size()) / rate;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double hiss = hissBand.bandPass(noise.bipolar(), 2000.0, 0.5, rate);
        // Squelch: loud static while the channel opens and as it closes, a faint bed between.
        double open = 1.0 - smoothRamp((t - 0.05) / 0.03);
        double close = smoothRamp((t - speechEnd - 0.02) / 0.01) *
                       (1.0 - smoothRamp((t - total + 0.03) / 0.02));
        double bed = smoothRamp((t - speechStart + 0.04) / 0.02) *
                     (1.0 - smoothRamp((t - speechEnd - 0.02) / 0.01));
        double level = 0.25 * std::max(open, close) + 0.025 * bed;
        x[i] += level * smoothRamp(t / 0.004) * hiss;
    }
    // The beep: 60 ms at 1.2 kHz just after the last word.
    const auto beepAt = static_cast<size_t>((speechEnd + 0.01) * rate);
    for (size_t i = 0; i < static_cast<size_t>(0.06 * rate) && beepAt + i < x.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double env = smoothRamp(t / 0.004) * (1.0 - smoothRamp((t - 0.052) / 0.008));
        x[beepAt + i] += 0.3 * env * std::sin(2.0 * kPi * 1200.0 * t);
    }
    return x;
}

/// Evens out the loudest syllables with a gentle saturation, removes DC, softens the edges to
/// silence and brings the peak to -3 dBFS.
std::vector<int16_t> finish(std::vector<double> x, double rate) {
    double peak = 0.0;
    for (double v : x) {
        peak = std::max(peak, std::abs(v));
    }
    if (peak <= 0.0) {
        return std::vector<int16_t>(x.size(), 0);
    }
    for (double& v : x) {
        v = std::tanh(1.5 * v / peak);
    }
    // After the saturation, which can leave a little DC of its own: a sin² window averages 1/2,
    // so twice the mean under it takes the mean out and leaves both ends untouched.
    const auto n = static_cast<double>(x.size());
    double mean = 0.0;
    for (double v : x) {
        mean += v;
    }
    mean /= n;
    for (size_t i = 0; i < x.size(); ++i) {
        double s = std::sin(kPi * static_cast<double>(i) / (n - 1.0));
        x[i] -= 2.0 * mean * s * s;
    }
    const auto edge = std::min(static_cast<size_t>(0.005 * rate), x.size() / 2);
    for (size_t i = 0; i < edge; ++i) {
        double g = smoothRamp(static_cast<double>(i) / static_cast<double>(edge));
        x[i] *= g;
        x[x.size() - 1 - i] *= g;
    }
    peak = 0.0;
    for (double v : x) {
        peak = std::max(peak, std::abs(v));
    }
    const double scale = std::pow(10.0, -3.0 / 20.0) * 32767.0 / peak;
    std::vector<int16_t> pcm(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        pcm[i] = static_cast<int16_t>(std::clamp(std::lround(scale * x[i]), -32767L, 32767L));
    }
    return pcm;
}

}  // namespace

int runVoice(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: mp_synth --voice room|radio IN.wav OUT.wav\n");
        return 1;
    }
    const std::string_view style = argv[2];
    if (style != "room" && style != "radio") {
        std::fprintf(stderr, "SYNTH: unknown voice style \"%s\" (room or radio)\n", argv[2]);
        return 1;
    }
    WavData in;
    std::string error;
    if (!readWav16(argv[3], in, error)) {
        std::fprintf(stderr, "SYNTH: %s\n", error.c_str());
        return 1;
    }
    const double rate = in.sampleRate;
    std::vector<double> x = trimSilence(in.samples, rate, 0.03, 0.08);
    if (x.empty()) {
        std::fprintf(stderr, "SYNTH: %s holds only silence\n", argv[3]);
        return 1;
    }
    Svf rumble;
    for (double& v : x) {
        v = rumble.highPass(v, 90.0, 0.7, rate);
    }
    x = style == "room" ? room(std::move(x), rate) : radio(x, rate);
    const std::vector<int16_t> pcm = finish(std::move(x), rate);
    if (!writeFileAtomically(argv[4], encodeWav16(pcm, in.sampleRate, 1), error)) {
        std::fprintf(stderr, "SYNTH: %s\n", error.c_str());
        return 1;
    }
    std::printf("SYNTH: wrote %s (%.3f s, %u Hz mono 16-bit, %s)\n", argv[4],
                static_cast<double>(pcm.size()) / rate, in.sampleRate, argv[2]);
    return 0;
}

}  // namespace synth
