// The tool's second job: finishing spoken lines. See Voice.cpp.
#pragma once

namespace synth {

/// `mp_synth --voice STYLE IN.wav OUT.wav`; returns the process exit code.
int runVoice(int argc, char** argv);

}  // namespace synth
