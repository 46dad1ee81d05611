#pragma once

#include <filesystem>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "helpers/TestEngine.h"

namespace test {

/// The animation fixtures: models, keyframe files and scenes under tests/scenes/anim.
inline const std::filesystem::path kAnimContent = std::filesystem::path(MP_TEST_SCENES) / "anim";

/// A headless engine over `content` with the platform's modules, the animation module among
/// them, and `scene` (a file in that folder) loaded.
class AnimEngine : public TestEngine {
public:
    explicit AnimEngine(const std::string& scene,
                        const std::filesystem::path& content = kAnimContent);
    /// How many log lines since the engine started hold `text`.
    int countLogged(const std::string& text) const;

private:
    std::size_t logStart_ = 0;
};

/// The angle in degrees a rotation turns about `axis` (signed; the rotation is assumed to be
/// about that axis).
float degreesAbout(const glm::quat& q, const glm::vec3& axis);

}  // namespace test
