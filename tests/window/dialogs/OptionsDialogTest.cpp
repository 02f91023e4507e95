// The options dialog: its look, the values it opens with, the interval's
// up-down, the folder buttons and pickers, cancel, and its save with the
// settings keys it writes. The catalogue folder switch that the save runs
// has its own test (FolderSwitchTest).
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <filesystem>

#include "platform/Timer.h"
#include "tests/FolderEvents.h"
#include "tests/window/WindowFixture.h"
#include "window/dialogs/OptionsDialog.h"
#include "window/widgets/RadioGroup.h"
#include "window/widgets/UpDown.h"

namespace fs = std::filesystem;

namespace {

// The colour of an image as the main window's image list draws it.
QColor CentreColour(const QIcon& icon)
{
    // The icon is drawn at 16 pixels square and only its centre pixel at (8, 8) is read, so two
    // icons compare equal when their middle colour matches, even if their pixmaps differ
    // elsewhere.
    return icon.pixmap(16).toImage().pixelColor(8, 8);
}

// Turns a std::string holding a folder path into a QString read as UTF-8, so paths built with
// std::string can be joined to the dialog's QString message text.
QString Path(const std::string& bytes)
{
    // fromStdString treats the bytes as UTF-8, so a Polish folder name keeps its letters in the
    // compared message.
    return QString::fromStdString(bytes);
}

}  // namespace

// Each test slot gets a fresh WindowFixture from init and loses it in cleanup, so no settings
// file, form or recorded box carries over from one test to the next.
class OptionsDialogTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fx;

    // Opens the dialog from the toolbar button; act gets it while it is open.
    ModalRun Options(const std::function<void(TForm3&)>& act)
    {
        // RunModal waits for a TForm3 to appear after the toolbar button fires, then runs act on
        // it. The returned ModalRun tells whether the dialog opened and whether it was still open
        // when act returned.
        return RunModal<TForm3>([this] { fx->Form().ToolButton13->trigger(); }, act);
    }

    // The one box shown since the last check, asked of the dialog.
    platform::AskedBox OneBoxOfTheDialog()
    {
        const auto asked = fx->boxes.TakeAsked();
        // Anything other than exactly one box fails the test. An empty AskedBox is then returned,
        // so the caller's own checks also fail rather than reading a box that does not exist.
        if (asked.size() != 1) {
            QTest::qFail("expected exactly one box", __FILE__, __LINE__);
            return {};
        }
        // The owner is compared by class name, which tells a box parented to the options dialog
        // apart from one raised over the main window.
        if (asked[0].owner != QStringLiteral("TForm3"))
            QTest::qFail(qPrintable(QStringLiteral("box owned by ") + asked[0].owner), __FILE__, __LINE__);
        return asked[0];
    }

private slots:
    void init() { fx = std::make_unique<WindowFixture>(); }
    // The locale goes back to C after every test, because upDownShowsHalfSeconds sets a Polish
    // default that would otherwise change the decimal separator expected by later tests.
    void cleanup()
    {
        EndFixture(fx);
        QLocale::setDefault(QLocale::c());
    }

    void looksAsDesigned()
    {
        TForm1& form = fx->Start();
        const ModalRun run = Options([&](TForm3& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Opcje programu"));
            // The size is compared in pixels, and equal minimum and maximum sizes pin the dialog
            // at that size so it cannot be resized.
            QCOMPARE(d.size(), QSize(498, 307));
            QCOMPARE(d.minimumSize(), d.maximumSize());
            QVERIFY(d.windowFlags() & Qt::WindowCloseButtonHint);
            QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QCOMPARE(d.font().pixelSize(), 11);
            QCOMPARE(d.parentWidget(), &form);
            QCOMPARE(d.GroupBox1->title(), QStringLiteral("Katalogi : "));
            QCOMPARE(d.Label1->text(), QStringLiteral("Katalog z plikami tymczasowymi programu :"));
            QCOMPARE(d.Label2->text(), QString::fromUtf8("Katalog z archiwum linków :"));
            QCOMPARE(d.GroupBox3->title(), QStringLiteral("Monitorowanie schowka : "));
            QCOMPARE(d.CheckBox1->text(), QString::fromUtf8("Monitorowanie włączone"));
            QCOMPARE(d.Label7->text(), QStringLiteral("Sprzwdzaj co : "));
            QCOMPARE(d.Label8->text(), QStringLiteral("sek"));
            QCOMPARE(d.RadioGroup2->title(), QStringLiteral("Przy otwieraniu grupy ustawiaj na :"));
            QCOMPARE(d.RadioGroup2->Count(), 2);
            QCOMPARE(d.RadioGroup2->Item(0), QString::fromUtf8("Pierwszą pozycję"));
            QCOMPARE(d.RadioGroup2->Item(1), QString::fromUtf8("Ostatnią pozycję"));
            QCOMPARE(d.CheckBox2->text(), QStringLiteral("Sprawdzanie nowej wersji przy uruchamianiu"));
            // Each push button is paired with its caption, and the loop below checks all of them
            // the same way: the caption, no default or auto-default behaviour, and a non-null
            // icon.
            const std::pair<QPushButton*, const char*> captions[] = {
                {d.BitBtn1, "Wybierz"},
                {d.BitBtn3, "Wybierz"},
                {d.BitBtn2, "Katalog programu"},
                {d.BitBtn4, "Katalog programu"},
                {d.BitBtn5, "Katalog tymczasowy Windows"},
                {d.BitBtn8, "Katalog ustawień Użytkownika"},
                {d.BitBtn6, "Anuluj"},
                {d.BitBtn7, "Zapisz zmiany"},
            };
            for (const auto& [button, caption] : captions) {
                QCOMPARE(button->text(), QString::fromUtf8(caption));
                QVERIFY(!button->autoDefault() && !button->isDefault());
                QVERIFY(!button->icon().isNull());
            }
            // Equal cacheKey values mean the five folder buttons share BitBtn1's icon data itself,
            // not just a similar-looking image.
            for (QPushButton* button : {d.BitBtn2, d.BitBtn3, d.BitBtn4, d.BitBtn5, d.BitBtn8})
                QCOMPARE(button->icon().cacheKey(), d.BitBtn1->icon().cacheKey());
            // The cancel and save icons are matched by centre colour against entries 2 and 22 of
            // the main window's image list, the same images the main window draws.
            QCOMPARE(CentreColour(d.BitBtn6->icon()), CentreColour(form.ImageList1.Icon(2)));
            QCOMPARE(CentreColour(d.BitBtn7->icon()), CentreColour(form.ImageList1.Icon(22)));
            for (QLineEdit* edit : {d.Edit1, d.Edit2}) {
                QVERIFY(edit->isReadOnly());
                // Both folder fields are read-only and share the same fixed Base colour. They are
                // changed only through the buttons and pickers tested below.
                QCOMPARE(edit->palette().color(QPalette::Base), QColor(255, 255, 249));
            }
            QVERIFY(d.Edit3->isReadOnly());
            // The range is counted in half-second steps, so 1 to 100 covers 0.5 s to 50 s. The
            // other tests rely on this scale.
            QCOMPARE(d.UpDown1->Min(), 1);
            QCOMPARE(d.UpDown1->Max(), 100);
            // Every folder control starts enabled, which gives the EnableControls(false) check at
            // the end a known starting point.
            for (QWidget* w :
                 std::initializer_list<QWidget*>{d.GroupBox1, d.Edit1, d.Edit2, d.Label1, d.Label2, d.BitBtn1,
                                                 d.BitBtn2, d.BitBtn3, d.BitBtn4, d.BitBtn5, d.BitBtn8})
                QVERIFY(w->isEnabled());
            // Every control lies inside the window.
            for (QWidget* w : d.findChildren<QWidget*>())
                if (w->isVisible())
                    QVERIFY2(QRect(QPoint(0, 0), d.size()).contains(QRect(w->mapTo(&d, QPoint(0, 0)), w->size())),
                             qPrintable(w->metaObject()->className() + QStringLiteral(" ") + w->objectName()));
            // EnableControls(false) turns off the folder group's controls but leaves the save
            // button and the monitoring checkbox usable.
            d.EnableControls(false);
            QVERIFY(!d.BitBtn8->isEnabled() && !d.Edit2->isEnabled() && !d.Label1->isEnabled());
            QVERIFY(d.BitBtn7->isEnabled() && d.CheckBox1->isEnabled());
        });
        QVERIFY(run.opened);
    }

    // The opening values come from the main window, "Wersja" from the file.
    void opensWithTheWindowsState_data()
    {
        // Each row gives the settings text written before start (empty means no file at all), then
        // the expected checkbox, up-down position, seconds text, radio index and version checkbox.
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("monitor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<int>("ustPoz");
        QTest::addColumn<bool>("checkVersion");

        // With no settings file the dialog opens at position 2, which shows "1" second. The
        // version check starts ticked.
        QTest::newRow("no settings file") << "" << false << 2 << "1" << 0 << true;
        // 1200 ms falls between 2 and 3 half-second steps and opens at 2, so the field shows "1"
        // and not "1.2".
        QTest::newRow("1200 ms opens at 2") << "[Opcje]\nCzasMon=1200\nMonitorowanie=1\nUstPoz=1\n"
                                            << true << 2 << "1" << 1 << true;
        QTest::newRow("1500 ms") << "[Opcje]\nCzasMon=1500\nWersja=0\n" << false << 3 << "1.5" << 0 << false;
        // An empty "Wersja" value reads as ticked, the same as a missing key, while "0" in the row
        // above reads as unticked.
        QTest::newRow("Wersja empty reads true") << "[Opcje]\nWersja=\n" << false << 2 << "1" << 0 << true;
        // 200 ms is below one half-second step, so the position is clamped to the minimum of 1,
        // shown as "0.5".
        QTest::newRow("below 500 ms opens at 1") << "[Opcje]\nCzasMon=200\n" << false << 1 << "0.5" << 0 << true;
        QTest::newRow("0 ms opens at 1") << "[Opcje]\nCzasMon=0\n" << false << 1 << "0.5" << 0 << true;
        // 60000 ms would be step 120, so it is clamped to 100, shown as "50".
        QTest::newRow("above 50 s opens at 100") << "[Opcje]\nCzasMon=60000\n" << false << 100 << "50" << 0 << true;
    }

    void opensWithTheWindowsState()
    {
        QFETCH(QString, settings);
        QFETCH(bool, monitor);
        QFETCH(int, position);
        QFETCH(QString, seconds);
        QFETCH(int, ustPoz);
        QFETCH(bool, checkVersion);
        // An empty row writes nothing, so the start runs with no settings file at all.
        if (!settings.isEmpty())
            fx->WriteSettings(settings.toStdString());
        TForm1& form = fx->Start();
        // The folders are changed after start, so the two fields must come from the window's
        // current members and not from the file.
        form.TempFolder = "/tmp/inny/";
        form.ArchiveFolder = fx->SettingsFolder();
        bool busyWhileOpen = false;
        const ModalRun run = Options([&](TForm3& d) {
            // Busy is sampled from inside the open dialog. Together with the check after it
            // closes, this shows that the window is marked busy only while the dialog runs.
            busyWhileOpen = form.Busy;
            QCOMPARE(d.Edit1->text(), QStringLiteral("/tmp/inny/"));
            // FolderText gives the field's folder back as a std::string. The checks below compare
            // it with the fixture's std::string folders.
            QCOMPARE(TForm3::FolderText(*d.Edit1), std::string("/tmp/inny/"));
            QCOMPARE(TForm3::FolderText(*d.Edit2), fx->SettingsFolder());
            QCOMPARE(d.CheckBox1->isChecked(), monitor);
            QCOMPARE(d.UpDown1->Position(), position);
            QCOMPARE(d.Edit3->text(), seconds);
            QCOMPARE(d.RadioGroup2->ItemIndex(), ustPoz);
            QCOMPARE(d.CheckBox2->isChecked(), checkVersion);
        });
        QVERIFY(run.opened);
        QVERIFY(busyWhileOpen);
        QVERIFY(!form.Busy);
    }

    void bothCommandsOpenIt()
    {
        TForm1& form = fx->Start();
        // The menu item and the toolbar button each open their own modal run. The empty act closes
        // nothing itself, yet both runs must report that the dialog opened.
        QVERIFY(RunModal<TForm3>([&] { form.Opcjeprogramu1->trigger(); }, [](TForm3&) {}).opened);
        QVERIFY(RunModal<TForm3>([&] { form.ToolButton13->trigger(); }, [](TForm3&) {}).opened);
        QCOMPARE(form.ToolButton13->toolTip(), QStringLiteral("Ustawienia programu"));
        // Only the start of the menu text is compared, so anything that follows the caption in the
        // action's text does not matter.
        QVERIFY(form.Opcjeprogramu1->text().startsWith(QStringLiteral("Ustawienia programu")));
    }

    // The seconds follow the up-down like FloatToStr: no trailing zeros, the
    // locale's decimal separator.
    void upDownShowsHalfSeconds()
    {
        // The Polish locale uses a comma as its decimal separator, so the half-second values below
        // read "1,5" and "0,5".
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        fx->Start();
        const ModalRun run = Options([&](TForm3& d) {
            QCOMPARE(d.Edit3->text(), QStringLiteral("1"));
            // One step up goes from 2 to 3 half-seconds, so the field shows 1.5 seconds with the
            // locale's comma.
            QTest::mouseClick(d.UpDown1->UpButton(), Qt::LeftButton);
            QCOMPARE(d.UpDown1->Position(), 3);
            QCOMPARE(d.Edit3->text(), QStringLiteral("1,5"));
            QTest::mouseClick(d.UpDown1->DownButton(), Qt::LeftButton);
            QTest::mouseClick(d.UpDown1->DownButton(), Qt::LeftButton);
            QCOMPARE(d.Edit3->text(), QStringLiteral("0,5"));
            // Position 1 is the minimum, so a third step down has no effect and the text stays
            // "0,5".
            QTest::mouseClick(d.UpDown1->DownButton(), Qt::LeftButton);  // stays at the end
            QCOMPARE(d.UpDown1->Position(), 1);
            QCOMPARE(d.Edit3->text(), QStringLiteral("0,5"));
            // Starting from 99, the first click reaches the maximum of 100 (50 s) and the second
            // is absorbed. The text shows "50" with no decimal part.
            d.UpDown1->SetPosition(99);
            QTest::mouseClick(d.UpDown1->UpButton(), Qt::LeftButton);
            QTest::mouseClick(d.UpDown1->UpButton(), Qt::LeftButton);
            QCOMPARE(d.UpDown1->Position(), 100);
            QCOMPARE(d.Edit3->text(), QStringLiteral("50"));
        });
        QVERIFY(run.opened);
    }

    // A save with nothing changed writes the four options keys and nothing else.
    void saveOfNothingChanged()
    {
        TForm1& form = fx->Start();
        const std::string archive = form.ArchiveFolder;
        // Save is pressed without touching anything. The run must end with the dialog closed,
        // which the next checks confirm.
        const ModalRun run = Options([](TForm3& d) { QTest::mouseClick(d.BitBtn7, Qt::LeftButton); });
        QVERIFY(run.opened);
        QVERIFY(!run.leftOpen);
        // The file holds exactly the four option keys with CRLF line ends. There is no "Sciezki"
        // section, because neither folder changed.
        QCOMPARE(fx->ReadSettingsFile(),
                 std::string("[Opcje]\r\nMonitorowanie=0\r\nCzasMon=1000\r\nWersja=1\r\nUstPoz=0\r\n"));
        // Position 2 is saved as 1000 ms, and the timer stays off because monitoring was unticked.
        QCOMPARE(form.Timer1->Interval(), 1000);
        QVERIFY(!form.Timer1->Enabled());
        QCOMPARE(form.ArchiveFolder, archive);
    }

    void savesTheMonitorAndTheLinkChoice()
    {
        // 1200 ms opens at position 2, and one click up makes it 3, which is saved as 1500 ms.
        fx->WriteSettings("[Opcje]\nCzasMon=1200\n");
        TForm1& form = fx->Start();
        const ModalRun run = Options([](TForm3& d) {
            d.CheckBox1->setChecked(true);
            QTest::mouseClick(d.UpDown1->UpButton(), Qt::LeftButton);  // 2 -> 3
            d.RadioGroup2->SetItemIndex(1);
            d.CheckBox2->setChecked(false);
            QTest::mouseClick(d.BitBtn7, Qt::LeftButton);
        });
        QVERIFY(!run.leftOpen);
        // Ticking monitoring on save starts Timer1 with the new interval and checks ToolButton20
        // to match.
        QVERIFY(form.Timer1->Enabled());
        QCOMPARE(form.Timer1->Interval(), 1500);
        QVERIFY(form.ToolButton20->isChecked());
        // The radio group's index is copied into the window's UstPoz as well as into the file.
        QCOMPARE(int(form.UstPoz), 1);
        const platform::IniFile ini = fx->Settings();
        QCOMPARE(ini.ReadString("Opcje", "Monitorowanie", "?"), std::string("1"));
        QCOMPARE(ini.ReadString("Opcje", "CzasMon", "?"), std::string("1500"));
        QCOMPARE(ini.ReadString("Opcje", "Wersja", "?"), std::string("0"));
        QCOMPARE(ini.ReadString("Opcje", "UstPoz", "?"), std::string("1"));

        // And off again: the toggle follows.
        QVERIFY(!Options([](TForm3& d) {
                     QVERIFY(d.CheckBox1->isChecked());
                     QCOMPARE(d.UpDown1->Position(), 3);
                     d.CheckBox1->setChecked(false);
                     QTest::mouseClick(d.BitBtn7, Qt::LeftButton);
                 }).leftOpen);
        // Unticking and saving stops the timer and unchecks the toolbar toggle.
        QVERIFY(!form.Timer1->Enabled());
        QVERIFY(!form.ToolButton20->isChecked());
        QCOMPARE(ini.ReadString("Opcje", "Monitorowanie", "?"), std::string("0"));
    }

    // An interval the up-down cannot show is saved as the end it opened at.
    void outOfRangeIntervalIsSavedClamped_data()
    {
        // stored is the CzasMon value written before start; saved is the value expected in Timer1
        // and in the file after an untouched save.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("saved");
        QTest::newRow("200 ms") << 200 << 500;
        QTest::newRow("60 s") << 60000 << 50000;
        // Even an in-range value changes when it is not a whole number of half-seconds: 1200 opens
        // at step 2 and is saved as 2 × 500 = 1000.
        QTest::newRow("1200 ms") << 1200 << 1000;
    }

    void outOfRangeIntervalIsSavedClamped()
    {
        QFETCH(int, stored);
        QFETCH(int, saved);
        fx->WriteSettings("[Opcje]\nCzasMon=" + std::to_string(stored) + "\n");
        TForm1& form = fx->Start();
        // Save is pressed at once, so the only change is the rounding or clamping made when the
        // dialog opened.
        QVERIFY(!Options([](TForm3& d) { QTest::mouseClick(d.BitBtn7, Qt::LeftButton); }).leftOpen);
        QCOMPARE(form.Timer1->Interval(), saved);
        // The timer and the file both carry the clamped value, so the next start opens at the same
        // position.
        QCOMPARE(fx->Settings().ReadInteger("Opcje", "CzasMon", -1), saved);
    }

    // "Temp" is written only when the folder changed, with its message; the
    // folder in use stays until the next start.
    void changedTempFolder()
    {
        TForm1& form = fx->Start();
        const std::string temp = form.TempFolder;
        QVERIFY(!Options([](TForm3& d) {
                     // BitBtn2 puts the program's folder into the temp field, which differs from
                     // the folder the window started with.
                     QTest::mouseClick(d.BitBtn2, Qt::LeftButton);  // the program's folder
                     QTest::mouseClick(d.BitBtn7, Qt::LeftButton);
                 }).leftOpen);
        // The changed folder produces exactly one box, owned by the dialog.
        const platform::AskedBox box = OneBoxOfTheDialog();
        QCOMPARE(box.kind, platform::BoxKind::MessageBox);
        QCOMPARE(box.text,
                 QString::fromUtf8("Zmieniono katalog plików tymczasowych programu.\nZmiany zostaną "
                                   "uwzględnione po ponownym uruchomieniu programu"));
        QCOMPARE(box.caption, QStringLiteral("Informacja"));
        // The flags are compared as a raw value, passed on unchanged from the dialog's call.
        QCOMPARE(box.flags, 0x40u);
        // The new folder is written under "Sciezki"/"Temp", but the window keeps using its old
        // TempFolder until the next start.
        QCOMPARE(fx->Settings().ReadString("Sciezki", "Temp", "?"), fx->ExeFolder());
        QCOMPARE(form.TempFolder, temp);

        // Reopened in the same run it shows the folder in use; saving again
        // writes nothing under "Temp".
        QVERIFY(!Options([&](TForm3& d) {
                     // The field shows the folder in use and not the one just saved, so saving
                     // again finds no change. The "Temp" key keeps the value from the first save.
                     QCOMPARE(TForm3::FolderText(*d.Edit1), temp);
                     QTest::mouseClick(d.BitBtn7, Qt::LeftButton);
                 }).leftOpen);
        QCOMPARE(fx->Settings().ReadString("Sciezki", "Temp", "?"), fx->ExeFolder());
    }

    // The keys of a save go into the file in one replacement: one new file
    // beside it, one rename, the changed temp folder's key among them.
    void aSaveReplacesTheSettingsFileOnce()
    {
        fx->Start();
        // FolderEvents counts file system events in the settings folder from this point on, so
        // only the save's own writes are counted.
        FolderEvents events(fx->SettingsFolder());
        QVERIFY(events.Watching());
        QVERIFY(!Options([](TForm3& d) {
                     d.CheckBox1->setChecked(true);
                     QTest::mouseClick(d.BitBtn2, Qt::LeftButton);  // the program's folder
                     QTest::mouseClick(d.BitBtn7, Qt::LeftButton);
                 }).leftOpen);
        QCOMPARE(OneBoxOfTheDialog().caption, QStringLiteral("Informacja"));
        // One created file and one rename onto "dovra.ini" mean the save writes a new file next to
        // the settings file and renames it over the old one. It does not rewrite the file in
        // place.
        QCOMPARE(events.Created(), 1);
        QCOMPARE(events.RenamedTo("dovra.ini"), 1);
        // The "Opcje" keys come first, then a blank line, then the "Sciezki" section with the
        // program's folder. All lines end in CRLF.
        QCOMPARE(fx->ReadSettingsFile(),
                 "[Opcje]\r\nMonitorowanie=1\r\nCzasMon=1000\r\nWersja=1\r\nUstPoz=0\r\n\r\n"
                 "[Sciezki]\r\nTemp=" +
                     fx->ExeFolder() + "\r\n");
    }

    // A temp folder whose name holds a line break cannot be stored under
    // "Temp" as it is: the save says so before it writes anything and the
    // dialog stays open. Blanks and quotes are stored so that the next start
    // reads the folder back as it was chosen.
    void tempFolderNames_data()
    {
        QTest::addColumn<QString>("name");
        // refusedAs is how the name appears in the warning, with line breaks shown as a backslash
        // and a letter. An empty value marks a name that must be stored.
        QTest::addColumn<QString>("refusedAs");  // "" when the folder is stored
        QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("a\\nb");
        // After the carriage return the name contains text shaped like a section header and a key.
        // This checks that the whole name is refused and nothing of it reaches the file.
        QTest::newRow("carriage return") << QStringLiteral("x\r[Opcje]\rWersja=0")
                                         << QStringLiteral("x\\r[Opcje]\\rWersja=0");
        QTest::newRow("blank at the start") << QStringLiteral(" przed") << QString();
        QTest::newRow("blanks at the end") << QStringLiteral("po  ") << QString();
        QTest::newRow("double quotes") << QStringLiteral("\"t\"") << QString();
        QTest::newRow("single quotes") << QStringLiteral("'t'") << QString();
    }

    void tempFolderNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusedAs);
        // The settings are written with CRLF line ends, so the refused cases can compare the file
        // byte for byte with what was written.
        const std::string settings = "[Opcje]\r\nWersja=1\r\n";
        fx->WriteSettings(settings);
        // One link is added before start, so the restart at the end can check that the link list
        // still loads after the dialog's save or refusal.
        fx->AddLink(0, "http://a.pl", "A");
        TForm1& form = fx->Start();
        const std::string temp = form.TempFolder;
        const std::string folder = fx->Root() + name.toStdString() + "/";
        // The folder picker is scripted to answer with the odd-named folder under the fixture's
        // root.
        fx->boxes.Script(platform::BoxAnswer::Path(QString::fromStdString(folder)));
        bool openAfterSave = false;
        // Only the opening is asserted here, because whether the dialog stays open depends on the
        // row; openAfterSave records that instead.
        QVERIFY(Options([&](TForm3& d) {
                    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
                    d.CheckBox1->setChecked(true);
                    QTest::mouseClick(d.BitBtn7, Qt::LeftButton);
                    openAfterSave = d.isVisible();
                }).opened);
        // Every row records exactly two boxes: first the picker, then either the information box
        // or the warning.
        auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(2));
        QCOMPARE(asked[0].kind, platform::BoxKind::SelectDirectory);
        QCOMPARE(asked[1].kind, platform::BoxKind::MessageBox);
        QCOMPARE(asked[1].owner, QStringLiteral("TForm3"));
        // The window's TempFolder does not change during the run, whether the name is stored or
        // refused.
        QCOMPARE(form.TempFolder, temp);
        if (refusedAs.isEmpty()) {
            // A stored name closes the dialog and is written under "Temp" exactly as chosen, with
            // its blanks or quotes.
            QVERIFY(!openAfterSave);
            QCOMPARE(asked[1].caption, QStringLiteral("Informacja"));
            QCOMPARE(fx->Settings().ReadString("Sciezki", "Temp", "?"), folder);
        } else {
            QVERIFY(openAfterSave);
            // The warning quotes the full path: the root, the escaped name and the trailing slash,
            // followed by the fixed explanation.
            QCOMPARE(asked[1].text,
                     QString::fromUtf8("Nie można użyć katalogu plików tymczasowych \"") + Path(fx->Root()) +
                         refusedAs +
                         QString::fromUtf8("/\".\nJego nazwa zawiera znak końca wiersza, a takiej nazwy nie da się "
                                           "zapisać w pliku ustawień.\nWybierz inny katalog."));
            QCOMPARE(asked[1].caption, QString::fromUtf8("Ostrzeżenie"));
            QCOMPARE(asked[1].flags, 0x30u);
            // The refusal comes before any write, so the file is unchanged. The timer stays off
            // even though monitoring was ticked.
            QCOMPARE(fx->ReadSettingsFile(), settings);
            QVERIFY(!form.Timer1->Enabled());
        }

        // Destroying the form and starting again reads the settings file afresh. TempFolder must
        // then be the chosen folder when it was stored, or the old one when it was refused.
        fx->DestroyForm();
        TForm1& next = fx->Start();
        QCOMPARE(next.TempFolder, refusedAs.isEmpty() ? folder : temp);
        // The one link added earlier is still listed after the restart.
        QCOMPARE(ListLines(*next.ListBox1).size(), size_t(1));
    }

    void fixedFolderButtons()
    {
        TForm1& form = fx->Start();
        // Both folders are moved away from every folder the buttons set, so each click below shows
        // a visible change.
        form.TempFolder = "/elsewhere/";
        form.ArchiveFolder = "/elsewhere/";
        QVERIFY(Options([&](TForm3& d) {
                    QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
                    QCOMPARE(TForm3::FolderText(*d.Edit1), fx->ExeFolder());
                    QTest::mouseClick(d.BitBtn4, Qt::LeftButton);
                    QCOMPARE(TForm3::FolderText(*d.Edit2), fx->ExeFolder());
                    // BitBtn5 sets the temp field to the fixture's system temp folder, and BitBtn8
                    // sets the archive field to the settings folder.
                    QTest::mouseClick(d.BitBtn5, Qt::LeftButton);
                    QCOMPARE(TForm3::FolderText(*d.Edit1), fx->TempFolder());
                    QTest::mouseClick(d.BitBtn8, Qt::LeftButton);
                    QCOMPARE(TForm3::FolderText(*d.Edit2), fx->SettingsFolder());
                }).leftOpen);
        QVERIFY(!fs::exists(fx->Root() + "nowhere"));

        // Without a data folder, only "/Quomira/" is left; it is not created.
        EnvGuard noData("XDG_DATA_HOME", std::nullopt);
        EnvGuard noHome("HOME", std::nullopt);
        QVERIFY(Options([&](TForm3& d) {
                    QTest::mouseClick(d.BitBtn8, Qt::LeftButton);
                    QCOMPARE(TForm3::FolderText(*d.Edit2), std::string("/Quomira/"));
                    QCOMPARE(d.Edit2->text(), QStringLiteral("/Quomira/"));
                }).leftOpen);
        // The button only fills in the field and does not create the folder on disk.
        QVERIFY(!fs::exists("/Quomira"));
    }

    // The picker starts at the field's folder; a chosen folder gets a "/"
    // unless it ends with one; Cancel keeps the field.
    void pickers_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("field");

        // Each of the four ways to open a picker gets the same six rows. Double-clicking a field
        // opens the same picker as that field's "Wybierz" button.
        for (const char* control : {"BitBtn1", "Edit1 double click", "BitBtn3", "Edit2 double click"}) {
            const QString c = QString::fromLatin1(control);
            // A chosen folder with no trailing slash gets one added.
            QTest::addRow("%s: /a/b", control) << c << false << "/a/b"
                                               << "/a/b/";
            QTest::addRow("%s: /a/b/", control) << c << false << "/a/b/"
                                                << "/a/b/";
            // The root already ends with a slash, so it stays "/" and does not become "//".
            QTest::addRow("%s: the root", control) << c << false << "/"
                                                   << "/";
            QTest::addRow("%s: /ab", control) << c << false << "/ab"
                                              << "/ab/";
            // A Polish name must keep its letters through the picker, the field and FolderText.
            QTest::addRow("%s: Polish name", control) << c << false << "/dom/Łódź"
                                                      << "/dom/Łódź/";
            // Cancelling the picker leaves the field at the folder it started with.
            QTest::addRow("%s: cancel", control) << c << true << ""
                                                 << "/start/";
        }
    }

    void pickers()
    {
        QFETCH(QString, control);
        QFETCH(bool, cancel);
        QFETCH(QString, chosen);
        QFETCH(QString, field);
        TForm1& form = fx->Start();
        form.TempFolder = "/start/";
        form.ArchiveFolder = "/start/";
        // Exactly one picker answer is scripted: either a cancel or the chosen path.
        fx->boxes.Script(cancel ? platform::BoxAnswer::Cancel() : platform::BoxAnswer::Path(chosen));
        // Controls whose names contain '1' (BitBtn1, Edit1) act on the temp field; the others act
        // on the archive field.
        const bool temp = control.contains(u'1');
        QVERIFY(Options([&](TForm3& d) {
                    if (control == QStringLiteral("BitBtn1"))
                        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
                    else if (control == QStringLiteral("BitBtn3"))
                        QTest::mouseClick(d.BitBtn3, Qt::LeftButton);
                    else
                        QTest::mouseDClick(temp ? d.Edit1 : d.Edit2, Qt::LeftButton);
                    QLineEdit* edit = temp ? d.Edit1 : d.Edit2;
                    QCOMPARE(edit->text(), field);
                    QCOMPARE(TForm3::FolderText(*edit), field.toStdString());
                    // Only the field behind the control changes. The other field keeps "/start/".
                    QCOMPARE(TForm3::FolderText(*(temp ? d.Edit2 : d.Edit1)), std::string("/start/"));
                }).leftOpen);
        const platform::AskedBox box = OneBoxOfTheDialog();
        QCOMPARE(box.kind, platform::BoxKind::SelectDirectory);
        QCOMPARE(box.caption, QStringLiteral("Wybierz katalog"));
        // The picker's starting value is the field's folder, "/start/", and its caption is fixed.
        QCOMPARE(box.value, QStringLiteral("/start/"));
    }

    // Cancel and the close box leave everything as it was, even after the
    // folder buttons and the other controls were used.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Anuluj") << false;
        QTest::newRow("close box") << true;
    }

    void cancelChangesNothing()
    {
        QFETCH(bool, closeBox);
        // The settings include a comment line. Comparing the file byte for byte after closing
        // shows it was not rewritten at all.
        const std::string settings = "[Opcje]\r\nCzasMon=1500\r\nMonitorowanie=1\r\nUstPoz=1\r\n; a comment\r\n";
        fx->WriteSettings(settings);
        TForm1& form = fx->Start();
        const std::string temp = form.TempFolder;
        const std::string archive = form.ArchiveFolder;
        const ModalRun run = Options([&](TForm3& d) {
            // All four fixed folder buttons are pressed, so both folder fields differ from the
            // window's folders before the dialog is closed.
            for (QPushButton* b : {d.BitBtn2, d.BitBtn4, d.BitBtn5, d.BitBtn8})
                QTest::mouseClick(b, Qt::LeftButton);
            d.CheckBox1->setChecked(false);
            QTest::mouseClick(d.UpDown1->UpButton(), Qt::LeftButton);
            d.RadioGroup2->SetItemIndex(0);
            d.CheckBox2->setChecked(false);
            // Closing the dialog through its close box and pressing "Anuluj" must both discard
            // every change made above.
            if (closeBox)
                d.close();
            else
                QTest::mouseClick(d.BitBtn6, Qt::LeftButton);
        });
        QVERIFY(run.opened);
        QVERIFY(!run.leftOpen);
        QCOMPARE(fx->ReadSettingsFile(), settings);
        // The timer, toggle, UstPoz and both folders keep the values read from the file at start.
        QVERIFY(form.Timer1->Enabled());
        QCOMPARE(form.Timer1->Interval(), 1500);
        QVERIFY(form.ToolButton20->isChecked());
        QCOMPARE(int(form.UstPoz), 1);
        QCOMPARE(form.TempFolder, temp);
        QCOMPARE(form.ArchiveFolder, archive);
    }

    // A settings file that cannot be written ends the save at that write:
    // the error is shown and the dialog stays open.
    void failedWriteKeepsTheDialogOpen()
    {
        TForm1& form = fx->Start();
        // A folder placed where the settings file should be makes the write fail.
        fs::create_directory(fx->SettingsPath());  // a folder where "dovra.ini" goes
        bool openAfterSave = false;
        const ModalRun run = Options([&](TForm3& d) {
            d.CheckBox1->setChecked(true);
            QTest::mouseClick(d.BitBtn7, Qt::LeftButton);
            openAfterSave = d.isVisible();
        });
        // openAfterSave is read inside the run right after Save, and leftOpen after the run. Both
        // show that the failed write keeps the dialog open.
        QVERIFY(openAfterSave);
        QVERIFY(run.leftOpen);
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].kind, platform::BoxKind::ShowException);
        // The failure is shown as an exception box that names the settings path it could not
        // write.
        QCOMPARE(asked[0].text, QStringLiteral("Unable to write to ") + Path(fx->SettingsPath()));
        // The steps before the write were done.
        QVERIFY(form.Timer1->Enabled());
        QVERIFY(form.ToolButton20->isChecked());
    }
};

// QTEST_MAIN supplies main, which creates the Qt application and runs every private slot, with
// init and cleanup around each one.
QTEST_MAIN(OptionsDialogTest)
#include "OptionsDialogTest.moc"
