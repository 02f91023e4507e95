// The executable's path, the file operations of start-up and the
// single-instance lock, across real processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Process.h"

namespace fs = std::filesystem;
using platform::SingleInstanceLock;
using Result = platform::SingleInstanceLock::Result;

namespace {

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = (fs::temp_directory_path() /
               ("process_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string() +
            "/";
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string dir;
};

// Runs body in a child process that reports one byte through a pipe and
// then waits to be killed; answers the child's pid and its byte.
pid_t Child(char (*body)(const std::string&), const std::string& dir, char& reported)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const char byte = body(dir);
        (void)!::write(fds[1], &byte, 1);
        for (;;)
            ::pause();
    }
    ::close(fds[1]);
    if (::read(fds[0], &reported, 1) != 1)
        reported = '?';
    ::close(fds[0]);
    return pid;
}

char TakeLock(const std::string& dir)
{
    static SingleInstanceLock lock;  // held until the process is killed
    return lock.Acquire("quomira", dir) == Result::Acquired ? 'A' : 'N';
}

// How long the launcher waits for each run where the order does not matter.
constexpr std::chrono::milliseconds kShortWait{100};

// What the launcher says until it ends (or a minute passes): the runs it
// could not start, then "ended".
std::string Answer(platform::DetachedStarts& starts)
{
    std::string answer;
    bool ended = !starts.Started();
    for (int wait = 0; wait < 6000 && !ended; ++wait) {
        for (const std::size_t run : starts.TakeNotStarted(ended))
            answer += std::to_string(run) + " ";
        if (!ended)
            ::usleep(10000);
    }
    return answer + (starts.Started() ? (ended ? "ended" : "running") : "not started");
}

// Runs body in a child process of its own and answers what it answered.
std::string InChild(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string answer = body();
        (void)!::write(fds[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return answer;
}

// In a child process: path hidden under an empty file system of the
// child's own (the machine's stays as it is). Needs root.
bool Hide(const char* path)
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("tmpfs", path, "tmpfs", 0, "size=64k") == 0;
}

}  // namespace

TEST_F(ProcessTest, ExecutablePathIsThisProgram)
{
    const std::string path = platform::ExecutablePath();
    EXPECT_EQ(platform::ExtractFileName(path), "platform_sys_tests");
    EXPECT_EQ(platform::ExtractFilePath(path), fs::path(path).parent_path().string() + "/");
}

TEST_F(ProcessTest, PathParts)
{
    EXPECT_EQ(platform::ExtractFileName("/a/b/prog"), "prog");
    EXPECT_EQ(platform::ExtractFilePath("/a/b/prog"), "/a/b/");
    EXPECT_EQ(platform::ExtractFileName("prog"), "prog");
    EXPECT_EQ(platform::ExtractFilePath("prog"), "");
    EXPECT_EQ(platform::ExtractFileName("/a/"), "");
}

TEST_F(ProcessTest, CreateDirMakesOneLevel)
{
    EXPECT_TRUE(platform::CreateDir(dir + "one"));
    EXPECT_TRUE(platform::DirectoryExists(dir + "one/"));
    EXPECT_FALSE(platform::CreateDir(dir + "one"));  // exists already
    EXPECT_FALSE(platform::CreateDir(dir + "two/three"));
    EXPECT_FALSE(platform::DirectoryExists(dir + "two"));
}

TEST_F(ProcessTest, MoveFileReplacesTheTarget)
{
    std::ofstream(dir + "a") << "new";
    std::ofstream(dir + "b") << "old";
    EXPECT_TRUE(platform::MoveFileReplace(dir + "a", dir + "b"));
    EXPECT_FALSE(fs::exists(dir + "a"));
    std::ifstream in(dir + "b");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(platform::MoveFileReplace(dir + "missing", dir + "c"));
}

TEST_F(ProcessTest, OneHolderPerName)
{
    SingleInstanceLock first;
    SingleInstanceLock second;
    SingleInstanceLock other;
    EXPECT_EQ(first.Acquire("quomira", dir), Result::Acquired);
    EXPECT_EQ(second.Acquire("quomira", dir), Result::HeldElsewhere);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(other.Acquire("quomira2", dir), Result::Acquired);  // another file name
    first.Release();
    EXPECT_EQ(second.Acquire("quomira", dir), Result::Acquired);
}

TEST_F(ProcessTest, AnotherProcessHoldsTheLockUntilItDies)
{
    char reported = 0;
    const pid_t child = Child(&TakeLock, dir, reported);
    ASSERT_GT(child, 0);
    ASSERT_EQ(reported, 'A');
    SingleInstanceLock lock;
    EXPECT_EQ(lock.Acquire("quomira", dir), Result::HeldElsewhere);
    // A crash: the child never releases anything itself.
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(lock.Acquire("quomira", dir), Result::Acquired);
}

TEST_F(ProcessTest, ProgramsStartedByTheHolderDoNotInheritTheLock)
{
    SingleInstanceLock lock;
    ASSERT_EQ(lock.Acquire("quomira", dir), Result::Acquired);
    // The pipe closes in the child when it execs: from then on only the
    // started program runs there.
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    ::close(fds[1]);
    char byte;
    while (::read(fds[0], &byte, 1) > 0) {}
    ::close(fds[0]);
    lock.Release();
    SingleInstanceLock next;
    EXPECT_EQ(next.Acquire("quomira", dir), Result::Acquired);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// Neither does the launcher of detached runs, while it starts them: it
// holds no descriptor that the programs would not inherit.
TEST_F(ProcessTest, TheLauncherOfDetachedRunsHoldsNoLock)
{
    SingleInstanceLock lock;
    ASSERT_EQ(lock.Acquire("quomira", dir), Result::Acquired);
    const std::vector<platform::DetachedRun> runs(200, {"/bin/sh", {"-c", ":"}});
    ASSERT_TRUE(platform::StartDetachedInSession(runs, kShortWait).Started());
    lock.Release();
    SingleInstanceLock next;
    EXPECT_EQ(next.Acquire("quomira", dir), Result::Acquired);
}

// A run whose program cannot be executed (its interpreter is gone) is said;
// the runs after it still start.
TEST_F(ProcessTest, TheLauncherSaysARunItCouldNotStart)
{
    std::ofstream(dir + "broken") << "#!" << dir << "nie-ma\n";
    fs::permissions(dir + "broken", fs::perms::owner_all);
    platform::DetachedStarts starts = platform::StartDetachedInSession(
        {{"/bin/sh", {"-c", ":"}}, {dir + "broken", {}}, {"/bin/sh", {"-c", ": > " + dir + "after"}}}, kShortWait);
    EXPECT_EQ(Answer(starts), "1 ended");
    EXPECT_TRUE(fs::exists(dir + "after"));
}

// Where /dev/null cannot be opened, no run is dropped without a word: the
// launcher is not started, or says each run it could not start.
TEST_F(ProcessTest, WithoutDevNullNoRunIsDroppedSilently)
{
    const std::string out = dir + "ran";
    const std::string answer = InChild([&] {
        if (!Hide("/dev"))
            return std::string("skip");
        platform::DetachedStarts starts =
            platform::StartDetachedInSession({{"/bin/sh", {"-c", ": > " + out}}}, kShortWait);
        const std::string said = Answer(starts);
        for (int wait = 0; wait < 200 && starts.Started() && !fs::exists(out); ++wait)
            ::usleep(10000);
        return said + (fs::exists(out) ? " ran" : "");
    });
    if (answer == "skip")
        GTEST_SKIP() << "hiding /dev needs root";
    EXPECT_TRUE(answer == "not started" || answer == "0 ended" || answer == "ended ran") << answer;
}

// Out of processes (the user's limit reached while a run goes on for long),
// the launcher waits a bounded time for one to end, then says the runs it
// could not start and ends: it neither waits for the long run nor drops
// the others silently.
TEST_F(ProcessTest, OutOfProcessesTheLauncherSaysTheRunsItCouldNotStart)
{
    const std::string shared = dir + "shared/";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all);
    const std::string pidFile = shared + "long.pid";
    const uid_t user = 50000 + static_cast<uid_t>(::getpid() % 10000);
    const std::string answer = InChild([&] {
        // A user of its own, with no other process, may have three: this
        // one, the launcher and the long run.
        const rlimit three = {3, 3};
        if (::getuid() != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0 ||
            ::setrlimit(RLIMIT_NPROC, &three) != 0)
            return std::string("skip");
        platform::DetachedStarts starts = platform::StartDetachedInSession(
            {
                {"/bin/sh", {"-c", "echo $$ > " + pidFile + "; exec sleep 30"}},
                {"/bin/sh", {"-c", ":"}},
                {"/bin/sh", {"-c", ":"}},
            },
            kShortWait);
        return Answer(starts);
    });
    std::ifstream pid(pidFile);
    pid_t longRun = 0;
    if (pid >> longRun && longRun > 0)
        ::kill(longRun, SIGKILL);
    if (answer == "skip")
        GTEST_SKIP() << "another user's process limit needs root";
    EXPECT_EQ(answer, "1 2 ended");
}

// Where /proc is missing, the launcher still holds no lock of ours and
// starts its runs.
TEST_F(ProcessTest, WithoutProcTheLauncherHoldsNoLock)
{
    const std::string answer = InChild([&] {
        if (!Hide("/proc"))
            return std::string("skip");
        SingleInstanceLock lock;
        if (lock.Acquire("quomira", dir) != Result::Acquired)
            return std::string("no lock");
        platform::DetachedStarts starts = platform::StartDetachedInSession(
            std::vector<platform::DetachedRun>(50, {"/bin/sh", {"-c", "echo >> " + dir + "runs"}}), kShortWait);
        lock.Release();
        SingleInstanceLock next;
        const bool free = next.Acquire("quomira", dir) == Result::Acquired;
        return Answer(starts) + (free ? " free" : " held");
    });
    if (answer == "skip")
        GTEST_SKIP() << "hiding /proc needs root";
    EXPECT_EQ(answer, "ended free");
    std::ifstream runs(dir + "runs");
    EXPECT_EQ(std::count(std::istreambuf_iterator<char>(runs), std::istreambuf_iterator<char>(), '\n'), 50);
}

// The runs start one after another: each once the one before has ended, so
// what they hand on arrives in their order, also when the earlier ones take
// longer to start (here every other run).
TEST_F(ProcessTest, DetachedRunsStartOnceTheOneBeforeHasEnded)
{
    constexpr int kRuns = 20;
    std::vector<platform::DetachedRun> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(
            {"/bin/sh",
             {"-c", std::string(i % 2 ? "" : "sleep 0.2; ") + "echo " + std::to_string(i) + " >> " + dir + "order"}});
    platform::DetachedStarts starts = platform::StartDetachedInSession(runs, std::chrono::seconds(10));
    EXPECT_EQ(Answer(starts), "ended");
    std::ifstream order(dir + "order");
    std::vector<int> seen;
    for (int run = 0; order >> run;)
        seen.push_back(run);
    std::vector<int> expected(kRuns);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(seen, expected);
}

// A run that goes on (a handler run by xdg-open itself) holds the next one
// back for the wait given only.
TEST_F(ProcessTest, TheWaitForARunThatGoesOnIsBounded)
{
    const std::string pidFile = dir + "long.pid";
    platform::DetachedStarts starts = platform::StartDetachedInSession(
        {{"/bin/sh", {"-c", "echo $$ > " + pidFile + "; exec sleep 30"}}, {"/bin/sh", {"-c", ": > " + dir + "next"}}},
        std::chrono::milliseconds(200));
    EXPECT_EQ(Answer(starts), "ended");
    for (int wait = 0; wait < 500 && !fs::exists(dir + "next"); ++wait)
        ::usleep(10000);
    EXPECT_TRUE(fs::exists(dir + "next"));
    std::ifstream pid(pidFile);
    pid_t longRun = 0;
    ASSERT_TRUE(pid >> longRun);
    EXPECT_EQ(::kill(longRun, 0), 0);  // still running
    ::kill(longRun, SIGKILL);
}

TEST_F(ProcessTest, NoLockFolderMeansNoLock)
{
    SingleInstanceLock lock;
    EXPECT_EQ(lock.Acquire("quomira", dir + "nie/ma/"), Result::Unavailable);
    EXPECT_FALSE(lock.Held());
}

// The runtime folder is $XDG_RUNTIME_DIR only when it is a folder of this
// user's in which no one else may make files; never the temp folder, where
// another user could make and hold the lock file first.
TEST_F(ProcessTest, RuntimeFolderIsTheUsersAlone)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    const std::string own = dir.substr(0, dir.size() - 1);
    fs::permissions(own, fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
    EXPECT_EQ(platform::RuntimeFolder(), dir);
    ::setenv("XDG_RUNTIME_DIR", (dir + "nie").c_str(), 1);
    EXPECT_EQ(platform::RuntimeFolder(), "");
    const std::string shared = dir + "wspolny";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    ::setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
    EXPECT_EQ(platform::RuntimeFolder(), "");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(platform::RuntimeFolder(), "");
    SingleInstanceLock lock;
    EXPECT_EQ(lock.Acquire("quomira"), Result::Unavailable);
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
}

// A started program runs in a session of its own in the root folder with
// /dev/null as input; a child's ending is read without waiting; a detached
// one is no child.
TEST_F(ProcessTest, ProgramsStartInASessionOfTheirOwn)
{
    const std::string out = dir + "started.txt";
    const std::string script =
        "read line; echo \"$$ $(cut -d' ' -f6 /proc/$$/stat) $PPID ${line:-none} $(pwd)\" > " + out;
    const int child = platform::StartChildInSession("/bin/sh", {"-c", script + "; exit 3"});
    ASSERT_GT(child, 0);
    platform::ChildState state = platform::ChildState::Running;
    for (int i = 0; i < 500 && state == platform::ChildState::Running; ++i) {
        ::usleep(10000);
        state = platform::ReapChild(child);
    }
    EXPECT_EQ(state, platform::ChildState::Failed);
    std::ifstream started(out);
    int pid = 0, session = 0, parent = 0;
    std::string input, folder;
    started >> pid >> session >> parent >> input >> folder;
    EXPECT_EQ(pid, child);
    EXPECT_EQ(session, child);
    EXPECT_EQ(parent, ::getpid());
    EXPECT_EQ(input, "none");
    EXPECT_EQ(folder, "/");

    std::filesystem::remove(out);
    ASSERT_TRUE(platform::StartDetachedInSession({{"/bin/sh", {"-c", script}}}, kShortWait).Started());
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        ::usleep(10000);
    ::usleep(50000);
    std::ifstream detached(out);
    detached >> pid >> session >> parent >> input >> folder;
    EXPECT_EQ(session, pid);
    EXPECT_EQ(folder, "/");
    EXPECT_NE(parent, ::getpid());
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);  // no child of ours left
    EXPECT_FALSE(platform::StartDetachedInSession({{"/bin/sh", {}}, {dir + "nie-ma", {}}}, kShortWait).Started());
}

// Detached runs, started by one launcher while a signal is blocked and one
// ignored here: each in a session of its own, with /dev/null as input, no
// signal blocked or ignored, and none left a child of ours.
TEST_F(ProcessTest, DetachedRunsStartAsProgramsDo)
{
    constexpr int kRuns = 3;
    std::vector<platform::DetachedRun> runs;
    for (int i = 0; i < kRuns; ++i) {
        const std::string out = dir + "run" + std::to_string(i) + ".txt";
        runs.push_back({"/bin/sh",
                        {"-c",
                         "read line; set -- $(cut -d' ' -f6 /proc/$$/stat) $(grep -E '^Sig(Blk|Ign)' "
                         "/proc/$$/status | cut -f2); echo \"$$ $1 ${line:-none} $2 $3\" > " +
                             out + ".part; mv " + out + ".part " + out}});
    }
    sigset_t blocked;
    sigset_t old;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &old);
    const auto oldInterrupt = ::signal(SIGINT, SIG_IGN);
    const bool started = platform::StartDetachedInSession(runs, kShortWait).Started();
    ::signal(SIGINT, oldInterrupt);
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_TRUE(started);
    for (int i = 0; i < kRuns; ++i) {
        const std::string out = dir + "run" + std::to_string(i) + ".txt";
        for (int wait = 0; wait < 1000 && !std::filesystem::exists(out); ++wait)
            ::usleep(10000);
        std::ifstream run(out);
        int pid = 0, session = 0;
        std::string input, blockedMask, ignoredMask;
        run >> pid >> session >> input >> blockedMask >> ignoredMask;
        EXPECT_EQ(session, pid) << i;
        EXPECT_EQ(input, "none") << i;
        EXPECT_EQ(blockedMask, "0000000000000000") << i;
        EXPECT_EQ(ignoredMask, "0000000000000000") << i;
    }
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(platform::StartChildInSession(dir + "nie-ma", {}), -1);
}
