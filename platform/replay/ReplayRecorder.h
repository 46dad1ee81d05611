#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EngineModule.h"
#include "platform/replay/ByteWriter.h"
#include "platform/replay/CheckpointRecorder.h"
#include "platform/replay/ReplayCodec.h"
#include "platform/replay/ReplayFormat.h"

namespace platform {

class Engine;

/// Records a run as a replay file while the game plays (see ReplayFormat.h for the layout): the
/// start in the header, then every frame's length and input, the interface buttons it clicked,
/// scene changes and background loads as checks, and a checkpoint of the state every
/// `checkpointInterval` frames; finish() adds the state after the last frame.
///
/// It must be the engine's first module, added before any other (start() checks), so that each
/// frame it sees first what arrived before the frame. Input queued while a frame runs comes
/// from the game itself and is left out: a replay makes it again.
///
/// With a file, finished blocks of frames go to disk as the game runs (a recording cut short by
/// a crash still holds its first part, and is refused as truncated). The whole recording is
/// also kept in memory (some kilobytes a minute), so saveRecent() can write it out at any time.
class ReplayRecorder final : public EngineModule {
public:
    struct Options {
        /// Stream to this file; empty: keep it in memory only.
        std::filesystem::path file;
        /// The scene about to be loaded before the first frame; empty for none.
        std::string startScene;
        /// A play script drives the run: its text and name.
        bool scripted = false;
        std::string scriptName;
        std::string scriptText;
        std::uint32_t checkpointInterval = replay_format::kDefaultCheckpointInterval;
    };

    /// Captures the start (prefs, every registered static, the screen size) from `engine`,
    /// which must have no module yet, and adds the recorder as its first module. Nullptr with
    /// `error` when the file cannot be written or the content cannot be read.
    static ReplayRecorder* start(Engine& engine, const Options& options, std::string& error);

    ~ReplayRecorder() override;

    void beginFrame(Engine& engine) override;
    void endFrame(Engine& engine) override;

    /// Call between frames once the run is over: adds the final state and closes the file.
    /// False with `error` when the file could not be written.
    bool finish(std::string& error);
    /// Writes everything recorded so far into `file` as a complete replay, marked so that a
    /// window shows its last `seconds` (the rest is played through unseen). Between frames.
    bool saveRecent(const std::filesystem::path& file, double seconds, std::string& error);

    std::uint64_t frames() const { return frameCount_; }
    /// Bytes of the recording so far.
    std::size_t size() const;
    bool finished() const { return finished_; }

private:
    explicit ReplayRecorder(Engine& engine) : engine_(engine) {}

    void closeBlock();
    std::vector<std::uint8_t> openBlockSection() const;
    std::vector<std::uint8_t> endSection(CheckpointRecorder& checkpoints, std::uint64_t watchFrom);
    bool writeOut(const std::vector<std::uint8_t>& bytes);

    Engine& engine_;
    ReplayHeader header_;
    ReplayCodec codec_;
    CheckpointRecorder checkpoints_;
    std::vector<std::uint8_t> head_;  // preamble and header section
    std::vector<std::vector<std::uint8_t>> blocks_;
    ByteWriter block_;
    std::uint64_t blockFirst_ = 1;
    std::uint32_t blockCount_ = 0;
    std::vector<double> deltas_;

    std::vector<InputEvent> pending_;
    ReplayFrame frame_;
    bool inFrame_ = false;
    std::uint64_t frameCount_ = 0;
    std::size_t clicksSeen_ = 0;
    std::string sceneName_;
    int sceneIndex_ = -1;
    std::map<std::uint64_t, LoadView> loads_;

    std::filesystem::path file_;
    std::ofstream out_;
    bool writeFailed_ = false;
    bool finished_ = false;
};

}  // namespace platform
