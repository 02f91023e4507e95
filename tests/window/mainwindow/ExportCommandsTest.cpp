// The export commands: the save dialog asked, the overwrite question, the
// refusal of the program's own files, and the exported files byte for byte.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>

#include <sys/stat.h>

#include <QAction>
#include <QtTest>

#include <sqlite3.h>

#include "platform/Files.h"
#include "tests/FileSizeLimit.h"
#include "tests/window/WindowFixture.h"

namespace fs = std::filesystem;
using platform::AskedBox;
using platform::BoxAnswer;
using platform::BoxKind;

namespace {

// Filters in pairs separated by |: the text shown, then the pattern.
const QString kTextFilter = QStringLiteral("Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki (*.*)|*.*");
const QString kHtmlFilter = QStringLiteral("Pliki HTML (*.htm,*.html)|*.htm;*.html|Wszystkie pliki (*.*)|*.*");
const QString kOverwrite = QStringLiteral("Istnieje wybrany plik, czy ma zostać nadpisany ?");
const QString kRefusal = QStringLiteral("Nie można zapisać eksportu do pliku bazy danych lub ustawień programu.");
// The refusal shown for a target that is not a regular file.
const QString kNotAFile = QStringLiteral("Nie można zapisać eksportu do potoku ani urządzenia.\nWybierz zwykły plik.");

std::string Head(const std::string& title)
{
    // The head declares windows-1250 and takes the title as it is given, so callers pass the path
    // already escaped.
    return "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">\n"
           "<title>" +
        title + "</title>\n</head>\n<body>\n";
}

// The foot ends the file with no line feed after it.
const std::string kFoot = "</body>\n</html>";

std::string Bytes(const std::string& path)
{
    return platform::ReadFileBytes(path);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode, so no line-end translation touches the bytes; the temporary stream closes at
    // the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

QString Q(const std::string& path)
{
    return QString::fromStdString(path);
}

// Runs sql on the catalogue file through a connection of the test's own.
void ExecOn(const std::string& dbPath, const std::string& sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
    // The result is kept and the connection closed first, so a failing statement still closes it
    // before QCOMPARE returns from the function.
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(result, SQLITE_OK);
}

// The save dialog as the window asked it: file name and filter.
void VerifySaveDialog(const AskedBox& box, const QString& fileName, const QString& filter)
{
    // For a save dialog, text is the file name proposed and value the filter.
    QCOMPARE(box.kind, BoxKind::SaveFile);
    QCOMPARE(box.text, fileName);
    QCOMPARE(box.value, filter);
}

void VerifyMessage(const AskedBox& box, const QString& text, const QString& caption, unsigned flags)
{
    QCOMPARE(box.kind, BoxKind::MessageBox);
    QCOMPARE(box.text, text);
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.flags, flags);
}

// Records the busy flag whenever the save dialog or a question is shown.
class BusyWatchingBoxes : public platform::ScriptedBoxes {
public:
    // Must be set before the first dialog or question, since each override reads form->Busy.
    const TForm1* form = nullptr;
    // One entry per save dialog or message box, in the order they were shown.
    std::vector<bool> busyWhenAsked;

    bool SaveFile(QWidget* owner, const platform::FileDialogRequest& request, QString& path) override
    {
        // The flag is read before the scripted answer is given, so it is the state while the
        // dialog is up.
        busyWhenAsked.push_back(form->Busy);
        return ScriptedBoxes::SaveFile(owner, request, path);
    }
    int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override
    {
        busyWhenAsked.push_back(form->Busy);
        return ScriptedBoxes::MessageBox(owner, text, caption, flags);
    }
};

}  // namespace

class ExportCommandsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fx;
    // Ids of A and Bądź, set in init.
    int a = 0, b = 0;

    // The whole catalogue of the seed as exported.
    std::string WholeText() const { return "[Bez kategorii]\n[A]\nx\ny&<z>\n[" + Cp("Bądź") + "]\n"; }
    std::string WholeHtmlBody() const
    {
        // One line per link: the anchor, a space, the description with <, >, & and quotes escaped,
        // then <br>; a link without a description still has the space before <br>.
        return "<p>[Bez kategorii]</p>\n"
               "<p>[A]</p>\n"
               "<A href=\"x\">x</A> opis &lt;b&gt; &amp; &quot;c&quot; " +
            Cp("ł") +
            "<br>\n"
            "<A href=\"y&amp;&lt;z&gt;\">y&amp;&lt;z&gt;</A> <br>\n"
            "<p>[" +
            Cp("Bądź") + "]</p>\n";
    }
    // A name under the fixture's root folder.
    std::string Out(const std::string& name) const { return fx->Root() + name; }

    // Both exports, given target in the save dialog, refuse it with the
    // warning refusal and ask again with that path; the user then cancels.
    void VerifyRefusedByBothExports(TForm1& form, const std::string& target, const QString& refusal)
    {
        // The text and the HTML export of the whole catalogue are each tried with the same target.
        for (QAction* item : {form.Doplikutekstowego1, form.DoplikuHTML1}) {
            fx->boxes.Script(BoxAnswer::Path(Q(target)));
            // Answers are used in order: the target for the first dialog, Cancel for the one asked
            // again.
            fx->boxes.Script(BoxAnswer::Cancel());
            item->trigger();
            const auto asked = fx->boxes.TakeAsked();
            // The save dialog, the refusal, and the save dialog again.
            QCOMPARE(asked.size(), size_t(3));
            VerifyMessage(asked[1], refusal, QStringLiteral("Ostrzeżenie"), 0x30);
            QCOMPARE(asked[2].kind, BoxKind::SaveFile);
            QCOMPARE(asked[2].text, Q(target));  // asked again with the path chosen
            QVERIFY(!form.Busy);
        }
    }

private slots:
    void init()
    {
        fx = std::make_unique<WindowFixture>();
        // A with x and y, B without links, no uncategorised link.
        a = fx->AddCategory("A");
        b = fx->AddCategory("Bądź");
        // A description with markup, an ampersand, quotes and a non-ASCII letter checks both the
        // escaping and the code page.
        fx->AddLink(a, "x", "opis <b> & \"c\" ł");
        // An address with & and < > checks the escaping inside href.
        fx->AddLink(a, "y&<z>");
    }
    void cleanup() { EndFixture(fx); }

    // ---- the files

    void exportsTheWholeCatalogueAsText()
    {
        TForm1& form = fx->Start();
        fx->boxes.Script(BoxAnswer::Path(Q(Out("all.txt"))));
        form.Doplikutekstowego1->trigger();
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(1));
        // The dialog proposes dovra.txt.
        VerifySaveDialog(asked[0], QStringLiteral("dovra.txt"), kTextFilter);
        // Every category appears, even without links: Bez kategorii and Bądź as headers alone.
        QCOMPARE(Bytes(Out("all.txt")), WholeText());
        QVERIFY(!form.Busy);
    }

    void exportsTheWholeCatalogueAsHtml()
    {
        TForm1& form = fx->Start();
        fx->boxes.Script(BoxAnswer::Path(Q(Out("all.html"))));
        form.DoplikuHTML1->trigger();
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(1));
        // The HTML export proposes dovra.html with its own filter.
        VerifySaveDialog(asked[0], QStringLiteral("dovra.html"), kHtmlFilter);
        // The head declares the code page; no line feed follows the foot.
        QCOMPARE(Bytes(Out("all.html")), Head(Out("all.html")) + WholeHtmlBody() + kFoot);
    }

    void theHtmlTitleIsTheEscapedPathInTheCodePage()
    {
        TForm1& form = fx->Start();
        const std::string name = "a&b<c>\"ł.html";  // UTF-8
        fx->boxes.Script(BoxAnswer::Path(QString::fromUtf8(Out(name))));
        form.DoplikuHTML1->trigger();
        // Only the file matters here; the record of boxes is emptied.
        fx->boxes.TakeAsked();
        QVERIFY(fs::exists(Out(name)));  // created under its UTF-8 name
        // The expected title is the path with &, <, > and the quote escaped and its last letter as
        // a single byte, while the file on disk keeps its UTF-8 name.
        const std::string title = fx->Root() + "a&amp;b&lt;c&gt;&quot;\xb3.html";
        QCOMPARE(Bytes(Out(name)), Head(title) + WholeHtmlBody() + kFoot);
    }

    void theWholeCatalogueShortcuts_data()
    {
        QTest::addColumn<bool>("html");
        QTest::newRow("Ctrl+Alt+T") << false;
        QTest::newRow("Ctrl+Alt+H") << true;
    }

    void theWholeCatalogueShortcuts()
    {
        QFETCH(bool, html);
        TForm1& form = fx->Start();
        // The shortcut reaches the window only when it is shown and the list has the focus.
        QVERIFY(ShowAndWait(form));
        ChooseCategory(form, 1);  // whatever category is shown
        form.ListBox1->setFocus();
        const std::string path = Out(html ? "all.html" : "all.txt");
        fx->boxes.Script(BoxAnswer::Path(Q(path)));
        // Ctrl+Alt exports the whole catalogue whatever category is chosen, so the file equals the
        // whole export.
        QTest::keyClick(form.ListBox1, html ? Qt::Key_H : Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(fx->boxes.TakeAsked().size(), size_t(1));
        QCOMPARE(Bytes(path), html ? Head(path) + WholeHtmlBody() + kFoot : WholeText());
    }

    void exportsTheSelectedCategory_data()
    {
        QTest::addColumn<int>("categoryRow");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("expected");
        // Row 0 exports the uncategorised link this test adds.
        QTest::newRow("Ctrl+T, uncategorised") << 0 << "Ctrl+T" << QByteArray("[Bez kategorii]\nluz\n");
        QTest::newRow("Ctrl+T, a stored category") << 1 << "Ctrl+T" << QByteArray("[A]\nx\ny&<z>\n");
        // A category without links still gets its header line.
        QTest::newRow("Ctrl+T, a category without links")
            << 2 << "Ctrl+T" << QByteArray::fromStdString("[" + Cp("Bądź") + "]\n");
        // One category's HTML carries only its own header and links, between the same head and
        // foot as the whole export.
        QTest::newRow("Ctrl+H, a stored category")
            << 1 << "Ctrl+H"
            << QByteArray("<p>[A]</p>\n<A href=\"x\">x</A> opis &lt;b&gt; &amp; &quot;c&quot; \xb3<br>\n"
                          "<A href=\"y&amp;&lt;z&gt;\">y&amp;&lt;z&gt;</A> <br>\n");
    }

    void exportsTheSelectedCategory()
    {
        QFETCH(int, categoryRow);
        QFETCH(QString, keys);
        QFETCH(QByteArray, expected);
        // Added before Start, so the window shows it under Bez kategorii.
        fx->AddLink(0, "luz");
        TForm1& form = fx->Start();
        QVERIFY(ShowAndWait(form));
        ChooseCategory(form, categoryRow);
        form.ListBox1->setFocus();
        const bool html = keys == "Ctrl+H";
        const std::string path = Out(html ? "one.html" : "one.txt");
        fx->boxes.Script(BoxAnswer::Path(Q(path)));
        // Ctrl without Alt exports only the category chosen in the list.
        QTest::keyClick(form.ListBox1, html ? Qt::Key_H : Qt::Key_T, Qt::ControlModifier);
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(1));
        VerifySaveDialog(asked[0], html ? QStringLiteral("dovra.html") : QStringLiteral("dovra.txt"),
                         html ? kHtmlFilter : kTextFilter);
        const std::string body = expected.toStdString();
        QCOMPARE(Bytes(path), html ? Head(path) + body + kFoot : body);
    }

    void theSelectedCategoryNeedsAStoredOrUncategorisedRow_data()
    {
        QTest::addColumn<int>("categoryRow");
        // Row 3 is Wszystkie, after Bez kategorii, A and Bądź.
        QTest::newRow("Wszystkie") << 3;
        QTest::newRow("no row") << -1;
    }

    void theSelectedCategoryNeedsAStoredOrUncategorisedRow()
    {
        QFETCH(int, categoryRow);
        TForm1& form = fx->Start();
        ChooseCategory(form, categoryRow);
        if (categoryRow < 0)
            form.ListBox2->SetItemIndex(-1);
        // The items stay there and enabled; they do nothing at all.
        for (QAction* item : {form.Doplikutekstowego1, form.DoplikuHTML1, form.Doplikutekstowego2, form.DoplikuHTML2})
            QVERIFY(item->isVisible() && item->isEnabled());
        form.Doplikutekstowego2->trigger();
        form.DoplikuHTML2->trigger();
        // Neither command asks anything, not even the save dialog.
        QVERIFY(fx->boxes.TakeAsked().empty());
        QVERIFY(!form.Busy);
    }

    // ---- the save dialog and the overwrite question

    void theOverwriteQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes replaces a longer file") << int(platform::IdYes);
        QTest::newRow("No asks again with the path chosen") << int(platform::IdNo);
        QTest::newRow("Cancel keeps the file") << int(platform::IdCancel);
    }

    void theOverwriteQuestion()
    {
        QFETCH(int, answer);
        const std::string old = Out("old.txt");
        // The old file is longer than the export, so a Yes that left it untruncated would leave
        // its tail in the result.
        const std::string oldBytes = std::string(5000, 'o') + "\n";
        WriteBytes(old, oldBytes);
        TForm1& form = fx->Start();
        fx->boxes.Script(BoxAnswer::Path(Q(old)));
        fx->boxes.Script(BoxAnswer::Button(answer));
        // No leads to a second save dialog, answered here with another name.
        if (answer == platform::IdNo)
            fx->boxes.Script(BoxAnswer::Path(Q(Out("new.txt"))));
        form.Doplikutekstowego1->trigger();

        const auto asked = fx->boxes.TakeAsked();
        // Yes and Cancel show the dialog and the question; No adds the second dialog.
        QCOMPARE(asked.size(), size_t(answer == platform::IdNo ? 3 : 2));
        VerifySaveDialog(asked[0], QStringLiteral("dovra.txt"), kTextFilter);
        VerifyMessage(asked[1], kOverwrite, QStringLiteral("Zapytanie"), 0x23);
        if (answer == platform::IdNo) {
            // The dialog asked again proposes the path chosen first, not the default name.
            VerifySaveDialog(asked[2], Q(old), kTextFilter);
            QCOMPARE(Bytes(Out("new.txt")), WholeText());
        }
        // Only Yes replaces old; with No or Cancel it keeps its bytes.
        QCOMPARE(Bytes(old), answer == platform::IdYes ? WholeText() : oldBytes);
        QVERIFY(!form.Busy);
    }

    void eachRunStartsWithTheDefaultName()
    {
        TForm1& form = fx->Start();
        fx->boxes.Script(BoxAnswer::Path(Q(Out("first.html"))));
        form.DoplikuHTML1->trigger();
        fx->boxes.Script(BoxAnswer::Cancel());
        form.Doplikutekstowego1->trigger();
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(2));
        // Although the HTML export just wrote first.html, the text export still proposes
        // dovra.txt.
        VerifySaveDialog(asked[1], QStringLiteral("dovra.txt"), kTextFilter);
    }

    // The save dialog starts in the home folder, then in the folder of the
    // file last chosen in it, for either kind of export; the open dialog of
    // the import keeps its own folder.
    void theSaveDialogStartsWhereAFileWasLastChosen()
    {
        TForm1& form = fx->Start();
        // The home folder under the fixture root, where the first dialog starts.
        const QString home = Q(fx->Root() + "home");
        // A folder name with a space and a non-ASCII letter.
        const std::string results = fx->Root() + "wyniki ż";
        QVERIFY(fs::create_directory(results));
        fx->boxes.Script(BoxAnswer::Cancel());
        form.DoplikuHTML1->trigger();
        fx->boxes.Script(BoxAnswer::Path(Q(results + "/all.txt")));
        form.Doplikutekstowego1->trigger();
        fx->boxes.Script(BoxAnswer::Cancel());
        form.DoplikuHTML1->trigger();
        fx->boxes.Script(BoxAnswer::Cancel());
        form.Dodajlinkizpliku1Click();
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(4));
        // A cancelled dialog does not move the start folder, so the second dialog starts in home
        // too.
        QCOMPARE(asked[0].folder, home);
        QCOMPARE(asked[1].folder, home);
        QCOMPARE(asked[2].kind, BoxKind::SaveFile);
        // After the text export chose a file in results, the HTML dialog starts there.
        QCOMPARE(asked[2].folder, Q(results));
        QCOMPARE(asked[3].kind, BoxKind::OpenFile);
        // The open dialog of the import still starts in home.
        QCOMPARE(asked[3].folder, home);
        QCOMPARE(Bytes(results + "/all.txt"), WholeText());
    }

    void aCancelledDialogCreatesNothing()
    {
        TForm1& form = fx->Start();
        // Entries in the root before the cancelled dialogs, to prove no file was created.
        const auto before = std::distance(fs::directory_iterator(fx->Root()), fs::directory_iterator());
        for (QAction* item : {form.Doplikutekstowego1, form.DoplikuHTML1}) {
            fx->boxes.Script(BoxAnswer::Cancel());
            item->trigger();
        }
        QCOMPARE(fx->boxes.TakeAsked().size(), size_t(2));
        QCOMPARE(std::distance(fs::directory_iterator(fx->Root()), fs::directory_iterator()), before);
        QVERIFY(!fs::exists(fx->Root() + "dovra.txt") && !fs::exists(fx->Root() + "dovra.html"));
    }

    void aNameWithoutExtensionIsUsedAsTyped()
    {
        TForm1& form = fx->Start();
        fx->boxes.Script(BoxAnswer::Path(Q(Out("eksport"))));
        form.Doplikutekstowego1->trigger();
        fx->boxes.TakeAsked();
        QCOMPARE(Bytes(Out("eksport")), WholeText());
        // No extension is added to the name as typed.
        QVERIFY(!fs::exists(Out("eksport.txt")));
    }

    // ---- the program's own files are never a target

    void refusesTheCatalogueAndTheSettingsFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the catalogue") << "catalogue";
        QTest::newRow("a symbolic link to the catalogue") << "symlink";
        QTest::newRow("a hard link to the catalogue") << "hardlink";
        // A path with .., a doubled slash and ./ that leads back to the catalogue only while the
        // settings folder's own name is the one written in it.
        QTest::newRow("another spelling of the catalogue") << "spelling";
        QTest::newRow("the settings file") << "settings";
        // The settings file does not exist yet; its path is refused all the same, and no file
        // appears there.
        QTest::newRow("the settings file not written yet") << "settings not yet";
    }

    void refusesTheCatalogueAndTheSettingsFile()
    {
        QFETCH(QString, how);
        const std::string catalogue = fx->SettingsFolder() + "dovra.db";
        // The settings are written in every case but the last, so the settings file exists when it
        // is the target.
        if (how != "settings not yet")
            fx->WriteSettings("[Opcje]\r\nAktPoz=-1\r\n");
        TForm1& form = fx->Start();
        std::string target = catalogue;
        if (how == "symlink") {
            target = Out("link.txt");
            fs::create_symlink(catalogue, target);
        } else if (how == "hardlink") {
            target = Out("hard.txt");
            fs::create_hard_link(catalogue, target);
        } else if (how == "spelling") {
            target = fx->SettingsFolder() + "../Quomira//./dovra.db";
        } else if (how.startsWith("settings")) {
            target = fx->SettingsPath();
        }
        // Both files are read before the exports, to show afterwards that neither was touched.
        const std::string catalogueBytes = Bytes(catalogue);
        const std::string settingsBytes = fx->ReadSettingsFile();

        VerifyRefusedByBothExports(form, target, kRefusal);
        QCOMPARE(Bytes(catalogue), catalogueBytes);
        QCOMPARE(fx->ReadSettingsFile(), settingsBytes);
        QCOMPARE(fs::exists(fx->SettingsPath()), how != "settings not yet");
        // The two seeded links are still stored.
        QCOMPARE(fx->Query("SELECT COUNT(*) FROM LINKS").front().front(), std::string("2"));
    }

    // ---- failures

    void aFileThatCannotBeCreatedIsTheCreationError()
    {
        TForm1& form = fx->Start();
        const std::string folder = Out("folder.txt");
        fs::create_directory(folder);  // not a file, so not asked about
        fx->boxes.Script(BoxAnswer::Path(Q(folder)));
        form.Doplikutekstowego1->trigger();
        const auto asked = fx->boxes.TakeAsked();
        // The dialog, then the exception; a folder brings no overwrite question.
        QCOMPARE(asked.size(), size_t(2));
        QCOMPARE(asked[1].kind, BoxKind::ShowException);
        // The error text names the path as chosen.
        QCOMPARE(asked[1].text, QStringLiteral("Cannot create file \"%1\"").arg(Q(folder)));
        QVERIFY(fs::is_directory(folder));
        QVERIFY(!form.Busy);
    }

    void aFullDiskIsTheWriteErrorNotASuccess()
    {
        TForm1& form = fx->Start();
        for (QAction* item : {form.Doplikutekstowego1, form.DoplikuHTML1}) {
            fx->boxes.Script(BoxAnswer::Path(Q(Out("full.txt"))));
            {
                // The file system takes no byte of the new file.
                const FileSizeLimit limit(0);
                // Set must succeed or the test would check nothing; the limit ends with the block.
                QVERIFY(limit.Set());
                item->trigger();
            }
            const auto asked = fx->boxes.TakeAsked();
            QCOMPARE(asked.size(), size_t(2));
            QCOMPARE(asked[1].kind, BoxKind::ShowException);
            QCOMPARE(asked[1].text, QStringLiteral("Stream write error"));
            // The failed export leaves no file of that name behind.
            QVERIFY(!fs::exists(Out("full.txt")));
            QVERIFY(!form.Busy);
        }
        // The store takes calls again after the failed export.
        fx->boxes.Script(BoxAnswer::Path(Q(Out("after.txt"))));
        // The same export to another file now succeeds in full.
        form.Doplikutekstowego1->trigger();
        fx->boxes.TakeAsked();
        QCOMPARE(Bytes(Out("after.txt")), WholeText());
    }

    // The program is started with SIGXFSZ at its default, which ends a
    // process writing past its file-size limit (ulimit -f): it ignores the
    // signal, so such a write fails as a full disk does. The export says so
    // once, the old file and the catalogue are as they were.
    void anExportPastTheFileSizeLimitFailsAsAnyWrite()
    {
        // The default is restored in the test itself, so only the window's own handling keeps the
        // process alive past the limit.
        std::signal(SIGXFSZ, SIG_DFL);
        fx->AddLinks(a, 3000, "strona-");  // far more than 64 KiB of HTML
        TForm1& form = fx->Start();
        const std::string old = Out("dovra.html");
        WriteBytes(old, "old");
        const std::vector<std::string> names = FolderNames(fx->Root());
        fx->boxes.Script(BoxAnswer::Path(Q(old)));
        fx->boxes.Script(BoxAnswer::Button(platform::IdYes));
        {
            // 64 KiB, with SIGXFSZ left as set above.
            const FileSizeLimit limit(64 * 1024, FileSizeLimit::Signal::AsItIs);
            QVERIFY(limit.Set());
            form.DoplikuHTML1->trigger();
        }
        const auto asked = fx->boxes.TakeAsked();
        // The dialog, the overwrite question, then the exception.
        QCOMPARE(asked.size(), size_t(3));
        QCOMPARE(asked[2].kind, BoxKind::ShowException);
        QCOMPARE(asked[2].text, QStringLiteral("Stream write error"));
        // The old file still holds its three bytes after the failed write.
        QCOMPARE(Bytes(old), std::string("old"));
        QCOMPARE(FolderNames(fx->Root()), names);
        // 3000 added links plus the two of the seed: the export changed nothing in the store.
        QCOMPARE(fx->Query("SELECT COUNT(*) FROM LINKS").front().front(), std::string("3002"));
        QVERIFY(!form.Busy);
    }

    // A named pipe would have the export wait for a reader for good; a
    // device takes the bytes and keeps no file. Either is refused with a
    // message, and the dialog is asked again.
    void aPipeOrADeviceIsRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a link to a named pipe") << "link";
        QTest::newRow("/dev/null") << "/dev/null";
    }

    void aPipeOrADeviceIsRefused()
    {
        QFETCH(QString, target);
        // The fifo is made before the window starts and checked at the end to still be a fifo, not
        // replaced by a file.
        QCOMPARE(::mkfifo(Out("pipe").c_str(), 0600), 0);
        fs::create_symlink(Out("pipe"), Out("link"));
        // /dev/null is used as given; the other rows name an entry under the root.
        const std::string path = target.startsWith(u'/') ? target.toStdString() : Out(target.toStdString());
        TForm1& form = fx->Start();
        VerifyRefusedByBothExports(form, path, kNotAFile);
        QVERIFY(fs::is_fifo(Out("pipe")));
    }

    void aFailedExportLeavesTheOldFileAsItWas_data()
    {
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("fault");
        QTest::newRow("text, the file system full part way") << false << "write";
        QTest::newRow("HTML, the file system full part way") << true << "write";
        QTest::newRow("text, the links cannot be read") << false << "read";
        QTest::newRow("HTML, the links cannot be read") << true << "read";
    }

    void aFailedExportLeavesTheOldFileAsItWas()
    {
        QFETCH(bool, html);
        QFETCH(QString, fault);
        fx->AddLinks(a, 3000, "strona-");  // a body larger than the file's buffer
        TForm1& form = fx->Start();
        // Only the read fault changes the store: LINKS is renamed and a view takes its name, so
        // the window reads through the view and only A's links fail.
        if (fault == "read") {
            // The links of A cannot be read: SQLite answers "integer overflow".
            ExecOn(fx->SettingsFolder() + "dovra.db",
                   "ALTER TABLE LINKS RENAME TO L0;"
                   "CREATE VIEW LINKS AS SELECT ID, CAT_ID, POS, CASE WHEN CAT_ID=" +
                       std::to_string(a) + " THEN abs(-9223372036854775808) ELSE LINK END AS LINK, DESCR FROM L0;");
        }
        const std::string old = Out(html ? "dovra.html" : "dovra.txt");
        // 100,000 bytes, far more than the 4,096 the new file may take, so an old file cut short
        // would show by its size.
        const std::string oldBytes = std::string(100000, 'o') + "\n";
        WriteBytes(old, oldBytes);
        const std::vector<std::string> names = FolderNames(fx->Root());
        fx->boxes.Script(BoxAnswer::Path(Q(old)));
        fx->boxes.Script(BoxAnswer::Button(platform::IdYes));
        {
            // The new file takes 4,096 bytes, then no more.
            const std::optional<FileSizeLimit> limit =
                fault == "write" ? std::make_optional<FileSizeLimit>(4096) : std::nullopt;
            // The limit exists only for the write fault; for the read fault the optional stays
            // empty and nothing is limited.
            QVERIFY(!limit || limit->Set());
            (html ? form.DoplikuHTML1 : form.Doplikutekstowego1)->trigger();
        }
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(3));
        VerifyMessage(asked[1], kOverwrite, QStringLiteral("Zapytanie"), 0x23);
        if (fault == "write") {
            QCOMPARE(asked[2].kind, BoxKind::ShowException);
            QCOMPARE(asked[2].text, QStringLiteral("Stream write error"));
        } else {
            // A read fault shows as a message with SQLite's text, not as an exception.
            QCOMPARE(asked[2].kind, BoxKind::ShowMessage);
            QCOMPARE(asked[2].text, QStringLiteral("integer overflow"));
        }
        const std::string kept = Bytes(old);
        // The size is compared first so a failure shows two lengths instead of two 100,000-byte
        // strings.
        QCOMPARE(kept.size(), oldBytes.size());
        QVERIFY(kept == oldBytes);
        QCOMPARE(FolderNames(fx->Root()), names);  // no new file left beside it
        QVERIFY(!form.Busy);
    }

    void theFlagIsRaisedWhileTheDialogAndTheQuestionShow()
    {
        WriteBytes(Out("old.txt"), "old");
        BusyWatchingBoxes boxes;
        // A window built on its own boxes instead of fx->Start, so the boxes can read its busy
        // flag.
        TForm1 form(boxes, fx->ExePath());
        boxes.form = &form;
        form.FormCreate();
        // Whatever FormCreate showed is dropped with its busy flags before the export.
        boxes.TakeAsked();
        boxes.busyWhenAsked.clear();
        boxes.Script(BoxAnswer::Path(Q(Out("old.txt"))));
        boxes.Script(BoxAnswer::Button(platform::IdYes));
        form.DoplikuHTML1->trigger();
        QCOMPARE(boxes.TakeAsked().size(), size_t(2));
        // Busy is raised while both the save dialog and the overwrite question show, and lowered
        // after.
        QCOMPARE(boxes.busyWhenAsked, (std::vector<bool>{true, true}));
        QVERIFY(!form.Busy);
        // No box was shown without a scripted answer.
        QVERIFY(boxes.TakeUnscripted().empty());
    }
};

QTEST_MAIN(ExportCommandsTest)
#include "ExportCommandsTest.moc"
