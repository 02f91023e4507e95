// Signals taken as input: each one received becomes a byte on a pipe.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include <utility>
#include <vector>

#include "platform/SignalPipe.h"

using platform::SignalPipe;

namespace {

volatile sig_atomic_t earlierHandlerRan = 0;

void EarlierHandler(int)
{
    earlierHandlerRan = 1;
}

bool Readable(int fd)
{
    pollfd waiting{fd, POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 1;
}

// The action of signal now.
void (*Handler(int signal))(int)
{
    struct sigaction now = {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

}  // namespace

TEST(SignalPipe, EachSignalIsReadInTheOrderItCame)
{
    SignalPipe pipe({SIGTERM, SIGHUP});
    ASSERT_TRUE(pipe.Installed());
    EXPECT_FALSE(Readable(pipe.ReadEnd()));
    ::raise(SIGHUP);
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    EXPECT_TRUE(Readable(pipe.ReadEnd()));
    EXPECT_EQ(pipe.Take(), (std::vector<int>{SIGHUP, SIGTERM, SIGHUP}));
    EXPECT_FALSE(Readable(pipe.ReadEnd()));
    EXPECT_EQ(pipe.Take(), std::vector<int>{});
}

TEST(SignalPipe, TheActionsBeforeComeBackAtItsEnd)
{
    ::signal(SIGHUP, EarlierHandler);
    {
        SignalPipe pipe({SIGHUP});
        ASSERT_TRUE(pipe.Installed());
        EXPECT_NE(Handler(SIGHUP), &EarlierHandler);
        ::raise(SIGHUP);
        EXPECT_EQ(earlierHandlerRan, 0);
        EXPECT_EQ(pipe.Take(), std::vector<int>{SIGHUP});
    }
    EXPECT_EQ(Handler(SIGHUP), &EarlierHandler);
    EXPECT_EQ(Handler(SIGTERM), SIG_DFL);
    ::raise(SIGHUP);
    EXPECT_EQ(earlierHandlerRan, 1);
    ::signal(SIGHUP, SIG_DFL);

    // A pipe made afterwards starts with nothing left of the one before.
    const SignalPipe next({SIGHUP});
    EXPECT_FALSE(Readable(next.ReadEnd()));
}

// A signal ignored when the program starts (nohup, some launchers) stays
// ignored: it is neither taken nor left with another action.
TEST(SignalPipe, AnInheritedIgnoreIsKept)
{
    for (const auto& [ignored, taken] : {std::pair{SIGHUP, SIGTERM}, std::pair{SIGTERM, SIGHUP}}) {
        ::signal(ignored, SIG_IGN);
        {
            SignalPipe pipe({SIGTERM, SIGHUP});
            ASSERT_TRUE(pipe.Installed());
            EXPECT_EQ(Handler(ignored), SIG_IGN) << ignored;
            ::raise(ignored);
            EXPECT_FALSE(Readable(pipe.ReadEnd())) << ignored;
            ::raise(taken);
            EXPECT_EQ(pipe.Take(), std::vector<int>{taken}) << ignored;
        }
        EXPECT_EQ(Handler(ignored), SIG_IGN) << ignored;
        EXPECT_EQ(Handler(taken), SIG_DFL) << ignored;
        ::signal(ignored, SIG_DFL);
    }
}

// The handler never waits: signals that come faster than they are read fill
// the pipe, and those past its capacity are dropped (one is as good as many).
TEST(SignalPipe, AFullPipeNeverBlocksTheHandler)
{
    SignalPipe pipe({SIGTERM});
    ASSERT_TRUE(pipe.Installed());
    for (int i = 0; i < 100000; ++i)
        ::raise(SIGTERM);
    const std::vector<int> taken = pipe.Take();
    EXPECT_GT(taken.size(), 0u);
    EXPECT_LT(taken.size(), 100000u);
    ::raise(SIGTERM);
    EXPECT_EQ(pipe.Take(), std::vector<int>{SIGTERM});
}

TEST(SignalPipe, OnePipeAtATime)
{
    const SignalPipe first({SIGTERM});
    const SignalPipe second({SIGHUP});
    EXPECT_TRUE(first.Installed());
    EXPECT_FALSE(second.Installed());
    EXPECT_EQ(second.ReadEnd(), -1);
    EXPECT_EQ(Handler(SIGHUP), SIG_DFL);
}
