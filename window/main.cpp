// The program entry: the application object, the main window, the loop.
#include <vector>

#include <QApplication>
#include <QTranslator>

#include "platform/HandlerGuard.h"
#include "platform/QtBoxes.h"
#include "platform/QtTexts.h"
#include "platform/SessionPlatform.h"
#include "window/mainwindow/dovra_.h"

int main(int argc, char* argv[])
{
    // X11 wherever it answers, XWayland in a Wayland session included.
    std::vector<char*> arguments = platform::SessionArguments(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    QApplication application(count, arguments.data());
    QCoreApplication::setApplicationName(QStringLiteral("Quomira"));
    // The installed menu entry's name: docks and a Wayland compositor match
    // the window to the entry by it (on X11 by the class, "Quomira").
    QGuiApplication::setDesktopFileName(QStringLiteral(QUOMIRA_APP_ID));
    // The program ends when the main window's close handler has run, never
    // because some other window closed while the main one was hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own texts in Polish, as the program's are; without the
    // translation they stay English (the README names its package).
    QTranslator qtTexts;
    platform::InstallPolishQtTexts(qtTexts);

    platform::QtBoxes boxes;
    platform::RunGuarded(boxes, [&] {
        TForm1 form(boxes);
        QObject::connect(&form, &TForm1::Closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);
        platform::RunGuarded(boxes, [&] { form.FormCreate(); });
        if (form.TerminateRequested())
            return;
        // Until here a logout ends the program at once: start-up has
        // nothing of the user's to keep.
        form.CloseAtSessionEnd();
        form.show();
        QApplication::exec();
    });
    return 0;
}
