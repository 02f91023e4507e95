/*
 * Each state is set through Become, which reports it as a clipboard change; BeginRead answers from
 * the current state at once, or never for a mute owner.
 */
#include "platform/testing/TestClipboard.h"

namespace platform {

void TestClipboard::Hold(const QString& text)
{
    Become(State::HoldsText, text);
}

void TestClipboard::HoldNoText()
{
    Become(State::NoText, {});
}

void TestClipboard::FailReads()
{
    Become(State::ReadFails, {});
}

void TestClipboard::HoldMute()
{
    Become(State::Mute, {});
}

void TestClipboard::Become(State state, const QString& text)
{
    // State and text are set before Changed, so anything Changed leads to sees the new state.
    state_ = state;
    text_ = text;
    Changed();
}

void TestClipboard::BeginRead(std::uint64_t change)
{
    switch (state_) {
    case State::NoText:
        Answer(change, {});
        break;
    case State::HoldsText:
        ++reads_;
        // Without a Digest, the text answers with no lines.
        Answer(change, Digest() ? Digest()(text_) : std::vector<std::string>{});
        break;
    case State::ReadFails:
        ++reads_;
        Answer(change, {});
        break;
    case State::Mute:
        ++reads_;
        break;
    }
}

void TestClipboard::WaitForAnswer(std::uint64_t, std::chrono::steady_clock::time_point)
{
    // Only counted and the deadline ignored, so each wait returns at once.
    ++waits_;
}

}  // namespace platform
