// The category list's commands: adding, renaming and deleting a category,
// and the order command's refusal with fewer than two stored categories.
// Every outcome is checked on the list and on the catalogue file itself.
#include <climits>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QtTest>

#include "platform/Convert.h"
#include "platform/QtText.h"
#include "store/Db_funcs.h"
#include "store/Funcs.h"
#include "tests/window/WindowFixture.h"
#include "window/dialogs/CategoryOrderDialog.h"

namespace {

// A category stored with the given position and description; answers its id.
int AddCategoryAt(WindowFixture& fx, const std::string& nameUtf8, int pos, const std::string& descrUtf8 = "")
{
    // Either call failing answers -1 instead of an id. The id -1 in the CategoryLine marks a line
    // not stored yet, the same -1 that BuildCategoryLine puts in a new line, so the store chooses
    // the real id.
    if (DbInit(fx.SettingsFolder()) != DbOk ||
        DbAddCategories(fx.SettingsFolder(), {CategoryLine(-1, pos, Cp(nameUtf8), Cp(descrUtf8))}) != DbOk)
        return -1;
    // The id is read back as MAX(ID), so this only answers the category just added while each new
    // category gets a larger id than every one before it.
    return StrToInt(fx.Query("SELECT MAX(ID) FROM CATEGS")[0][0]);
}

// Both tables, row by row, for "nothing changed" checks.
QStringList StoreContents(const WindowFixture& fx)
{
    // Every row becomes one '|'-joined string, so a whole store compares in one QCOMPARE and a
    // failure shows which row differs.
    QStringList rows;
    for (const auto& row : fx.Query("SELECT 'C', ID, POS, NAME, DESCR FROM CATEGS ORDER BY ID"))
        rows << platform::ToQString(row[0] + "|" + row[1] + "|" + row[2] + "|" + row[3] + "|" + row[4]);
    // Links are ordered by ID, not POS, so a change of a link's position or category shows as a
    // changed field in the same row rather than as rows moving.
    for (const auto& row : fx.Query("SELECT 'L', ID, CAT_ID, POS, LINK, DESCR FROM LINKS ORDER BY ID"))
        rows << platform::ToQString(row[0] + "|" + row[1] + "|" + row[2] + "|" + row[3] + "|" + row[4] + "|" + row[5]);
    return rows;
}

std::vector<int> StoredLinkIds(const WindowFixture& fx, int catId)
{
    // Link ids of one category in the order of their positions, the order the link list is
    // expected to show; catId 0 answers the links without a category.
    std::vector<int> ids;
    for (const auto& row : fx.Query("SELECT ID FROM LINKS WHERE CAT_ID=" + std::to_string(catId) + " ORDER BY POS"))
        ids.push_back(StrToInt(row[0]));
    return ids;
}

int Count(const WindowFixture& fx, const std::string& sqlFromWhere)
{
    // sqlFromWhere is pasted after FROM, so it holds a table name and may add a WHERE clause; the
    // count is the only field of the only row.
    return StrToInt(fx.Query("SELECT COUNT(*) FROM " + sqlFromWhere)[0][0]);
}

// Names that escaping or unescaping twice would spoil.
const char* const kTagName = "<n>x</n> & <d>";
// Holds an escaped &amp; and markup; a list or store that escaped or unescaped once too often
// would change it and fail the name checks.
const char* const kNewsName = "Wiadomości <b>&amp;</b>";

}  // namespace

class CategoryCommandsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fx;
    // Ids of the seeded categories, set by Seed; they stay 0 in tests that do not call it.
    int news = 0, sport = 0, work = 0;

    // Rows 1..3 of the category list; the positions have gaps so that a
    // count of the rows and the largest position differ.
    void Seed()
    {
        // Positions 2, 5 and 7: three stored rows but a largest position of 7, so a new category
        // is expected at 8, not at 4.
        news = AddCategoryAt(*fx, kNewsName, 2, "Dzienne");
        sport = AddCategoryAt(*fx, "Sport", 5, "Wyniki");
        work = AddCategoryAt(*fx, "Praca", 7);
        // Two links for news, one for sport, two for work, and one with category 0 that the list
        // shows under Bez kategorii in row 0.
        fx->AddLink(news, "http://n1.pl", "N1");
        fx->AddLink(news, "http://n2.pl", "N2");
        fx->AddLink(sport, "http://s1.pl", "S1");
        fx->AddLink(work, "http://w1.pl", "W1");
        fx->AddLink(work, "http://w2.pl", "W2");
        fx->AddLink(0, "http://luzny.pl", "bez kategorii");
    }

    void VerifyInputBox(const QString& caption, const QString& prompt, const QString& value)
    {
        // TakeAsked empties the record of shown boxes, so the check sees only the boxes of the
        // command just run; value is the text the box opens with.
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].kind, platform::BoxKind::InputBox);
        QCOMPARE(asked[0].caption, caption);
        QCOMPARE(asked[0].text, prompt);
        QCOMPARE(asked[0].value, value);
    }

private slots:
    // A fresh fixture for each test; the tests that need the seeded categories call Seed
    // themselves before Start.
    void init() { fx = std::make_unique<WindowFixture>(); }
    void cleanup() { EndFixture(fx); }

    void buildsTheNewCategoryLine_data()
    {
        // positions are stored before the window starts; line is what BuildCategoryLine must make
        // of name with those categories in the store.
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        // No category stored: the new one gets position 1.
        QTest::newRow("first category ever") << QList<int>{} << "Nowa"
                                             << "<i>-1</i><p>1</p><n>Nowa</n><d></d>";
        // With only position 0 stored the largest is 0, so the new line again gets 1.
        QTest::newRow("only position 0 stored") << QList<int>{0} << "Nowa"
                                                << "<i>-1</i><p>1</p><n>Nowa</n><d></d>";
        // Largest of 3, 9 and 4 is 9, so 10; the order the categories were added in does not
        // matter.
        QTest::newRow("after the largest position") << QList<int>{3, 9, 4} << "Źródła"
                                                    << "<i>-1</i><p>10</p><n>Źródła</n><d></d>";
        // No position after it: the store makes room when it adds the line.
        QTest::newRow("the largest position there is") << QList<int>{3, INT_MAX} << "Nowa"
                                                       << "<i>-1</i><p>2147483647</p><n>Nowa</n><d></d>";
        // Only < and & are escaped in the name; > stays as typed, and reading the <n> tag back
        // still gives the name.
        QTest::newRow("tag text escaped")
            << QList<int>{} << kTagName << "<i>-1</i><p>1</p><n>&lt;n>x&lt;/n> &amp; &lt;d></n><d></d>";
    }

    void buildsTheNewCategoryLine()
    {
        QFETCH(QList<int>, positions);
        QFETCH(QString, name);
        QFETCH(QString, line);
        // Each stored category is named K and its position, so the names differ.
        for (int pos : positions)
            AddCategoryAt(*fx, "K" + std::to_string(pos), pos);
        TForm1& form = fx->Start();
        std::string text = Cp(name.toStdString());
        // BuildCategoryLine rewrites text in place, from the bare name to the whole category line.
        form.BuildCategoryLine(text);
        QCOMPARE(platform::ToQString(text), line);
        // The <n> value read back from the built line must be the name itself, unescaped exactly
        // once.
        QCOMPARE(GetTagValue(text, "<n>"), Cp(name.toStdString()));
    }

    void addsACategory_data()
    {
        QTest::addColumn<int>("row");  // chosen before; -1: "Wszystkie"
        QTest::addColumn<QString>("name");
        QTest::newRow("Bez kategorii chosen") << 0 << "Źródła";
        QTest::newRow("a category chosen") << 2 << "Nowa";
        QTest::newRow("Wszystkie chosen") << -1 << "Nowa";
        QTest::newRow("tag text kept") << 1 << kTagName;
        // A name of blanks only is stored as it is, not taken for an empty one.
        QTest::newRow("only blanks kept") << 1 << "   ";
    }

    void addsACategory()
    {
        QFETCH(int, row);
        QFETCH(QString, name);
        Seed();
        TForm1& form = fx->Start();
        // -1 stands for the last row, Wszystkie, whose index depends on how many categories are
        // stored.
        if (row < 0)
            row = form.ListBox2->Count() - 1;
        ChooseCategory(form, row);
        const std::vector<std::string> linksShown = ListLines(*form.ListBox1);
        // Wszystkie's row carries id -1; that decides below where the selection is expected after
        // the add.
        const int chosenId = RowIds(*form.ListBox2)[static_cast<size_t>(row)];

        // The input box answers with name; the command runs through the menu action here.
        fx->boxes.Script(platform::BoxAnswer::Text(name));
        form.Dodajnowkategori1->trigger();

        VerifyInputBox(QStringLiteral("Nazwa kategorii"), QStringLiteral("Proszę podać nazwę dla nowej kategorii : "),
                       QString());
        // Any category with an id above work's came from the command; exactly one must exist.
        const auto added = fx->Query("SELECT ID, POS, NAME, DESCR FROM CATEGS WHERE ID > " + std::to_string(work));
        QCOMPARE(added.size(), size_t(1));
        // The largest seeded position, 7, plus 1.
        QCOMPARE(added[0][1], std::string("8"));
        QCOMPARE(added[0][2], Cp(name.toStdString()));
        // A new category has an empty description.
        QCOMPARE(added[0][3], std::string());
        const int newId = StrToInt(added[0][0]);

        // The new row goes after the stored categories and before Wszystkie (-1), at row 4, with
        // Bez kategorii (0) still first.
        QCOMPARE(RowIds(*form.ListBox2), (std::vector<int>{0, news, sport, work, newId, -1}));
        QCOMPARE(GetTagValue(form.ListBox2->Item(4), "<n>"), Cp(name.toStdString()));
        // Wszystkie sits at row 4 before the add and moves to 5, and its selection follows it;
        // rows 0 to 3 keep their index because the new row goes in below them.
        const int selectedRow = chosenId == -1 ? 5 : row;
        QCOMPARE(form.ListBox2->ItemIndex(), selectedRow);
        QCOMPARE(SelectedRows(*form.ListBox2), std::vector<int>{selectedRow});
        // Adding a category does not change the links shown.
        QCOMPARE(ListLines(*form.ListBox1), linksShown);
        QCOMPARE(form.Busy, false);
    }

    void firstCategoryGetsPositionOne()
    {
        TForm1& form = fx->Start();
        ChooseCategory(form, 0);
        fx->boxes.Script(platform::BoxAnswer::Text(QStringLiteral("Pierwsza")));
        // The click handler is called directly, without the action.
        form.Dodajnowkategori1Click();
        QCOMPARE(fx->boxes.TakeAsked().size(), size_t(1));
        const auto stored = fx->Query("SELECT ID, POS, NAME FROM CATEGS");
        QCOMPARE(stored.size(), size_t(1));
        // No category was stored, so position 1, as buildsTheNewCategoryLine expects for an empty
        // store.
        QCOMPARE(stored[0][1], std::string("1"));
        QCOMPARE(stored[0][2], std::string("Pierwsza"));
        QCOMPARE(RowIds(*form.ListBox2), (std::vector<int>{0, StrToInt(stored[0][0]), -1}));
        QCOMPARE(SelectedRows(*form.ListBox2), std::vector<int>{0});
        QCOMPARE(form.Busy, false);
    }

    // With a category at the largest position there is, the categories are
    // numbered again from 0 in their order and the new one follows them.
    void addsACategoryAfterTheLargestPositionThereIs()
    {
        const int first = AddCategoryAt(*fx, "Pierwsza", 4);
        // Two categories tie at position 4; their ids decide their order in the renumbering.
        const int tied = AddCategoryAt(*fx, "Równa", 4);
        // INT_MAX leaves no position after it, so the add must renumber before it can place the
        // new one.
        const int last = AddCategoryAt(*fx, "Ostatnia", INT_MAX);
        TForm1& form = fx->Start();
        ChooseCategory(form, 1);
        fx->boxes.Script(platform::BoxAnswer::Text(QStringLiteral("Nowa")));
        form.Dodajnowkategori1->trigger();
        QCOMPARE(fx->boxes.TakeAsked().size(), size_t(1));

        const int added = StrToInt(fx->Query("SELECT MAX(ID) FROM CATEGS")[0][0]);
        // Ordered by POS then ID: the three old ones renumbered 0, 1, 2 and the new one at 3, one
        // past the largest.
        QCOMPARE(fx->Query("SELECT ID, POS, NAME FROM CATEGS ORDER BY POS, ID"),
                 (std::vector<std::vector<std::string>>{{std::to_string(first), "0", "Pierwsza"},
                                                        {std::to_string(tied), "1", Cp("Równa")},
                                                        {std::to_string(last), "2", "Ostatnia"},
                                                        {std::to_string(added), "3", "Nowa"}}));
        QCOMPARE(RowIds(*form.ListBox2), (std::vector<int>{0, first, tied, last, added, -1}));
        // Row 1, first, stays chosen across the renumbering.
        QCOMPARE(SelectedRows(*form.ListBox2), std::vector<int>{1});
        QCOMPARE(form.Busy, false);
    }

    void addWithoutANameChangesNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Cancel") << true;
        // An empty text is treated like Cancel: nothing is written.
        QTest::newRow("empty name") << false;
    }

    void addWithoutANameChangesNothing()
    {
        QFETCH(bool, cancel);
        Seed();
        TForm1& form = fx->Start();
        ChooseCategory(form, 2);
        // Store and list are taken before the command and compared after it.
        const QStringList stored = StoreContents(*fx);
        const std::vector<std::string> categories = ListLines(*form.ListBox2);

        fx->boxes.Script(cancel ? platform::BoxAnswer::Cancel() : platform::BoxAnswer::Text(QString()));
        form.Dodajnowkategori1Click();

        VerifyInputBox(QStringLiteral("Nazwa kategorii"), QStringLiteral("Proszę podać nazwę dla nowej kategorii : "),
                       QString());
        QCOMPARE(StoreContents(*fx), stored);
        QCOMPARE(ListLines(*form.ListBox2), categories);
        QCOMPARE(SelectedRows(*form.ListBox2), std::vector<int>{2});
        QCOMPARE(form.Busy, false);
    }

    void renamesACategory_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("renamed");
        QTest::newRow("a new name") << false << "Świat" << true;
        QTest::newRow("tag text kept") << false << kTagName << true;
        // A change of case alone counts as a new name, so the comparison with the old name is case
        // sensitive.
        QTest::newRow("only the case differs") << false << "wiadomości <b>&amp;</b>" << true;
        // Typing the name the category already has writes nothing.
        QTest::newRow("the same name") << false << kNewsName << false;
        QTest::newRow("an empty name") << false << "" << false;
        QTest::newRow("Cancel") << true << "" << false;
    }

    void renamesACategory()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, typed);
        QFETCH(bool, renamed);
        Seed();
        TForm1& form = fx->Start();
        ChooseCategory(form, 1);
        const QStringList stored = StoreContents(*fx);
        const std::vector<std::string> categories = ListLines(*form.ListBox2);
        const std::vector<std::string> linksShown = ListLines(*form.ListBox1);

        fx->boxes.Script(cancel ? platform::BoxAnswer::Cancel() : platform::BoxAnswer::Text(typed));
        form.Zmienazw1->trigger();

        // The rename box opens with the current name of row 1, the news category.
        VerifyInputBox(QStringLiteral("Zmiana nazwy kategorii"),
                       QStringLiteral("Proszę podać nową nazwę dla kategorii : "), QString::fromUtf8(kNewsName));
        if (renamed) {
            const std::string name = Cp(typed.toStdString());
            QCOMPARE(fx->Query("SELECT POS, NAME, DESCR FROM CATEGS WHERE ID=" + std::to_string(news)),
                     (WindowFixture::Rows{{"2", name, "Dzienne"}}));
            // Still three categories: the rename adds no row.
            QCOMPARE(Count(*fx, "CATEGS"), 3);
            QCOMPARE(GetTagValue(form.ListBox2->Item(1), "<n>"), name);
            QCOMPARE(GetTagValue(form.ListBox2->Item(1), "<d>"), std::string("Dzienne"));
            // Renaming moves no row; the ids stay in their places.
            QCOMPARE(RowIds(*form.ListBox2), (std::vector<int>{0, news, sport, work, -1}));
        } else {
            QCOMPARE(StoreContents(*fx), stored);
            QCOMPARE(ListLines(*form.ListBox2), categories);
        }
        QCOMPARE(form.ListBox2->ItemIndex(), 1);
        QCOMPARE(SelectedRows(*form.ListBox2), std::vector<int>{1});
        QCOMPARE(ListLines(*form.ListBox1), linksShown);
        QCOMPARE(form.Busy, false);
    }

    void pseudoCategoriesAreNeverChanged_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<int>("row");  // -1: the last row, -2: no row chosen
        QTest::newRow("rename Bez kategorii") << true << 0;
        QTest::newRow("rename Wszystkie") << true << -1;
        QTest::newRow("rename without a row") << true << -2;
        QTest::newRow("delete Bez kategorii") << false << 0;
        QTest::newRow("delete Wszystkie") << false << -1;
        QTest::newRow("delete without a row") << false << -2;
    }

    void pseudoCategoriesAreNeverChanged()
    {
        QFETCH(bool, rename);
        QFETCH(int, row);
        Seed();
        TForm1& form = fx->Start();
        // -1 maps to the last row, Wszystkie, and -2 to index -1, no row chosen.
        ChooseCategory(form, row == -1 ? form.ListBox2->Count() - 1 : row == -2 ? -1 : row);
        const QStringList stored = StoreContents(*fx);
        const std::vector<std::string> categories = ListLines(*form.ListBox2);
        // The selection is taken before the call, since with no row chosen it is empty and must
        // stay so.
        const std::vector<int> selected = SelectedRows(*form.ListBox2);
        const std::vector<std::string> linksShown = ListLines(*form.ListBox1);

        // Called directly: the menu items are disabled for these rows.
        if (rename)
            form.Zmienazw1Click();
        else
            form.Usutkategori1Click();

        // No box at all: cleanup fails on any question asked.
        QVERIFY(fx->boxes.Asked().empty());
        QCOMPARE(StoreContents(*fx), stored);
        QCOMPARE(ListLines(*form.ListBox2), categories);
        QCOMPARE(SelectedRows(*form.ListBox2), selected);
        QCOMPARE(ListLines(*form.ListBox1), linksShown);
        QCOMPARE(form.Busy, false);
    }

    void deletesACategoryAndItsLinks_data()
    {
        QTest::addColumn<bool>("onlyOne");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("nextRowBefore");  // the row chosen afterwards, counted before the delete
        QTest::newRow("the first of several: the row below") << false << 1 << 2;
        QTest::newRow("a middle one: the row below") << false << 2 << 3;
        QTest::newRow("the last stored one: the row above") << false << 3 << 2;
        // After the delete of sport and work, news in row 1 is the only stored category; deleting
        // it leaves row 0, Bez kategorii, chosen.
        QTest::newRow("the only one: Bez kategorii") << true << 1 << 0;
    }

    void deletesACategoryAndItsLinks()
    {
        QFETCH(bool, onlyOne);
        QFETCH(int, row);
        QFETCH(int, nextRowBefore);
        Seed();
        if (onlyOne) {
            // Only the ids of these lines are set; sport and work go before the window starts.
            DbDeleteCategories(fx->SettingsFolder(), {CategoryLine(sport, 0, "", ""), CategoryLine(work, 0, "", "")});
            QCOMPARE(Count(*fx, "CATEGS"), 1);
        }
        TForm1& form = fx->Start();
        ChooseCategory(form, row);
        std::vector<int> ids = RowIds(*form.ListBox2);
        // Ids are read from the rows before the delete, so deleted and next are found by their old
        // row numbers.
        const int deleted = ids[static_cast<size_t>(row)];
        const int next = ids[static_cast<size_t>(nextRowBefore)];
        const std::string name = GetTagValue(form.ListBox2->Item(row), "<n>");
        const int linksBefore = Count(*fx, "LINKS");
        const int ownLinks = static_cast<int>(StoredLinkIds(*fx, deleted).size());
        const int looseLinks = static_cast<int>(StoredLinkIds(*fx, 0).size());
        // The link checks below only mean something if the deleted category had links.
        QVERIFY(ownLinks > 0);

        fx->boxes.Script(platform::BoxAnswer::Button(platform::IdYes));
        form.Usutkategori1->trigger();

        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].kind, platform::BoxKind::MessageBox);
        // The question names the category as the list shows it.
        QCOMPARE(asked[0].text, QStringLiteral("Czy napewno usunąć kategorię :\n") + platform::ToQString(name));
        QCOMPARE(asked[0].caption, QStringLiteral("Zapytanie"));
        // Flags are compared as a number, exactly as the window passes them.
        QCOMPARE(asked[0].flags, 0x34u);

        QCOMPARE(Count(*fx, "CATEGS WHERE ID=" + std::to_string(deleted)), 0);
        QCOMPARE(Count(*fx, "LINKS WHERE CAT_ID=" + std::to_string(deleted)), 0);
        // Only the category's own links go; the loose links (category 0) keep their count.
        QCOMPARE(Count(*fx, "LINKS"), linksBefore - ownLinks);
        QCOMPARE(static_cast<int>(StoredLinkIds(*fx, 0).size()), looseLinks);

        ids.erase(ids.begin() + row);
        QCOMPARE(RowIds(*form.ListBox2), ids);
        // Rows below the deleted one move up one: deleting row 2 with next row 3 before gives row
        // 2 after; deleting row 3 with next row 2 keeps row 2.
        const int nextRow = nextRowBefore < row ? nextRowBefore : nextRowBefore - 1;
        QCOMPARE(form.ListBox2->ItemIndex(), nextRow);
        QCOMPARE(SelectedRows(*form.ListBox2), std::vector<int>{nextRow});
        // The link list now shows the next category's links in their POS order.
        QCOMPARE(RowIds(*form.ListBox1), StoredLinkIds(*fx, next));
        // Rename and delete are enabled only for a stored category, whose id is above 0; Bez
        // kategorii carries 0.
        const bool stored = next > 0;
        QCOMPARE(form.Zmienazw1->isEnabled(), stored);
        QCOMPARE(form.Usutkategori1->isEnabled(), stored);
        QCOMPARE(form.Busy, false);
    }

    void deleteAnsweredNoKeepsEverything()
    {
        Seed();
        TForm1& form = fx->Start();
        ChooseCategory(form, 2);
        const QStringList stored = StoreContents(*fx);
        const std::vector<std::string> categories = ListLines(*form.ListBox2);
        const std::vector<std::string> linksShown = ListLines(*form.ListBox1);

        fx->boxes.Script(platform::BoxAnswer::Button(platform::IdNo));
        form.Usutkategori1Click();

        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(1));
        // Row 2 is Sport, whose name ends the question.
        QCOMPARE(asked[0].text, QStringLiteral("Czy napewno usunąć kategorię :\nSport"));
        QCOMPARE(StoreContents(*fx), stored);
        QCOMPARE(ListLines(*form.ListBox2), categories);
        QCOMPARE(SelectedRows(*form.ListBox2), std::vector<int>{2});
        QCOMPARE(ListLines(*form.ListBox1), linksShown);
        QCOMPARE(form.Busy, false);
    }

    void reorderNeedsTwoStoredCategories_data()
    {
        QTest::addColumn<int>("categories");
        QTest::newRow("none") << 0;
        // A single category is still too few to order; neither case stores anything.
        QTest::newRow("one") << 1;
    }

    void reorderNeedsTwoStoredCategories()
    {
        QFETCH(int, categories);
        for (int k = 1; k <= categories; ++k)
            AddCategoryAt(*fx, "K" + std::to_string(k), k);
        TForm1& form = fx->Start();
        ChooseCategory(form, 0);
        const QStringList stored = StoreContents(*fx);
        const std::vector<std::string> lines = ListLines(*form.ListBox2);

        bool checked = false;
        bool opened = false;
        // The zero timer runs at the next turn of the event loop, which is inside a modal dialog's
        // own loop if the action opened one; a dialog found there is closed so the test does not
        // hang.
        QTimer::singleShot(0, &form, [&] {
            checked = true;
            if (auto* dialog = qobject_cast<TForm4*>(QApplication::activeModalWidget())) {
                opened = true;
                dialog->reject();
            }
        });
        form.Kolejno1->trigger();
        // QTRY_VERIFY turns the event loop until the timer has run, whether a dialog opened or
        // not.
        QTRY_VERIFY(checked);

        // No order dialog opened, and store and list are as before.
        QVERIFY(!opened);
        QCOMPARE(StoreContents(*fx), stored);
        QCOMPARE(ListLines(*form.ListBox2), lines);
        QCOMPARE(form.Busy, false);
    }
};

QTEST_MAIN(CategoryCommandsTest)
#include "CategoryCommandsTest.moc"
