#include "core/model/MultimediaTools.h"
#include "core/model/Sequences.h"

#include <gtest/gtest.h>

using namespace nocteva;

namespace {

// Records its life cycle into a shared log.
class TLoggedSequence : public TSequence {
public:
    TLoggedSequence(std::string tag, std::string* log, std::int32_t duration) : FTag(std::move(tag)), FLog(log)
    {
        SetDuration(duration);
    }

protected:
    void DoStart() override { *FLog += "start" + FTag + " "; }
    void DoStop() override { *FLog += "stop" + FTag + " "; }
    void DoFrame() override { *FLog += "frame" + FTag + "@" + std::to_string(Elapsed()) + " "; }

private:
    std::string FTag;
    std::string* FLog;
};

} // namespace

TEST(Sequence, ElapsedProgressAndRunningFollowTheClock)
{
    TManualClockScope clock(1000);
    TSequence s;
    EXPECT_EQ(s.Duration(), 8000);
    s.Start();
    struct Case {
        std::uint32_t at;
        std::int32_t elapsed, progress10;
        bool running;
    };
    const Case cases[] = {
        {1000, 0, 0, true}, {4000, 3000, 3, true}, {8999, 7999, 9, true}, {9000, 8000, 9, false},
        {10000, 8000, 9, false},
    };
    for (const auto& c : cases) {
        clock.Clock().Set(c.at);
        EXPECT_EQ(s.Elapsed(), c.elapsed) << c.at;
        EXPECT_EQ(s.Progress(10), c.progress10) << c.at;
        EXPECT_EQ(s.IsRunning(), c.running) << c.at;
    }
    // A long sequence: the product is taken in 64 bits.
    s.SetDuration(2000000000);
    s.Start();
    clock.Clock().Advance(1500000000);
    EXPECT_EQ(s.Progress(255 * 40), 7650);

    for (std::int32_t d : {0, -1}) {
        TSequence z;
        z.SetDuration(d);
        z.Start();
        EXPECT_EQ(z.Progress(7), 6);
        EXPECT_FALSE(z.IsRunning());
    }
}

TEST(Sequence, DurationTenthsTruncate)
{
    TSequence s;
    EXPECT_EQ(s.DurationTenths(), 80);
    s.SetDurationTenths(25);
    EXPECT_EQ(s.Duration(), 2500);
    s.SetDuration(8050);
    EXPECT_EQ(s.DurationTenths(), 80);
    s.SetDuration(-150);
    EXPECT_EQ(s.DurationTenths(), -1);
}

TEST(Sequence, StartAndStopRunTheHooksOnce)
{
    TManualClockScope clock(0);
    std::string log;
    TLoggedSequence s("A", &log, 1000);
    s.Start();
    clock.Clock().Advance(300);
    s.Start(); // restarts the clock, no second DoStart
    EXPECT_EQ(s.Elapsed(), 0);
    s.Stop();
    s.Stop();
    s.Start();
    s.Stop();
    EXPECT_EQ(log, "startA stopA startA stopA ");
}

// The owner stops an active sequence before freeing it, while all of the
// sequence still exists; inactive ones are not stopped again.
TEST(SequenceList, OwnersStopActiveSequencesBeforeFreeingThem)
{
    TManualClockScope clock(0);
    std::string log;
    {
        TSequenceList list;
        for (const char* tag : {"A", "B", "C", "D", "E"})
            list.Add(std::make_unique<TLoggedSequence>(tag, &log, 100));
        for (int i : {0, 1, 2, 3})
            list.Items(i)->Start();
        log.clear();
        list.Delete(0);
        EXPECT_EQ(log, "stopA ");
        list.Delete(list.Count() - 1); // E never started
        EXPECT_EQ(log, "stopA ");
        log.clear();
        list.Items(0)->Stop();
    } // B was stopped already; C and D stop with the list
    EXPECT_EQ(log, "stopB stopC stopD ");

    log.clear();
    TSequenceList cleared;
    cleared.Add(std::make_unique<TLoggedSequence>("F", &log, 100));
    cleared.Items(0)->Start();
    cleared.Clear();
    EXPECT_EQ(log, "startF stopF ");

    // A timeline destroyed while it plays stops its current sequence and one
    // started ahead of its turn (as a transition starts the page after it).
    log.clear();
    {
        TSequenceControler c;
        c.Sequences().Add(std::make_unique<TLoggedSequence>("1", &log, 100));
        c.Sequences().Add(std::make_unique<TLoggedSequence>("2", &log, 100));
        c.Start();
        c.Sequences().Items(1)->Start();
    }
    EXPECT_EQ(log, "start1 start2 stop1 stop2 ");
}

TEST(SequenceControler, PlaysLoopsAndStops)
{
    for (bool loop : {true, false}) {
        TManualClockScope clock(0);
        std::string log;
        TSequenceControler c;
        c.SetLoop(loop);
        c.Sequences().Add(std::make_unique<TLoggedSequence>("1", &log, 50));
        c.Sequences().Add(std::make_unique<TLoggedSequence>("2", &log, 30));
        c.Start();
        EXPECT_EQ(c.CurrentIndex(), 0);
        // One tick every 21 ms. The new sequence starts in the tick where the
        // old one ran out (after its end frame) and draws from the next tick.
        for (int tick = 0; tick < 5; ++tick) {
            c.Frame();
            clock.Clock().Advance(21);
        }
        EXPECT_EQ(c.PeekNext(), loop ? c.Sequences().Items(0) : nullptr);
        c.Frame();
        clock.Clock().Advance(21);
        const std::string played =
            "start1 frame1@0 frame1@21 frame1@42 frame1@50 frame1@50 stop1 start2 frame2@21 frame2@30 frame2@30 stop2 ";
        if (loop) {
            EXPECT_EQ(log, played + "start1 ");
            EXPECT_EQ(c.CurrentIndex(), 0);
            EXPECT_TRUE(c.Running());
        } else {
            EXPECT_EQ(log, played);
            EXPECT_EQ(c.CurrentIndex(), -1);
            EXPECT_FALSE(c.Running());
        }
        EXPECT_EQ(c.RunningTime(), 126);
    }
}

TEST(SequenceControler, PeekNextRestartAndStop)
{
    TManualClockScope clock(0);
    std::string log;
    TSequenceControler c;
    c.Sequences().Add(std::make_unique<TLoggedSequence>("X", &log, 100));
    c.Start();
    EXPECT_EQ(c.PeekNext(), nullptr);
    c.SetLoop(true);
    EXPECT_EQ(c.PeekNext(), c.Sequences().Items(0));
    clock.Clock().Advance(40);
    c.RestartCurrent();
    EXPECT_EQ(c.Current()->Elapsed(), 0);
    c.Stop();
    EXPECT_EQ(c.Current(), nullptr);
    EXPECT_EQ(log, "startX stopX startX stopX ");

    // An empty timeline cannot start, and its failed start leaves nothing
    // current for a later stop to trip on.
    TSequenceControler empty;
    EXPECT_THROW(empty.Start(), EListError);
    EXPECT_EQ(empty.CurrentIndex(), -1);
    EXPECT_NO_THROW(empty.Stop());
}
