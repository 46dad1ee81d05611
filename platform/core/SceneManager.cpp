#include "platform/core/SceneManager.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/EngineModule.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/Template.h"
#include "platform/core/TextFile.h"
#include "platform/core/World.h"

namespace platform {

std::string AsyncOperation::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

SceneManager::SceneManager(Engine& engine, TemplateLibrary& templates)
    : engine_(engine), templates_(templates) {}

SceneManager::~SceneManager() {
    joinAll();
}

bool SceneManager::loadRegistry(const std::filesystem::path& file, std::string& error) {
    std::string text;
    std::string why;
    if (!TextFile::read(file, file.string(), TextFile::kMaxSmallBytes, text, why)) {
        error = "SCENE: cannot read the scene list: " + why;
        return false;
    }
    return loadRegistryText(file.string(), text, file.parent_path(), error);
}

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
    for (const auto& entry : doc["scenes"]) {
        SceneInfo info;
        std::string rel;
        if (entry.is_string()) {
            info.name = entry.get<std::string>();
            rel = "scenes/" + info.name + ".json";
        } else if (entry.is_object() && entry.contains("name") && entry["name"].is_string()) {
            info.name = entry["name"].get<std::string>();
            rel = entry.contains("file") && entry["file"].is_string()
                      ? entry["file"].get<std::string>()
                      : "scenes/" + info.name + ".json";
        } else {
            error = "SCENE: " + shown + ": each scene is a name or {\"name\", \"file\"}";
            return false;
        }
        std::filesystem::path relPath(rel);
        if (relPath.is_absolute() || rel.find("..") != std::string::npos) {
            error = "SCENE: " + shown + ": scene file \"" +
                    Log::printable(rel, Log::kMaxQuotedBytes) +
                    "\" must lie inside the content folder";
            return false;
        }
        info.file = folder / relPath;
        info.shownFile = "content/" + rel;
        scenes.push_back(std::move(info));
    }
    scenes_ = std::move(scenes);
    return true;
}

const SceneInfo* SceneManager::sceneAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        return nullptr;
    }
    return &scenes_[static_cast<std::size_t>(buildIndex)];
}

int SceneManager::buildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i) {
        if (scenes_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::optional<SceneManager::Request> SceneManager::resolve(std::string_view nameOrIndex,
                                                           std::string& error) const {
    bool digits = !nameOrIndex.empty();
    for (char c : nameOrIndex) {
        digits = digits && c >= '0' && c <= '9';
    }
    int index = -1;
    if (digits) {
        // Any run of digits is a build index, however long; one beyond the list is refused.
        auto [end, ec] =
            std::from_chars(nameOrIndex.data(), nameOrIndex.data() + nameOrIndex.size(), index);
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
            return std::nullopt;
        }
    }
    return Request{index, scenes_[static_cast<std::size_t>(index)].name};
}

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
    SceneInfo copy = *info;
    op->worker_ = std::thread([this, raw = op.get(), copy] {
        auto scene = std::make_unique<PreparedScene>();
        std::string error;
        bool ok =
            prepare(raw->buildIndex_, copy.name, copy.file, copy.shownFile, *scene, error, raw);
        std::lock_guard lock(raw->mutex_);
        if (ok) {
            raw->scene_ = std::move(scene);
            raw->progress_ = 0.9f;
            raw->prepared_ = true;
        } else {
            raw->error_ = error;
            raw->failed_ = true;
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

bool SceneManager::prepare(int buildIndex, const std::string& name,
                           const std::filesystem::path& file, const std::string& shownFile,
                           PreparedScene& out, std::string& error, AsyncOperation* progress) {
    auto report = [progress](float p) {
        if (progress != nullptr) {
            progress->progress_ = p;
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
    out.extras.resize(hooks_.size());
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        std::string hookError;
        if (!hooks_[i](out, out.extras[i], hookError)) {
            error = "SCENE: " + shownFile + ": " + hookError;
            return false;
        }
        report(0.6f + 0.3f * float(i + 1) / float(hooks_.size()));
    }
    return true;
}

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
}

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

bool SceneManager::loadFileNow(const std::filesystem::path& file, std::string& error) {
    auto scene = std::make_unique<PreparedScene>();
    if (!prepare(-1, file.stem().string(), file, file.string(), *scene, error, nullptr)) {
        return false;
    }
    activate(std::move(scene));
    return true;
}

void SceneManager::endOfFrame() {
    for (auto it = async_.begin(); it != async_.end();) {
        AsyncOperation& op = **it;
        if (op.failed_) {
            if (op.worker_.joinable()) {
                op.worker_.join();
            }
            Log::error(op.error() + "; the current scene goes on");
            it = async_.erase(it);
            continue;
        }
        if (op.prepared_ && op.allow_) {
            if (op.worker_.joinable()) {
                op.worker_.join();
            }
            std::unique_ptr<PreparedScene> scene;
            {
                std::lock_guard lock(op.mutex_);
                scene = std::move(op.scene_);
            }
            activate(std::move(scene));
            op.progress_ = 1.0f;
            op.done_ = true;
            it = async_.erase(it);
            continue;
        }
        ++it;
    }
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

void SceneManager::joinAll() {
    for (auto& op : async_) {
        if (op->worker_.joinable()) {
            op->worker_.join();
        }
    }
    async_.clear();
}

}  // namespace platform
