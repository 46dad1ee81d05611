/*
 * Loads a scene into a headless engine and supplies two measurements for the animation tests:
 * matching log lines, counted from before the scene loads, and a rotation's signed angle.
 */
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test {

AnimEngine::AnimEngine(const std::string& scene, const std::filesystem::path& content)
    : TestEngine(content, true), logStart_(platform::Log::capturedTotal()) {
    std::string error;
    EXPECT_TRUE(engine().scenes().loadFileNow(content / scene, error)) << error;
}

int AnimEngine::countLogged(const std::string& text) const {
    int n = 0;
    for (const auto& line : platform::Log::capturedSince(logStart_)) {
        n += line.text.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

float degreesAbout(const glm::quat& q, const glm::vec3& axis) {
    glm::vec3 v(q.x, q.y, q.z);
    // The dot product is the sine of half the angle and w its cosine: 30 degrees gives sin 15 and
    // cos 15, doubled back to 30.
    return glm::degrees(2.0f * std::atan2(glm::dot(v, glm::normalize(axis)), q.w));
}

}  // namespace test
