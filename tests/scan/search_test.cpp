/*
 * Exercises the search's scanning and run support. WalkRoots and TallyRoots go through a list of
 * root folders in order, name the roots they cannot open, and stop early on an abort or a full
 * list. SearchControl times each run, and ElapsedTimeText and WithElapsedTime turn that time into
 * status text. RunWhileServing runs work on a worker thread while the calling thread serves turns
 * and WindowCalls, and ProgressNote hands over the latest item. Roots builds the shared fixture:
 * two real roots with a missing one between them, so every walk has to get past a root that cannot
 * be opened.
 */
#include "platform/eventpump.h"
#include "scan/elapsedtext.h"
#include "scan/filestore.h"
#include "scan/search.h"
#include "support/world.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

namespace quillon {
namespace {

// Two roots with files, a missing one between them.
struct Roots {
    // Owns the files made below, and roots holds paths into it, so a Roots must outlive every walk
    // over its roots.
    test::TestWorld world;
    std::vector<std::string> roots;
    Roots() {
        world.makeFile("a/one.txt", 10);
        world.makeFile("a/sub/two.txt", 20);
        world.makeFile("b/three.txt", 30);
        // Index 1 is the root that does not exist, which is why the walks below expect unopened to
        // be {1}.
        roots = {world.path("a"), world.path("missing"), world.path("b")};
    }
};

TEST(WalkRoots, WalksEveryRootInOrderAndNamesTheOnesThatDoNotOpen) {
    Roots r;
    SearchControl control;
    std::vector<std::string> names;
    // The callback only records names, so the order in names is the order in which files reached
    // it.
    const RootsWalked walked = WalkRoots(
        r.roots, WalkOptions{}, 2,
        [&](const std::string&, std::string_view name, const FileFacts&) { names.emplace_back(name); },
        control);
    EXPECT_EQ(walked.end, WalkEnd::Finished);
    // Only the missing root is named, by its index in roots, and the walk still goes on to root 2
    // after it.
    EXPECT_EQ(walked.unopened, std::vector<size_t>{1});
    // Root a gives the file in its subfolder before its own file, and root b's file comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"two.txt", "one.txt", "three.txt"}));
}

TEST(WalkRoots, AbortAndAFullListStopBeforeTheRootsNotYetReached) {
    Roots r;
    {
        SearchControl control;
        // Aborting before the call makes the walk stop before it opens any root, so not even the
        // missing root gets reported.
        control.abort();
        int tested = 0;
        const RootsWalked walked = WalkRoots(
            r.roots, WalkOptions{}, 2, [&](const std::string&, std::string_view, const FileFacts&) { ++tested; },
            control);
        EXPECT_EQ(walked.end, WalkEnd::Aborted);
        EXPECT_EQ(tested, 0);
        EXPECT_TRUE(walked.unopened.empty()); // never reached
    }
    {
        SearchControl control;
        int tested = 0;
        const RootsWalked walked = WalkRoots(
            r.roots, WalkOptions{}, 2,
            [&](const std::string&, std::string_view, const FileFacts&) {
                // Throwing FullListError from the callback is how a full list is signalled; the
                // walk ends with ListFull instead of letting the exception escape.
                if (++tested == 1) throw FullListError();
            },
            control);
        EXPECT_EQ(walked.end, WalkEnd::ListFull);
        EXPECT_EQ(tested, 1);
        EXPECT_TRUE(walked.unopened.empty());
    }
}

TEST(TallyRoots, EveryRootsTallyArrivesAlsoWhenTheListFillsUp) {
    // Counts files: add sees one batch, and merge folds in another tally. The static_cast relies
    // on every tally here being a Count from the factory below.
    struct Count : WalkTally {
        int64_t files = 0;
        void add(const WalkBatch& batch) override { files += static_cast<int64_t>(batch.files.size()); }
        void merge(const WalkTally& other) override { files += static_cast<const Count&>(other).files; }
    };
    Roots r;
    for (const bool fills : {false, true}) {
        SCOPED_TRACE(fills);
        SearchControl control;
        std::vector<std::pair<size_t, int64_t>> ends;
        RootTallies tallies;
        tallies.begin = [](size_t) -> WalkTallyFactory { return [] { return std::make_unique<Count>(); }; };
        // A null tally is recorded as -1, so it would show up in ends instead of crashing the
        // cast.
        tallies.end = [&](size_t root, std::unique_ptr<WalkTally> tally) {
            ends.emplace_back(root, tally ? static_cast<Count&>(*tally).files : -1);
        };
        // A full hook that always answers true makes the walk stop the first time it asks.
        if (fills) tallies.full = [] { return true; };
        const RootsWalked walked = TallyRoots(r.roots, WalkOptions{}, 2, tallies, control);
        if (fills) {
            // Stopped in the first root; what it counted still arrives, and
            // the roots after it are never reached.
            EXPECT_EQ(walked.end, WalkEnd::ListFull);
            EXPECT_TRUE(walked.unopened.empty());
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_EQ(ends[0].first, 0u);
            // At most the two files of root a can have been counted before the stop.
            EXPECT_LE(ends[0].second, 2);
        } else {
            EXPECT_EQ(walked.end, WalkEnd::Finished);
            EXPECT_EQ(walked.unopened, std::vector<size_t>{1});
            // Root a has two files (one of them in sub) and root b has one; the missing root 1
            // gets no end call at all.
            EXPECT_EQ(ends, (std::vector<std::pair<size_t, int64_t>>{{0, 2}, {2, 1}}));
        }
    }
}

// A search's time runs while its run holds the Timing, stands still after,
// and starts again with the next run.
TEST(SearchTiming, MeasuresEachRunFromStartToEnd) {
    using namespace std::chrono_literals;
    SearchControl control;
    EXPECT_EQ(control.elapsed(), 0ns) << "no run yet";
    {
        // The clock starts when timing is constructed and stops when it leaves scope at the
        // closing brace.
        const SearchControl::Timing timing(control);
        std::this_thread::sleep_for(50ms);
        EXPECT_GE(control.elapsed(), 50ms) << "the time so far while it runs";
    }
    const std::chrono::nanoseconds first = control.elapsed();
    EXPECT_GE(first, 50ms);
    std::this_thread::sleep_for(20ms);
    // The check is for equality, not nearness: once stopped, elapsed no longer follows the clock.
    EXPECT_EQ(control.elapsed(), first) << "the clock stopped with the run";
    { const SearchControl::Timing timing(control); }
    EXPECT_LT(control.elapsed(), first) << "a new run is timed on its own";
}

TEST(ElapsedTime, ReadsAsSecondsThenMinutesThenHours) {
    using namespace std::chrono;
    struct Case {
        nanoseconds elapsed;
        const char* text;
    };
    // Seconds round to hundredths with halves going up: 4.999999 ms gives 0.00 and 5 ms gives
    // 0.01. Rounding comes before the unit is chosen, so 59.995 s becomes 60.00 s and reads as 1
    // min, and 3599.5 s becomes 3600 s and reads as 1 h. Negative times read as zero.
    const Case cases[] = {
        {0ns, "0.00 s"},
        {-3ms, "0.00 s"},
        {4'999'999ns, "0.00 s"},
        {5ms, "0.01 s"},
        {430ms, "0.43 s"},
        {12'500ms, "12.50 s"},
        {59'994ms, "59.99 s"},
        {59'995ms, "1 min 00 s"},
        {125s, "2 min 05 s"},
        {3'599'499ms, "59 min 59 s"},
        {3'599'500ms, "1 h 00 min 00 s"},
        {hours(26) + 125s, "26 h 02 min 05 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElapsedTimeText(c.elapsed), c.text) << c.elapsed.count() << " ns";

    struct Line {
        const char* status;
        bool stopped;
        const char* text;
    };
    // The time follows the status after two spaces, and a stopped search reads Stopped after
    // instead of Elapsed time. An empty status adds no separator.
    const Line lines[] = {
        {"Found : 3", false, "Found : 3  Elapsed time: 0.43 s"},
        {"Folders : 2", true, "Folders : 2  Stopped after 0.43 s"},
        {"", false, "Elapsed time: 0.43 s"},
        {"", true, "Stopped after 0.43 s"},
    };
    for (const Line& l : lines)
        EXPECT_EQ(WithElapsedTime(l.status, 430ms, l.stopped), l.text) << l.status;
}

TEST(RunWhileServing, RunsTheWorkOnAnotherThreadAndThrowsItsFailureHere) {
    const std::thread::id here = std::this_thread::get_id();
    std::thread::id worker;
    std::atomic<bool> release{false};
    int turns = 0;
    RunWhileServing(
        [&] {
            // This is written on the worker and read after RunWhileServing returns. That return
            // waits for the work, so the read sees the value.
            worker = std::this_thread::get_id();
            while (!release.load()) std::this_thread::yield();
        },
        [&] {
            // The work waits for this thread's turns: it cannot end before one.
            if (++turns == 3) release = true;
        },
        {});
    EXPECT_NE(worker, here);
    // The spinning work only ends once the third turn sets release, so at least three turns must
    // have run.
    EXPECT_GE(turns, 3);

    // An exception thrown by the work reaches the caller's thread and is thrown again by
    // RunWhileServing.
    EXPECT_THROW(RunWhileServing([] { throw std::runtime_error("no"); }, {}, {}),
                 std::runtime_error);

    // A turn that throws stops the work and waits for it before leaving.
    std::atomic<bool> stopped{false};
    std::atomic<bool> ended{false};
    // The work only ends once the stop hook sets stopped, and the hook runs because the turn
    // threw.
    EXPECT_THROW(RunWhileServing(
                     [&] {
                         while (!stopped.load()) std::this_thread::yield();
                         ended = true;
                     },
                     [] { throw std::logic_error("turn"); }, [&] { stopped = true; }),
                 std::logic_error);
    // ended is already true here, so RunWhileServing waited for the work before passing on the
    // turn's exception.
    EXPECT_TRUE(ended.load());
}

// What the work needs the window's thread for (a question) runs there, and the
// work goes on with the answer; a window that leaves early answers no more
// calls, and the work waiting in one is let go rather than left hanging.
TEST(RunWhileServing, CallsOfTheWorkRunOnTheWindowsThreadAndEndWithIt) {
    const std::thread::id here = std::this_thread::get_id();
    std::vector<std::thread::id> askedOn;
    std::vector<int> answers;
    WindowCalls calls;
    RunWhileServing(
        [&] {
            for (int question = 1; question <= 3; ++question) {
                int answer = 0;
                // call runs the lambda on the serving thread and blocks the work until it has run,
                // so answer can safely be a plain local.
                EXPECT_TRUE(calls.call([&] {
                    askedOn.push_back(std::this_thread::get_id());
                    answer = question * 10;
                }));
                answers.push_back(answer);
            }
        },
        {}, {}, &calls);
    EXPECT_EQ(askedOn, std::vector<std::thread::id>(3, here));
    EXPECT_EQ(answers, (std::vector<int>{10, 20, 30}));
    // Once the run is over, call returns false and never runs what it is given.
    EXPECT_FALSE(calls.call([] { ADD_FAILURE() << "a call after the run ran"; }));

    // The window's turn throws while the work waits in a call.
    WindowCalls left;
    std::atomic<bool> asking{false};
    std::atomic<bool> stopped{false};
    bool answered = true;
    EXPECT_THROW(RunWhileServing(
                     [&] {
                         asking = true;
                         answered = left.call([] { ADD_FAILURE() << "ran after the window left"; });
                     },
                     [&] {
                         // The first turn, before any call was served.
                         while (!asking.load()) std::this_thread::yield();
                         throw std::logic_error("turn");
                     },
                     [&] { stopped = true; }, &left),
                 std::logic_error);
    EXPECT_TRUE(stopped.load());
    // answered started as true, so false means the pending call was let go unanswered.
    EXPECT_FALSE(answered);
}

// The file in hand crosses as its latest value, taken once per change.
TEST(ProgressNote, GivesTheLatestItemOnceAfterEachChange) {
    ProgressNote note;
    EXPECT_FALSE(note.take());
    note.set(1, "/a");
    note.set(2, "/b");
    EXPECT_EQ(note.take(), (std::pair<size_t, std::string>{2, "/b"}));
    EXPECT_FALSE(note.take());
    note.set(3, "/c");
    EXPECT_EQ(note.take(), (std::pair<size_t, std::string>{3, "/c"}));
}

} // namespace
} // namespace quillon
