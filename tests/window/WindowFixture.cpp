/*
 * Gives each window test its own temporary tree of home, data, temp, runtime and bin folders, with
 * the matching environment variables set by guards for the fixture's lifetime. Catalogue rows are
 * written straight into the settings folder's database through a private sqlite connection, in
 * CP1250 and positioned after the last row of their list. Query and QueryIn read them back through
 * a read-only connection. Start builds the main window and runs its creation; RecordOpens
 * dereferences the form, so it must come after Start. BoxesLeftOver reports every message box the
 * test neither scripted nor checked, and every scripted answer left unused.
 */
#include "tests/window/WindowFixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QClipboard>

#include "platform/Convert.h"
#include "platform/Cp1250.h"
#include "platform/HandlerGuard.h"
#include "platform/QtText.h"
#include "store/Db_funcs.h"
#include "store/Funcs.h"
#include "tests/CatalogueFaults.h"
#include "window/widgets/LineListBox.h"

namespace fs = std::filesystem;

// Turns the UTF-8 literals the tests are written in into the CP1250 bytes the program and its
// catalogue hold.
std::string Cp(const std::string& utf8)
{
    return platform::Utf8ToCp1250(utf8);
}

namespace {

// The offscreen platform has no tray and cannot raise a window; Qt says so
// each time the tray icon is shown or a window raised. Those messages are
// dropped, every other goes on to QtTest.
QtMessageHandler previousHandler = nullptr;

// Messages from the previous handler's chain pass unchanged; when no handler was installed before,
// the filtered-out and the passed messages alike end here.
void DropTrayNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("systemTrayWindowChanged")))
        return;
    if (message.contains(QLatin1String("does not support raise()")))
        return;  // a dialog brought to the front
    if (previousHandler)
        previousHandler(type, context, message);
}

}  // namespace

WindowFixture::WindowFixture()
{
    // Installing only once keeps previousHandler from ever becoming DropTrayNoise itself, which
    // would make the handler call itself without end in a later fixture.
    if (!previousHandler)
        previousHandler = qInstallMessageHandler(DropTrayNoise);
    QCoreApplication::setApplicationName(QStringLiteral("Quomira"));
    // canonical resolves any symlink in the temporary path; the trailing slash lets each sub
    // folder name below be appended directly.
    root_ = fs::canonical(dir_.path().toStdString()).string() + "/";
    for (const char* sub : {"home", "data", "data/Quomira", "tmp", "run", "bin"})
        fs::create_directories(root_ + sub);
    // Each variable points into the fixture's tree, so the program's settings, data and temporary
    // files land there and not in the real user's folders.
    for (const auto& [name, sub] : {std::pair{"HOME", "home"}, std::pair{"XDG_DATA_HOME", "data"},
                                    std::pair{"TMPDIR", "tmp"}, std::pair{"XDG_RUNTIME_DIR", "run"}})
        env_.push_back(std::make_unique<EnvGuard>(name, root_ + sub));
    library_ = std::make_unique<TestLibrary>(root_ + "testlib/");
    // A shorter lock wait makes a catalogue held by another connection fail quickly; the
    // destructor puts the program's default back.
    DbSetLockWait(kTestLockWait);
    // Copies the shipped update library next to the executable under the name update.so.
    TestLibrary::Install(TestLibrary::ShippedUpdateLibraryPath(), ExeFolder(), "update.so");
}

// The window goes first, then the environment.
WindowFixture::~WindowFixture()
{
    form_.reset();
    // The lock wait is a process-wide setting, so it is restored here for whatever test runs next.
    DbSetLockWait(SQLiteClass::kDefaultLockWaitMs);
}

void WindowFixture::WriteSettings(const std::string& text) const
{
    // Binary mode writes the text byte for byte with no newline translation, replacing any earlier
    // content.
    std::ofstream(SettingsPath(), std::ios::binary) << text;
}

std::string WindowFixture::ReadSettingsFile() const
{
    // A missing or unreadable file leaves nothing to copy, so the result is an empty string.
    std::ifstream in(SettingsPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// The fixture's own connection to a catalogue it builds: it neither syncs
// nor keeps a journal file (the program's connections do both).
class Builder {
public:
    // Opening creates the file when absent, and the tables are made only if missing, so rows can
    // be added both before and after the program has created its catalogue.
    explicit Builder(const std::string& path)
    {
        QVERIFY(sqlite3_open(path.c_str(), &db_) == SQLITE_OK);
        Run("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;"
            "CREATE TABLE IF NOT EXISTS CATEGS(ID INTEGER PRIMARY KEY,POS INTEGER,NAME TEXT,DESCR TEXT);"
            "CREATE TABLE IF NOT EXISTS LINKS(ID INTEGER PRIMARY KEY,CAT_ID INTEGER,POS INTEGER,LINK TEXT,DESCR TEXT);"
            "CREATE TABLE IF NOT EXISTS DB_VER(ID INTEGER PRIMARY KEY,DB_VERSION INTEGER);");
    }
    ~Builder() { sqlite3_close(db_); }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // Accepts several statements separated by semicolons; on the first failure it logs sqlite's
    // message and answers false.
    bool Run(const std::string& sql)
    {
        const bool done = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!done)
            qWarning("fixture SQL failed: %s", sqlite3_errmsg(db_));
        return done;
    }
    // The number the one-row query answers; -1 when it fails.
    int Number(const std::string& sql)
    {
        int number = -1;
        // Only the first column is read and a NULL reads as 0; if several rows came back, the last
        // would win, but a count(*) gives exactly one.
        sqlite3_exec(
            db_, sql.c_str(),
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
                return 0;
            },
            &number, nullptr);
        return number;
    }
    // Valid only right after an insert on this same connection, which is why each Add method reads
    // it from the Builder that inserted.
    int LastId() const { return static_cast<int>(sqlite3_last_insert_rowid(db_)); }

private:
    sqlite3* db_ = nullptr;
};

// %Q wraps the text in single quotes and doubles any quote inside it, so O'x becomes 'O''x' and
// can be spliced into SQL text as a value.
std::string Literal(const std::string& text)
{
    char* quoted = sqlite3_mprintf("%Q", text.c_str());
    std::string literal = quoted;
    sqlite3_free(quoted);
    return literal;
}

}  // namespace

// The rows the facade would write: each new record after its list's last.
int WindowFixture::AddCategory(const std::string& nameUtf8)
{
    // A fresh connection per call, closed when the method returns, so nothing is left open against
    // the file the program uses.
    Builder builder(SettingsFolder() + "dovra.db");
    // With two categories stored the count is 2 and the new one gets POS 3; a failed count gives
    // -1 and so POS 0.
    const int pos = builder.Number("select count(*) from CATEGS") + 1;
    if (!builder.Run("insert into CATEGS (POS, NAME, DESCR) values(" + std::to_string(pos) + "," +
                     Literal(Cp(nameUtf8)) + ", '')"))
        return -1;
    return builder.LastId();
}

int WindowFixture::AddLink(int catId, const std::string& linkUtf8, const std::string& descrUtf8)
{
    Builder builder(SettingsFolder() + "dovra.db");
    const std::string cat = std::to_string(catId);
    // Positions are counted per category: the third link of category 1 gets POS 3 whatever other
    // categories hold.
    const int pos = builder.Number("select count(*) from LINKS where CAT_ID=" + cat) + 1;
    if (!builder.Run("insert into LINKS (CAT_ID, POS, LINK, DESCR) values(" + cat + "," + std::to_string(pos) + "," +
                     Literal(Cp(linkUtf8)) + "," + Literal(Cp(descrUtf8)) + ")"))
        return -1;
    return builder.LastId();
}

void WindowFixture::AddLinks(int catId, int count, const std::string& prefix)
{
    Builder builder(SettingsFolder() + "dovra.db");
    std::string sql = "BEGIN;";
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        sql += "insert into LINKS (CAT_ID, POS, LINK, DESCR) values(" + std::to_string(catId) + "," + n + "," +
            Literal("http://" + prefix + n + ".pl") + "," + Literal("Opis " + n) + ");";
    }
    // All inserts go in one transaction sent as a single exec; the success flag is not checked
    // here.
    builder.Run(sql + "COMMIT;");
}

std::unique_ptr<TForm1> WindowFixture::CreateForm()
{
    // The form gets the fixture's scripted boxes and the executable path; it is neither created
    // nor shown yet.
    return std::make_unique<TForm1>(boxes, ExePath());
}

TForm1& WindowFixture::Start()
{
    form_ = CreateForm();
    // The form stays owned by the fixture; the returned reference holds until the next Start or
    // the fixture's end.
    platform::RunGuarded(boxes, [this] { form_->FormCreate(); });
    return *form_;
}

platform::RecordingOpener& WindowFixture::RecordOpens()
{
    // The form takes ownership of the opener; the returned reference stays valid only as long as
    // the form keeps it.
    auto opener = std::make_unique<platform::RecordingOpener>();
    platform::RecordingOpener& recording = *opener;
    form_->SetOpener(std::move(opener));
    return recording;
}

bool WindowFixture::WaitForABox()
{
    // qWaitFor processes events until a box is asked or its timeout ends; the following 200 ms of
    // event processing lets whatever comes after that box also run before the test looks.
    const bool shown = QTest::qWaitFor([this] { return !boxes.Asked().empty(); });
    QTest::qWait(200);
    return shown;
}

QString WindowFixture::BoxesLeftOver()
{
    // Three kinds of leftover are collected, one line each; an empty string means the test
    // accounted for every box and answer.
    QStringList problems;
    for (const platform::AskedBox& box : boxes.TakeUnscripted())
        problems << QStringLiteral("unscripted question: ") + box.Describe();
    for (const platform::AskedBox& box : boxes.TakeAsked())
        problems << QStringLiteral("box not checked by the test: ") + box.Describe();
    if (boxes.PendingAnswers() > 0)
        problems << QStringLiteral("%1 scripted answer(s) not used").arg(boxes.PendingAnswers());
    return problems.join(u'\n');
}

// The lines come back as stored in the widget, tags and CP1250 text included.
std::vector<std::string> ListLines(const LineListBox& box)
{
    std::vector<std::string> lines;
    for (int i = 0; i < box.Count(); ++i)
        lines.push_back(box.Item(i));
    return lines;
}

std::vector<int> SelectedRows(const LineListBox& box)
{
    std::vector<int> rows;
    for (int i = 0; i < box.Count(); ++i)
        if (box.Selected(i))
            rows.push_back(i);
    return rows;
}

std::vector<int> RowIds(const LineListBox& box)
{
    std::vector<int> ids;
    // Each row's ID is read from its "<i>" tag.
    for (int i = 0; i < box.Count(); ++i)
        ids.push_back(StrToInt(GetTagValue(box.Item(i), "<i>")));
    return ids;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted so tests can compare against a fixed list whatever order the directory gives.
    std::sort(names.begin(), names.end());
    return names;
}

bool ShowAndWait(TForm1& form)
{
    form.show();
    form.activateWindow();
    // Both exposure and activation must succeed before keyboard and focus tests can rely on the
    // window.
    return QTest::qWaitForWindowExposed(&form) && QTest::qWaitForWindowActive(&form);
}

WindowFixture::Rows WindowFixture::Query(const std::string& sql) const
{
    return QueryIn(SettingsFolder(), sql);
}

// Every column comes back as text and a NULL as an empty string; the byte length is used so text
// holding zero bytes is kept whole.
WindowFixture::Rows WindowFixture::QueryIn(const std::string& folder, const std::string& sql) const
{
    Rows rows;
    sqlite3* db = nullptr;
    const std::string path = folder + "dovra.db";
    // sqlite can hand back a connection even when opening fails, so it is closed on this path too.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        QTest::qFail(qPrintable(QStringLiteral("cannot open ") + QString::fromStdString(path)), __FILE__, __LINE__);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row.emplace_back(text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c)))
                                      : std::string());
            }
            rows.push_back(std::move(row));
        }
    } else {
        // A statement that does not prepare fails the test and yields no rows; finalizing the null
        // statement afterwards does nothing.
        QTest::qFail(sqlite3_errmsg(db), __FILE__, __LINE__);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

void WindowFixture::MakeCatalogueReadOnly() const
{
    QVERIFY(cataloguefaults::MakeReadOnly(SettingsFolder() + "dovra.db"));
}

void ChooseCategory(TForm1& form, int row)
{
    // Clearing first leaves the chosen row the only selected one; a row of -1 leaves no category
    // chosen and skips the click handler.
    form.ListBox2->clearSelection();
    form.ListBox2->SetItemIndex(row);
    if (row >= 0) {
        form.ListBox2->SetSelected(row, true);
        form.ListBox2Click();
    }
}

void SelectLinkRows(TForm1& form, const std::vector<int>& rows, int focus)
{
    // The focus row is set before the selection and no click handler runs, so the window's link
    // list is not reloaded.
    form.ListBox1->SetItemIndex(focus);
    form.ListBox1->SetSelectedRows(rows);
}

std::string SystemClipboardText()
{
    // The text comes back in the same program form that SetSystemClipboardText takes, so the two
    // can be compared directly with Cp results.
    return platform::FromQString(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

void SetSystemClipboardText(const std::string& textCp1250)
{
    QGuiApplication::clipboard()->setText(platform::ToQString(textCp1250), QClipboard::Clipboard);
}
