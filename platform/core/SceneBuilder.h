#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"

namespace platform {

class TemplateLibrary;

/// Turns scene and template files into detached object trees. Every fault in a file (syntax, an
/// unknown type, key or field, a value of the wrong kind, a reference to a missing object or
/// template) stops the build with one message naming the file, line and column, the object path
/// and the field. Nothing half-built escapes. Runs on any thread.
class SceneBuilder {
public:
    explicit SceneBuilder(TemplateLibrary& templates) : templates_(templates) {}

    /// A scene file: {"objects": [...]}. `file` is the name used in messages.
    bool buildScene(const std::string& file, const std::string& text,
                    std::vector<std::unique_ptr<SceneObject>>& roots, std::string& error);
    /// A template file: one object at the top level. References resolve inside it.
    bool buildTemplate(const std::string& file, const std::string& text,
                       std::unique_ptr<SceneObject>& root, std::string& error);

private:
    TemplateLibrary& templates_;
};

}  // namespace platform
