// The clipboard as the program uses it. The main window reaches it through
// a Clipboard object it holds (the desktop's by default), so that tests can
// give it one of their own (platform/testing/TestClipboard).
//
// Another program may hold the clipboard and never answer, and a text on it
// may be hundreds of megabytes long. So the clipboard is read only when it
// changed: each change (another program's copy, the program's own, an owner
// that went away) is read at most once, the read never holds the window
// where the platform allows it, and the text is made into what the program
// keeps of it (the digest: its link lines) where it was read. A read that
// failed or got no answer is not tried again until the clipboard changes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

class QEventLoop;

namespace platform {

// What the program keeps of a clipboard text. It may run on a thread of
// the reader's, so it must use nothing but its argument.
using ClipboardDigest = std::vector<std::string> (*)(const QString& text);

class Clipboard {
public:
    // How long a read waits for the clipboard's owner to answer (for each
    // part of a long text), as Qt's own reads do.
    static constexpr std::chrono::milliseconds kOwnerAnswerTime{5000};

    virtual ~Clipboard() = default;
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    // Set before anything is read; without one a text keeps nothing.
    void SetDigest(ClipboardDigest digest) { digest_ = digest; }
    // While watched (the clipboard monitor is on), each change is read as
    // soon as it comes; otherwise when it is asked for.
    void Watch(bool on);

    // For the monitor; never waits. The digest of a change once it has been
    // read, once for each change: nullopt while the clipboard is unchanged
    // since the change last taken, or while its read is under way. A change
    // that holds no text, or that could not be read, gives an empty digest.
    std::optional<std::vector<std::string>> TakeChange();
    // For a command: the digest of what the clipboard holds now, empty when
    // it holds no text or cannot be read. Waits for the read at most once
    // for each change, never longer than the owner is given to answer; the
    // window keeps painting and answering meanwhile, but takes no input.
    std::vector<std::string> Lines();

    virtual void SetText(const QString& text) = 0;

protected:
    Clipboard() = default;

    // The clipboard changed hands; the platform's part calls it.
    void Changed();
    // The number of the last change; the first is what the clipboard held
    // when this object was made.
    std::uint64_t LastChange() const { return changes_; }
    // The read of change ended with this digest (empty: no text, or no
    // read); an answer for an earlier change is dropped.
    void Answer(std::uint64_t change, std::vector<std::string> digest);
    ClipboardDigest Digest() const { return digest_; }

private:
    // Begins reading the clipboard for change, giving up a read of an
    // earlier change still under way; Answer comes at once or later, on
    // this object's thread.
    virtual void BeginRead(std::uint64_t change) = 0;
    // Waits until change is answered or deadline has come, letting Answer
    // in meanwhile.
    virtual void WaitForAnswer(std::uint64_t change, std::chrono::steady_clock::time_point deadline) = 0;

    void Begin();

    ClipboardDigest digest_ = nullptr;
    bool watched_ = false;
    std::uint64_t changes_ = 1;
    std::uint64_t begun_ = 0;     // the change whose read was begun last
    std::uint64_t answered_ = 0;  // the change digest_ holds the answer of
    std::uint64_t taken_ = 0;     // the change the monitor took last
    std::uint64_t waited_ = 0;    // the change a command waited for last
    std::vector<std::string> answer_;
};

// The desktop's clipboard (its Clipboard mode, not the selection). Changes
// are those Qt reports (on X11 it is told of every new owner of the
// clipboard, without reading it). On X11 the text is read on a thread of
// its own over an X connection of its own (platform/X11Selection.h), so
// that no owner can hold the window; elsewhere through Qt on the window's
// thread. The digest runs on that thread either way. The program's own
// copy is known without reading.
class SystemClipboard final : public QObject, public Clipboard {
    Q_OBJECT
public:
    SystemClipboard();
    ~SystemClipboard() override;

    void SetText(const QString& text) override;

private:
    class Reader;

    void BeginRead(std::uint64_t change) override;
    void WaitForAnswer(std::uint64_t change, std::chrono::steady_clock::time_point deadline) override;
    void OnChanged();
    void Answered(std::uint64_t change, std::vector<std::string> digest);

    std::unique_ptr<Reader> reader_;  // made at the first read
    bool readOverX11_ = false;
    bool settingText_ = false;
    QString ownText_;              // the text the program put on the clipboard
    std::uint64_t ownChange_ = 0;  // the change that text made
    QEventLoop* waiting_ = nullptr;
};

}  // namespace platform
