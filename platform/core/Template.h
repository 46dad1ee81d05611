#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/SceneObject.h"

namespace platform {

class ValueCodec;

/// A stored object (content/templates/NAME.json) from which copies are spawned. Its prototype
/// never runs: it is a detached tree that `World::instantiate` copies.
class Template {
public:
    Template(std::string name, std::unique_ptr<SceneObject> prototype)
        : name_(std::move(name)), prototype_(std::move(prototype)) {}

    const std::string& name() const { return name_; }
    const SceneObject& prototype() const { return *prototype_; }

private:
    std::string name_;
    std::unique_ptr<SceneObject> prototype_;
};

/// A field that holds a template, written `{"template": "Bullet"}` in files.
class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(std::shared_ptr<const Template> t) : template_(std::move(t)) {}

    const Template* get() const { return template_.get(); }
    const Template* operator->() const { return template_.get(); }
    explicit operator bool() const { return template_ != nullptr; }
    std::string name() const { return template_ ? template_->name() : std::string(); }

    static const ValueCodec& codec();

private:
    std::shared_ptr<const Template> template_;
};

/// Loads templates from a folder on first use and keeps them. Safe to use from the scene
/// preparation thread and the main thread at once.
class TemplateLibrary {
public:
    explicit TemplateLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}

    /// The template `name`; nullptr with `error` set when it is missing or broken.
    std::shared_ptr<const Template> get(std::string_view name, std::string& error);
    /// Adds a template made in code (tests, tools).
    void add(std::shared_ptr<const Template> t);
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const Template>> loaded_;
};

}  // namespace platform
