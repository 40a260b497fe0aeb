/*
 * Tests a task queue that asks for a wake-up when work is posted and runs that work only in
 * RunAll. The fixture supplies a wake-up callback that counts its calls and can be told to fail,
 * so no window or message loop is needed. The tests cover batching, order, closing, and posting
 * from several threads.
 */
#include "app_win32/posted_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vellumar::testing {
namespace {

// The wake-ups the queue asks for, and whether the next one succeeds.
struct WakeLog {
    int asked = 0;
    bool succeed = true;
};

class PostedTasksTest : public ::testing::Test {
protected:
    // Declared before tasks, whose callback uses it, so it is also destroyed after it.
    WakeLog wakes;
    PostedTasks tasks{[this] {
        ++wakes.asked;
        return wakes.succeed;
    }};
    std::vector<std::string> ran;
};

TEST_F(PostedTasksTest, RunsInPostingOrderWithOneWakeUpPerBatch) {
    tasks.Post([this] { ran.push_back("a"); });
    tasks.Post([this] { ran.push_back("b"); });
    tasks.Post([this] { ran.push_back("c"); });
    // Only the first of the three posts asks; the wake-up it got covers the other two.
    EXPECT_EQ(wakes.asked, 1);
    EXPECT_TRUE(ran.empty()) << "posting never runs a task itself";

    tasks.RunAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));

    tasks.Post([this] { ran.push_back("d"); });
    EXPECT_EQ(wakes.asked, 2);
    tasks.RunAll();
    EXPECT_EQ(ran.back(), "d");
}

TEST_F(PostedTasksTest, ATaskPostedWhileRunningWaitsForTheNextWakeUp) {
    tasks.Post([this] {
        ran.push_back("outer");
        tasks.Post([this] { ran.push_back("inner"); });
    });
    tasks.RunAll();
    EXPECT_EQ(ran, std::vector<std::string>{"outer"});
    // The outer post asked once, and the inner one asks again because its batch is already being
    // run.
    EXPECT_EQ(wakes.asked, 2);
    tasks.RunAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(PostedTasksTest, AFailedWakeUpIsAskedAgainByTheNextPost) {
    wakes.succeed = false;
    tasks.Post([this] { ran.push_back("a"); });
    wakes.succeed = true;
    tasks.Post([this] { ran.push_back("b"); });
    // The post of "a" asks and fails, so "b" asks again. That one succeeds, so "c" adds no request
    // and the count stays at 2.
    EXPECT_EQ(wakes.asked, 2);
    tasks.Post([this] { ran.push_back("c"); });
    EXPECT_EQ(wakes.asked, 2);
    tasks.RunAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(PostedTasksTest, ClosingDropsQueuedAndLaterTasks) {
    // The queued task holds a second reference, so a count of 1 shows that Close destroyed the
    // task.
    auto alive = std::make_shared<int>(0);
    tasks.Post([this, alive] { ran.push_back("queued"); });
    tasks.Close();
    EXPECT_EQ(alive.use_count(), 1) << "a dropped task is released at once";
    tasks.Post([this] { ran.push_back("late"); });
    EXPECT_EQ(wakes.asked, 1);
    tasks.RunAll();
    EXPECT_TRUE(ran.empty());
}

TEST_F(PostedTasksTest, ATaskThatClosesStopsTheRestOfItsBatch) {
    tasks.Post([this] {
        ran.push_back("closing");
        tasks.Close();
    });
    tasks.Post([this] { ran.push_back("after"); });
    tasks.RunAll();
    EXPECT_EQ(ran, std::vector<std::string>{"closing"});
}

TEST_F(PostedTasksTest, PostsFromOtherThreadsAllArriveInTheirOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    // Each poster's numbers go to their own vector, and only the window thread appends to them, so
    // they need no lock.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) tasks.Post([&seen, t, i] { seen[t].push_back(i); });
        });
    }
    std::atomic<bool> done{false};
    std::thread window([&] {
        while (!done.load()) tasks.RunAll();
        // Tasks may arrive after the loop's last RunAll. Since done is set after the posters are
        // joined, this final run finds all that is left.
        tasks.RunAll();
    });
    for (auto& poster : posters) poster.join();
    done.store(true);
    window.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

}  // namespace
}  // namespace vellumar::testing
