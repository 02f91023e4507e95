// Closing the main window: the eight keys written, the run's temp subfolder
// removed, a failed write shown, the geometry read back as written; the end
// of a session (SIGTERM, SIGHUP, the session manager) closing it the same way.
#include <poll.h>
#include <signal.h>

#include <filesystem>
#include <fstream>

#include <QHeaderView>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QtTest>

#include "platform/testing/FixedTrayHost.h"
#include "tests/FolderEvents.h"
#include "tests/window/WindowFixture.h"
#include "window/dialogs/CategoryOrderDialog.h"

namespace fs = std::filesystem;

namespace {

// The session manager's request to save, before a logout. No session
// manager runs here and Qt makes the request's QSessionManager itself, so the
// signal goes out without one; the window's handler does not look at it.
void EmitCommitDataRequest()
{
    const QMetaMethod request = QMetaMethod::fromSignal(&QGuiApplication::commitDataRequest);
    void* arguments[] = {nullptr, nullptr};
    QMetaObject::activate(qApp, &QGuiApplication::staticMetaObject,
                          request.methodIndex() - QGuiApplication::staticMetaObject.methodOffset(), arguments);
}

// Whether a signal waits in the window's signal pipe, not yet handled: its
// notifier takes every signal from the pipe and handles it at once.
bool SignalWaiting(TForm1& form)
{
    for (const QSocketNotifier* notifier : form.findChildren<QSocketNotifier*>()) {
        pollfd waiting{static_cast<int>(notifier->socket()), POLLIN, 0};
        if (notifier->type() == QSocketNotifier::Read && ::poll(&waiting, 1, 0) == 1)
            return true;
    }
    return false;
}

}  // namespace

class ShutdownTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fx;

    // Shown with an outer frame of 900 x 600, the monitor on and a run
    // subfolder in the temp folder, taking the session's end; hidden to the
    // tray when asked. Two categories, so that their order can be changed.
    TForm1& StartForTheSessionsEnd(bool hidden)
    {
        fx->AddCategory("Pierwsza");
        fx->AddCategory("Druga");
        TForm1& form = fx->Start();
        form.SetTrayHost(std::make_unique<platform::FixedTrayHost>(true));
        [&] { QVERIFY(ShowAndWait(form)); }();
        form.resize(QSize(900, 600) - (form.frameGeometry().size() - form.size()));
        [&] { QTRY_COMPARE(form.frameGeometry().size(), QSize(900, 600)); }();
        form.SwitchMonitor(true);
        fs::create_directories(form.TempFolder + form.RunTempSubfolder);
        form.CloseAtSessionEnd();
        if (hidden) {
            form.Ukryj1->trigger();
            [&] { QTRY_VERIFY(!form.isVisible()); }();
        }
        return form;
    }

    // What the close writes: the size and the monitor's state.
    void SettingsWritten()
    {
        const platform::IniFile ini = fx->Settings();
        QCOMPARE(ini.ReadInteger("Opcje", "Szer", 0), 900);
        QCOMPARE(ini.ReadInteger("Opcje", "Wys", 0), 600);
        QCOMPARE(ini.ReadInteger("Opcje", "Monitorowanie", 0), 1);
    }

    // Closed as "Zamknij" closes: the settings written, the run subfolder
    // gone, the monitor stopped.
    void ClosedAsZamknijCloses(TForm1& form)
    {
        SettingsWritten();
        QVERIFY(!fs::exists(form.TempFolder + form.RunTempSubfolder));
        QVERIFY(!form.Timer1->Running());
    }

private slots:
    // As a terminal starts the program, whatever started the tests (a run
    // under nohup would leave SIGHUP ignored, and the program keeps that).
    void initTestCase()
    {
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
    }
    void init() { fx = std::make_unique<WindowFixture>(); }
    void cleanup() { EndFixture(fx); }

    void closeWritesTheEightKeysInOrder()
    {
        fx->WriteSettings("[Opcje]\r\nSzer=800\r\nWys=600\r\nPolX=10\r\nPolY=20\r\nPasek=150\r\n"
                          "Monitorowanie=1\r\nCzasMon=1500\r\n");
        TForm1& form = fx->Start();
        fs::remove(fx->SettingsPath());
        QSignalSpy closed(&form, &TForm1::Closed);
        form.close();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(fx->ReadSettingsFile(),
                 std::string("[Opcje]\r\nAktPoz=-1\r\nSzer=800\r\nWys=600\r\nPolX=10\r\n"
                             "PolY=20\r\nPasek=150\r\nMonitorowanie=1\r\nCzasMon=1500\r\n"));
    }

    // The eight keys of a close go into the file in one replacement: one new
    // file beside it, one rename.
    void aCloseReplacesTheSettingsFileOnce()
    {
        fx->WriteSettings("[Opcje]\r\nWersja=0\r\n");
        TForm1& form = fx->Start();
        FolderEvents events(fx->SettingsFolder());
        QVERIFY(events.Watching());
        form.close();
        QCOMPARE(events.Created(), 1);
        QCOMPARE(events.RenamedTo("dovra.ini"), 1);
        QCOMPARE(fx->Settings().ReadString("Opcje", "Wersja", "?"), std::string("0"));
        QCOMPARE(fx->Settings().ReadInteger("Opcje", "CzasMon", 0), 1000);
    }

    void closeKeepsTheOtherKeys()
    {
        fx->WriteSettings("[Opcje]\r\nWersja=0\r\nUstPoz=1\r\n[Sciezki]\r\nTemp=/t/\r\n");
        TForm1& form = fx->Start();
        form.close();
        const platform::IniFile ini = fx->Settings();
        QCOMPARE(ini.ReadString("Opcje", "Wersja", "?"), std::string("0"));
        QCOMPARE(ini.ReadString("Opcje", "UstPoz", "?"), std::string("1"));
        QCOMPARE(ini.ReadString("Sciezki", "Temp", "?"), std::string("/t/"));
        QCOMPARE(ini.ReadString("Opcje", "Szer", "?"), std::to_string(form.frameGeometry().width()));
        QCOMPARE(ini.ReadString("Opcje", "Monitorowanie", "?"), std::string("0"));
        QCOMPARE(ini.ReadString("Opcje", "CzasMon", "?"), std::string("1000"));
    }

    void aktPozIsTheSelectedCategory_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("expected");  // -2: the stored category's id
        QTest::newRow("Uncategorised") << 0 << 0;
        QTest::newRow("a stored category") << 1 << -2;
        QTest::newRow("AllCategories") << 2 << -1;
        QTest::newRow("no row selected") << -1 << -1;
    }

    void aktPozIsTheSelectedCategory()
    {
        QFETCH(int, row);
        QFETCH(int, expected);
        const int id = fx->AddCategory("Jedna");
        TForm1& form = fx->Start();
        form.ListBox2->SetItemIndex(row);
        form.close();
        QCOMPARE(fx->Settings().ReadInteger("Opcje", "AktPoz", 12345), expected == -2 ? id : expected);
    }

    void closeRemovesTheRunTempSubfolder()
    {
        TForm1& form = fx->Start();
        const std::string run = form.TempFolder + form.RunTempSubfolder;
        fs::create_directories(run + "kat/sub");
        std::ofstream(run + "kategorie") << "x";
        std::ofstream(run + "kat/sub/kat1") << "y";
        const std::string keep = form.TempFolder + "inny/";
        fs::create_directories(keep);
        form.close();
        QVERIFY(!fs::exists(run));
        QVERIFY(fs::exists(keep));
    }

    void closeWithoutATempSubfolderIsNoError()
    {
        TForm1& form = fx->Start();
        form.close();
        QVERIFY(fs::exists(fx->SettingsPath()));
    }

    void failedWriteIsShownAndTheWindowCloses()
    {
        TForm1& form = fx->Start();
        const std::string run = form.TempFolder + form.RunTempSubfolder;
        fs::create_directories(run);
        fs::create_directories(fx->SettingsPath());  // a folder where the file should be
        QSignalSpy closed(&form, &TForm1::Closed);
        form.close();
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].kind, platform::BoxKind::ShowException);
        QCOMPARE(asked[0].text, QString::fromStdString("Unable to write to " + fx->SettingsPath()));
        QCOMPARE(asked[0].caption, QStringLiteral("Quomira"));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!form.isVisible());
        QVERIFY(fs::exists(run));  // the write ended the close handler before the cleanup
    }

    // ---- the end of a session

    void aSignalClosesAsZamknijDoes_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("state");
        for (const auto& [name, signal] : {std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGHUP", SIGHUP}})
            for (const char* state : {"shown", "hidden to the tray", "a dialog open"})
                QTest::addRow("%s, %s", name, state) << signal << QString::fromLatin1(state);
    }

    // The signal is handled in the event loop (inside the dialog's own loop
    // while one is open): the dialog is cancelled, the close handler runs.
    void aSignalClosesAsZamknijDoes()
    {
        QFETCH(int, signal);
        QFETCH(QString, state);
        TForm1& form = StartForTheSessionsEnd(state == "hidden to the tray");
        QSignalSpy closed(&form, &TForm1::Closed);
        if (state == "a dialog open") {
            bool cancelled = false;
            const ModalRun run = RunModal<TForm4>([&form] { form.Kolejno1->trigger(); }, [&](TForm4& dialog) {
                ::raise(signal);
                QTRY_COMPARE(closed.count(), 1);
                cancelled = !dialog.isVisible() && dialog.result() == QDialog::Rejected;
            });
            QVERIFY(run.opened);
            QVERIFY(cancelled);
        } else {
            ::raise(signal);
            QCOMPARE(closed.count(), 0);  // never inside the handler
            QTRY_COMPARE(closed.count(), 1);
        }
        ClosedAsZamknijCloses(form);
        QVERIFY(!form.isVisible());
        QVERIFY(!form.Busy);

        // A second signal while the program ends runs nothing again.
        fs::remove(fx->SettingsPath());
        ::raise(signal);
        QVERIFY(SignalWaiting(form));
        QTRY_VERIFY(!SignalWaiting(form));  // taken from the pipe, handled
        QCOMPARE(closed.count(), 1);
        QVERIFY(!fs::exists(fx->SettingsPath()));
    }

    // A request to save may come for a checkpoint of a session that goes
    // on: what a close keeps is written, and the program runs on.
    void theSessionManagersRequestWritesWhatACloseWrites()
    {
        TForm1& form = StartForTheSessionsEnd(false);
        QSignalSpy closed(&form, &TForm1::Closed);
        EmitCommitDataRequest();
        SettingsWritten();
        QCOMPARE(closed.count(), 0);
        QVERIFY(form.isVisible());
        QVERIFY(form.Timer1->Running());
    }

    void theSessionsEndClosesTheWindow_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("shown") << false;
        QTest::newRow("hidden to the tray") << true;
    }

    // The session manager ends the session: Qt's Quit, which ends the event
    // loop, closes the window as "Zamknij" does, also one hidden to the tray.
    void theSessionsEndClosesTheWindow()
    {
        QFETCH(bool, hidden);
        TForm1& form = StartForTheSessionsEnd(hidden);
        QSignalSpy closed(&form, &TForm1::Closed);
        QTimer::singleShot(0, qApp, [] {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
        });
        QApplication::exec();
        QCOMPARE(closed.count(), 1);
        ClosedAsZamknijCloses(form);
    }

    void geometryReadsBackAsWritten()
    {
        fx->WriteSettings("[Opcje]\r\nSzer=820\r\nWys=610\r\nPolX=33\r\nPolY=44\r\nPasek=170\r\n");
        TForm1& first = fx->Start();
        QVERIFY(ShowAndWait(first));
        first.close();
        fx->DestroyForm();
        const std::string written = fx->ReadSettingsFile();
        TForm1& second = fx->Start();
        QVERIFY(ShowAndWait(second));
        second.close();
        QCOMPARE(fx->ReadSettingsFile(), written);
        QCOMPARE(fx->Settings().ReadInteger("Opcje", "Szer", 0), 820);
        QCOMPARE(fx->Settings().ReadInteger("Opcje", "PolX", 0), 33);
        QCOMPARE(fx->Settings().ReadInteger("Opcje", "Pasek", 0), 170);
    }
};

QTEST_MAIN(ShutdownTest)
#include "ShutdownTest.moc"
