#include "platform/Process.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Files.h"

extern char** environ;

namespace fs = std::filesystem;

namespace platform {
namespace {

// One start: the program's arguments and the spawn settings, made before
// anything forks (nothing is allocated between the fork and the exec).
class Start {
public:
    Start(const std::string& program, const std::vector<std::string>& args) : program_(program), args_(args)
    {
        args_.insert(args_.begin(), ExtractFileName(program));
        for (std::string& arg : args_)
            argv_.push_back(arg.data());
        argv_.push_back(nullptr);
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions_, "/");
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~Start()
    {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

    // The pid of the program, or -1; returns once it runs.
    int Spawn()
    {
        pid_t pid = -1;
        return ::posix_spawn(&pid, program_.c_str(), &actions_, &attributes_, argv_.data(), environ) == 0 ? pid : -1;
    }

private:
    std::string program_;
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// A descriptor of ours, closed with the object.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// fd moved to a number no standard descriptor has, closed on exec; -1 when
// fd is not open or cannot be moved.
int AboveStandard(int fd)
{
    if (fd < 0)
        return -1;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

// The runs of StartDetachedInSession, every argument list made before
// anything forks: the launcher only reads them, so it allocates nothing.
//
// The thread that starts them makes a helper that shares our memory and
// runs on a stack of its own while the thread waits (CLONE_VFORK); the
// helper forks the launcher and ends at once, so the launcher belongs to
// the system and the thread waits for one fork only: one copy of the page
// tables, whatever the number of runs. The launcher starts each program
// the same way, from a helper that shares its memory until the exec, in
// their order, each once the one before has ended or a bounded wait has
// passed, and reaps those that have ended as it goes. It says each run
// it could not start on the answer, a socket whose other end is ours. From
// the fork on, only async-signal-safe calls are made, and every loop is
// bounded; the code on those stacks is left out of the sanitizer's
// bookkeeping of stacks.
class Launcher {
public:
    Launcher(const std::vector<DetachedRun>& runs, std::chrono::milliseconds eachWait)
        : runs_(runs), environment_(environ),
          eachWaitNs_(std::chrono::duration_cast<std::chrono::nanoseconds>(eachWait).count())
    {
        for (DetachedRun& run : runs_)
            run.args.insert(run.args.begin(), ExtractFileName(run.program));
        for (DetachedRun& run : runs_) {
            starts_.push_back(argv_.size());
            for (std::string& arg : run.args)
                argv_.push_back(arg.data());
            argv_.push_back(nullptr);
        }
        sigemptyset(&none_);
    }

    // The answer of the launcher once it was forked; returns once it was.
    // What the runs need is opened here, before the fork: a launcher that
    // could not open it would have nobody to tell.
    DetachedStarts Start()
    {
        const Descriptor input(AboveStandard(::open("/dev/null", O_RDONLY | O_CLOEXEC)));
        int answer[2];
        if (input.Get() < 0 || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, answer) != 0)
            return {};
        DetachedStarts starts(answer[0]);
        const Descriptor report(AboveStandard(answer[1]));
        if (report.Get() < 0)
            return {};
        input_ = input.Get();
        report_ = report.Get();
        return Fork() ? std::move(starts) : DetachedStarts();
    }

private:
    static constexpr std::size_t kStack = 64 * 1024;
    static constexpr int kAnswer = 3;  // the answer's descriptor in the launcher
    // How long the launcher, out of processes, waits for one to end before
    // it gives up the runs not started yet.
    static constexpr long kOutOfProcessesWaitNs = 1000000000L;

    // True when the launcher was forked; returns once it was.
    bool Fork()
    {
        void* stacks =
            ::mmap(nullptr, 2 * kStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (stacks == MAP_FAILED)
            return false;
        programStack_ = static_cast<char*>(stacks) + kStack;
        // No signal is taken on the helper's stack; the launcher starts with
        // every signal blocked and sets them all to their default.
        sigset_t all;
        sigset_t old;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &old);
        const pid_t helper =
            ::clone(&Launcher::Detach, static_cast<char*>(stacks) + 2 * kStack, CLONE_VM | CLONE_VFORK | SIGCHLD, this);
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        ::munmap(stacks, 2 * kStack);
        if (helper < 0)
            return false;
        int status = 0;
        while (::waitpid(helper, &status, 0) < 0 && errno == EINTR) {}
        return forked_;
    }

    // The helper: forks the launcher and ends. It has a descriptor table of
    // its own, so it sets that table up for the launcher before the fork:
    // once Start returns, the launcher holds no lock or file of ours.
    __attribute__((no_sanitize_address)) static int Detach(void* self)
    {
        auto* launcher = static_cast<Launcher*>(self);
        if (launcher->KeepOnlyTheirs()) {
            const pid_t pid = ::_Fork();
            if (pid == 0)
                launcher->Run();
            launcher->forked_ = pid > 0;
        }
        ::_exit(0);
    }

    // The descriptors the launcher and its programs have: /dev/null as
    // input, our output and error unless they are closed on exec, and the
    // answer (kAnswer, closed on exec); every other one is closed, in one
    // call (or one pass over /proc/self/fd on a kernel without
    // close_range). False when they cannot all be closed.
    __attribute__((no_sanitize_address)) bool KeepOnlyTheirs()
    {
        if (::dup2(input_, STDIN_FILENO) < 0 || ::dup3(report_, kAnswer, O_CLOEXEC) < 0)
            return false;
        for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
            const int flags = ::fcntl(fd, F_GETFD);
            if (flags >= 0 && (flags & FD_CLOEXEC) != 0)
                ::close(fd);
        }
        return ::close_range(kAnswer + 1, ~0U, 0) == 0 || CloseListedFrom(kAnswer + 1);
    }

    // Closes the descriptors from first on that /proc/self/fd lists; closing
    // an entry does not move the ones after it.
    __attribute__((no_sanitize_address)) static bool CloseListedFrom(int first)
    {
        const int folder = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return false;
        alignas(dirent64) char entries[4096];
        long size = 0;
        while ((size = ::syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0) {
            for (long at = 0; at < size;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                at += entry->d_reclen;
                int fd = 0;
                const char* digit = entry->d_name;
                for (; *digit >= '0' && *digit <= '9' && fd < INT_MAX / 10; ++digit)
                    fd = fd * 10 + (*digit - '0');
                if (digit != entry->d_name && *digit == '\0' && fd >= first && fd != folder)
                    ::close(fd);
            }
        }
        ::close(folder);
        return size == 0;
    }

    // The launcher, in a copy of our memory: its own session, every signal
    // at its default and none blocked, as the programs it starts inherit.
    __attribute__((no_sanitize_address, noreturn)) void Run()
    {
        ::setsid();
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        for (int signal = 1; signal < NSIG; ++signal)
            ::sigaction(signal, &fallback, nullptr);
        ::sigprocmask(SIG_SETMASK, &none_, nullptr);
        if (::chdir("/") != 0)
            SayFrom(0);
        for (std::size_t run = 0; run < runs_.size(); ++run) {
            pid_t pid = -1;
            const Outcome outcome = StartOne(run, pid);
            if (outcome == Outcome::CannotStartAny)
                SayFrom(run);
            if (outcome == Outcome::NotExecuted)
                Say(run);
            else
                WaitForEnd(pid);
            ReapEnded();
        }
        ::_exit(0);
    }

    enum class Outcome { Started, NotExecuted, CannotStartAny };

    // Starts one run as pid. Out of processes, it waits a bounded time for
    // one of the user's to end.
    __attribute__((no_sanitize_address)) Outcome StartOne(std::size_t run, pid_t& pid)
    {
        program_ = runs_[run].program.c_str();
        current_ = argv_.data() + starts_[run];
        execError_ = 0;
        const long long giveUp = Now() + kOutOfProcessesWaitNs;
        while ((pid = ::clone(&Launcher::Exec, programStack_, CLONE_VM | CLONE_VFORK | SIGCHLD, this)) < 0) {
            if ((errno != EAGAIN && errno != ENOMEM) || Now() >= giveUp)
                return Outcome::CannotStartAny;
            ReapEnded();
            Sleep(10000000L);
        }
        if (execError_ == 0)
            return Outcome::Started;
        ::waitpid(pid, nullptr, 0);  // it has ended already
        return Outcome::NotExecuted;
    }

    // Reaps pid once it has ended, waiting eachWait at most: the next run
    // starts after a program that hands its work on and ends, and beside
    // one that goes on. Asked often at first, then every 10 ms.
    __attribute__((no_sanitize_address)) void WaitForEnd(pid_t pid) const
    {
        const long long giveUp = Now() + eachWaitNs_;
        long pause = 100000L;
        while (::waitpid(pid, nullptr, WNOHANG) == 0 && Now() < giveUp) {
            Sleep(pause);
            pause = pause < 5000000L ? 2 * pause : 10000000L;
        }
    }

    // One program, in a session of its own, with the launcher's descriptors.
    __attribute__((no_sanitize_address)) static int Exec(void* self)
    {
        auto* launcher = static_cast<Launcher*>(self);
        ::setsid();
        ::execve(launcher->program_, launcher->current_, launcher->environment_);
        launcher->execError_ = errno;
        ::_exit(127);
    }

    // Tells our end of the answer that run was not started; when nobody
    // reads it any more, nothing happens.
    __attribute__((no_sanitize_address)) static void Say(std::size_t run)
    {
        const auto index = static_cast<std::uint32_t>(run);
        ::send(kAnswer, &index, sizeof index, MSG_DONTWAIT | MSG_NOSIGNAL);
    }

    __attribute__((no_sanitize_address, noreturn)) void SayFrom(std::size_t first)
    {
        for (std::size_t run = first; run < runs_.size(); ++run)
            Say(run);
        ::_exit(1);
    }

    __attribute__((no_sanitize_address)) static void ReapEnded()
    {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {}
    }

    __attribute__((no_sanitize_address)) static long long Now()
    {
        timespec now = {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return now.tv_sec * 1000000000LL + now.tv_nsec;
    }

    __attribute__((no_sanitize_address)) static void Sleep(long nanoseconds)
    {
        const timespec pause = {0, nanoseconds};
        ::nanosleep(&pause, nullptr);
    }

    std::vector<DetachedRun> runs_;  // each run's arguments begin with its program's name
    char** environment_;
    long long eachWaitNs_;
    std::vector<char*> argv_;          // each run's arguments and a null, one after another
    std::vector<std::size_t> starts_;  // where each run's arguments begin in argv_
    sigset_t none_;
    int input_ = -1;                // /dev/null, ours
    int report_ = -1;               // the launcher's end of the answer, ours
    char* programStack_ = nullptr;  // the top of the stack the programs' helper runs on
    bool forked_ = false;           // set by the helper
    // The launcher's own, in its copy of our memory.
    const char* program_ = nullptr;
    char** current_ = nullptr;
    int execError_ = 0;  // set by the programs' helper when the exec failed
};

bool IsExecutableFile(const std::string& path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

DetachedStarts::~DetachedStarts()
{
    if (fd_ >= 0)
        ::close(fd_);
}

DetachedStarts::DetachedStarts(DetachedStarts&& other) noexcept : fd_(std::exchange(other.fd_, -1))
{}

DetachedStarts& DetachedStarts::operator=(DetachedStarts&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::vector<std::size_t> DetachedStarts::TakeNotStarted(bool& ended)
{
    std::vector<std::size_t> notStarted;
    ended = fd_ < 0;
    while (!ended) {
        std::uint32_t run = 0;
        const ssize_t got = ::recv(fd_, &run, sizeof run, MSG_DONTWAIT);
        if (got == static_cast<ssize_t>(sizeof run))
            notStarted.push_back(run);
        else if (got < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        else
            ended = got <= 0;
    }
    return notStarted;
}

int StartChildInSession(const std::string& program, const std::vector<std::string>& args)
{
    Start start(program, args);
    return start.Spawn();
}

DetachedStarts StartDetachedInSession(const std::vector<DetachedRun>& runs, std::chrono::milliseconds eachWait)
{
    for (const DetachedRun& run : runs)
        if (!IsExecutableFile(run.program))
            return {};
    Launcher launcher(runs, eachWait);
    return launcher.Start();
}

ChildState ReapChild(int pid)
{
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == 0)
        return ChildState::Running;
    if (ended < 0)
        return ChildState::Failed;  // not ours, or already reaped
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildState::Succeeded : ChildState::Failed;
}

std::string ExecutablePath()
{
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string ExtractFileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFilePath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool DirectoryExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

bool CreateDir(const std::string& path)
{
    std::error_code error;
    return fs::create_directory(path, error) && !error;
}

bool CreatePrivateDirs(const std::string& path)
{
    if (path.empty())
        return false;
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    if (DirectoryExists(trimmed))
        return true;
    const std::string parent = ExtractFilePath(trimmed);
    if (!parent.empty() && parent != trimmed + "/" && !CreatePrivateDirs(parent))
        return false;
    if (::mkdir(trimmed.c_str(), 0700) == 0)
        return true;
    return errno == EEXIST && DirectoryExists(trimmed);
}

bool MoveFileReplace(const std::string& from, const std::string& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
        return true;
    if (error != std::errc::cross_device_link)
        return false;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, error) || error)
        return false;
    return fs::remove(from, error);
}

std::string RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat status {};
    if (!runtime || !*runtime || ::stat(runtime, &status) != 0 || !S_ISDIR(status.st_mode))
        return "";
    // Another user who may make files in it could take our names first.
    if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "";
    return std::string(runtime) + "/";
}

SingleInstanceLock::~SingleInstanceLock()
{
    Release();
}

SingleInstanceLock::Result SingleInstanceLock::Acquire(const std::string& name, const std::string& folder)
{
    Release();
    const std::string dir = folder.empty() ? RuntimeFolder() : folder;
    if (dir.empty() || name.empty())
        return Result::Unavailable;
    // Close-on-exec: a program started from here (a browser opening a link)
    // must not inherit the lock and keep it after we end.
    const int fd = ::open((dir + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Result::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::HeldElsewhere : Result::Unavailable;
    }
    fd_ = fd;
    return Result::Acquired;
}

void SingleInstanceLock::Release()
{
    if (fd_ < 0)
        return;
    ::close(fd_);  // closing the only descriptor drops the flock
    fd_ = -1;
}

}  // namespace platform
