// The text of the X11 clipboard (the CLIPBOARD selection), read over a
// connection of the reader's own. Qt reads the clipboard on the window's
// thread and waits there, seconds for each request, for an owner that may
// never answer; this reader blocks only the thread that calls it, and is
// meant for a thread of its own. No Qt.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace platform {

class X11SelectionReader {
public:
    enum class Outcome {
        Text,       // bytes hold the text
        NoText,     // no owner, or one that has no text to give
        Failed,     // no display, no answer in time, a broken transfer
        Cancelled,  // the cancel descriptor became readable
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::string bytes;    // UTF-8, or Latin-1 when latin1
        bool latin1 = false;  // the owner gave only STRING
    };

    // display: a display name as $DISPLAY holds one; empty for $DISPLAY.
    // Nothing is connected before the first read.
    explicit X11SelectionReader(std::string display = {});
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // Reads the clipboard's text now, as UTF8_STRING, else as STRING. The
    // owner gets timeout to answer each request and to give each part of a
    // long (INCR) text. cancelFd, when not -1, ends the read as Cancelled
    // once it is readable. A broken connection is made again at the next
    // read.
    Result ReadText(int cancelFd, std::chrono::milliseconds timeout);

private:
    bool Connect();
    void Disconnect();
    Result Convert(std::uint32_t window, std::uint32_t target, int cancelFd, std::chrono::milliseconds timeout);
    Result ReadIncrementally(std::uint32_t window, int cancelFd, std::chrono::milliseconds timeout);
    // The requestor window's property, whole, deleted afterwards; false when
    // the server gave no reply.
    bool TakeProperty(std::uint32_t window, std::uint32_t& type, std::string& bytes);

    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t clipboardAtom_ = 0;
    std::uint32_t utf8Atom_ = 0;
    std::uint32_t incrAtom_ = 0;
    std::uint32_t propertyAtom_ = 0;
};

}  // namespace platform
