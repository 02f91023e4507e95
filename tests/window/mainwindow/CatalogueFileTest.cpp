// The catalogue file replaced or gone while the window shows its rows: a sync
// tool or a restored copy puts another "dovra.db" in its place (a rename over
// it), or the disk it is on goes away and the folder is left empty. Every
// command that writes then writes nothing, creates nothing and says so once;
// after a replacement the window shows the rows of the file now there.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "platform/QtText.h"
#include "store/Funcs.h"
#include "tests/window/WindowFixture.h"
#include "tests/window/mainwindow/WriteCommands.h"
#include "window/dialogs/CatalogueSearchDialog.h"

namespace fs = std::filesystem;

using platform::AskedBox;
using platform::BoxAnswer;
using platform::BoxKind;

namespace {

// A command run with change() done to the catalogue file while the window
// (or the catalogue search) shows its rows.
using Step = std::function<void(TForm1&, platform::ScriptedBoxes&, const std::function<void()>& change)>;

std::vector<std::pair<QString, Step>> Steps()
{
    std::vector<std::pair<QString, Step>> steps;
    for (const auto& [name, command] : writecommands::Commands())
        steps.emplace_back(
            QString::fromUtf8(name),
            [command](TForm1& form, platform::ScriptedBoxes& boxes, const std::function<void()>& change) {
                change();
                command(form, boxes);
            });
    // The catalogue search shows hits read before the change.
    steps.emplace_back(QStringLiteral("Usuń z katalogu"),
                       [](TForm1& form, platform::ScriptedBoxes& boxes, const std::function<void()>& change) {
                           const ModalRun run = RunModal<TForm9>([&form] { form.Szukaj1->trigger(); },
                                                                 [&](TForm9& dialog) {
                                                                     dialog.Edit1->setText(QStringLiteral("b.pl"));
                                                                     QTest::mouseClick(dialog.BitBtn3, Qt::LeftButton);
                                                                     QCOMPARE(dialog.ListBox1->Count(), 2);
                                                                     dialog.ListBox1->SetSelectedRows({0});
                                                                     change();
                                                                     boxes.Script(BoxAnswer::Button(platform::IdYes));
                                                                     dialog.Usuwybranelinkizkatalogu1->trigger();
                                                                     QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
                                                                 });
                           QVERIFY(run.opened && !run.leftOpen);
                       });
    return steps;
}

void Exec(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

QStringList CategoryNames(const LineListBox& box)
{
    QStringList names;
    for (const std::string& line : ListLines(box))
        names << platform::ToQString(GetTagValue(line, "<n>"));
    return names;
}

}  // namespace

class CatalogueFileTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fx;

    std::string Folder() const { return fx->SettingsFolder(); }
    std::string DbPath() const { return Folder() + "dovra.db"; }
    WindowFixture::Rows Stored() const
    {
        return fx->Query("select 'C', ID, POS, NAME, DESCR from CATEGS union all "
                         "select 'L', ID, CAT_ID || ':' || POS, LINK, DESCR from LINKS order by 1, 2");
    }

    // Another file with the same ids takes the catalogue's name in one rename.
    void ReplaceCatalogue()
    {
        const std::string copy = Folder() + "kopia.db";
        fs::copy_file(DbPath(), copy);
        Exec(copy, "update CATEGS set NAME = NAME || ' 2'; update LINKS set LINK = LINK || '/2'");
        QCOMPARE(std::rename(copy.c_str(), DbPath().c_str()), 0);
    }

    // The disk went away: its mount point is left, empty.
    void RemoveCatalogueFolder()
    {
        fs::remove_all(Folder());
        fs::create_directories(Folder());
    }

    // The boxes shown besides the command's own questions and inputs.
    std::vector<AskedBox> Said()
    {
        std::vector<AskedBox> said;
        for (const AskedBox& box : fx->boxes.TakeAsked())
            if (box.kind != BoxKind::InputBox && box.kind != BoxKind::InputQuery &&
                box.caption != QStringLiteral("Zapytanie"))
                said.push_back(box);
        return said;
    }

    void ExpectOneWarning(const QString& text)
    {
        const std::vector<AskedBox> said = Said();
        QCOMPARE(said.size(), std::size_t(1));
        QCOMPARE(said[0].kind, BoxKind::MessageBox);
        QCOMPARE(said[0].text, text);
        QCOMPARE(said[0].caption, QStringLiteral("Ostrzeżenie"));
        QCOMPARE(said[0].flags, 0x30u);
    }

    static void StepRows()
    {
        QTest::addColumn<int>("step");
        for (std::size_t i = 0; i < Steps().size(); ++i)
            QTest::newRow(qPrintable(Steps()[i].first)) << int(i);
    }

private slots:
    void init()
    {
        fx = std::make_unique<WindowFixture>();
        writecommands::Seed(*fx);
    }
    void cleanup() { EndFixture(fx); }

    // The new file's rows stay as they are, whatever ids the rows shown
    // before carry; the window says so once and shows the new file's rows.
    void aReplacedCatalogueIsNotWrittenAndShownAgain_data() { StepRows(); }
    void aReplacedCatalogueIsNotWrittenAndShownAgain()
    {
        QFETCH(int, step);
        TForm1& form = fx->Start();
        writecommands::Choose(form);
        WindowFixture::Rows replaced;

        Steps()[std::size_t(step)].second(form, fx->boxes, [&] {
            ReplaceCatalogue();
            replaced = Stored();
        });

        QCOMPARE(Stored(), replaced);
        ExpectOneWarning(
            QString::fromUtf8("Plik bazy danych archiwum linków został zastąpiony przez inny program :\n") +
            QString::fromStdString(DbPath()) +
            QString::fromUtf8("\nPolecenie nie zostało wykonane, a program wczytał ponownie zawartość "
                              "tego pliku."));
        QCOMPARE(CategoryNames(*form.ListBox2), (QStringList{"Bez kategorii", "Dom 2", "Praca 2", "Wszystkie"}));
        QCOMPARE(form.Busy, false);
    }

    // Nothing is created in the empty folder; the window says so once and
    // keeps the rows it showed.
    void aMissingCatalogueIsNotCreated_data() { StepRows(); }
    void aMissingCatalogueIsNotCreated()
    {
        QFETCH(int, step);
        TForm1& form = fx->Start();
        writecommands::Choose(form);
        const std::vector<std::string> categories = ListLines(*form.ListBox2);

        Steps()[std::size_t(step)].second(form, fx->boxes, [this] { RemoveCatalogueFolder(); });

        QCOMPARE(FolderNames(Folder()), std::vector<std::string>{});
        ExpectOneWarning(QString::fromUtf8("Nie znaleziono pliku bazy danych archiwum linków :\n") +
                         QString::fromStdString(DbPath()) +
                         QString::fromUtf8("\nPolecenie nie zostało wykonane. Jeśli katalog archiwum jest na dysku "
                                           "lub w udziale sieciowym, sprawdź, czy jest on podłączony."));
        QCOMPARE(ListLines(*form.ListBox2), categories);
        QCOMPARE(form.Busy, false);
    }
};

QTEST_MAIN(CatalogueFileTest)
#include "CatalogueFileTest.moc"
