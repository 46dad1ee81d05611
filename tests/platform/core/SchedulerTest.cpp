// Coroutines and delayed calls: scaled time, freezing at time scale 0, and ending with their owner.
#include <gtest/gtest.h>

#include "helpers/Recorder.h"
#include "helpers/TestEngine.h"
#include "platform/core/Task.h"

using platform::Task;
using test::Recorder;

namespace {

// Each coroutine writes to the log around its waits, so the order of entries shows when the
// scheduler resumed it.
struct Steps : platform::Component {
    std::vector<std::string> log;
    // The text is taken by value: a coroutine keeps its own copy of such a parameter, while a
    // reference could dangle after the first wait.
    Task waitThenNote(double s, std::string what) {
        log.push_back("begin " + what);
        co_await platform::seconds(s);
        log.push_back(what);
    }
    // The second wait begins only when the first is over, so "two" comes about 2 s after the
    // start.
    Task twoWaits() {
        co_await platform::seconds(1);
        log.push_back("one");
        co_await platform::seconds(1);
        log.push_back("two");
    }
    Task nested() {
        co_await waitThenNote(0.5, "inner");
        log.push_back("after inner");
    }
    // The flag is read through the pointer on each test of the condition, so it must outlive the
    // coroutine.
    Task untilFlag(bool* flag) {
        co_await platform::until([flag] { return *flag; });
        log.push_back("flag");
    }
    Task frames() {
        co_await platform::nextFrame();
        log.push_back("next frame");
        co_await platform::endOfFrame();
        log.push_back("end of frame");
    }
    // Throws after a wait, so the exception arises while the scheduler resumes it and not inside
    // startCoroutine.
    Task failing() {
        co_await platform::nextFrame();
        throw std::runtime_error("coroutine fault");
    }
    void Ping() { log.push_back("Ping"); }
    // invoke finds operations by name, so Ping has to be registered here.
    static void describe(platform::TypeInfo<Steps>& t) { t.operation("Ping", &Steps::Ping); }
};

struct SchedulerTest : ::testing::Test {
    // Each test gets a new fixture and so its own engine; `obj` and `steps` point into that
    // engine's world.
    test::TestEngine e;
    platform::SceneObject* obj = nullptr;
    Steps* steps = nullptr;
    void SetUp() override {
        obj = &e->world().createObject("Stepper");
        steps = &obj->addComponent<Steps>();
    }
};

}  // namespace

TEST_F(SchedulerTest, WaitsCountScaledTimeAndResumeInDueOrder) {
    // The longer wait starts first, so finishing in order of start would show up as a wrong log.
    steps->startCoroutine(steps->waitThenNote(1.0, "late"));
    steps->startCoroutine(steps->waitThenNote(0.5, "early"));
    steps->invoke("Ping", 0.75);
    EXPECT_EQ(steps->log, (std::vector<std::string>{"begin late", "begin early"}))
        << "a coroutine runs at once up to its first wait";
    e->runFor(0.4);
    EXPECT_EQ(steps->log.size(), 2u);
    // Brings the total to 1.4 s, past the due times 0.5, 0.75 and 1.0.
    e->runFor(1.0);
    EXPECT_EQ(steps->log,
              (std::vector<std::string>{"begin late", "begin early", "early", "Ping", "late"}));
}

TEST_F(SchedulerTest, TimeScaleZeroFreezesEveryWaitAndResumesWhereItWas) {
    steps->startCoroutine(steps->twoWaits());
    steps->invoke("Ping", 1.5);
    bool flag = false;
    steps->startCoroutine(steps->untilFlag(&flag));
    // At 1.2 s the first wait (1.0) is over; the call at 1.5 and the second wait, due at 2.0, are
    // still pending.
    e->runFor(1.2);
    EXPECT_EQ(steps->log, (std::vector<std::string>{"one"}));
    e->time().setTimeScale(0);
    // Set during the pause: even a condition that already holds must not resume its coroutine
    // until time runs again.
    flag = true;
    e->runFor(10);
    EXPECT_EQ(steps->log, (std::vector<std::string>{"one"})) << "nothing moves while paused";
    e->time().setTimeScale(1);
    e->runFor(0.35);  // 1.55 s of game time: the delayed call, not yet the second wait
    EXPECT_EQ(steps->log, (std::vector<std::string>{"one", "flag", "Ping"}));
    // About 2.05 s of game time, just past the second wait.
    e->runFor(0.5);
    EXPECT_EQ(steps->log, (std::vector<std::string>{"one", "flag", "Ping", "two"}));
}

TEST_F(SchedulerTest, DeactivatingOrDestroyingTheOwnerEndsItsCoroutinesAndDelayedCalls) {
    steps->startCoroutine(steps->twoWaits());
    steps->invoke("Ping", 0.5);
    obj->setActive(false);
    // Checked without a step in between: deactivation ends them at once.
    EXPECT_EQ(e->scheduler().coroutineCount(), 0u);
    EXPECT_EQ(e->scheduler().invokeCount(), 0u);
    obj->setActive(true);
    e->runFor(3);
    EXPECT_TRUE(steps->log.empty()) << "reactivating does not bring them back";

    steps->startCoroutine(steps->twoWaits());
    steps->invokeRepeating("Ping", 0.1, 0.1);
    e->world().destroy(*obj);
    // Destruction, unlike deactivation, is checked only after a frame has run.
    e->step();
    EXPECT_EQ(e->scheduler().coroutineCount(), 0u);
    EXPECT_EQ(e->scheduler().invokeCount(), 0u);
}

TEST_F(SchedulerTest, DisablingTheComponentLeavesItsCoroutinesRunning) {
    steps->startCoroutine(steps->waitThenNote(0.5, "done"));
    steps->setEnabled(false);
    e->runFor(1);
    // Only the last entry is compared, since "begin done" was logged at the start.
    EXPECT_EQ(steps->log.back(), "done");
}

TEST_F(SchedulerTest, NestedTasksFramesAndFaults) {
    steps->startCoroutine(steps->nested());
    steps->startCoroutine(steps->frames());
    steps->startCoroutine(steps->failing());
    // One frame resumes frames() twice, at its next frame and at its end, while the inner wait of
    // 0.5 s goes on.
    e->step();
    EXPECT_EQ(steps->log, (std::vector<std::string>{"begin inner", "next frame", "end of frame"}));
    e->runFor(1);
    EXPECT_EQ(steps->log.back(), "after inner");
    EXPECT_TRUE(e.logged("coroutine fault"));
    // The coroutine that threw is removed like the finished ones.
    EXPECT_EQ(e->scheduler().coroutineCount(), 0u);
}

TEST_F(SchedulerTest, RepeatingAndCancelledCalls) {
    steps->invokeRepeating("Ping", 0.25, 0.25);
    // Calls fall at 0.25, 0.5, 0.75 and 1.0; the extra 0.01 s keeps rounding from losing the
    // fourth.
    e->runFor(1.01);
    EXPECT_EQ(std::count(steps->log.begin(), steps->log.end(), "Ping"), 4);
    EXPECT_TRUE(steps->isInvoking("Ping"));
    steps->cancelInvoke("Ping");
    // Without a name it asks about any pending call.
    EXPECT_FALSE(steps->isInvoking());
    e->runFor(1);
    EXPECT_EQ(std::count(steps->log.begin(), steps->log.end(), "Ping"), 4);
    // An unknown name is no error for the caller; it is logged by the time the call falls due.
    steps->invoke("NoSuchOperation", 0);
    e->step();
    EXPECT_TRUE(e.logged("no such operation"));
}

TEST_F(SchedulerTest, StopTimedStepsEndsBoth) {
    steps->startCoroutine(steps->twoWaits());
    steps->invoke("Ping", 0.5);
    steps->stopTimedSteps();
    // Long enough for the call at 0.5 s and both waits to have shown themselves.
    e->runFor(3);
    EXPECT_TRUE(steps->log.empty());
}
