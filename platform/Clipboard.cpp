#include "platform/Clipboard.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include "platform/SessionPlatform.h"
#include "platform/X11Selection.h"

namespace platform {

namespace {

// A command waits this much longer than the owner is given to answer, so
// that the reader's own verdict on a read comes first.
constexpr std::chrono::milliseconds kAnswerMargin{1000};

}  // namespace

// ---- the rules every clipboard keeps

void Clipboard::Watch(bool on)
{
    watched_ = on;
    if (watched_ && begun_ != changes_)
        Begin();
}

void Clipboard::Changed()
{
    ++changes_;
    if (watched_)
        Begin();
}

void Clipboard::Begin()
{
    begun_ = changes_;
    BeginRead(changes_);
}

void Clipboard::Answer(std::uint64_t change, std::vector<std::string> digest)
{
    if (change != changes_)
        return;
    answered_ = change;
    answer_ = std::move(digest);
}

std::optional<std::vector<std::string>> Clipboard::TakeChange()
{
    if (taken_ == changes_)
        return std::nullopt;
    if (begun_ != changes_)
        Begin();
    if (answered_ != changes_)
        return std::nullopt;
    taken_ = changes_;
    return answer_;
}

std::vector<std::string> Clipboard::Lines()
{
    if (begun_ != changes_)
        Begin();
    if (answered_ != changes_ && waited_ != changes_) {
        waited_ = changes_;
        WaitForAnswer(changes_, std::chrono::steady_clock::now() + kOwnerAnswerTime + kAnswerMargin);
    }
    return answered_ == changes_ ? answer_ : std::vector<std::string>{};
}

// ---- the desktop's clipboard

// The thread that reads the clipboard and makes the digest: one job at a
// time, the newest given. A job given while another runs ends a read under
// way (its answer would come for a change that is no longer the last).
class SystemClipboard::Reader {
public:
    struct Job {
        std::uint64_t change = 0;
        ClipboardDigest digest = nullptr;
        std::optional<QString> text;  // known already: only the digest is made
    };
    // Called on the reader's thread.
    using AnswerFn = std::function<void(std::uint64_t change, std::vector<std::string> digest)>;

    explicit Reader(AnswerFn answer)
        : answer_(std::move(answer)), cancel_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), thread_([this] { Run(); })
    {
    }

    ~Reader()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            Cancel();
        }
        wake_.notify_one();
        thread_.join();
        if (cancel_ >= 0)
            close(cancel_);
    }

    void Give(Job job)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            next_ = std::move(job);
            Cancel();
        }
        wake_.notify_one();
    }

private:
    // With the lock held.
    void Cancel()
    {
        const std::uint64_t one = 1;
        if (cancel_ >= 0)
            [[maybe_unused]] const ssize_t written = write(cancel_, &one, sizeof one);
    }

    void Run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || next_.has_value(); });
                if (stopping_)
                    return;
                job = std::move(*next_);
                next_.reset();
                std::uint64_t count = 0;
                if (cancel_ >= 0)
                    [[maybe_unused]] const ssize_t drained = read(cancel_, &count, sizeof count);
            }
            std::optional<std::vector<std::string>> digest;
            try {
                digest = Do(job);
            } catch (const std::exception&) {
                digest.emplace();  // a text too large to hold: nothing kept
            }
            if (digest)
                answer_(job.change, std::move(*digest));
        }
    }

    // nullopt when the read was ended by a newer job.
    std::optional<std::vector<std::string>> Do(Job& job)
    {
        QString text;
        if (job.text) {
            text = std::move(*job.text);
        } else {
            X11SelectionReader::Result read = x11_.ReadText(cancel_, kOwnerAnswerTime);
            if (read.outcome == X11SelectionReader::Outcome::Cancelled)
                return std::nullopt;
            if (read.outcome != X11SelectionReader::Outcome::Text)
                return std::vector<std::string>{};
            const auto size = static_cast<qsizetype>(read.bytes.size());
            text = read.latin1 ? QString::fromLatin1(read.bytes.data(), size) : QString::fromUtf8(read.bytes.data(), size);
        }
        return job.digest ? job.digest(text) : std::vector<std::string>{};
    }

    AnswerFn answer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> next_;
    bool stopping_ = false;
    int cancel_ = -1;  // an eventfd, readable while a newer job or the end waits
    X11SelectionReader x11_;  // used on the reader's thread only
    std::thread thread_;
};

// On X11 the reader connects to $DISPLAY, which is Qt's display unless Qt
// was given another one; when $DISPLAY is no display of this machine that
// takes a connection at once, Qt reads.
SystemClipboard::SystemClipboard()
    : readOverX11_(QGuiApplication::platformName() == QStringLiteral("xcb") &&
                   LocalX11Connects(qEnvironmentVariable("DISPLAY").toStdString()))
{
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            OnChanged();
    });
}

// The reader's thread ends here, before the object it answers goes.
SystemClipboard::~SystemClipboard() = default;

void SystemClipboard::SetText(const QString& text)
{
    ownText_ = text;
    settingText_ = true;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    settingText_ = false;
}

void SystemClipboard::OnChanged()
{
    // Qt reports the program's own copy while it makes it.
    if (settingText_)
        ownChange_ = LastChange() + 1;
    Changed();
    if (waiting_)
        waiting_->quit();
}

void SystemClipboard::BeginRead(std::uint64_t change)
{
    Reader::Job job{change, Digest(), std::nullopt};
    if (change == ownChange_)
        job.text = ownText_;
    else if (!readOverX11_)
        job.text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (!reader_) {
        reader_ = std::make_unique<Reader>([this](std::uint64_t answered, std::vector<std::string> digest) {
            QMetaObject::invokeMethod(
                this, [this, answered, digest = std::move(digest)]() mutable { Answered(answered, std::move(digest)); },
                Qt::QueuedConnection);
        });
    }
    reader_->Give(std::move(job));
}

void SystemClipboard::Answered(std::uint64_t change, std::vector<std::string> digest)
{
    Answer(change, std::move(digest));
    if (waiting_)
        waiting_->quit();
}

void SystemClipboard::WaitForAnswer(std::uint64_t, std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (waiting_ || left.count() <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(left, &loop, &QEventLoop::quit);
    waiting_ = &loop;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    waiting_ = nullptr;
}

}  // namespace platform
