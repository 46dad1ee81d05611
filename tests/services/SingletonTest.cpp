// The single-instance bases: which copy keeps the role, what a second copy does, what survives
// a scene change, and what Instance makes when there is none.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "helpers/TestEngine.h"
#include "platform/core/TypeRegistry.h"
#include "services/AutoSingleton.h"
#include "services/PersistentSingleton.h"
#include "services/Singleton.h"
#include "services/SingletonInternal.h"
#include "services/SingletonPro.h"
#include "services/SingletonScene.h"
#include "services/SingletonScenePro.h"

namespace {

// Counts, by object name, what each copy gets to do, so a duplicate that runs on shows even
// after its object is gone.
struct Calls {
    int starts = 0;
    int updates = 0;
};

// Sits between a test type and its singleton base and counts the engine's calls. Since `calls` is
// a static of a template, each base gets a map of its own and the types do not mix.
template <class Base>
class Counted : public Base {
public:
    void start() override { ++calls()[this->object().name()].starts; }
    void update() override { ++calls()[this->object().name()].updates; }
    static std::map<std::string, Calls>& calls() {
        // The map lives as long as the process, so the helpers clear it before they place
        // anything. Looking up a name that never ran adds an entry of zeros, which is why the
        // tests can read "Second" without checking for it first.
        static std::map<std::string, Calls> byObject;
        return byObject;
    }
};

class OneSingleton : public Counted<game::Singleton<OneSingleton>> {
public:
    static void describe(platform::TypeInfo<OneSingleton>& t) {
        t.base<game::Singleton<OneSingleton>>();
    }
};
class OnePro : public Counted<game::SingletonPro<OnePro>> {
public:
    static void describe(platform::TypeInfo<OnePro>& t) { t.base<game::SingletonPro<OnePro>>(); }
};
class OnePersistent : public Counted<game::PersistentSingleton<OnePersistent>> {
public:
    static void describe(platform::TypeInfo<OnePersistent>& t) {
        t.base<game::PersistentSingleton<OnePersistent>>();
    }
};
class OneScene : public Counted<game::SingletonScene<OneScene>> {
public:
    static void describe(platform::TypeInfo<OneScene>& t) {
        t.base<game::SingletonScene<OneScene>>();
    }
};
class OneScenePro : public Counted<game::SingletonScenePro<OneScenePro>> {
public:
    static void describe(platform::TypeInfo<OneScenePro>& t) {
        t.base<game::SingletonScenePro<OneScenePro>>();
    }
};
class OneInternal : public Counted<game::SingletonInternal<OneInternal>> {
public:
    static void describe(platform::TypeInfo<OneInternal>& t) {
        t.base<game::SingletonInternal<OneInternal>>();
    }
};
class OneAuto : public Counted<game::AutoSingleton<OneAuto>> {
public:
    static void describe(platform::TypeInfo<OneAuto>& t) { t.base<game::AutoSingleton<OneAuto>>(); }
};

// Every test calls this for itself so that it can run alone; in a shared process the same names
// are therefore added more than once.
void registerTestTypes() {
    auto& r = platform::TypeRegistry::instance();
    r.add<OneSingleton>("OneSingleton");
    r.add<OnePro>("OnePro");
    r.add<OnePersistent>("OnePersistent");
    r.add<OneScene>("OneScene");
    r.add<OneScenePro>("OneScenePro");
    r.add<OneInternal>("OneInternal");
    r.add<OneAuto>("OneAuto");
}

// What the registered slot of `Type` (a static value "Type.instance") holds now.
template <class T>
T* slotOf(const char* type) {
    // Reads the slot through the registry and not through `Instance`, so that looking cannot
    // create anything. For "OneScene" it finds "OneScene.instance". A static value belongs to no
    // object, hence the null address. An unknown name and an empty slot both give null, so a null
    // result means something only once the same name has given a component.
    const platform::FieldDesc* f =
        platform::TypeRegistry::instance().findStatic(std::string(type) + ".instance");
    return f != nullptr ? static_cast<platform::Ref<T>*>(f->address(nullptr))->get() : nullptr;
}

template <class T>
T& place(test::TestEngine& e, const std::string& name) {
    // The object's name is also the key under which `Counted` records its calls, so names must
    // differ within a test.
    return e->world().createObject(name).addComponent<T>();
}

// The first copy keeps the role and outlives the scene; the second removes its own object
// without starting or updating.
template <class T>
void expectSecondCopyRemovesItself() {
    test::TestEngine e;
    T::calls().clear();
    T& first = place<T>(e, "First");
    // The first copy gets a frame to itself, so it has started and holds the role before the
    // second arrives.
    e->step();
    EXPECT_EQ(T::Instance(), &first);
    T& second = place<T>(e, "Second");
    // Checked before the next frame: the second copy has to give way while it is being added, or
    // it could still be started.
    EXPECT_TRUE(second.object().destroyRequested());
    EXPECT_FALSE(second.object().keepAcrossScenes()) << "a copy on its way out is not kept";
    e->step();
    // The removal request alone is not enough; this shows that the frame that clears the object
    // away does not run the copy either.
    EXPECT_EQ(T::calls()["Second"].starts + T::calls()["Second"].updates, 0);
    EXPECT_EQ(e->world().findPath("Second"), nullptr);
    EXPECT_EQ(T::Instance(), &first);
    e.load("plain");
    // An ASSERT in this helper only leaves the helper, so the caller still goes on to the other
    // types.
    ASSERT_NE(e->world().findPath("First"), nullptr) << "survives the scene change";
    EXPECT_EQ(T::Instance(), &first);
    // Still one, so the scene change did not start the kept copy a second time.
    EXPECT_EQ(T::calls()["First"].starts, 1);
}

TEST(SingletonTest, ASecondCopyRemovesItsOwnObject) {
    registerTestTypes();
    {
        SCOPED_TRACE("Singleton");
        expectSecondCopyRemovesItself<OneSingleton>();
    }
    {
        SCOPED_TRACE("SingletonPro");
        expectSecondCopyRemovesItself<OnePro>();
    }
    {
        SCOPED_TRACE("PersistentSingleton");
        expectSecondCopyRemovesItself<OnePersistent>();
    }
}

// The first copy fills the slot; later ones stay and run; nothing outlives the scene.
template <class T>
void expectSceneCopiesStay(const char* type) {
    test::TestEngine e;
    T::calls().clear();
    T& first = place<T>(e, "First");
    // Both copies are in place before the first frame, so the slot goes by the order of adding and
    // not by which one starts first.
    place<T>(e, "Second");
    e->step();
    EXPECT_EQ(slotOf<T>(type), &first);
    // One frame has run and the second copy was updated in it, which a copy on its way out would
    // not be.
    EXPECT_EQ(T::calls()["Second"].updates, 1);
    EXPECT_FALSE(first.object().keepAcrossScenes());
    e.load("plain");
    // `first` refers to a destroyed component from here on and must not be used again; the slot is
    // a `Ref`, which reads as null in that case.
    EXPECT_EQ(slotOf<T>(type), nullptr) << "the slot reads empty once its component is gone";
    T& next = place<T>(e, "Next");
    // The slot is filled as soon as the component is added, without a frame in between.
    EXPECT_EQ(slotOf<T>(type), &next);
}

TEST(SingletonTest, SceneVariantsRegisterTheFirstAndLeaveTheRest) {
    registerTestTypes();
    {
        SCOPED_TRACE("SingletonScene");
        expectSceneCopiesStay<OneScene>("OneScene");
    }
    {
        SCOPED_TRACE("SingletonScenePro");
        expectSceneCopiesStay<OneScenePro>("OneScenePro");
    }
    {
        SCOPED_TRACE("SingletonInternal");
        expectSceneCopiesStay<OneInternal>("OneInternal");
    }
}

TEST(SingletonTest, InstanceMakesWhatIsMissing) {
    registerTestTypes();
    test::TestEngine e;

    // The world has no copy yet, so each `Instance` call below has to make its own object. The
    // bases differ in what they make: this one is visible and named after its type, the persistent
    // one is hidden and has no name.
    OneSingleton* visible = OneSingleton::Instance();
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->object().name(), "OneSingleton");
    EXPECT_FALSE(visible->object().hidden());
    EXPECT_TRUE(visible->object().keepAcrossScenes());

    OnePersistent* persistent = OnePersistent::Instance();
    ASSERT_NE(persistent, nullptr);
    EXPECT_EQ(persistent->object().name(), "");
    EXPECT_TRUE(persistent->object().hidden());
    EXPECT_TRUE(persistent->object().keepAcrossScenes());

    OneAuto* automatic = OneAuto::Instance();
    ASSERT_NE(automatic, nullptr);
    EXPECT_TRUE(automatic->object().hidden());
    EXPECT_FALSE(automatic->object().keepAcrossScenes()) << "it has no creation step";
    // A second call returns the object already made and does not add another.
    EXPECT_EQ(OneAuto::Instance(), automatic);
    // A `Ref` can be asked whether its target is gone, while the raw pointer `automatic` would
    // simply dangle after the load.
    const platform::Ref<OneAuto> firstAuto(automatic);
    e.load("plain");
    EXPECT_FALSE(firstAuto) << "gone with the scene";
    OneAuto* again = OneAuto::Instance();
    // The new address is not compared with the old one, because freed memory may be used again;
    // the count below shows that there is just one.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(e->world().findObjectsOfType<OneAuto>(true).size(), 1u);
    // The two kept objects came through the same load, so `Instance` hands back the same pointers.
    EXPECT_EQ(OneSingleton::Instance(), visible);
    EXPECT_EQ(OnePersistent::Instance(), persistent);
    EXPECT_EQ(e->world().findObjectsOfType<OneSingleton>(true).size(), 1u);
}

TEST(SingletonTest, AnInactiveCopyIsNotTakenAndRemovesItselfWhenShown) {
    registerTestTypes();
    test::TestEngine e;
    platform::SceneObject& asleep = e->world().createObject("Asleep");
    // The object is switched off before the component is added, so the component cannot claim the
    // role at that moment.
    asleep.setActive(false);
    asleep.addComponent<OneSingleton>();
    OneSingleton* made = OneSingleton::Instance();
    ASSERT_NE(made, nullptr);
    // The name shows that a new object was made and the sleeping copy was not taken.
    EXPECT_EQ(made->object().name(), "OneSingleton");
    asleep.setActive(true);
    // Becoming active is when the sleeping copy finds the role filled. It asks for its own removal
    // at once, and the next frame carries that out.
    EXPECT_TRUE(asleep.destroyRequested());
    e->step();
    EXPECT_EQ(e->world().findObjectsOfType<OneSingleton>(true).size(), 1u);
    EXPECT_EQ(OneSingleton::Instance(), made);
}

}  // namespace
