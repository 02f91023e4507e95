// For tests: a clipboard that another program fills with a text or with
// something that is not text, or holds with an owner that fails every read
// or never answers. Each of these is a change of the clipboard; reads are
// answered at once (a mute owner's never), and a command's wait for an
// answer ends at once, as if its time had run out.
#pragma once

#include "platform/Clipboard.h"

namespace platform {

class TestClipboard final : public Clipboard {
public:
    void Hold(const QString& text);
    void HoldNoText();
    void FailReads();
    void HoldMute();

    // What the clipboard holds (the program's own copy too).
    QString Text() const { return text_; }
    // How many reads were begun of a text, of an owner that fails or of a
    // mute one.
    int Reads() const { return reads_; }
    // How many times a command waited for an answer.
    int Waits() const { return waits_; }

    void SetText(const QString& text) override { Hold(text); }

private:
    enum class State { NoText, HoldsText, ReadFails, Mute };

    void Become(State state, const QString& text);
    void BeginRead(std::uint64_t change) override;
    void WaitForAnswer(std::uint64_t change, std::chrono::steady_clock::time_point deadline) override;

    State state_ = State::NoText;
    QString text_;
    int reads_ = 0;
    int waits_ = 0;
};

}  // namespace platform
