/*
 * Keeps the list of scenes and swaps one scene for another. The list must be loaded first, since
 * names and build indices are resolved against it. loadScene() only notes a request and
 * loadSceneAsync() starts a worker thread; both take effect in endOfFrame(), while loadNow() and
 * loadFileNow() switch at once. Every route goes through prepare(), which builds a detached scene,
 * and then activate(), which unloads the old scene and adopts the new one, so a failed load leaves
 * the current scene running. Workers hand over their results through the operation's flags and its
 * mutex.
 */
#include "platform/core/SceneManager.h"

#include <cctype>
#include <charconv>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/EngineModule.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/Template.h"
#include "platform/core/TextFile.h"
#include "platform/core/World.h"
#include "platform/system/HeapPolicy.h"

namespace platform {

// The worker writes error_ under the same mutex, so the text is copied out while the lock is held.
std::string AsyncOperation::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

SceneManager::SceneManager(Engine& engine, TemplateLibrary& templates)
    : engine_(engine), templates_(templates) {}

// Workers run prepare() on this object and read its hooks and templates, so they must have
// finished before the members are destroyed.
SceneManager::~SceneManager() {
    joinAll();
}

namespace {

// Where the `occurrence`-th (from 0) quoted `word` stands after the "scenes" key, so a message
// about an entry points at it; the start of the list when it cannot be found.
std::size_t findEntry(std::string_view text, const std::string& word, int occurrence) {
    const std::size_t list = text.find("\"scenes\"");
    std::size_t at = list == std::string_view::npos ? 0 : list;
    // Dumping the word as JSON adds the quotes and escapes, so "Hut" does not match inside "Hut2".
    // The `replace` handler keeps a name with broken UTF-8 from throwing while an error is being
    // reported.
    const std::string quoted =
        nlohmann::json(word).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Each round after the first starts one character past the last hit. With hits at 40 and 90,
    // occurrence 1 finds 40, searches on from 41 and returns 90.
    for (int i = 0; i <= occurrence; ++i) {
        std::size_t next = text.find(quoted, i == 0 ? at : at + 1);
        if (next == std::string_view::npos) {
            return list == std::string_view::npos ? 0 : list;
        }
        at = next;
    }
    return at;
}

// An empty string does not count as digits. The loader refuses names that pass this test, because
// resolve() would take them for build indices.
bool allDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// A name as a message quotes it.
std::string quotedName(const std::string& name) {
    return "\"" + Log::printable(name, Log::kMaxQuotedBytes) + "\"";
}

}  // namespace

// Messages show the file under "content/" whatever its real folder is. That real folder becomes
// the base for the scene files' paths.
bool SceneManager::loadRegistry(const std::filesystem::path& file, std::string& error) {
    const std::string shown = "content/" + file.filename().string();
    std::string text;
    std::string why;
    if (!TextFile::read(file, shown, TextFile::kMaxSmallBytes, text, why)) {
        error = "SCENE: cannot read the scene list: " + why;
        return false;
    }
    return loadRegistryText(shown, text, file.parent_path(), error);
}

// Checks the whole list into a local vector and replaces scenes_ only at the end, so a faulty
// registry leaves the earlier list in force. An entry's place in the array is its build index.
bool SceneManager::loadRegistryText(const std::string& shownFile, std::string_view text,
                                    const std::filesystem::path& folder, std::string& error) {
    const std::string shown = Log::printable(shownFile, 512);
    nlohmann::json doc;
    std::string why;
    if (!JsonText::parse(shownFile, text, doc, why)) {
        error = "SCENE: " + why;
        return false;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error = "SCENE: " + shown + ": expects {\"scenes\": [...]}";
        return false;
    }
    std::vector<SceneInfo> scenes;
    // Every name and alias so far: the build index that first gave it, and how often it came.
    std::map<std::string, std::pair<int, int>> seen;
    const auto& list = doc["scenes"];
    const int count = static_cast<int>(list.size());
    auto fail = [&](const std::string& word, int occurrence, const std::string& what) {
        error = "SCENE: " + shown + ":" +
                JsonText::position(text, findEntry(text, word, occurrence)) + ": " + what;
        return false;
    };
    // How often a word has been accepted so far, which is also the zero-based number of its next
    // appearance, as findEntry() counts.
    auto occurrences = [&](const std::string& word) {
        auto it = seen.find(word);
        return it == seen.end() ? 0 : it->second.second;
    };
    for (int index = 0; index < count; ++index) {
        const auto& entry = list[static_cast<std::size_t>(index)];
        SceneInfo info;
        std::string rel;
        const std::string place = "the entry at build index " + std::to_string(index);
        // An entry is either a bare name or an object with a name. Only the object form can carry
        // "file", "buildIndex" and "aliases".
        if (entry.is_string()) {
            info.name = entry.get<std::string>();
        } else if (entry.is_object() && entry.contains("name") && entry["name"].is_string()) {
            info.name = entry["name"].get<std::string>();
            if (entry.contains("file")) {
                if (!entry["file"].is_string()) {
                    return fail(info.name, occurrences(info.name),
                                "scene " + quotedName(info.name) + ": \"file\" expects a path");
                }
                rel = entry["file"].get<std::string>();
            }
        } else {
            error =
                "SCENE: " + shown + ": " + place + " is neither a name nor {\"name\", \"file\"}";
            return false;
        }
        if (info.name.empty()) {
            error = "SCENE: " + shown + ": " + place + " has an empty name";
            return false;
        }
        const int nameOccurrence = occurrences(info.name);
        if (allDigits(info.name)) {
            return fail(info.name, nameOccurrence,
                        "scene " + quotedName(info.name) +
                            ": a name of digits only would read as a build index");
        }
        // A scene "Harbor" without a path gets "scenes/Harbor.json". An empty "file" string ends
        // up here too.
        if (rel.empty()) {
            rel = "scenes/" + info.name + ".json";
        }
        // A pin does not move the entry. It states where the entry must stand, and the load fails
        // when it stands elsewhere.
        if (entry.is_object() && entry.contains("buildIndex")) {
            const auto& pin = entry["buildIndex"];
            if (!pin.is_number_integer()) {
                return fail(
                    info.name, nameOccurrence,
                    "scene " + quotedName(info.name) + ": \"buildIndex\" expects a whole number");
            }
            // An unsigned number past long long's range reads as negative; either way it is
            // outside the list.
            const auto wanted =
                pin.is_number_unsigned() &&
                        pin.get<unsigned long long>() > static_cast<unsigned long long>(count)
                    ? static_cast<long long>(count)
                    : pin.get<long long>();
            // In a list of five, a pin of 9 has become 5 above and -1 is still -1, so both are
            // refused here. The message prints the pin as the file wrote it.
            if (wanted < 0 || wanted >= count) {
                return fail(info.name, nameOccurrence,
                            "scene " + quotedName(info.name) + " is pinned to build index " +
                                pin.dump() + ", outside the list of " + std::to_string(count) +
                                " scenes (0 to " + std::to_string(count - 1) + ")");
            }
            // Catches shifts: if a new entry is inserted before a scene pinned to 3, that scene
            // now stands at 4 and the registry is refused.
            if (wanted != index) {
                return fail(info.name, nameOccurrence,
                            "scene " + quotedName(info.name) + " is pinned to build index " +
                                std::to_string(wanted) + " but stands at " + std::to_string(index) +
                                "; the moves between scenes count on "
                                "the pinned place");
            }
        }
        if (entry.is_object() && entry.contains("aliases")) {
            const auto& aliases = entry["aliases"];
            if (!aliases.is_array()) {
                return fail(
                    info.name, nameOccurrence,
                    "scene " + quotedName(info.name) + ": \"aliases\" expects a list of names");
            }
            for (const auto& a : aliases) {
                // Aliases follow the same rule as names, since resolve() accepts either and reads
                // digits as an index.
                if (!a.is_string() || a.get<std::string>().empty() ||
                    allDigits(a.get<std::string>())) {
                    return fail(info.name, nameOccurrence,
                                "scene " + quotedName(info.name) +
                                    ": each alias is a name that is not all digits");
                }
                info.aliases.push_back(a.get<std::string>());
            }
        }
        // Names and aliases share one set, so an alias may not repeat another scene's name or
        // alias, nor its own scene's name.
        std::vector<std::string> names{info.name};
        names.insert(names.end(), info.aliases.begin(), info.aliases.end());
        for (const std::string& n : names) {
            // On a repeat, try_emplace leaves the first record as it was, so the message can give
            // both indices. If "Shop" came at index 2 and again at 5, the record holds 2 and a
            // count of 1, and findEntry() skips the first appearance to point at the second.
            auto [it, fresh] = seen.try_emplace(n, index, 0);
            if (!fresh) {
                return fail(n, it->second.second,
                            "the name " + quotedName(n) + " is given twice (build indices " +
                                std::to_string(it->second.first) + " and " + std::to_string(index) +
                                ")");
            }
            ++it->second.second;
        }
        std::filesystem::path relPath(rel);
        // An absolute path would replace `folder` altogether when joined with it. The ".." test
        // looks at the plain text, so a file name such as "a..b.json" is refused as well.
        if (relPath.is_absolute() || rel.find("..") != std::string::npos) {
            return fail(info.name, nameOccurrence,
                        "scene file \"" + Log::printable(rel, Log::kMaxQuotedBytes) +
                            "\" must lie inside the content folder");
        }
        info.file = folder / relPath;
        info.shownFile = "content/" + rel;
        scenes.push_back(std::move(info));
    }
    scenes_ = std::move(scenes);
    return true;
}

// Stops at the first scene whose file is not a regular file. status() follows symbolic links, so a
// link to a regular file passes, and the error_code form reports trouble through the status
// instead of throwing.
bool SceneManager::checkSceneFiles(std::string& error) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i) {
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(scenes_[i].file, ec);
        if (std::filesystem::is_regular_file(status)) {
            continue;
        }
        // Something else in a scene file's place is named for what it is.
        const std::string what =
            !std::filesystem::exists(status) ? ", which does not exist"
            : std::filesystem::is_directory(status)
                ? ": it is a folder, not a file"
                : ": it is not a regular file but a device, a pipe or a socket";
        error = "SCENE: content/registry.json: scene " + quotedName(scenes_[i].name) +
                " (build index " + std::to_string(i) + ") names " +
                Log::printable(scenes_[i].shownFile, Log::kMaxQuotedBytes) + what;
        return false;
    }
    return true;
}

// Null for any index outside the list; the other methods use this as their range check.
const SceneInfo* SceneManager::sceneAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        return nullptr;
    }
    return &scenes_[static_cast<std::size_t>(buildIndex)];
}

// Scene names are searched before aliases. The loader keeps all of them distinct, so at most one
// scene can match. Returns -1 when none does.
int SceneManager::buildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i) {
        if (scenes_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < scenes_.size(); ++i) {
        for (const std::string& alias : scenes_[i].aliases) {
            if (alias == name) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

// Turns a build index written in digits, or a name or alias, into a request whose index lies
// inside the list. With ten scenes, "12" is refused as an index and is not tried as a name.
std::optional<SceneManager::Request> SceneManager::resolve(std::string_view nameOrIndex,
                                                           std::string& error) const {
    // An empty string counts as a name here, so it gets the "no scene named" message.
    bool digits = !nameOrIndex.empty();
    for (char c : nameOrIndex) {
        digits = digits && c >= '0' && c <= '9';
    }
    int index = -1;
    if (digits) {
        // Any run of digits is a build index, however long; one beyond the list is refused.
        auto [end, ec] =
            std::from_chars(nameOrIndex.data(), nameOrIndex.data() + nameOrIndex.size(), index);
        // For a number too large for an int, such as "99999999999", from_chars reports an error
        // and leaves index at -1. The error test comes first, and sceneAt() then refuses numbers
        // that fit an int but not the list.
        if (ec != std::errc() || end != nameOrIndex.data() + nameOrIndex.size() ||
            sceneAt(index) == nullptr) {
            error = "SCENE: no scene at build index " +
                    Log::printable(nameOrIndex, Log::kMaxQuotedBytes) + " (the list has " +
                    std::to_string(sceneCount()) + ")";
            return std::nullopt;
        }
    } else {
        index = buildIndexOf(nameOrIndex);
        if (index < 0) {
            std::string names;
            for (const SceneInfo& s : scenes_) {
                names += (names.empty() ? "" : ", ") + s.name;
            }
            error = "SCENE: no scene named \"" + Log::printable(nameOrIndex, Log::kMaxQuotedBytes) +
                    "\" in the build list (" + (names.empty() ? "empty" : names) + ")";
            // Names are exact; say so when only the letter case is off.
            auto lower = [](std::string_view v) {
                std::string out(v);
                for (char& c : out) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                return out;
            };
            // Only scene names are compared here, not aliases, and the first match is enough for
            // the hint.
            for (const SceneInfo& s : scenes_) {
                if (lower(s.name) == lower(nameOrIndex)) {
                    error += "; names are exact, letter case included: \"" + s.name +
                             "\" is another scene unless the registry lists \"" +
                             Log::printable(nameOrIndex, Log::kMaxQuotedBytes) +
                             "\" among its aliases";
                    break;
                }
            }
            return std::nullopt;
        }
    }
    return Request{index, scenes_[static_cast<std::size_t>(index)].name};
}

// Notes the request and returns; the switch happens in endOfFrame(), so the rest of the frame
// still runs in the old scene. A second valid request in the same frame replaces the first, while
// an invalid one leaves it standing.
void SceneManager::loadScene(int buildIndex) {
    if (sceneAt(buildIndex) == nullptr) {
        Log::error("SCENE: no scene at build index " + std::to_string(buildIndex) +
                   "; the current scene goes on");
        return;
    }
    pending_ = Request{buildIndex, scenes_[static_cast<std::size_t>(buildIndex)].name};
}

void SceneManager::loadScene(std::string_view name) {
    std::string error;
    if (auto r = resolve(name, error)) {
        pending_ = *r;
    } else {
        Log::error(error + "; the current scene goes on");
    }
}

// Hands back an operation even for a bad index: one already marked as failed, with no worker and
// not entered in async_. Otherwise the caller and async_ share the operation while its worker
// runs.
std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    const SceneInfo* info = sceneAt(buildIndex);
    if (info == nullptr) {
        op->failed_ = true;
        op->error_ = "SCENE: no scene at build index " + std::to_string(buildIndex);
        Log::error(op->error_);
        return op;
    }
    op->name_ = info->name;
    op->buildIndex_ = buildIndex;
    // Numbers the loads in the order they start. The serial goes into the view given to
    // loadFilter_, where it tells one load from another.
    op->serial_ = ++loadSerial_;
    // The worker gets its own copy of the entry and so never reads scenes_, which belongs to the
    // calling thread.
    SceneInfo copy = *info;
    // The raw pointer holds because async_ keeps the operation until its worker has been joined. A
    // shared_ptr captured here could make the worker the last owner, and destroying a std::thread
    // that is still joinable ends the program.
    op->worker_ = std::thread([this, raw = op.get(), copy] {
        auto scene = std::make_unique<PreparedScene>();
        std::string error;
        bool ok =
            prepare(raw->buildIndex_, copy.name, copy.file, copy.shownFile, *scene, error, raw);
        // Taken only after prepare() has returned, so a call to error() does not wait for the
        // whole load. The scene and the message are stored before their flags are raised, so
        // whoever sees a flag finds the result in place.
        std::lock_guard lock(raw->mutex_);
        if (ok) {
            raw->scene_ = std::move(scene);
            raw->workerProgress_ = 0.9f;
            raw->workerPrepared_ = true;
        } else {
            raw->error_ = error;
            raw->workerFailed_ = true;
        }
    });
    async_.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name) {
    std::string error;
    auto r = resolve(name, error);
    if (!r) {
        auto op = std::make_shared<AsyncOperation>();
        op->name_ = std::string(name);
        op->failed_ = true;
        op->error_ = error;
        Log::error(error + "; the current scene goes on");
        return op;
    }
    return loadSceneAsync(r->buildIndex);
}

// Reads the file, builds the objects and runs the hooks, filling `out`. For background loads this
// runs on the worker thread, so hooks must cope with that. After a failure `out` may be partly
// filled and the callers drop it. `progress` is null for loads that nobody watches.
bool SceneManager::prepare(int buildIndex, const std::string& name,
                           const std::filesystem::path& file, const std::string& shownFile,
                           PreparedScene& out, std::string& error, AsyncOperation* progress) {
    auto report = [progress](float p) {
        if (progress != nullptr) {
            progress->workerProgress_ = p;
        }
    };
    std::string text;
    std::string readError;
    if (!TextFile::read(file, shownFile, TextFile::kMaxSceneBytes, text, readError)) {
        error = "SCENE: cannot read " + readError + " (scene \"" +
                Log::printable(name, Log::kMaxQuotedBytes) + "\")";
        return false;
    }
    report(0.1f);
    SceneBuilder builder(templates_);
    std::string buildError;
    if (!builder.buildScene(shownFile, text, out.roots, buildError)) {
        error = "SCENE: " + buildError;
        return false;
    }
    report(0.6f);
    out.buildIndex = buildIndex;
    out.name = name;
    // Hook i fills slot i. All slots are made before the first hook runs, so the one passed to a
    // hook does not move.
    out.extras.resize(hooks_.size());
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        std::string hookError;
        if (!hooks_[i](out, out.extras[i], hookError)) {
            error = "SCENE: " + shownFile + ": " + hookError;
            return false;
        }
        // The hooks share the range from 0.6 to 0.9: three of them report 0.7, 0.8 and 0.9. The
        // last tenth is left for activation.
        report(0.6f + 0.3f * float(i + 1) / float(hooks_.size()));
    }
    return true;
}

// Makes a prepared scene the current one. Modules hear of the unloading while the old objects are
// still in the world. The new index, name and extras are set before the new objects are adopted,
// so adoption and sceneLoaded() already see the new scene's values, and the old extras last until
// the old scene has been unloaded.
void SceneManager::activate(std::unique_ptr<PreparedScene> scene) {
    for (EngineModule* m : engine_.modules()) {
        m->sceneUnloading(engine_);
    }
    engine_.world().unloadScene();
    currentIndex_ = scene->buildIndex;
    currentName_ = scene->name;
    extras_ = std::move(scene->extras);
    engine_.world().adoptScene(std::move(scene->roots));
    for (EngineModule* m : engine_.modules()) {
        m->sceneLoaded(engine_);
    }
    // Starts the countdown in endOfFrame() to the release of free pages. Another switch before it
    // runs out starts it afresh.
    framesToTidy_ = kTidyAfterFrames;
}

// Switches within the call instead of at the end of the frame, so the old scene's objects are
// unloaded by the time it returns true. On false the current scene is untouched.
bool SceneManager::loadNow(std::string_view nameOrIndex, std::string& error) {
    auto r = resolve(nameOrIndex, error);
    if (!r) {
        return false;
    }
    const SceneInfo& info = scenes_[static_cast<std::size_t>(r->buildIndex)];
    auto scene = std::make_unique<PreparedScene>();
    if (!prepare(r->buildIndex, info.name, info.file, info.shownFile, *scene, error, nullptr)) {
        return false;
    }
    activate(std::move(scene));
    return true;
}

// Loads a file that need not be in the list. Its index is -1, which sceneAt() answers with null,
// and its name is the file name without the extension: "Test" for "levels/Test.json".
bool SceneManager::loadFileNow(const std::filesystem::path& file, std::string& error) {
    auto scene = std::make_unique<PreparedScene>();
    if (!prepare(-1, file.stem().string(), file, file.string(), *scene, error, nullptr)) {
        return false;
    }
    activate(std::move(scene));
    return true;
}

// Applies the frame's loads: finished background loads first, in the order they were started, then
// the one noted by loadScene(). If both are ready in one frame, the noted one is activated last
// and stays.
void SceneManager::endOfFrame() {
    if (framesToTidy_ > 0 && --framesToTidy_ == 0) {
        releaseFreePages();
    }
    if (engine_.options().headless) {
        // Headless frames are not tied to the clock, so a load that a worker finishes "some
        // time later" would land in a different frame on every run. Waiting for it here makes
        // it ready at the end of the frame that asked for it, on every run alike.
        for (auto& op : async_) {
            if (op->worker_.joinable()) {
                op->worker_.join();
            }
        }
    }
    for (auto it = async_.begin(); it != async_.end();) {
        AsyncOperation& op = **it;
        // A snapshot of the worker's state. loadFilter_ gets it before it is used, and the
        // decisions below go by the view rather than by the worker's flags, so a load can be
        // handled in a chosen frame.
        BackgroundLoadView view{op.serial_, op.workerProgress_.load(), op.workerPrepared_.load(),
                                op.workerFailed_.load()};
        if (loadFilter_) {
            loadFilter_(view);
        }
        // A prepared scene whose operation does not yet allow activation stays in the list and is
        // looked at again next frame.
        if (!view.failed && view.prepared && op.allow_) {
            // Waits for a worker that a replay knows will finish in this frame.
            if (op.worker_.joinable()) {
                op.worker_.join();
            }
            std::unique_ptr<PreparedScene> scene;
            {
                // The lock covers only the move. activate() runs after it is released, so modules
                // called from there can ask this operation for its error without blocking on it.
                std::lock_guard lock(op.mutex_);
                scene = std::move(op.scene_);
            }
            // The view said prepared but the worker left no scene, which means it failed. The
            // branch below then reports its message.
            if (scene == nullptr) {
                view.failed = true;
            } else {
                activate(std::move(scene));
                op.prepared_ = true;
                op.progress_ = 1.0f;
                // Set after activate(), so whoever sees the operation as done finds the new scene
                // in place.
                op.done_ = true;
                it = async_.erase(it);
                continue;
            }
        }
        // The worker is joined before its message is read and before the operation is dropped. The
        // general message is for a failure declared by the view when the worker itself left no
        // text.
        if (view.failed) {
            if (op.worker_.joinable()) {
                op.worker_.join();
            }
            op.failed_ = true;
            const std::string error = op.error();
            Log::error((error.empty() ? "SCENE: loading \"" + op.name_ + "\" failed" : error) +
                       "; the current scene goes on");
            it = async_.erase(it);
            continue;
        }
        // Still loading or held back: the values of the view become the ones the operation shows
        // until the next frame.
        op.progress_ = view.progress;
        op.prepared_ = view.prepared;
        ++it;
    }
    // The request is copied and cleared before the load. A module that calls loadScene() during
    // activation thus leaves a fresh request, which is carried out at the end of the next frame.
    if (pending_) {
        Request r = *pending_;
        pending_.reset();
        std::string error;
        const SceneInfo& info = scenes_[static_cast<std::size_t>(r.buildIndex)];
        auto scene = std::make_unique<PreparedScene>();
        if (prepare(r.buildIndex, info.name, info.file, info.shownFile, *scene, error, nullptr)) {
            activate(std::move(scene));
        } else {
            Log::error(error + "; the current scene goes on");
        }
    }
}

// Blocks until every worker has finished, then drops the operations. Scenes they prepared are not
// activated.
void SceneManager::joinAll() {
    for (auto& op : async_) {
        if (op->worker_.joinable()) {
            op->worker_.join();
        }
    }
    async_.clear();
}

}  // namespace platform
