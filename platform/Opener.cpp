#include "platform/Opener.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <utility>

#include "platform/FileMagic.h"
#include "platform/LinkText.h"
#include "platform/Process.h"
#include "platform/ProgramTypes.h"
#include "platform/QtText.h"

namespace platform {
namespace {

// The length of a text's scheme with its ":" (RFC 3986: a letter, then
// letters, digits, "+", "-" or "."), 0 when it has none.
int SchemeLength(const QString& text)
{
    if (text.isEmpty() || !text.at(0).isLetter() || text.at(0).unicode() > 127)
        return 0;
    for (int i = 1; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u':')
            return i + 1;
        const bool ascii = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!ascii && c != u'+' && c != u'-' && c != u'.')
            return 0;
    }
    return 0;
}

bool IsFileAddress(const QString& text)
{
    return text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// What xdg-open takes for a local file: a file: address, or a text without
// a scheme (a path).
bool IsLocalText(const QString& text)
{
    return IsFileAddress(text) || SchemeLength(text) == 0;
}

// The path of a file: address ("file:///p", "file://localhost/p",
// "file:/p"), without its query and fragment, percent-decoded once; nothing
// for an address of another host or a relative one.
std::optional<QString> FileAddressPath(const QString& address)
{
    QString rest = address.mid(5);
    rest.truncate(rest.indexOf(QLatin1Char('#')) < 0 ? rest.size() : rest.indexOf(QLatin1Char('#')));
    rest.truncate(rest.indexOf(QLatin1Char('?')) < 0 ? rest.size() : rest.indexOf(QLatin1Char('?')));
    if (rest.startsWith(QLatin1String("//"))) {
        const int slash = rest.indexOf(QLatin1Char('/'), 2);
        const QString host = rest.mid(2, slash < 0 ? -1 : slash - 2);
        if (slash < 0 || (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0))
            return std::nullopt;
        rest = rest.mid(slash);
    }
    if (!rest.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return QUrl::fromPercentEncoding(rest.toUtf8());
}

// A backslash or a control character: what xdg-open's shell would decode
// again (echo, printf) or split the text at.
bool HoldsEscape(const QString& path)
{
    for (const QChar c : path)
        if (c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// The absolute path that a local text names, decoded as xdg-open decodes it
// once; nothing when it names no file that can be checked. A relative path
// names nothing: it would be taken from a working folder, the program's or
// the opener's, where anything may lie.
std::optional<QString> LocalFilePath(const QString& text)
{
    const std::optional<QString> path = IsFileAddress(text) ? FileAddressPath(text) : text;
    if (!path || !path->startsWith(QLatin1Char('/')) || HoldsEscape(*path))
        return std::nullopt;
    return QFileInfo(*path).absoluteFilePath();
}

MimeTypeFound Found(const QMimeType& type)
{
    MimeTypeFound found{type.name().toStdString(), {}};
    for (const QString& ancestor : type.allAncestors())
        found.ancestors.push_back(ancestor.toStdString());
    return found;
}

// The types a file's handler could be chosen by: those the shared MIME
// database gives its name (every match of the name given and of the name of
// the file a link points to) and its content, and the one libmagic gives
// its content (xdg-open's generic mode asks the "file" command).
std::vector<MimeTypeFound> TypesOf(const QFileInfo& info)
{
    const QMimeDatabase database;
    std::vector<MimeTypeFound> types;
    for (const QString& name : {info.fileName(), QFileInfo(info.canonicalFilePath()).fileName()})
        for (const QMimeType& type : database.mimeTypesForFileName(name))
            types.push_back(Found(type));
    types.push_back(Found(database.mimeTypeForFile(info, QMimeDatabase::MatchContent)));
    // libmagic's name, and the database's type of that name with its
    // ancestors where the database knows it.
    const std::string magic = MagicMimeType(info.absoluteFilePath().toStdString());
    if (magic.empty())
        return types;
    types.push_back({magic, {}});
    const QMimeType known = database.mimeTypeForName(QString::fromStdString(magic));
    if (known.isValid())
        types.push_back(Found(known));
    return types;
}

// The first bytes of a regular file; nothing of another kind is read.
std::string Head(const QFileInfo& info)
{
    QFile file(info.absoluteFilePath());
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(2).toStdString();
}

// What the launcher of a command's held links says within the answer time:
// each link it could not start answers with a failure. Its descriptor is
// closed once the launcher has ended or the answer time is over.
class LauncherAnswers : public QObject {
public:
    LauncherAnswers(DetachedStarts starts, std::vector<OpenFailed> failed, std::chrono::milliseconds answerTime,
                    QObject* parent)
        : QObject(parent), starts_(std::move(starts)), failed_(std::move(failed)),
          notifier_(starts_.Descriptor(), QSocketNotifier::Read, this)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
        QTimer::singleShot(answerTime, this, [this] { Stop(); });
    }

private:
    void Read()
    {
        bool ended = false;
        for (const std::size_t run : starts_.TakeNotStarted(ended))
            if (run < failed_.size() && failed_[run])
                std::exchange(failed_[run], {})();
        if (ended)
            Stop();
    }
    void Stop()
    {
        notifier_.setEnabled(false);
        deleteLater();
    }

    DetachedStarts starts_;  // outlives the notifier watching it
    std::vector<OpenFailed> failed_;
    QSocketNotifier notifier_;
};

// How often a watched opener is asked whether it has ended, within its
// answer time and after it.
constexpr std::chrono::milliseconds kAnswerPoll{20};
constexpr std::chrono::milliseconds kLateEndPoll{1000};

}  // namespace

std::optional<QString> OpenTarget(const QString& link)
{
    const QString text = QString::fromUtf8(WithHttpScheme(link.toUtf8().toStdString()));
    // The opener takes a leading "-" for one of its options.
    if (text.startsWith(QLatin1Char('-')))
        return std::nullopt;
    if (!IsLocalText(text))
        return text;
    const std::optional<QString> path = LocalFilePath(text);
    if (!path || NamesProgramFile(*path))
        return std::nullopt;
    return path;
}

bool NamesProgramFile(const QString& link)
{
    const std::optional<QString> path = IsLocalText(link) ? LocalFilePath(link) : std::nullopt;
    if (!path)
        return false;
    const QFileInfo info(*path);
    if (!info.exists() || info.isDir())
        return false;
    // Any execute bit counts, not only the current user's.
    const auto exec = QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    if (info.isFile() && info.permissions().testAnyFlags(exec))
        return true;
    return NamesAProgram(TypesOf(info), Head(info));
}

OpenResult Opener::OpenLink(const std::string& linkCp1250, OpenFailed failedLater)
{
    const QString link = ToQString(linkCp1250);
    if (link.isEmpty())
        return OpenResult::Empty;
    const std::optional<QString> target = OpenTarget(link);
    if (!target)
        return OpenResult::Refused;
    return Launch(*target, std::move(failedLater)) ? OpenResult::Opened : OpenResult::NotStarted;
}

DesktopOpener::DesktopOpener(std::chrono::milliseconds answerTime)
    : running_(std::make_unique<QObject>()), answerTime_(answerTime)
{}

// The children still running are left to end on their own.
DesktopOpener::~DesktopOpener() = default;

void DesktopOpener::BeginCommand()
{
    inCommand_ = true;
    commandOpener_.reset();
    commandGio_.reset();
    commandWatched_ = 0;
}

void DesktopOpener::EndCommand()
{
    StartHeld();
    inCommand_ = false;
    commandOpener_.reset();
    commandGio_.reset();
}

bool DesktopOpener::Launch(const QString& target, OpenFailed failedLater)
{
    DetachedRun run = OpenerOf(target);
    if (!inCommand_) {
        commandOpener_.reset();
        commandGio_.reset();
    }
    if (run.program.empty())
        return false;
    if (inCommand_ && commandWatched_ >= kWatchedLinksPerCommand) {
        held_.push_back(std::move(run));
        heldFailed_.push_back(std::move(failedLater));
        return true;
    }
    ++commandWatched_;
    const int pid = StartChildInSession(run.program, run.args);
    if (pid < 0)
        return false;
    Watch(pid, std::move(failedLater));
    return true;
}

// xdg-open's generic mode sees no scheme in "ed2k:" (a digit) and takes the
// link for a missing file, while "gio open" starts the handler registered
// for the link's scheme, and nothing else: with none registered it fails.
DetachedRun DesktopOpener::OpenerOf(const QString& target)
{
    const std::string link = target.toStdString();
    if (target.startsWith(QLatin1String("ed2k:"), Qt::CaseInsensitive)) {
        const QString& gio = LookedUp(commandGio_, QStringLiteral("gio"));
        if (!gio.isEmpty())
            return {gio.toStdString(), {"open", link}};
    }
    return {LookedUp(commandOpener_, QStringLiteral("xdg-open")).toStdString(), {link}};
}

const QString& DesktopOpener::LookedUp(std::optional<QString>& found, const QString& name) const
{
    if (!inCommand_ || !found)
        found = QStandardPaths::findExecutable(name);
    return *found;
}

// The links held for the command go to one launcher; when it cannot be
// started, none of them is opened, which the first one's answer says, and
// otherwise each link it could not start answers so.
void DesktopOpener::StartHeld()
{
    if (held_.empty())
        return;
    DetachedStarts starts = StartDetachedInSession(held_, kHeldLinkWait);
    if (starts.Started())
        new LauncherAnswers(std::move(starts), std::move(heldFailed_), answerTime_, running_.get());
    else if (heldFailed_.front())
        QTimer::singleShot(0, running_.get(), std::move(heldFailed_.front()));
    held_.clear();
    heldFailed_.clear();
}

// Asks the child whether it has ended until it has: an ending with a failure
// within the answer time is the answer, a later one is only reaped.
void DesktopOpener::Watch(int pid, OpenFailed failedLater)
{
    auto* poll = new QTimer(running_.get());
    poll->setInterval(kAnswerPoll);
    QElapsedTimer since;
    since.start();
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, pid, since, answerTime = answerTime_, failedLater = std::move(failedLater)]() mutable {
                         const ChildState state = ReapChild(pid);
                         const bool inTime = std::chrono::milliseconds(since.elapsed()) < answerTime;
                         if (state == ChildState::Running) {
                             if (!inTime) {
                                 failedLater = {};
                                 poll->setInterval(kLateEndPoll);
                             }
                             return;
                         }
                         poll->stop();
                         poll->deleteLater();
                         if (state == ChildState::Failed && inTime && failedLater)
                             failedLater();
                     });
    poll->start();
}

}  // namespace platform
