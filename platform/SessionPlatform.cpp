#include "platform/SessionPlatform.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool Given(const char* value)
{
    return value != nullptr && *value != '\0';
}

}  // namespace

bool PrefersX11(const SessionSettings& session, const std::function<bool(const std::string&)>& reachable)
{
    if (session.platformArgument || Given(session.qtPlatform) || !Given(session.display))
        return false;
    return reachable(session.display);
}

bool X11Reachable(const std::string& display)
{
    if (display.empty())
        return false;
    // xcb_connect always gives a connection object, an errored one when
    // the server cannot be reached or refuses us.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected;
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
    const SessionSettings session{std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), NamesAPlatform(argc, argv)};
    if (PrefersX11(session, X11Reachable)) {
        arguments.push_back(option);
        arguments.push_back(x11);
    }
    arguments.push_back(nullptr);
    return arguments;
}

}  // namespace platform
