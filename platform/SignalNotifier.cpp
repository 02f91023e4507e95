/*
 * Turns each signal a SignalPipe delivers into one onSignal call, made from the event loop through
 * a socket notifier on the pipe's read end.
 */
#include "platform/SignalNotifier.h"

#include <QSocketNotifier>

namespace platform {

SignalNotifier::SignalNotifier(std::initializer_list<int> numbers, std::function<void()> onSignal,
                               QObject* parent)
    : QObject(parent), pipe_(numbers), onSignal_(std::move(onSignal))
{
    if (!pipe_.Installed())
        return;
    auto* notifier = new QSocketNotifier(pipe_.ReadEnd(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        // Take drains every byte waiting, so one wakeup calls onSignal once per signal received.
        const std::size_t received = pipe_.Take().size();
        for (std::size_t i = 0; i < received; ++i)
            onSignal_();
    });
}

}  // namespace platform
