/*
 * Reads the text of the X11 CLIPBOARD selection over a connection of its own, made on first use
 * and remade after it breaks. ReadText checks that the selection has an owner, makes a fresh
 * requestor window and asks for UTF8_STRING, then for STRING when that gives no text. Convert
 * waits for the owner's SelectionNotify, and TakeProperty reads and deletes the property it names;
 * an INCR type hands over to ReadIncrementally, which collects parts from PropertyNotify events
 * until an empty one comes. Each wait is bounded by the timeout on its own and ends early once
 * cancelFd becomes readable.
 */
#include "platform/X11Selection.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// xcb replies and events are allocated with malloc and must be released with free, so XcbPtr owns
// them with this deleter.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

// A property is read in parts of this many 32-bit units (4 MiB).
constexpr std::uint32_t kPropertyPart = 1u << 20;

// A window of the reader's own that receives the text: one for each read,
// so that an answer to an earlier read that was given up never counts.
class RequestorWindow {
public:
    // The window is 1x1, input-only and a child of root, and it selects property-change events,
    // which bring the PropertyNotify each INCR part is announced with.
    RequestorWindow(xcb_connection_t* connection, xcb_window_t root)
        : connection_(connection), id_(xcb_generate_id(connection))
    {
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, 0, id_, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    // The flush sends the destroy request at once, since no later request may follow on this
    // connection to carry it out.
    ~RequestorWindow()
    {
        xcb_destroy_window(connection_, id_);
        xcb_flush(connection_);
    }
    RequestorWindow(const RequestorWindow&) = delete;
    RequestorWindow& operator=(const RequestorWindow&) = delete;

    xcb_window_t Id() const { return id_; }

private:
    xcb_connection_t* connection_;
    xcb_window_t id_;
};

// A zero-timeout poll; a negative fd means no cancellation was asked for, so it reads as not
// readable.
bool Readable(int fd)
{
    if (fd < 0)
        return false;
    pollfd one{fd, POLLIN, 0};
    return poll(&one, 1, 0) > 0 && (one.revents & POLLIN);
}

// The first event that isWanted accepts, the events before it dropped;
// nullptr when the deadline passed, the connection broke or cancelFd became
// readable (why says which).
template <class Wanted>
XcbPtr<xcb_generic_event_t> WaitForEvent(xcb_connection_t* connection, const Wanted& isWanted,
                                         Clock::time_point deadline, int cancelFd,
                                         X11SelectionReader::Outcome& why)
{
    // Events already queued are checked before any wait, so one that arrived during an earlier
    // wait is never missed by poll.
    for (;;) {
        while (xcb_generic_event_t* received = xcb_poll_for_event(connection)) {
            XcbPtr<xcb_generic_event_t> event(received);
            if (isWanted(*event))
                return event;
        }
        // Every null return below except cancellation leaves why as Failed.
        why = X11SelectionReader::Outcome::Failed;
        if (xcb_connection_has_error(connection))
            return nullptr;
        // Rounding up keeps a wait from spinning: 0.4 ms left gives a poll of 1 ms instead of 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return nullptr;
        pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {cancelFd, POLLIN, 0}};
        // A readable connection leads back to xcb_poll_for_event at the top of the loop; EINTR
        // simply loops again.
        const int ready = poll(fds, cancelFd >= 0 ? 2 : 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            return nullptr;
        // cancelFd is never read here, so it stays readable and the next Readable check in
        // ReadIncrementally sees it too.
        if (cancelFd >= 0 && (fds[1].revents & POLLIN)) {
            why = X11SelectionReader::Outcome::Cancelled;
            return nullptr;
        }
    }
}

// The mask clears the high bit, which marks an event sent by another client (SendEvent), as a
// selection owner's SelectionNotify is.
int EventType(const xcb_generic_event_t& event)
{
    return event.response_type & 0x7f;
}

}  // namespace

X11SelectionReader::X11SelectionReader(std::string display) : display_(std::move(display)) {}

X11SelectionReader::~X11SelectionReader()
{
    Disconnect();
}

// A live connection is reused; a broken one is dropped and replaced.
bool X11SelectionReader::Connect()
{
    if (connection_ && !xcb_connection_has_error(connection_))
        return true;
    Disconnect();
    int screenNumber = 0;
    // An empty display lets xcb take the DISPLAY environment variable.
    connection_ = xcb_connect(display_.empty() ? nullptr : display_.c_str(), &screenNumber);
    // xcb_connect returns a connection object even on failure, which still has to be disconnected.
    if (xcb_connection_has_error(connection_)) {
        Disconnect();
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // screenNumber comes from the display string: ":0.1" gives 1, so the second root is used.
    for (int k = 0; k < screenNumber && screens.rem > 0; ++k)
        xcb_screen_next(&screens);
    if (screens.rem <= 0) {
        Disconnect();
        return false;
    }
    root_ = screens.data->root;

    const char* const names[] = {"CLIPBOARD", "UTF8_STRING", "INCR", "_QUOMIRA_SELECTION"};
    std::uint32_t* const atoms[] = {&clipboardAtom_, &utf8Atom_, &incrAtom_, &propertyAtom_};
    xcb_intern_atom_cookie_t cookies[4];
    // All four requests go out before any reply is awaited, so interning costs one round trip; the
    // last atom names the property the owner writes into.
    for (int k = 0; k < 4; ++k)
        cookies[k] = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(names[k])), names[k]);
    bool interned = true;
    for (int k = 0; k < 4; ++k) {
        XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookies[k], nullptr));
        *atoms[k] = reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
        interned = interned && *atoms[k] != XCB_ATOM_NONE;
    }
    // Dropping the connection makes the next call intern the atoms again.
    if (!interned)
        Disconnect();
    return interned;
}

void X11SelectionReader::Disconnect()
{
    if (connection_)
        xcb_disconnect(connection_);
    connection_ = nullptr;
}

X11SelectionReader::Result X11SelectionReader::ReadText(int cancelFd, std::chrono::milliseconds timeout)
{
    if (!Connect())
        return {};
    XcbPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, clipboardAtom_), nullptr));
    if (!owner)
        return {};
    // With no owner there is nothing to convert.
    if (owner->owner == XCB_WINDOW_NONE)
        return {Outcome::NoText, {}, false};

    const RequestorWindow window(connection_, root_);
    Result result = Convert(window.Id(), utf8Atom_, cancelFd, timeout);
    // latin1 is set on whatever the STRING attempt gives, whether or not it found text.
    if (result.outcome == Outcome::NoText) {
        result = Convert(window.Id(), XCB_ATOM_STRING, cancelFd, timeout);
        result.latin1 = true;
    }
    return result;
}

X11SelectionReader::Result X11SelectionReader::Convert(std::uint32_t window, std::uint32_t target, int cancelFd,
                                                       std::chrono::milliseconds timeout)
{
    // The owner answers by writing the property on our window and sending SelectionNotify; the
    // flush sends the request before the wait.
    xcb_convert_selection(connection_, window, clipboardAtom_, target, propertyAtom_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    Result result;
    const auto notified = WaitForEvent(
        connection_,
        [window](const xcb_generic_event_t& event) {
            return EventType(event) == XCB_SELECTION_NOTIFY &&
                reinterpret_cast<const xcb_selection_notify_event_t&>(event).requestor == window;
        },
        Clock::now() + timeout, cancelFd, result.outcome);
    if (!notified)
        return result;
    // A property of NONE means the owner could not give this target.
    if (reinterpret_cast<const xcb_selection_notify_event_t&>(*notified).property == XCB_ATOM_NONE)
        return {Outcome::NoText, {}, false};

    std::uint32_t type = XCB_ATOM_NONE;
    if (!TakeProperty(window, type, result.bytes))
        return {};
    // The INCR value read here only estimates the size; ReadIncrementally starts an empty Result
    // and so drops it.
    if (type == incrAtom_)
        return ReadIncrementally(window, cancelFd, timeout);
    // A type of NONE means the property was missing when read.
    if (type == XCB_ATOM_NONE)
        return {Outcome::NoText, {}, false};
    result.outcome = Outcome::Text;
    return result;
}

// The owner gives a long text in parts: each part it puts in the property
// once the reader has deleted the one before, and an empty part ends it.
// TakeProperty has deleted the INCR property, which asks for the first part.
X11SelectionReader::Result X11SelectionReader::ReadIncrementally(std::uint32_t window, int cancelFd,
                                                                 std::chrono::milliseconds timeout)
{
    Result result;
    const xcb_atom_t property = propertyAtom_;
    for (;;) {
        // Checked before each part, so a cancel that came while the previous part was read ends
        // the loop at once.
        if (Readable(cancelFd))
            return {Outcome::Cancelled, {}, false};
        const auto changed = WaitForEvent(
            connection_,
            [window, property](const xcb_generic_event_t& event) {
                if (EventType(event) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                return notify.window == window && notify.atom == property &&
                    notify.state == XCB_PROPERTY_NEW_VALUE;
            },
            Clock::now() + timeout, cancelFd, result.outcome);
        // Bytes gathered so far are dropped on timeout, error or cancel.
        if (!changed)
            return {result.outcome, {}, false};
        std::uint32_t type = XCB_ATOM_NONE;
        std::string part;
        if (!TakeProperty(window, type, part))
            return {};
        if (part.empty()) {
            result.outcome = Outcome::Text;
            return result;
        }
        result.bytes += part;
    }
}

bool X11SelectionReader::TakeProperty(std::uint32_t window, std::uint32_t& type, std::string& bytes)
{
    // The offset counts 32-bit units: a first part of 4 MiB (4194304 bytes) moves it to 1048576.
    bytes.clear();
    std::uint32_t offset = 0;
    for (;;) {
        XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, propertyAtom_, XCB_GET_PROPERTY_TYPE_ANY, offset, kPropertyPart),
            nullptr));
        if (!reply)
            return false;
        type = reply->type;
        const int length = xcb_get_property_value_length(reply.get());
        bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())), static_cast<std::size_t>(length));
        // A zero length also ends the loop, so a reply claiming more bytes after an empty value
        // cannot loop forever.
        if (reply->bytes_after == 0 || length <= 0)
            break;
        offset += static_cast<std::uint32_t>(length) / 4;
    }
    // The property is deleted only after all of it is read; for INCR the deletion is what asks the
    // owner for the next part.
    xcb_delete_property(connection_, window, propertyAtom_);
    xcb_flush(connection_);
    return true;
}

}  // namespace platform
