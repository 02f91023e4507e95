// A small X client for the desktop tests, on libxcb.
//
//   x_probe respond             makes a window that answers _NET_WM_PING at
//                               once, as a healthy program does; prints its
//                               id, then answers until it is killed
//   x_probe ping SECS WIN REF   for SECS seconds, one round every 100 ms:
//                               pings the windows WIN and REF together and
//                               waits for both answers; prints
//                               "rounds N worst W ref R excess E", the
//                               latest answers of WIN and of REF and the
//                               most by which WIN answered after REF in one
//                               round, in milliseconds. REF answers late
//                               only when the machine is loaded, so E is
//                               WIN's own delay.
//   x_probe mute                takes the CLIPBOARD selection and never
//                               answers a request for it, as a hung program
//                               (or a stopped xclip) does; prints
//                               "owner ID" once it owns it, then sleeps
//                               until it is killed
//
// Window ids are decimal, as xdotool prints them.
#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Display {
    Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ~Display()
    {
        if (connection)
            xcb_disconnect(connection);
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_visualid_t visual = 0;
};

void Connect(Display& display)
{
    int screenNumber = 0;
    display.connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(display.connection)) {
        std::fputs("x_probe: no X display\n", stderr);
        std::exit(2);
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(display.connection));
    for (int k = 0; k < screenNumber; ++k)
        xcb_screen_next(&screens);
    display.root = screens.data->root;
    display.visual = screens.data->root_visual;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t SmallWindow(const Display& display)
{
    xcb_window_t window = xcb_generate_id(display.connection);
    xcb_create_window(display.connection, XCB_COPY_FROM_PARENT, window, display.root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, display.visual, 0, nullptr);
    return window;
}

bool IsPing(const xcb_generic_event_t* event, xcb_atom_t protocols, xcb_atom_t ping)
{
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
    return message->type == protocols && message->format == 32 && message->data.data32[0] == ping;
}

int Respond()
{
    Display display;
    Connect(display);
    xcb_connection_t* c = display.connection;
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = Atom(c, "_NET_WM_PING");
    const xcb_window_t window = SmallWindow(display);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1, &ping);
    xcb_flush(c);
    std::printf("%u\n", window);
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        if (IsPing(event, protocols, ping)) {
            auto reply = *reinterpret_cast<xcb_client_message_event_t*>(event);
            reply.response_type = XCB_CLIENT_MESSAGE;
            reply.window = display.root;
            xcb_send_event(c, 0, display.root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&reply));
            xcb_flush(c);
        }
        std::free(event);
    }
    return 0;
}

void SendPing(const Display& display, xcb_window_t target, xcb_atom_t protocols, xcb_atom_t ping, uint32_t stamp)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target;
    message.type = protocols;
    message.data.data32[0] = ping;
    message.data.data32[1] = stamp;
    message.data.data32[2] = target;
    xcb_send_event(display.connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}

// Milliseconds since start.
long Since(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

int Ping(int seconds, xcb_window_t target, xcb_window_t reference)
{
    Display display;
    Connect(display);
    xcb_connection_t* c = display.connection;
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = Atom(c, "_NET_WM_PING");
    // The answers are sent to the root window for the window manager, which
    // selects its substructure; Qt sends them for its structure too.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, display.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    // A round that is not answered within this counts as answered then.
    const auto roundLimit = std::chrono::seconds(30);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    long worst = 0, worstReference = 0, excess = 0;
    int rounds = 0;
    uint32_t stamp = 0;
    while (Clock::now() < end) {
        const Clock::time_point start = Clock::now();
        const uint32_t targetStamp = ++stamp, referenceStamp = ++stamp;
        SendPing(display, target, protocols, ping, targetStamp);
        SendPing(display, reference, protocols, ping, referenceStamp);
        xcb_flush(c);
        long targetMs = -1, referenceMs = -1;
        while (targetMs < 0 || referenceMs < 0) {
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                if (xcb_connection_has_error(c))
                    return 2;
                const long left = std::chrono::duration_cast<std::chrono::milliseconds>(start + roundLimit - Clock::now()).count();
                if (left <= 0)
                    break;
                pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
                poll(&fd, 1, static_cast<int>(std::min(left, 100L)));
                continue;
            }
            if (IsPing(event, protocols, ping)) {
                const uint32_t answered = reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[1];
                if (answered == targetStamp)
                    targetMs = Since(start);
                else if (answered == referenceStamp)
                    referenceMs = Since(start);
            }
            std::free(event);
        }
        if (targetMs < 0)
            targetMs = Since(start);
        if (referenceMs < 0)
            referenceMs = Since(start);
        ++rounds;
        worst = std::max(worst, targetMs);
        worstReference = std::max(worstReference, referenceMs);
        excess = std::max(excess, targetMs - referenceMs);
        std::this_thread::sleep_until(start + std::chrono::milliseconds(100));
    }
    std::printf("rounds %d worst %ld ref %ld excess %ld\n", rounds, worst, worstReference, excess);
    return 0;
}

int Mute()
{
    Display display;
    Connect(display);
    xcb_connection_t* c = display.connection;
    const xcb_atom_t clipboard = Atom(c, "CLIPBOARD");
    const xcb_window_t window = SmallWindow(display);
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr), &std::free);
    if (!owner || owner->owner != window) {
        std::fputs("x_probe: could not take the clipboard\n", stderr);
        return 1;
    }
    std::printf("owner %u\n", window);
    std::fflush(stdout);
    // Requests for the clipboard queue up unread.
    for (;;)
        pause();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "respond" && argc == 2)
        return Respond();
    if (mode == "mute" && argc == 2)
        return Mute();
    if (mode == "ping" && argc == 5)
        return Ping(std::atoi(argv[2]), static_cast<xcb_window_t>(std::strtoul(argv[3], nullptr, 10)),
                    static_cast<xcb_window_t>(std::strtoul(argv[4], nullptr, 10)));
    std::fputs("usage: x_probe respond | mute | ping SECS WINDOW REFERENCE\n", stderr);
    return 2;
}
