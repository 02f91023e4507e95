// Signals handled in the event loop: onSignal runs there, between two
// events, for each signal the process receives of those given (a SignalPipe
// read by a socket notifier). It also runs inside a modal window's loop.
#pragma once

#include <functional>
#include <initializer_list>

#include <QObject>

#include "platform/SignalPipe.h"

namespace platform {

class SignalNotifier : public QObject {
public:
    // Nothing is handled when another SignalPipe takes signals already
    // (Installed() is false then).
    SignalNotifier(std::initializer_list<int> numbers, std::function<void()> onSignal, QObject* parent);

    bool Installed() const { return pipe_.Installed(); }

private:
    SignalPipe pipe_;
    std::function<void()> onSignal_;
};

}  // namespace platform
