// Signals taken as input. A handler that makes only async-signal-safe calls
// writes each signal received as one byte to a pipe, and the event loop reads
// the pipe like any other input, so what a signal starts runs there, between
// two events, never inside the handler. POSIX only, no Qt.
#pragma once

#include <signal.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace platform {

class SignalPipe {
public:
    // Takes signals for this object's lifetime, except those ignored when
    // it is made (the POSIX rule: a program started by nohup keeps SIGHUP
    // ignored). One object at a time in the process: while another one
    // takes signals, nothing is installed.
    explicit SignalPipe(std::initializer_list<int> numbers);
    // Puts back the actions the signals had before.
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    bool Installed() const { return installed_; }
    // The pipe's read end, readable once a signal has come; -1 when nothing
    // was installed.
    int ReadEnd() const;
    // The signals that came since the last call, in their order, without
    // waiting. Past the pipe's capacity (64 KiB) further signals are dropped
    // until it is read.
    std::vector<int> Take();

private:
    bool installed_ = false;
    std::vector<std::pair<int, struct sigaction>> previous_;
};

}  // namespace platform
