/*
 * Records a running engine from inside, as a module. A tap on the input and a filter on background
 * loads gather what happens; beginFrame opens a frame and endFrame completes and encodes it into
 * the open block. Full blocks become sections that are kept in memory and, when a file was given,
 * written out at once. Since the blocks stay in memory, saveRecent can put together a complete
 * replay while the recording goes on. finish closes the last block, adds the end and removes the
 * hooks.
 */
#include "platform/replay/ReplayRecorder.h"

#include <ctime>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/replay/BuildInfo.h"
#include "platform/replay/ContentFingerprint.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/StartState.h"
#include "platform/replay/StateSnapshot.h"
#include "platform/ui/UiModule.h"

namespace platform {

ReplayRecorder* ReplayRecorder::start(Engine& engine, const Options& options, std::string& error) {
    if (!engine.modules().empty()) {
        error = "the recorder must be the engine's first module";
        return nullptr;
    }
    ContentFingerprint content;
    if (!ContentFingerprint::compute(engine.contentDir(), content, error)) {
        return nullptr;
    }
    std::unique_ptr<ReplayRecorder> r(new ReplayRecorder(engine));
    ReplayHeader& h = r->header_;
    const BuildInfo& build = BuildInfo::current();
    h.buildLabel = build.label;
    h.buildBinary = build.binary;
    h.contentHash = content.hash;
    h.contentFiles = content.files;
    h.scripted = options.scripted;
    h.recordedHeadless = engine.options().headless;
    h.frameStep = engine.options().frameStep;
    h.screen = engine.input().screenSize();
    // At least 1, because endFrame takes the frame number modulo this value. An option of 0
    // therefore means a checkpoint at every frame.
    h.checkpointInterval = std::max<std::uint32_t>(options.checkpointInterval, 1);
    h.startScene = options.startScene;
    h.statics = StartState::captureStatics();
    h.prefs = StartState::capturePrefs(engine);
    h.scriptName = options.scriptName;
    h.scriptText = options.scriptText;
    h.recordedAt = static_cast<std::int64_t>(std::time(nullptr));
    // Must be the step stored in the header, since the reader builds its codec from that.
    r->codec_ = ReplayCodec(h.frameStep);

    ByteWriter header;
    ReplayCodec::writeHeader(header, h);
    // Kept as finished bytes, so that saveRecent can begin its own file with them.
    r->head_ = ReplayFile::preamble();
    std::vector<std::uint8_t> section = ReplayFile::section(replay_format::kHeader, header.bytes());
    r->head_.insert(r->head_.end(), section.begin(), section.end());

    if (!options.file.empty()) {
        r->file_ = options.file;
        r->out_.open(options.file, std::ios::binary | std::ios::trunc);
        if (!r->out_ || !r->writeOut(r->head_)) {
            error = "cannot write the replay file " + options.file.string();
            return nullptr;
        }
    }

    // The engine takes ownership below, but the hooks need a plain pointer. It stays valid for
    // them because the destructor removes both.
    ReplayRecorder* raw = r.get();
    engine.input().setTap([raw](const InputEvent& e) {
        // Only events that arrive between frames are kept; beginFrame hands them to the frame
        // about to run.
        if (!raw->inFrame_ && !raw->finished_) {
            raw->pending_.push_back(e);
        }
    });
    engine.scenes().setBackgroundLoadFilter([raw](BackgroundLoadView& view) {
        LoadView now{view.serial, view.progress, view.prepared, view.failed};
        // A load not met before starts from a blank view, and only a view that differs from the
        // last one is stored. Progress of 0, 0.5, 0.5 and 1 with both flags false gives two
        // entries, 0.5 and 1.
        auto it = raw->loads_.try_emplace(view.serial, LoadView{view.serial}).first;
        if (it->second != now && !raw->finished_) {
            raw->frame_.loads.push_back(now);
            it->second = now;
        }
    });
    engine.addModule(std::move(r));
    return raw;
}

ReplayRecorder::~ReplayRecorder() {
    engine_.input().setTap({});
    engine_.scenes().setBackgroundLoadFilter({});
}

std::size_t ReplayRecorder::size() const {
    std::size_t n = head_.size() + block_.size();
    for (const auto& b : blocks_) {
        n += b.size();
    }
    return n;
}

void ReplayRecorder::beginFrame(Engine& engine) {
    if (finished_) {
        return;
    }
    ++frameCount_;
    frame_ = ReplayFrame{};
    frame_.delta = engine.time().unscaledDeltaAsDouble();
    frame_.events = std::move(pending_);
    // A moved-from vector may hold anything, so it is emptied explicitly before new events are
    // added.
    pending_.clear();
    inFrame_ = true;
}

void ReplayRecorder::endFrame(Engine& engine) {
    // An end without a begin is ignored, as when recording starts in the middle of a frame.
    if (finished_ || !inFrame_) {
        return;
    }
    inFrame_ = false;
    if (const UiModule* ui = engine.module<UiModule>()) {
        const auto& clicks = ui->clicks();
        if (clicks.size() < clicksSeen_) {
            clicksSeen_ = 0;  // someone cleared the list
        }
        // The list grows over many frames, so only entries past the last count are new: with 3
        // seen and 5 present, indexes 3 and 4 are added.
        for (; clicksSeen_ < clicks.size(); ++clicksSeen_) {
            frame_.clicks.push_back(clicks[clicksSeen_].path);
        }
    }
    const std::string& name = engine.scenes().currentName();
    const int index = engine.scenes().currentBuildIndex();
    if (name != sceneName_ || index != sceneIndex_) {
        sceneName_ = name;
        sceneIndex_ = index;
        frame_.scene.emplace(name, index);
    }
    // The first frame too: a scene's starting state is then known part by part.
    if (frameCount_ == 1 || frameCount_ % header_.checkpointInterval == 0) {
        // With an interval of 60 this happens at frames 1, 60, 120 and so on. Checkpoints hold
        // changes since the one before, so record has to see them in order and once each.
        frame_.checkpoint = checkpoints_.record(StateSnapshot::take(engine));
    }
    // Encoding moves the codec's state forward, so each frame goes through it exactly once.
    // saveRecent reuses these bytes instead of encoding again.
    codec_.writeFrame(block_, frame_);
    deltas_.push_back(frame_.delta);
    frame_ = ReplayFrame{};
    if (++blockCount_ >= replay_format::kFramesPerBlock) {
        closeBlock();
    }
}

// Wraps the frames so far without closing the block, which lets saveRecent include a half-filled
// one while recording carries on.
std::vector<std::uint8_t> ReplayRecorder::openBlockSection() const {
    ByteWriter payload;
    payload.varint(blockFirst_);
    payload.varint(blockCount_);
    payload.raw(block_.bytes().data(), block_.size());
    return ReplayFile::section(replay_format::kFrames, payload.bytes());
}

void ReplayRecorder::closeBlock() {
    if (blockCount_ == 0) {
        return;
    }
    blocks_.push_back(openBlockSection());
    if (out_.is_open()) {
        writeOut(blocks_.back());
    }
    // After a first block of 240 frames this goes from 1 to 241. The codec is not reset, because
    // the reader also keeps its own across blocks.
    blockFirst_ += blockCount_;
    blockCount_ = 0;
    block_.clear();
}

bool ReplayRecorder::writeOut(const std::vector<std::uint8_t>& bytes) {
    // One failure ends all writing to the file, so it is logged once and no block is put after a
    // gap.
    if (writeFailed_) {
        return false;
    }
    out_.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Flushed after each section, so that a killed game loses only the block still open.
    out_.flush();
    if (!out_) {
        writeFailed_ = true;
        Log::error("REPLAY: cannot write " + file_.string() + "; the recording goes on in memory");
        return false;
    }
    return true;
}

// Taking the checkpoint moves the recorder it is given forward. finish passes the real one;
// saveRecent passes a copy, so its extra checkpoint leaves the running recording unchanged.
std::vector<std::uint8_t> ReplayRecorder::endSection(CheckpointRecorder& checkpoints,
                                                     std::uint64_t watchFrom) {
    ReplayEnd end;
    end.frames = frameCount_;
    end.watchFrom = watchFrom;
    end.final = checkpoints.record(StateSnapshot::take(engine_));
    ByteWriter payload;
    ReplayCodec::writeEnd(payload, end);
    return ReplayFile::section(replay_format::kEnd, payload.bytes());
}

bool ReplayRecorder::finish(std::string& error) {
    if (finished_) {
        return !writeFailed_;
    }
    // The open frames have to become a section before the end is made, since nothing may follow
    // the end in a file.
    closeBlock();
    std::vector<std::uint8_t> end = endSection(checkpoints_, 0);
    finished_ = true;
    engine_.input().setTap({});
    engine_.scenes().setBackgroundLoadFilter({});
    if (!out_.is_open()) {
        // Without a file the end joins the blocks in memory, and the head followed by the blocks
        // is then the whole replay.
        blocks_.push_back(std::move(end));
        return true;
    }
    writeOut(end);
    out_.close();
    // Looks at both: writeFailed_ remembers an earlier failure, and the stream shows one from
    // closing.
    if (writeFailed_ || !out_) {
        error = "cannot write the replay file " + file_.string();
        return false;
    }
    return true;
}

bool ReplayRecorder::saveRecent(const std::filesystem::path& file, double seconds,
                                std::string& error) {
    std::uint64_t watchFrom = 0;
    double shown = 0;
    // Adds up frame lengths from the newest back until they cover the time asked for. Five frames
    // of 0.5 s and a wish for 1 s stop at frame 4. A shorter recording leaves watchFrom at 0, the
    // start.
    for (std::uint64_t f = deltas_.size(); f > 0; --f) {
        shown += deltas_[f - 1];
        if (shown >= seconds) {
            watchFrom = f;
            break;
        }
    }
    CheckpointRecorder copy = checkpoints_;
    std::vector<std::uint8_t> bytes = head_;
    for (const auto& b : blocks_) {
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    if (blockCount_ > 0) {
        std::vector<std::uint8_t> open = openBlockSection();
        bytes.insert(bytes.end(), open.begin(), open.end());
    }
    std::vector<std::uint8_t> end = endSection(copy, watchFrom);
    bytes.insert(bytes.end(), end.begin(), end.end());

    std::error_code ec;
    // An error here is not reported by itself; without the folder, opening the file below fails.
    std::filesystem::create_directories(file.parent_path(), ec);
    // The bytes go to a neighbouring ".part" file that is renamed once complete, so a failed write
    // leaves an older file of that name as it was.
    std::filesystem::path part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(part, ec);
            error = "cannot write " + file.string();
            return false;
        }
    }
    std::filesystem::rename(part, file, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        error = "cannot write " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace platform
