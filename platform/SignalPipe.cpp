#include "platform/SignalPipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

// The pipe is made once and kept for the process's life: a handler running
// on another thread while an object ends never writes to a descriptor that
// was closed, or worse, reused for a file.
int readEnd = -1;
std::atomic<int> writeEnd{-1};
// One object takes signals at a time.
std::atomic<bool> inUse{false};

void OnSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Non-blocking: a full pipe drops the byte instead of stopping the thread.
    (void)!::write(writeEnd.load(), &byte, 1);
    errno = saved;
}

bool MakePipe()
{
    if (readEnd >= 0)
        return true;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    readEnd = ends[0];
    writeEnd.store(ends[1]);
    return true;
}

bool IgnoredFromTheStart(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

std::vector<int> Drain()
{
    std::vector<int> signals;
    unsigned char bytes[256];
    ssize_t got = 0;
    while ((got = ::read(readEnd, bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR))
        for (ssize_t i = 0; i < got; ++i)
            signals.push_back(bytes[i]);
    return signals;
}

}  // namespace

SignalPipe::SignalPipe(std::initializer_list<int> numbers)
{
    if (inUse.exchange(true))
        return;
    if (!MakePipe()) {
        inUse.store(false);
        return;
    }
    Drain();  // what came for an object before this one
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : numbers) {
        struct sigaction before = {};
        // A signal ignored from the start (nohup, a launcher) stays ignored.
        if (::sigaction(signal, nullptr, &before) != 0 || IgnoredFromTheStart(before))
            continue;
        if (::sigaction(signal, &action, &before) == 0)
            previous_.emplace_back(signal, before);
    }
    installed_ = true;
}

SignalPipe::~SignalPipe()
{
    if (!installed_)
        return;
    for (auto it = previous_.rbegin(); it != previous_.rend(); ++it)
        ::sigaction(it->first, &it->second, nullptr);
    inUse.store(false);
}

int SignalPipe::ReadEnd() const
{
    return installed_ ? readEnd : -1;
}

std::vector<int> SignalPipe::Take()
{
    return installed_ ? Drain() : std::vector<int>{};
}

}  // namespace platform
