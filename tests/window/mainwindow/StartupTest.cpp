// Start-up of the main window: defaults, the settings file's rules, the
// settings file beside the executable, the single instance.
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>

#include <sys/stat.h>

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QtTest>

#include "platform/Files.h"
#include "platform/Process.h"
#include "store/Db_funcs.h"
#include "store/Funcs.h"
#include "tests/window/WindowFixture.h"

namespace fs = std::filesystem;

namespace {

// The window's size when no settings give one. A default start centres with these, so the expected
// top uses kDesignHeight (420) even though the height itself is raised to the minimum of 470. On a
// 1920x1080 primary screen the default frame sits at left (1920-642)/2 = 639 and top (1080-420)/2
// = 330.
constexpr int kDesignWidth = 642;
constexpr int kDesignHeight = 420;

// Expected positions are computed from the primary screen's geometry at run time, so the rows hold
// on any display size.
QRect Screen()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// What a settings row of the table checks, read from the started window.
using Probe = std::function<QVariant(TForm1&)>;

// Maps each probe name used in settingsRules_data to a reader of the started window. The map is
// built once, on first call, as a function-local static. The lookup uses at(), so a row naming a
// probe not listed here throws std::out_of_range instead of comparing against nothing. Each reader
// returns a QVariant, so one expected column serves int, bool and string rows. UstPoz is cast to
// int so the variant's type matches the plain int written in the rows.
const std::map<QString, Probe>& Probes()
{
    static const std::map<QString, Probe> probes = {
        {"width", [](TForm1& f) { return QVariant(f.frameGeometry().width()); }},
        {"height", [](TForm1& f) { return QVariant(f.frameGeometry().height()); }},
        {"left", [](TForm1& f) { return QVariant(f.frameGeometry().x()); }},
        {"top", [](TForm1& f) { return QVariant(f.frameGeometry().y()); }},
        {"Pasek", [](TForm1& f) { return QVariant(f.Pasek); }},
        {"section0", [](TForm1& f) { return QVariant(f.HeaderControl1->sectionSize(0)); }},
        {"UstPoz", [](TForm1& f) { return QVariant(int(f.UstPoz)); }},
        {"monitor", [](TForm1& f) { return QVariant(f.Timer1->Enabled()); }},
        {"monitorDown", [](TForm1& f) { return QVariant(f.ToolButton20->isChecked()); }},
        {"monitorTicking", [](TForm1& f) { return QVariant(f.Timer1->Running()); }},
        {"interval", [](TForm1& f) { return QVariant(f.Timer1->Interval()); }},
        {"updateCheck", [](TForm1& f) { return QVariant(f.StartupChoicesRead().checkForUpdate); }},
        {"categoryRow", [](TForm1& f) { return QVariant(f.ListBox2->ItemIndex()); }},
        {"TempFolder", [](TForm1& f) { return QVariant(QString::fromStdString(f.TempFolder)); }},
        {"TempFolder is the default", [](TForm1& f) { return QVariant(f.TempFolder == GetTempDir()); }},
        {"ArchiveFolder", [](TForm1& f) { return QVariant(QString::fromStdString(f.ArchiveFolder)); }},
    };
    return probes;
}

// The process works in folder for the guard's lifetime, as a program
// started from there does.
class WorkingFolder {
public:
    // The old folder is read before the change. If changing to folder throws, construction fails,
    // no destructor runs, and nothing had been changed.
    explicit WorkingFolder(const std::string& folder) : old_(fs::current_path()) { fs::current_path(folder); }
    // The folder is restored on scope exit. That includes a failing QCOMPARE, which returns from
    // the test function early.
    ~WorkingFolder() { fs::current_path(old_); }
    // Copying is deleted, so exactly one guard restores the saved folder.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path old_;
};

// The two rows ListBox2 holds when no category was read from a catalogue: the row with id 0 first
// and the row with id -1 second. Real categories are placed between them, so the -1 row is row 1
// with no categories and row 2 with one.
const std::vector<std::string> kOnlyThePseudoCategories{"<i>0</i><p>0</p><n>Bez kategorii</n><d>Bez kategorii</d>",
                                                        "<i>-1</i><p>-1</p><n>Wszystkie</n><d>Wszystkie</d>"};

// Scripted boxes that run mount once, when the first box is shown, before
// it is answered: the disk comes while the user reads the question.
class MountingBoxes : public platform::ScriptedBoxes {
public:
    // The mount function runs at most once.
    explicit MountingBoxes(std::function<void()> mount) : mount_(std::move(mount)) {}
    int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override
    {
        // std::exchange leaves mount_ empty before the old function is called, so a later box
        // never runs it again. The answer and the record of the box still come from ScriptedBoxes.
        // Only MessageBox is overridden, so other kinds of box never trigger the mount.
        if (mount_)
            std::exchange(mount_, nullptr)();
        return ScriptedBoxes::MessageBox(owner, text, caption, flags);
    }

private:
    std::function<void()> mount_;
};

}  // namespace

// QtTest calls init before and cleanup after every test function, and after every data row. Each
// case therefore starts with a fresh WindowFixture and no window, settings file or lock left over
// from the one before.
class StartupTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fx;

private slots:
    void init() { fx = std::make_unique<WindowFixture>(); }
    void cleanup() { EndFixture(fx); }

    // No settings file is written here. Two links are added in one real category and one in
    // category 0, so three links exist in all.
    void firstStartUsesTheDefaults()
    {
        const int news = fx->AddCategory("Wiadomości");
        fx->AddLink(news, "http://a.pl", "A");
        fx->AddLink(news, "http://b.pl", "B");
        fx->AddLink(0, "ed2k://|file|c|1|", "C");
        TForm1& form = fx->Start();

        QCOMPARE(form.windowTitle(), QStringLiteral("Quomira v1.3.0.0"));
        QCOMPARE(form.frameGeometry().width(), kDesignWidth);
        QCOMPARE(form.frameGeometry().height(), 470);  // raised to the minimum
        // Centred on the design size, not on the raised height. See kDesignWidth for numbers.
        QCOMPARE(form.frameGeometry().x(), (Screen().width() - kDesignWidth) / 2);
        QCOMPARE(form.frameGeometry().y(), (Screen().height() - kDesignHeight) / 2);
        QCOMPARE(form.minimumSize(), QSize(640, 470));
        QCOMPARE(form.Timer1->Enabled(), false);
        QCOMPARE(form.ToolButton20->isChecked(), false);
        QCOMPARE(form.Timer1->Interval(), 1000);
        QCOMPARE(form.StartupChoicesRead().checkForUpdate, true);
        QCOMPARE(int(form.UstPoz), 0);
        // With no Pasek stored, the value is derived from the header's width minus 300.
        QCOMPARE(form.Pasek, form.HeaderControl1->width() - 300);

        QCOMPARE(form.SettingsFolder, fx->SettingsFolder());
        QCOMPARE(form.ArchiveFolder, fx->SettingsFolder());
        QCOMPARE(form.TempFolder, fx->TempFolder());
        // The per-run subfolder is anchored: the prefix, twelve digits, an underscore, six letters
        // or digits, and a trailing slash, with nothing else allowed.
        QVERIFY(QRegularExpression(QStringLiteral("^dovratemp_\\d{12}_[A-Za-z0-9]{6}/$"))
                    .match(QString::fromStdString(form.RunTempSubfolder))
                    .hasMatch());
        QCOMPARE(form.SearchInLinks, true);
        QCOMPARE(form.SearchInDescriptions || form.SearchRequested || form.SearchCaseSensitive, false);
        QVERIFY(form.SearchText.empty());

        // AllCategories selected, every link shown, the first one selected.
        QCOMPARE(form.ListBox2->Count(), 3);
        // Rows are id 0, the one real category, then id -1, so the -1 row is row 2.
        QCOMPARE(form.ListBox2->ItemIndex(), 2);
        QCOMPARE(SelectedRows(*form.ListBox2), std::vector<int>{2});
        // All three links are listed, including the one in category 0.
        QCOMPARE(form.ListBox1->Count(), 3);
        QCOMPARE(form.ListBox1->ItemIndex(), 0);
        QCOMPARE(SelectedRows(*form.ListBox1), std::vector<int>{0});

        QVERIFY(form.TrayIcon1->isVisible());
        QCOMPARE(form.Busy, false);
        QCOMPARE(form.TerminateRequested(), false);
        QVERIFY(!fs::exists(fx->SettingsPath()));  // reading writes nothing
    }

    // Each row gives the raw settings text with CRLF line ends, the probe to read and the value it
    // must give. For hex, 0x3E8 reads as 1000 and $7D0 as 2000, so both prefixes are accepted.
    void settingsRules_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QVariant>("expected");
        const QRect screen = Screen();
        auto row = [](const char* name, const char* ini, const char* probe, const QVariant& expected) {
            QTest::newRow(name) << QByteArray(ini) << QString::fromLatin1(probe) << expected;
        };
        row("CzasMon hex 0x", "[Opcje]\r\nCzasMon=0x3E8\r\n", "interval", 1000);
        row("CzasMon hex $", "[Opcje]\r\nCzasMon=$7D0\r\n", "interval", 2000);
        row("CzasMon hex 0X", "[Opcje]\r\nCzasMon=0X10\r\n", "interval", 500);  // 16: below 500
        // A value that is not a number keeps the default of 1000.
        row("CzasMon text", "[Opcje]\r\nCzasMon=szybko\r\n", "interval", 1000);
        // These three rows share one file and split its checks. With CzasMon 0 and Monitorowanie
        // on, the button is down and the timer enabled, yet it never runs. A negative interval
        // behaves the same.
        row("CzasMon 0, monitor on: down", "[Opcje]\r\nMonitorowanie=1\r\nCzasMon=0\r\n", "monitorDown", true);
        row("CzasMon 0, monitor on: enabled", "[Opcje]\r\nMonitorowanie=1\r\nCzasMon=0\r\n", "monitor", true);
        row("CzasMon 0, monitor on: never ticks", "[Opcje]\r\nMonitorowanie=1\r\nCzasMon=0\r\n", "monitorTicking",
            false);
        row("CzasMon -5, monitor on: never ticks", "[Opcje]\r\nMonitorowanie=1\r\nCzasMon=-5\r\n", "monitorTicking",
            false);
        // A positive interval with monitoring on does run.
        row("monitor on ticks", "[Opcje]\r\nMonitorowanie=1\r\nCzasMon=500\r\n", "monitorTicking", true);
        // Any nonzero number reads as true. Text reads as the default, false.
        row("Monitorowanie 2 is true", "[Opcje]\r\nMonitorowanie=2\r\n", "monitor", true);
        row("Monitorowanie text is the default", "[Opcje]\r\nMonitorowanie=tak\r\n", "monitor", false);
        // 257 is 0x101, so its low byte gives 1. The next rows show 2 and -1 both reading as 0.
        row("UstPoz 257 keeps its low byte", "[Opcje]\r\nUstPoz=257\r\n", "UstPoz", 1);
        row("UstPoz 2", "[Opcje]\r\nUstPoz=2\r\n", "UstPoz", 0);
        row("UstPoz -1", "[Opcje]\r\nUstPoz=-1\r\n", "UstPoz", 0);
        row("UstPoz 1", "[Opcje]\r\nUstPoz=1\r\n", "UstPoz", 1);
        // A width that is not a number keeps 642. Values below the 640x470 minimum are raised to
        // it.
        row("Szer not a number", "[Opcje]\r\nSzer=szeroko\r\n", "width", kDesignWidth);
        row("Szer below the minimum", "[Opcje]\r\nSzer=300\r\n", "width", 640);
        row("Wys below the minimum", "[Opcje]\r\nWys=100\r\n", "height", 470);
        row("Szer stored", "[Opcje]\r\nSzer=900\r\n", "width", 900);
        row("Wys stored", "[Opcje]\r\nWys=700\r\n", "height", 700);
        // With PolX missing, the left edge is centred on the stored width. On a 1920-wide screen,
        // (1920-700)/2 = 610.
        row("PolX centres with the stored width", "[Opcje]\r\nSzer=700\r\n", "left", (screen.width() - 700) / 2);
        // A position partly off the screen is kept as stored.
        row("PolX off the screen", "[Opcje]\r\nPolX=-50\r\n", "left", -50);
        row("PolY partly off the screen", "[Opcje]\r\nPolY=-10\r\n", "top", -10);
        // Out of reach of every screen: back on the primary screen.
        row("PolY below the screen", "[Opcje]\r\nPolY=5000\r\n", "top", screen.height() - 470);
        row("Pasek stored", "[Opcje]\r\nPasek=200\r\n", "Pasek", 200);
        // An empty Wersja keeps the update check on. The value 0 turns it off.
        row("Wersja empty", "[Opcje]\r\nWersja=\r\n", "updateCheck", true);
        row("Wersja 0", "[Opcje]\r\nWersja=0\r\n", "updateCheck", false);
        // Section and key names match in any case.
        row("names match regardless of case", "[opcje]\r\nSZER=900\r\n", "width", 900);
        // Row 2 is the -1 row after the single category the test adds. Id 0 selects row 0, and an
        // id matching no row also falls back to row 0.
        row("AktPoz missing: AllCategories", "[Opcje]\r\nSzer=700\r\n", "categoryRow", 2);
        row("AktPoz 0: Uncategorised", "[Opcje]\r\nAktPoz=0\r\n", "categoryRow", 0);
        row("AktPoz unknown: first row", "[Opcje]\r\nAktPoz=999\r\n", "categoryRow", 0);
        // The slash is added only when missing, so both spellings give the same folder. An empty
        // value gives GetTempDir, as a missing key does.
        row("Temp gets its trailing slash", "[Sciezki]\r\nTemp=/inny/temp\r\n", "TempFolder",
            QStringLiteral("/inny/temp/"));
        row("Temp with its slash", "[Sciezki]\r\nTemp=/inny/temp/\r\n", "TempFolder", QStringLiteral("/inny/temp/"));
        row("Temp empty reads as the default", "[Sciezki]\r\nTemp=\r\n", "TempFolder is the default", true);
        // This file holds every key these rows touch, and the interval must still come out as the
        // stored 1500.
        row("only the options dialog's keys",
            "[Opcje]\r\nMonitorowanie=1\r\nCzasMon=1500\r\nWersja=0\r\nUstPoz=1\r\n[Sciezki]\r\nTemp=/t/\r\n",
            "interval", 1500);
    }

    // One real category is added, so the AktPoz rows have a category between the two pseudo rows.
    // Every row also checks that start-up has finished and left Busy false.
    void settingsRules()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, probe);
        QFETCH(QVariant, expected);
        fx->AddCategory("Jedyna");
        fx->WriteSettings(ini.toStdString());
        TForm1& form = fx->Start();
        QCOMPARE(Probes().at(probe)(form), expected);
        QCOMPARE(form.Busy, false);
    }

    // The first section's size is the header width minus Pasek. The second check repeats it after
    // the window is shown, when the header may have taken a different width.
    void pasekSetsTheFirstSection()
    {
        fx->WriteSettings("[Opcje]\r\nPasek=200\r\nSzer=800\r\n");
        TForm1& form = fx->Start();
        QCOMPARE(form.HeaderControl1->sectionSize(0), form.HeaderControl1->width() - 200);
        QVERIFY(ShowAndWait(form));
        QCOMPARE(form.HeaderControl1->sectionSize(0), form.HeaderControl1->width() - 200);
    }

    // ListBox2 rows are id 0, A, B, then id -1, so selecting B puts the index at 2. Its links are
    // listed in order of their ids, b1 then b1 + 1, and the first is selected.
    void storedCategoryIsSelectedWithItsLinks()
    {
        const int a = fx->AddCategory("A");
        const int b = fx->AddCategory("B");
        fx->AddLink(a, "http://a.pl");
        const int b1 = fx->AddLink(b, "http://b1.pl");
        fx->AddLink(b, "http://b2.pl");
        fx->WriteSettings("[Opcje]\r\nAktPoz=" + std::to_string(b) + "\r\n");
        TForm1& form = fx->Start();
        QCOMPARE(form.ListBox2->ItemIndex(), 2);
        QCOMPARE(RowIds(*form.ListBox1), (std::vector<int>{b1, b1 + 1}));
        QCOMPARE(SelectedRows(*form.ListBox1), std::vector<int>{0});
    }

    // The catalogue in the other folder has one category. That is the one shown in row 1, between
    // the two pseudo rows.
    void archiveFolderFromTheSettings()
    {
        const std::string other = fx->Root() + "archiwum/";
        fs::create_directories(other);
        DbInit(other);
        DbAddCategories(other, {CategoryLine(-1, 1, "Gdzie indziej", "")});
        fx->WriteSettings("[Sciezki]\r\nArchiwa=" + other + "\r\n");
        TForm1& form = fx->Start();
        QCOMPARE(form.ArchiveFolder, other);
        QCOMPARE(form.ListBox2->Count(), 3);
        QCOMPARE(GetTagValue(form.ListBox2->Item(1), "<n>"), std::string("Gdzie indziej"));
    }

    // "Archiwa=/x/archiwum" names the folder: its catalogue is read, and no
    // "archiwumdovra.db" appears beside it.
    void archiveFolderWithoutTrailingSlash()
    {
        // Without a trailing slash, the folder is still read as other + "/".
        const std::string other = fx->Root() + "archiwum";
        fs::create_directories(other);
        DbInit(other + "/");
        DbAddCategories(other + "/", {CategoryLine(-1, 1, "Gdzie indziej", "")});
        fx->WriteSettings("[Sciezki]\r\nArchiwa=" + other + "\r\n");
        TForm1& form = fx->Start();
        QCOMPARE(form.ArchiveFolder, other + "/");
        QCOMPARE(GetTagValue(form.ListBox2->Item(1), "<n>"), std::string("Gdzie indziej"));
        QVERIFY(!fs::exists(other + "dovra.db"));
    }

    // An empty "Archiwa" or "Temp" names no folder: it reads as the default,
    // as a missing key does, and nothing appears in the folder the program
    // was started from.
    void emptyFoldersReadAsTheirDefaults()
    {
        // The working folder is changed before Start. Any empty value resolved against it would
        // create files in started, which is_empty rules out.
        fx->AddCategory("Moja");
        const std::string started = fx->Root() + "uruchomiony/";
        fs::create_directories(started);
        const WorkingFolder working(started);
        fx->WriteSettings("[Sciezki]\r\nArchiwa=\r\nTemp=\r\n");
        TForm1& form = fx->Start();
        QCOMPARE(form.ArchiveFolder, fx->SettingsFolder());
        QCOMPARE(form.TempFolder, GetTempDir());
        QCOMPARE(GetTagValue(form.ListBox2->Item(1), "<n>"), std::string("Moja"));
        QVERIFY(fs::is_empty(started));
    }

    // A relative folder is taken in the settings folder, where "dovra.ini"
    // is, never in the folder the program was started from.
    void relativeFoldersAreInTheSettingsFolder()
    {
        // A dane folder exists in both places, but only the settings folder's copy has a
        // catalogue. The category shown proves which one was read. Temp gets both the settings
        // folder prefix and a trailing slash.
        const std::string other = fx->SettingsFolder() + "dane/";
        fs::create_directories(other);
        DbInit(other);
        DbAddCategories(other, {CategoryLine(-1, 1, "W danych", "")});
        const std::string started = fx->Root() + "uruchomiony/";
        fs::create_directories(started + "dane");
        const WorkingFolder working(started);
        fx->WriteSettings("[Sciezki]\r\nArchiwa=dane/\r\nTemp=tymczasowe\r\n");
        TForm1& form = fx->Start();
        QCOMPARE(form.ArchiveFolder, other);
        QCOMPARE(form.TempFolder, fx->SettingsFolder() + "tymczasowe/");
        QCOMPARE(GetTagValue(form.ListBox2->Item(1), "<n>"), std::string("W danych"));
        // The dane folder beside the working folder stays empty.
        QVERIFY(fs::is_empty(started + "dane"));
    }

    // A new account without ~/.local/share: the settings folder is made with
    // its parents, each for the user alone, and the catalogue lives there.
    void settingsFolderIsMadeWithItsParents()
    {
        // The data home does not exist yet and is three folders deep under Root.
        const std::string dataHome = fx->Root() + "nowe/konto/share";
        EnvGuard data("XDG_DATA_HOME", dataHome);
        TForm1& form = fx->Start();
        QCOMPARE(form.SettingsFolder, dataHome + "/Quomira/");
        QVERIFY(fs::exists(dataHome + "/Quomira/dovra.db"));
        // Masking with perms::all drops the sticky and set-id bits. Each folder made must be
        // exactly owner read, write and execute.
        for (const std::string& made :
             {fx->Root() + "nowe", fx->Root() + "nowe/konto", dataHome, dataHome + "/Quomira"})
            QCOMPARE(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
    }

    // The archive's catalogue file is 2048 bytes of '~', so it cannot be opened as a database.
    void unreadableArchiveLeavesOnlyThePseudoCategories()
    {
        const std::string folder = fx->Root() + "archiwum/";
        fs::create_directories(folder);
        // The window still finishes starting: only the pseudo rows are listed, no links are shown,
        // and Busy is false.
        std::ofstream(folder + "dovra.db", std::ios::binary) << std::string(2048, '~');
        fx->WriteSettings("[Sciezki]\r\nArchiwa=" + folder + "\r\n");
        TForm1& form = fx->Start();
        QCOMPARE(ListLines(*form.ListBox2), kOnlyThePseudoCategories);
        QCOMPARE(form.ListBox1->Count(), 0);
        QCOMPARE(form.Busy, false);
        // The category load says which file failed; the version check after
        // it does not say it again.
        const QString unreadable = "file is not a database\n" + QString::fromStdString(folder) + "dovra.db";
        const auto asked = fx->boxes.TakeAsked();
        // Exactly one box is shown, so the failure is reported once.
        QCOMPARE(asked.size(), std::size_t(1));
        for (const auto& box : asked) {
            QCOMPARE(box.kind, platform::BoxKind::ShowMessage);
            QCOMPARE(box.text, unreadable);
        }
    }

    // "Archiwa" names a folder without "dovra.db": a disk or a share that is
    // not mounted, its mount point left empty, or gone with it. Start-up says
    // so, naming the folder, and makes a catalogue there only when asked to;
    // "Nie" and "Ponów" look again. After "Nie" to the conversion of a
    // catalogue of the older generation, the question said that the work goes
    // on in an empty catalogue: it is made without asking again.
    void missingCatalogueInTheChosenFolder_data()
    {
        // Columns: folderThere creates the configured folder, legacy puts a dovra.ldb file in it,
        // answers are the scripted buttons in order, and made says whether a catalogue must exist
        // afterwards. In "empty folder, Nie, Anuluj" the same question is asked twice and nothing
        // is made.
        QTest::addColumn<bool>("folderThere");
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("made");
        const QList<int> cancel{platform::IdCancel};
        QTest::newRow("empty folder, Anuluj") << true << false << cancel << false;
        QTest::newRow("empty folder, Nie, Anuluj")
            << true << false << QList<int>{platform::IdNo, platform::IdCancel} << false;
        QTest::newRow("empty folder, Tak") << true << false << QList<int>{platform::IdYes} << true;
        QTest::newRow("no folder, Anuluj") << false << false << cancel << false;
        QTest::newRow("no folder, Ponów, Anuluj")
            << false << false << QList<int>{platform::IdRetry, platform::IdCancel} << false;
        // A single Nie to the legacy question leads to a catalogue being made with no further box.
        QTest::newRow("legacy files, Nie") << true << true << QList<int>{platform::IdNo} << true;
    }
    void missingCatalogueInTheChosenFolder()
    {
        QFETCH(bool, folderThere);
        QFETCH(bool, legacy);
        QFETCH(QList<int>, answers);
        QFETCH(bool, made);
        const std::string folder = fx->Root() + "pendrive/";
        // The folder is created only in rows that want it there. The no-folder rows check that
        // start-up does not make it either.
        if (folderThere)
            fs::create_directories(folder);
        if (legacy)
            std::ofstream(folder + "dovra.ldb", std::ios::binary) << "old";
        fx->WriteSettings("[Sciezki]\r\nArchiwa=" + folder + "\r\n");
        // One scripted answer per box expected. The count check below then proves start-up asks
        // exactly that many times and stops at Anuluj or Tak.
        for (int answer : answers)
            fx->boxes.Script(platform::BoxAnswer::Button(answer));

        TForm1& form = fx->Start();

        const QString shown = QString::fromStdString(folder);
        const QString question = folderThere
            ? QString::fromUtf8("W katalogu archiwum linków :\n") + shown +
                QString::fromUtf8("\nnie ma pliku bazy danych.\nCzy utworzyć w nim nową pustą bazę danych ? "
                                  "(przycisk Tak)\nCzy sprawdzić katalog ponownie, np. po podłączeniu dysku ? "
                                  "(przycisk Nie)\nWybranie (Anuluj) spowoduje rozpoczęcie pracy bez bazy danych.")
            : QString::fromUtf8("Nie znaleziono katalogu archiwum linków :\n") + shown +
                QString::fromUtf8("\nJeśli jest on na dysku lub w udziale sieciowym, podłącz go i wybierz "
                                  "(Ponów).\nWybranie (Anuluj) spowoduje rozpoczęcie pracy bez bazy danych.");
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), std::size_t(answers.size()));
        for (const auto& box : asked) {
            // Legacy rows check only the start of the text, then move to the next box.
            if (legacy) {
                QVERIFY(box.text.startsWith(QString::fromUtf8("Znaleziono plik bazy danych starszego typu")));
                continue;
            }
            QCOMPARE(box.kind, platform::BoxKind::MessageBox);
            QCOMPARE(box.text, question);
            QCOMPARE(box.caption, QString::fromUtf8(folderThere ? "Zapytanie" : "Ostrzeżenie"));
            QCOMPARE(box.flags, folderThere ? 0x133u : 0x35u);
        }
        // Start-up never creates a missing folder, whatever the answers.
        QCOMPARE(fs::exists(folder), folderThere);
        if (made)
            QCOMPARE(fx->QueryIn(folder, "select count(*) from sqlite_master"), WindowFixture::Rows{{"3"}});
        else if (folderThere)
            QCOMPARE(FolderNames(folder), legacy ? std::vector<std::string>{"dovra.ldb"} : std::vector<std::string>{});
        // Even a newly made catalogue is empty, so every row ends with only the pseudo rows.
        // ArchiveFolder keeps the configured path throughout.
        QCOMPARE(ListLines(*form.ListBox2), kOnlyThePseudoCategories);
        QCOMPARE(form.ListBox1->Count(), 0);
        QCOMPARE(form.ArchiveFolder, folder);
        QCOMPARE(form.Busy, false);
    }

    // The disk is mounted while the question waits: looking again finds the
    // catalogue, which is shown; nothing is made.
    void lookingAgainFindsTheCatalogue()
    {
        const std::string folder = fx->Root() + "pendrive/";
        fs::create_directories(folder);
        fx->WriteSettings("[Sciezki]\r\nArchiwa=" + folder + "\r\n");
        // The window is built directly with these boxes instead of through fx->Start, so the mount
        // runs inside the first question. FormCreate is then called by hand.
        MountingBoxes boxes([&] {
            DbInit(folder);
            DbAddCategories(folder, {CategoryLine(-1, 1, "Z dysku", "")});
        });
        // Nie makes start-up look again, and the second look finds the catalogue that was just
        // mounted. So one box is shown and the category from the disk is listed.
        boxes.Script(platform::BoxAnswer::Button(platform::IdNo));
        TForm1 form(boxes, fx->ExePath());
        form.FormCreate();
        QCOMPARE(boxes.TakeAsked().size(), std::size_t(1));
        QCOMPARE(ListLines(*form.ListBox2).size(), std::size_t(3));
        QCOMPARE(GetTagValue(form.ListBox2->Item(1), "<n>"), std::string("Z dysku"));
        // No box appears beyond the one scripted answer.
        QVERIFY(boxes.TakeUnscripted().empty());
    }

    // A named pipe in the settings file's place (a device likewise) would
    // have start-up wait for a writer for good: it is said once, and the
    // program starts with the defaults. The close says that it cannot write
    // there, and the window closes; the pipe stays as it was.
    void aPipeAtTheSettingsFileIsSaidAndNeverWaitedFor()
    {
        // mkfifo makes no parent folders, so the settings folder is created first.
        fs::create_directories(fx->SettingsFolder());
        QCOMPARE(::mkfifo(fx->SettingsPath().c_str(), 0600), 0);
        TForm1& form = fx->Start();
        auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].kind, platform::BoxKind::MessageBox);
        QCOMPARE(asked[0].text,
                 QString::fromUtf8("Nie można odczytać pliku ustawień \"%1\".\nNie jest to zwykły "
                                   "plik albo brak do niego dostępu; program użyje ustawień "
                                   "domyślnych.")
                     .arg(QString::fromStdString(fx->SettingsPath())));
        QCOMPARE(asked[0].caption, QString::fromUtf8("Ostrzeżenie"));
        QCOMPARE(asked[0].flags, 0x30u);
        QCOMPARE(form.Timer1->Interval(), 1000);
        QCOMPARE(form.ArchiveFolder, fx->SettingsFolder());
        // No real categories exist, so the -1 row is row 1.
        QCOMPARE(form.ListBox2->ItemIndex(), 1);  // AllCategories, as with no settings

        // Closing tries to write the settings file and fails on the pipe. That is reported as one
        // exception box, the Closed signal is still emitted once, and the pipe is not replaced by
        // a regular file.
        QSignalSpy closed(&form, &TForm1::Closed);
        form.close();
        asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].kind, platform::BoxKind::ShowException);
        QCOMPARE(asked[0].text, QString::fromStdString("Unable to write to " + fx->SettingsPath()));
        QCOMPARE(closed.count(), 1);
        QVERIFY(fs::is_fifo(fx->SettingsPath()));
    }

    void settingsFileBesideTheExecutableIsMoved()
    {
        // The settings folder is removed, so the file beside the executable is the only one.
        fs::remove_all(fx->SettingsFolder());
        std::ofstream(fx->ExeFolder() + "dovra.ini", std::ios::binary) << "[Opcje]\r\nSzer=900\r\n";
        TForm1& form = fx->Start();
        // The file is moved, not copied: it is gone from the executable's folder and its bytes
        // arrive unchanged, CRLF included.
        QVERIFY(!fs::exists(fx->ExeFolder() + "dovra.ini"));
        QCOMPARE(fx->ReadSettingsFile(), std::string("[Opcje]\r\nSzer=900\r\n"));
        QCOMPARE(form.frameGeometry().width(), 900);
    }

    void settingsFileInTheSettingsFolderWins()
    {
        // When both files exist, the settings folder's file is read and the one beside the
        // executable is left in place.
        std::ofstream(fx->ExeFolder() + "dovra.ini", std::ios::binary) << "[Opcje]\r\nSzer=900\r\n";
        fx->WriteSettings("[Opcje]\r\nSzer=700\r\n");
        TForm1& form = fx->Start();
        QVERIFY(fs::exists(fx->ExeFolder() + "dovra.ini"));
        QCOMPARE(form.frameGeometry().width(), 700);
    }

    void secondInstanceIsRefused()
    {
        // The first start holds the lock. The second form is created but started separately, under
        // RunGuarded, using the fixture's boxes.
        fx->WriteSettings("[Opcje]\r\nSzer=700\r\n");
        fx->Start();
        const std::string before = fx->ReadSettingsFile();

        std::unique_ptr<TForm1> second = fx->CreateForm();
        platform::RunGuarded(fx->boxes, [&] { second->FormCreate(); });
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].kind, platform::BoxKind::MessageBox);
        QCOMPARE(asked[0].text, QStringLiteral("Program Quomira jest już uruchomiony"));
        QCOMPARE(asked[0].caption, QStringLiteral("Informacja"));
        QCOMPARE(asked[0].flags, 0x30u);
        // The refused copy requests termination and stays Busy. It loads no categories and shows
        // no tray icon.
        QVERIFY(second->TerminateRequested());
        QVERIFY(second->Busy);
        QCOMPARE(second->ListBox2->Count(), 0);
        QVERIFY(!second->TrayIcon1->isVisible());
        // Destroying the refused copy writes nothing to the settings file, and the first copy is
        // not asked to end.
        second.reset();
        QCOMPARE(fx->ReadSettingsFile(), before);
        QCOMPARE(fx->Form().TerminateRequested(), false);
    }

    // Without a runtime folder of the user's alone, the lock is in the
    // settings folder: a lock file that another user made and holds in the
    // temp folder (or in a runtime folder everyone may write in) stops no
    // start, and the lock still keeps a second copy out.
    void lockIsInAFolderOfTheUsersOwn_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("XDG_RUNTIME_DIR not set") << false;
        QTest::newRow("XDG_RUNTIME_DIR writable by all") << true;
    }
    void lockIsInAFolderOfTheUsersOwn()
    {
        QFETCH(bool, shared);
        // In the first row, runtime stays empty and the row name says the variable is unset for
        // the start.
        std::optional<std::string> runtime;
        // The test takes these locks itself under the same name, as a copy of another user would
        // hold them. One is in the system temp folder and, in the shared row, the other is in a
        // folder everyone may write in.
        platform::SingleInstanceLock others[2];
        QCOMPARE(others[0].Acquire("quomira", platform::SystemTempFolder() + "/"),
                 platform::SingleInstanceLock::Result::Acquired);
        if (shared) {
            runtime = fx->Root() + "wspolny";
            fs::create_directories(*runtime);
            // all with sticky_bit gives mode 1777: everyone may write, as in a shared temp folder.
            fs::permissions(*runtime, fs::perms::all | fs::perms::sticky_bit);
            QCOMPARE(others[1].Acquire("quomira", *runtime + "/"), platform::SingleInstanceLock::Result::Acquired);
        }
        const EnvGuard env("XDG_RUNTIME_DIR", runtime);

        // The locks held elsewhere do not stop this start. The lock file appears in the settings
        // folder, and a second copy is still refused there.
        TForm1& form = fx->Start();
        QCOMPARE(form.TerminateRequested(), false);
        QVERIFY(fs::exists(fx->SettingsFolder() + "quomira.lock"));

        std::unique_ptr<TForm1> second = fx->CreateForm();
        platform::RunGuarded(fx->boxes, [&] { second->FormCreate(); });
        QVERIFY(second->TerminateRequested());
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].text, QStringLiteral("Program Quomira jest już uruchomiony"));
    }

    // Once the first window is destroyed its lock no longer blocks, so the next start is not
    // refused.
    void nextStartRunsOnceTheFirstHasEnded()
    {
        fx->Start();
        fx->DestroyForm();
        TForm1& again = fx->Start();
        QCOMPARE(again.TerminateRequested(), false);
    }

    // After the executable name changes, a second copy starts fully while the first still runs. It
    // is not told to end and not left Busy.
    void copiesUnderOtherNamesDoNotSeeEachOther()
    {
        fx->Start();
        fx->SetExeName("quomira-kopia");
        std::unique_ptr<TForm1> other = fx->CreateForm();
        platform::RunGuarded(fx->boxes, [&] { other->FormCreate(); });
        QCOMPARE(other->TerminateRequested(), false);
        QCOMPARE(other->Busy, false);
    }
};

// QTEST_MAIN supplies main, creates the application object the window needs, and runs each private
// slot. The moc include below is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
