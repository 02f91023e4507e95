// The running program: its executable, the single-instance lock, the few
// file operations of start-up, and the programs it starts. POSIX only, no Qt.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace platform {

// The executable's full path (from /proc/self/exe); "" when unknown.
std::string ExecutablePath();

// "/a/b/prog" -> "prog" and "/a/b/"; a path without "/" has the folder "".
std::string ExtractFileName(const std::string& path);
std::string ExtractFilePath(const std::string& path);

bool DirectoryExists(const std::string& path);
// Creates one folder level; false when it fails or the folder existed.
bool CreateDir(const std::string& path);
// Creates a folder with every missing parent, each folder it creates with
// mode 0700 (for the user alone). True when the folder exists afterwards.
bool CreatePrivateDirs(const std::string& path);
// Moves a file, replacing an existing target; across file systems it copies
// and deletes. False when it fails.
bool MoveFileReplace(const std::string& from, const std::string& to);

// Programs the desktop runs for us (its opener): each starts in a session of
// its own, in the root folder "/" (a relative name it is given finds nothing
// of ours there, and no folder of ours is held busy by a handler), with
// standard input from /dev/null, no signal blocked and every signal at its
// default action; the other descriptors are inherited as they are. program
// is an absolute path, args its arguments after its name.
//
// A child of ours, to be reaped with ReapChild: its pid, or -1 when it
// could not be started. Returns once the program runs.
int StartChildInSession(const std::string& program, const std::vector<std::string>& args);
// One program to start detached, with its arguments.
struct DetachedRun {
    std::string program;
    std::vector<std::string> args;
};

// What the launcher of detached runs says back: the runs it could not
// start, by their index, on a descriptor of ours (non-blocking, closed on
// exec, closed with this object) that is readable when it said one or ended.
class DetachedStarts {
public:
    DetachedStarts() = default;  // nothing started
    explicit DetachedStarts(int descriptor) : fd_(descriptor) {}
    ~DetachedStarts();
    DetachedStarts(DetachedStarts&& other) noexcept;
    DetachedStarts& operator=(DetachedStarts&& other) noexcept;

    // False when the launcher could not be started, so no run was.
    bool Started() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // The runs said not started since the last call, in their order,
    // without waiting; ended becomes true once the launcher has ended.
    std::vector<std::size_t> TakeNotStarted(bool& ended);

private:
    int fd_ = -1;
};

// No child of ours: each run's program is started, in their order, by one
// launcher process that belongs to the system (init reaps it and what it
// started). Every argument list is made before the launcher is forked, so
// the call returns at once, whatever the number of runs: it neither waits
// for a start nor holds anything of them. Each run starts once the one
// before has ended, or eachWait after that one started, whichever comes
// first: what programs that end at once hand on arrives in their order. The
// launcher and its programs have /dev/null as input, our output and error
// and no other descriptor of ours, and run in "/". Not started when a run's
// program is no executable file or the launcher could not be started. The
// answer says each run whose program cannot be executed, and, when no
// process can be made for a second, that run and those after it. Closing
// it leaves the launcher to go on unheard.
DetachedStarts StartDetachedInSession(const std::vector<DetachedRun>& runs, std::chrono::milliseconds eachWait);

enum class ChildState { Running, Succeeded, Failed };
// Reaps the child pid when it has ended, without waiting: Failed for an
// exit status other than 0 or an end by a signal.
ChildState ReapChild(int pid);

// $XDG_RUNTIME_DIR, ending with "/", when it is a folder of this user's in
// which no one else may make files; "" otherwise. Never the temp folder,
// where another user could make and hold a lock file of our name first.
std::string RuntimeFolder();

// The lock that keeps a second copy of the program from running. It is an
// exclusive flock on "<name>.lock" in the runtime folder, so the kernel
// releases it when the holding process ends in any way, a crash included.
class SingleInstanceLock {
public:
    enum class Result {
        Acquired,       // this object holds the lock until it is destroyed
        HeldElsewhere,  // another holder (process or lock object) has it
        Unavailable,    // no lock file could be opened; nothing is held
    };

    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // name is the executable's file name: copies under other names do not
    // see each other. folder "" means RuntimeFolder().
    Result Acquire(const std::string& name, const std::string& folder = "");
    bool Held() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
};

}  // namespace platform
