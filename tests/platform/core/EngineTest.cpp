// What the engine answers about its modules.
#include <gtest/gtest.h>

#include "helpers/TestEngine.h"

namespace {

// Both modules are empty, so nothing but their type can tell them apart.
struct First : platform::EngineModule {};
struct Second : platform::EngineModule {};

}  // namespace

TEST(Engine, ModulesAreFoundByTypeOnlyOnceAdded) {
    test::TestEngine e;
    EXPECT_EQ(e->module<First>(), nullptr);
    // A miss must not be remembered, or the lookup after addModule would still give null.
    EXPECT_EQ(e->module<First>(), nullptr) << "asked twice before it exists";
    auto first = std::make_unique<First>();
    // Taken before the move, which leaves `first` empty.
    First* added = first.get();
    e->addModule(std::move(first));
    EXPECT_EQ(e->module<First>(), added);
    EXPECT_EQ(e->module<Second>(), nullptr);
    auto second = std::make_unique<Second>();
    Second* alsoAdded = second.get();
    e->addModule(std::move(second));
    EXPECT_EQ(e->module<Second>(), alsoAdded);
    EXPECT_EQ(e->module<First>(), added);
}
