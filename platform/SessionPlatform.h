// The platform the program asks Qt for in a desktop session, decided before
// the application object exists. The clipboard monitor has to see copies
// while the window is unfocused or hidden, hiding to the tray needs the
// minimised state, and the stored position needs a window that can be
// placed: X11 gives all three, Wayland none. So in a Wayland session whose
// XWayland answers the program runs on X11, unless the user chose a
// platform; elsewhere Qt's own choice stands. POSIX and libxcb, no Qt.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// What the choice looks at.
struct SessionSettings {
    const char* qtPlatform = nullptr;      // QT_QPA_PLATFORM, or null when unset
    const char* display = nullptr;         // DISPLAY, or null when unset
    const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY, or null when unset
    const char* sessionType = nullptr;     // XDG_SESSION_TYPE, or null when unset
    bool platformArgument = false;         // the command line names a platform
};

// True when the program asks for X11: the user chose no platform (no
// "-platform" argument, QT_QPA_PLATFORM unset or empty), the session is a
// Wayland one (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland"), DISPLAY
// names a display of this machine (":1", "unix:1"; XWayland's always is)
// and reachable says that its X server takes a connection. reachable is
// asked only when the answer depends on it: never in an X11 session, where
// Qt takes X11 by itself, nor for a display over the network (one left
// from ssh), which could hold the start-up until TCP gives up.
bool PrefersX11(const SessionSettings& session, const std::function<bool(const std::string&)>& reachable);

// Whether an X server takes a connection on display (a DISPLAY value)
// within bound; one that has not answered by then counts as unreachable.
bool X11Reachable(const std::string& display, std::chrono::milliseconds bound);

// Whether an X server of this machine takes a connection on display at
// once, asked from this thread (no child). A display over the network is
// never asked (false): an unanswered one would wait for TCP's timeout. For
// after start-up, when Qt's own connection stands and threads run.
bool LocalX11Connects(const std::string& display);

// Whether the program can place its windows, and learn where they are, on
// Qt's platform named platformName (QGuiApplication::platformName()).
bool PlacesWindows(const std::string& platformName);

// Whether the command line names a platform for Qt ("-platform" or
// "--platform").
bool NamesAPlatform(int argc, char* argv[]);

// The arguments for the application object, ending with a null pointer:
// argv, and "-platform xcb" after it when PrefersX11 says so for this
// process's environment. The environment is left as it is, so the programs
// the desktop starts for us (a link's handler) make their own choice.
std::vector<char*> SessionArguments(int argc, char* argv[]);

}  // namespace platform
