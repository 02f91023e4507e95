#include "platform/SessionPlatform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// How long the start-up waits for the X server of a Wayland session. Its
// XWayland may be started only by the first X client (GNOME's is), which
// takes a moment; a server that has not answered by then is given up.
constexpr std::chrono::seconds kProbeBound{3};

bool Given(const char* value)
{
    return value != nullptr && *value != '\0';
}

bool WaylandSession(const SessionSettings& session)
{
    return Given(session.waylandDisplay) ||
        (session.sessionType != nullptr && std::strcmp(session.sessionType, "wayland") == 0);
}

// A display of this machine's Unix sockets (":1", "unix:1"), as XWayland's
// always is. Any other (a host name, "localhost:10" of ssh's forwarding)
// goes over TCP, and an unanswered one waits for TCP's own timeout.
bool LocalDisplay(const char* display)
{
    return display[0] == ':' || std::strncmp(display, "unix:", 5) == 0;
}

// Reads one byte from fd within bound; false when none came.
bool ReadWithin(int fd, unsigned char& byte, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() < 0)
            return false;
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        ssize_t got = 0;
        while ((got = ::read(fd, &byte, 1)) < 0 && errno == EINTR) {
        }
        return got == 1;
    }
}

}  // namespace

bool PrefersX11(const SessionSettings& session, const std::function<bool(const std::string&)>& reachable)
{
    if (session.platformArgument || Given(session.qtPlatform))
        return false;  // the user's choice
    // Outside a Wayland session Qt takes X11 by itself; a Wayland session's
    // X server is XWayland, on this machine.
    if (!WaylandSession(session) || !Given(session.display) || !LocalDisplay(session.display))
        return false;
    return reachable(session.display);
}

bool X11Reachable(const std::string& display, std::chrono::milliseconds bound)
{
    if (display.empty())
        return false;
    // The connection is tried by a child, which says whether it was taken
    // and is ended at the bound: xcb_connect itself waits as long as the
    // server takes to answer. Before the application object exists the
    // program has no other thread, so the child may call anything.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // xcb_connect always gives a connection object, an errored one when
        // the server cannot be reached or refuses us.
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        const unsigned char connected = xcb_connection_has_error(connection) == 0 ? 1 : 0;
        xcb_disconnect(connection);
        (void)!::write(ends[1], &connected, 1);
        ::_exit(0);
    }
    ::close(ends[1]);
    unsigned char connected = 0;
    const bool answered = child > 0 && ReadWithin(ends[0], connected, bound);
    ::close(ends[0]);
    if (child > 0) {
        if (!answered)
            ::kill(child, SIGKILL);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return answered && connected == 1;
}

bool LocalX11Connects(const std::string& display)
{
    if (display.empty() || !LocalDisplay(display.c_str()))
        return false;
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected;
}

bool PlacesWindows(const std::string& platformName)
{
    // Qt's Wayland plugins: "wayland", "wayland-egl" and the like.
    return platformName.rfind("wayland", 0) != 0;
}

bool NamesAPlatform(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

std::vector<char*> SessionArguments(int argc, char* argv[])
{
    static char option[] = "-platform";
    static char x11[] = "xcb";
    std::vector<char*> arguments(argv, argv + argc);
    const SessionSettings session{std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                  std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"),
                                  NamesAPlatform(argc, argv)};
    const auto reachable = [](const std::string& display) { return X11Reachable(display, kProbeBound); };
    if (PrefersX11(session, reachable)) {
        arguments.push_back(option);
        arguments.push_back(x11);
    }
    arguments.push_back(nullptr);
    return arguments;
}

}  // namespace platform
