// The platform the program asks Qt for in a desktop session: X11 wherever
// XWayland answers in a Wayland session, unless the user chose one.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/SessionPlatform.h"
#include "tests/EnvGuard.h"

using platform::PrefersX11;
using platform::SessionSettings;
using namespace std::chrono_literals;

namespace {

struct Case {
    const char* what;
    SessionSettings session;  // QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, XDG_SESSION_TYPE, -platform
    bool reachable;           // what the stand-in X connection answers
    bool asks;                // whether the X server is asked at all
    bool expected;
};

const Case kCases[] = {
    {"Wayland session with XWayland", {nullptr, ":1", "wayland-0", "wayland", false}, true, true, true},
    {"WAYLAND_DISPLAY alone makes a Wayland session", {nullptr, ":1", "wayland-0", nullptr, false}, true, true, true},
    {"XDG_SESSION_TYPE alone makes a Wayland session", {nullptr, ":1", nullptr, "wayland", false}, true, true, true},
    {"a local display named with unix:", {nullptr, "unix:1", "wayland-0", "wayland", false}, true, true, true},
    {"an empty QT_QPA_PLATFORM chooses nothing", {"", ":1", "wayland-0", "wayland", false}, true, true, true},
    {"Wayland session, no X server answers", {nullptr, ":1", "wayland-0", "wayland", false}, false, true, false},
    {"X11 session: Qt picks X11 itself", {nullptr, ":0", nullptr, "x11", false}, true, false, false},
    {"no session type, no Wayland", {nullptr, ":0", nullptr, nullptr, false}, true, false, false},
    {"an empty WAYLAND_DISPLAY is no Wayland", {nullptr, ":0", "", "x11", false}, true, false, false},
    {"ssh -X from a terminal", {nullptr, "localhost:10.0", nullptr, "tty", false}, true, false, false},
    {"Wayland session without XWayland", {nullptr, nullptr, "wayland-0", "wayland", false}, true, false, false},
    {"Wayland session, an empty DISPLAY", {nullptr, "", "wayland-0", "wayland", false}, true, false, false},
    {"Wayland session, a remote DISPLAY left from ssh", {nullptr, "far.example:0", "wayland-0", "wayland", false},
     true, false, false},
    {"Wayland session, a display over TCP", {nullptr, "localhost:10.0", "wayland-0", "wayland", false}, true, false,
     false},
    {"the user chose wayland", {"wayland", ":1", "wayland-0", "wayland", false}, true, false, false},
    {"the user chose xcb", {"xcb", ":1", "wayland-0", "wayland", false}, true, false, false},
    {"the tests' offscreen platform", {"offscreen", ":1", "wayland-0", "wayland", false}, true, false, false},
    {"a platform on the command line", {nullptr, ":1", "wayland-0", "wayland", true}, true, false, false},
};

// A local X server that takes connections and never answers: the
// connection is made, the server's greeting never comes. It listens on the
// abstract socket of its display, where libxcb looks first, so no file is
// made. Gone after timeout at the latest, which ends a probe that waits.
class SilentXServer {
public:
    explicit SilentXServer(std::chrono::seconds timeout)
    {
        for (int number = 47000; number < 47500 && fd_ < 0; ++number)
            Listen(number);
        watchdog_ = std::thread([this, timeout] {
            std::unique_lock lock(mutex_);
            if (!ended_.wait_for(lock, timeout, [this] { return done_; }))
                wentAway_ = true;
            ::close(fd_);
        });
    }
    ~SilentXServer()
    {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_one();
        watchdog_.join();
    }
    SilentXServer(const SilentXServer&) = delete;
    SilentXServer& operator=(const SilentXServer&) = delete;

    bool Listening() const { return fd_ >= 0; }
    const std::string& Display() const { return display_; }
    // Whether it went away before it was done with: a probe waited for it.
    bool WentAway() const { return wentAway_; }

private:
    void Listen(int number)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 8) == 0) {
            fd_ = fd;
            display_ = ":" + std::to_string(number);
        } else {
            ::close(fd);
        }
    }

    int fd_ = -1;
    std::string display_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::atomic<bool> wentAway_{false};
    std::thread watchdog_;
};

}  // namespace

TEST(SessionPlatform, X11WhereXWaylandAnswersUnlessAPlatformWasChosen)
{
    for (const Case& c : kCases) {
        std::vector<std::string> asked;
        const bool got = PrefersX11(c.session, [&](const std::string& display) {
            asked.push_back(display);
            return c.reachable;
        });
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(asked, c.asks ? std::vector<std::string>{c.session.display} : std::vector<std::string>{})
            << c.what;
    }
}

TEST(SessionPlatform, NoServerOnADisplayIsUnreachable)
{
    EXPECT_FALSE(platform::X11Reachable("", 5s));
    EXPECT_FALSE(platform::X11Reachable(":65000", 5s));
    EXPECT_FALSE(platform::X11Reachable("no display", 5s));
    // The clipboard's question after start-up: a display over the network
    // is never asked (a documentation address that would only time out).
    for (const char* display : {"", ":65000", "no display", "192.0.2.1:0", "localhost:10.0"})
        EXPECT_FALSE(platform::LocalX11Connects(display)) << display;
}

// A server that takes the connection and never answers holds the start-up
// no longer than the bound: the probe gives up on it long before it goes
// away (after 60 s), whatever the load.
TEST(SessionPlatform, AServerThatNeverAnswersIsGivenUpOn)
{
    const SilentXServer server(60s);
    ASSERT_TRUE(server.Listening());
    EXPECT_FALSE(platform::X11Reachable(server.Display(), 100ms));
    EXPECT_FALSE(server.WentAway()) << "the probe waited until the server went away";
}

TEST(SessionPlatform, ArgumentsNameAPlatformOnlyWhenX11Answers)
{
    char program[] = "quomira";
    char* argv[] = {program, nullptr};
    const std::vector<char*> unchanged{program, nullptr};
    const EnvGuard session("XDG_SESSION_TYPE", "wayland");
    const EnvGuard wayland("WAYLAND_DISPLAY", "wayland-0");
    {
        const EnvGuard platform("QT_QPA_PLATFORM", std::nullopt);
        const EnvGuard display("DISPLAY", ":65000");
        EXPECT_EQ(platform::SessionArguments(1, argv), unchanged);
    }
    {
        const EnvGuard platform("QT_QPA_PLATFORM", "offscreen");
        const EnvGuard display("DISPLAY", ":65000");
        EXPECT_EQ(platform::SessionArguments(1, argv), unchanged);
    }
    {
        const EnvGuard platform("QT_QPA_PLATFORM", std::nullopt);
        const EnvGuard display("DISPLAY", std::nullopt);
        EXPECT_EQ(platform::SessionArguments(1, argv), unchanged);
    }
}

// Wayland does not let a client learn or choose its window's place; every
// other platform does (offscreen keeps what it is told).
TEST(SessionPlatform, WindowsArePlacedEverywhereButOnWayland)
{
    for (const char* name : {"xcb", "offscreen", "minimal", "eglfs", "vnc"})
        EXPECT_TRUE(platform::PlacesWindows(name)) << name;
    for (const char* name : {"wayland", "wayland-egl", "wayland-brcm", "wayland-xcomposite-egl"})
        EXPECT_FALSE(platform::PlacesWindows(name)) << name;
}

TEST(SessionPlatform, APlatformArgumentIsTheUsersChoice)
{
    for (const char* option : {"-platform", "--platform"}) {
        char program[] = "quomira";
        std::string name = option;
        char wayland[] = "wayland";
        char* argv[] = {program, name.data(), wayland, nullptr};
        EXPECT_TRUE(platform::NamesAPlatform(3, argv)) << option;
    }
    char program[] = "quomira";
    char other[] = "-platformtheme";
    char* argv[] = {program, other, nullptr};
    EXPECT_FALSE(platform::NamesAPlatform(2, argv));
}
