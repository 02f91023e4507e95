// Preloaded into the unchanged program (LD_PRELOAD) by window_bench, to say
// when its start-up is over: when the link list has painted itself holding
// PAINT_PROBE_ROWS rows in a shown window. It then writes "painted" on the
// descriptor BENCH_READY_FD and ends the process at once, so that nothing
// after start-up (the close handler, the settings file) runs. With
// PAINT_PROBE_STAY=1 the program runs on instead, and the probe writes
// "gone" when that window has been hidden (the close, timed by the bench).
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace {

class PaintProbe : public QObject {
public:
    PaintProbe(int fd, int rows, bool stay) : fd_(fd), rows_(rows), stay_(stay) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !window_ && IsLinkList(watched)) {
            window_ = static_cast<QWidget*>(watched)->window();
            // Queued: it runs once this paint, and the rest of the window's,
            // is done.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const bool written = Say("painted\n");
                    if (!stay_)
                        ::_exit(written ? 0 : 1);
                },
                Qt::QueuedConnection);
        }
        if (event->type() == QEvent::Hide && stay_ && window_ && watched == window_.data() && !gone_) {
            gone_ = true;
            Say("gone\n");
        }
        return false;
    }

private:
    // The viewport of a list view showing rows_ rows in a visible window.
    bool IsLinkList(QObject* watched) const
    {
        auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
        return view && view->viewport() == watched && view->model() && view->model()->rowCount() == rows_ &&
            view->window()->isVisible();
    }

    bool Say(const char* line) const
    {
        const auto size = static_cast<ssize_t>(std::strlen(line));
        return ::write(fd_, line, static_cast<size_t>(size)) == size;
    }

    int fd_;
    int rows_;
    bool stay_;
    QPointer<QWidget> window_;  // the window whose link list has painted
    bool gone_ = false;
};

void InstallPaintProbe()
{
    const char* fd = std::getenv("BENCH_READY_FD");
    const char* rows = std::getenv("PAINT_PROBE_ROWS");
    if (!fd || !rows || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Owned by the application object, gone with it.
    const char* stay = std::getenv("PAINT_PROBE_STAY");
    auto* probe = new PaintProbe(std::atoi(fd), std::atoi(rows), stay && std::string(stay) == "1");
    probe->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallPaintProbe)
