// "Szukaj linków w katalogu": the dialog on a real catalogue file, its
// matching, going to a hit, opening, copying and deleting hits, and the main
// window's reload afterwards.
#include <sqlite3.h>

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include "platform/Clipboard.h"
#include "platform/Convert.h"
#include "platform/Cp1250.h"
#include "platform/QtText.h"
#include "platform/testing/TestClipboard.h"
#include "store/Funcs.h"
#include "tests/window/ListGestures.h"
#include "tests/window/WindowFixture.h"
#include "window/dialogs/AddLinksDialog.h"
#include "window/dialogs/CatalogueSearchDialog.h"

using platform::BoxAnswer;
using platform::BoxKind;

namespace {

// The defaults search links only with case ignored, so Options{text} alone makes a plain link
// search.
struct Options {
    QString text;
    bool links = true;
    bool descriptions = false;
    bool caseSensitive = false;
};

// Sets the options and clicks "Szukaj".
void SearchIn(TForm9& dialog, const Options& options)
{
    dialog.Edit1->setText(options.text);
    dialog.CheckBox1->setChecked(options.links);
    dialog.CheckBox2->setChecked(options.descriptions);
    dialog.CheckBox3->setChecked(options.caseSensitive);
    // BitBtn3 is the "Szukaj" button, as looksAsDesigned checks.
    QTest::mouseClick(dialog.BitBtn3, Qt::LeftButton);
}

// The "<l>" of each result row, as UTF-8.
std::vector<std::string> RowLinks(const LineListBox& box)
{
    std::vector<std::string> links;
    for (const std::string& line : ListLines(box))
        links.push_back(platform::Cp1250ToUtf8(GetTagValue(line, "<l>")));
    return links;
}

// The result rows whose link is one of links (UTF-8), ascending.
std::vector<int> RowsOf(const LineListBox& box, const std::vector<std::string>& links)
{
    std::vector<int> rows;
    // A link listed twice gives both rows: shown {"a", "b", "a"} with links {"a"} gives {0, 2}.
    const std::vector<std::string> shown = RowLinks(box);
    for (int row = 0; row < static_cast<int>(shown.size()); ++row)
        if (std::find(links.begin(), links.end(), shown[row]) != links.end())
            rows.push_back(row);
    return rows;
}

std::string LinkOfRow(const LineListBox& box, int row)
{
    return platform::Cp1250ToUtf8(GetTagValue(box.Item(row), "<l>"));
}

using Strings = std::vector<std::string>;

}  // namespace

class CatalogueSearchTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fx;
    // Category and link IDs returned by the fixture in init, used to check tags and stored rows.
    int cities = 0, other = 0;
    int lodzId = 0, stolId = 0, looseId = 0, orphanId = 0;
    // Points at the opener owned by the current form; set anew by each StartOn.
    platform::RecordingOpener* opened = nullptr;

    // RecordOpens must follow Start because it swaps the opener of the form Start built; a
    // categoryRow of -1 chooses no category.
    TForm1& StartOn(int categoryRow)
    {
        TForm1& form = fx->Start();
        opened = &fx->RecordOpens();
        ChooseCategory(form, categoryRow);
        return form;
    }

    // The window's clipboard becomes a test one, holding no text.
    static platform::TestClipboard* GiveTestClipboard(TForm1& form)
    {
        // The form owns the clipboard; the raw pointer lets the test read what the form copied.
        auto clipboard = std::make_unique<platform::TestClipboard>();
        platform::TestClipboard* held = clipboard.get();
        form.SetClipboard(std::move(clipboard));
        return held;
    }

    static ModalRun Catalogue(TForm1& form, const std::function<void(TForm9&)>& act)
    {
        // Szukaj1Click opens the dialog and act runs on it while it is modal; the returned flags
        // tell whether it opened and whether it was still open afterwards.
        return RunModal<TForm9>([&form] { form.Szukaj1Click(); }, act);
    }

    // The links a search lists, in list order.
    Strings Found(TForm1& form, const Options& options)
    {
        Strings links;
        const ModalRun run = Catalogue(form, [&](TForm9& d) {
            SearchIn(d, options);
            links = RowLinks(*d.ListBox1);
        });
        // QVERIFY returns from the function it is in, so it sits in a lambda: a failure is
        // recorded without leaving Found, which still returns the links.
        [&] { QVERIFY(run.opened); }();
        return links;
    }

    int StoredCount(const std::string& where = "1")
    {
        // The default condition "1" counts every stored link; the count is the first column of the
        // only row.
        return std::stoi(fx->Query("SELECT COUNT(*) FROM LINKS WHERE " + where).front().front());
    }

private slots:
    void init()
    {
        fx = std::make_unique<WindowFixture>();
        cities = fx->AddCategory("Miasta");
        other = fx->AddCategory("Inne");
        lodzId = fx->AddLink(cities, "http://łódź.pl", "Miasto łódź");
        fx->AddLink(cities, "http://ŁÓDŹ.pl", "");
        fx->AddLink(cities, "Łódź", "");
        fx->AddLink(other, "http://x", "stół");
        fx->AddLink(other, "abc", "");
        stolId = fx->AddLink(other, "stół", "");
        looseId = fx->AddLink(0, "ę", "Ó");
        orphanId = fx->AddLink(99, "http://sierota.pl", "bez kategorii w bazie");
    }
    void cleanup() { EndFixture(fx); }

    void looksAsDesigned()
    {
        // Row 1 of the category list is Miasta, as later tests note.
        TForm1& form = StartOn(1);
        QCOMPARE(form.Szukaj1->text(), QString::fromUtf8("Szukaj linków w katalogu"));
        QCOMPARE(form.Szukaj1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(form.ToolButton29->toolTip(), QString::fromUtf8("Szukaj linków w katalogu"));
        const ModalRun run = Catalogue(form, [&form](TForm9& d) {
            // The main window counts as busy only while the dialog is up, and no longer once it is
            // closed.
            QVERIFY(form.Busy);
            QCOMPARE(d.windowTitle(), QString::fromUtf8("Szukaj w katalogu :"));
            QCOMPARE(d.size(), QSize(547, 410));
            QVERIFY(d.minimumSize() != d.maximumSize());  // sizeable
            QCOMPARE(d.BitBtn3->text(), QString::fromUtf8("Szukaj"));
            QCOMPARE(d.BitBtn3->width(), 100);
            QCOMPARE(d.CheckBox1->text(), QString::fromUtf8("Przeszukiwanie linków"));
            QCOMPARE(d.CheckBox2->text(), QString::fromUtf8("Przeszukiwanie opisów"));
            QCOMPARE(d.CheckBox3->text(), QString::fromUtf8("Uwzględniaj wielkość liter"));
            // The case box is hidden while its value still drives the search, as
            // writesTheChoicesBackAndTheTextAsTyped shows.
            QVERIFY(d.CheckBox1->isVisible() && d.CheckBox2->isVisible() && !d.CheckBox3->isVisible());
            QCOMPARE(d.BitBtn2->text(), QString::fromUtf8("Anuluj"));
            QCOMPARE(d.BitBtn1->text(), QString::fromUtf8("Przejdź do kategorii"));
            QCOMPARE(d.BitBtn2->width(), 75);
            QCOMPARE(d.BitBtn1->width(), 162);
            QVERIFY(!d.BitBtn1->isEnabled());
            QVERIFY(d.BitBtn2->x() < d.BitBtn1->x());
            for (QPushButton* button : {d.BitBtn1, d.BitBtn2, d.BitBtn3})
                QVERIFY(!button->isDefault() && !button->autoDefault());
            QCOMPARE(d.Edit1->font().pixelSize(), 12);
            QCOMPARE(d.Edit1->palette().color(QPalette::Text), QColor(0, 0, 128));
            // Started from the window's settings: links searched, case ignored.
            QVERIFY(d.CheckBox1->isChecked() && !d.CheckBox2->isChecked() && !d.CheckBox3->isChecked());

            QHeaderView& header = *d.HeaderControl1;
            QCOMPARE(header.count(), 3);
            QCOMPARE(header.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kategoria"));
            QCOMPARE(header.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Znalezione linki"));
            QCOMPARE(header.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Opis"));
            QCOMPARE(header.sectionSize(0), 150);
            QCOMPARE(header.sectionSize(2), 150);
            // The three sections together fill the header's whole width.
            QCOMPARE(header.sectionSize(0) + header.sectionSize(1) + header.sectionSize(2), header.width());
            QVERIFY(!header.sectionsClickable());
            QCOMPARE(header.height(), 17);
            QCOMPARE(d.ListBox1->ItemHeight(), 18);
            QCOMPARE(d.ListBox1->Color(), QColor(255, 255, 249));
            QCOMPARE(d.ListBox1->font().pixelSize(), 11);

            QStringList captions;
            for (QAction* item : d.PopupMenu1->actions())
                captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
            QCOMPARE(captions,
                     (QStringList{QString::fromUtf8("Otwórz link(i) w domyślnym programie"), "-",
                                  "Kopiuj zaznaczone linki do schowka", "Kpiuj zaznaczone opisy do schowka", "-",
                                  QString::fromUtf8("Usuń wybrane linki z katalogu")}));
            // A wider window gives the change to the middle column.
            d.resize(747, 410);
            QCoreApplication::processEvents();
            QCOMPARE(header.sectionSize(0), 150);
            QCOMPARE(header.sectionSize(2), 150);
            // Growing the dialog by 200 pixels leaves the side columns at 150 each and puts all
            // the rest in the middle one.
            QCOMPARE(header.sectionSize(1), header.width() - 300);
        });
        QVERIFY(run.opened);
        QVERIFY(!form.Busy);
    }

    // Each row gives the searched text, the case choice and the links expected in list order;
    // matching runs on the CP1250 bytes, where each Polish letter is a single byte.
    void matchesProgramTextByteByByte_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<Strings>("links");

        QTest::newRow("łódź, case ignored") << "łódź" << false << Strings{"http://łódź.pl", "http://ŁÓDŹ.pl", "Łódź"};
        QTest::newRow("ŁÓDŹ, case ignored") << "ŁÓDŹ" << false << Strings{"http://łódź.pl", "http://ŁÓDŹ.pl", "Łódź"};
        QTest::newRow("łódź, case respected") << "łódź" << true << Strings{"http://łódź.pl"};
        // Every stored link is lowercase "http", so an uppercase search that respects case finds
        // none.
        QTest::newRow("HTTP, case respected") << "HTTP" << true << Strings{};
        QTest::newRow("ł finds stół") << "ł" << true << Strings{"http://łódź.pl", "stół"};
        // Respecting case, "ó" matches the ó in łódź, Łódź and stół but neither "ę" nor the
        // uppercase "Ó".
        QTest::newRow("ó finds neither ę nor Ó") << "ó" << true << Strings{"http://łódź.pl", "Łódź", "stół"};
        // The underscore matches any one character, so "a_c" finds abc.
        QTest::newRow("a_c finds abc") << "a_c" << true << Strings{"abc"};
        // Since ó is one byte in CP1250, "_" matches it and "st_ł" finds stół; case is ignored
        // here.
        QTest::newRow("st_ł finds stół") << "st_ł" << false << Strings{"stół"};
        // A quote is matched as a plain character; no link contains one, so the list is empty and
        // nothing fails.
        QTest::newRow("a quote is searched literally") << "'" << false << Strings{};
    }

    void matchesProgramTextByteByByte()
    {
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(Strings, links);
        TForm1& form = StartOn(1);
        // "ó" in the descriptions too: the uncategorised "Ó" is no hit.
        const bool descriptions = text == QString::fromUtf8("ó");
        Strings expected = links;
        if (descriptions)  // the descriptions "Miasto łódź" and "stół"
            expected.insert(expected.end(), {"http://łódź.pl", "http://x"});
        // Link hits come first and description hits are appended after them, as the expected list
        // is built.
        QCOMPARE(Found(form, {text, true, descriptions, caseSensitive}), expected);
    }

    // An empty text matches every stored link; with both options each appears once from the link
    // pass and again from the description pass, in the same order.
    void anEmptyTextListsEveryLinkOncePerOption()
    {
        TForm1& form = StartOn(1);
        const int total = StoredCount();
        // With eight links stored, searching links only and descriptions only each list eight
        // rows.
        QCOMPARE(static_cast<int>(Found(form, {QString(), true, false}).size()), total);
        QCOMPARE(static_cast<int>(Found(form, {QString(), false, true}).size()), total);
        const Strings both = Found(form, {QString(), true, true});
        QCOMPARE(static_cast<int>(both.size()), 2 * total);
        QCOMPARE(Strings(both.begin(), both.begin() + total), Strings(both.begin() + total, both.end()));
    }

    void aDoubleMatchIsListedTwiceLinkHitsFirst()
    {
        TForm1& form = StartOn(1);
        QCOMPARE(Found(form, {QString::fromUtf8("łódź"), true, true}),
                 (Strings{"http://łódź.pl", "http://ŁÓDŹ.pl", "Łódź", "http://łódź.pl"}));
    }

    void rowsCarryTheirCategory()
    {
        TForm1& form = StartOn(1);
        Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QString()});
            for (const std::string& line : ListLines(*d.ListBox1)) {
                // "<c>" carries the category ID and "<k>" its name, which must match the category
                // the link was stored in.
                const int catId = StrToInt(GetTagValue(line, "<c>"));
                const std::string name = GetTagValue(line, "<k>");
                if (catId == cities)
                    QCOMPARE(name, std::string("Miasta"));
                else if (catId == other)
                    QCOMPARE(name, std::string("Inne"));
                else  // "Bez kategorii" and a category that is not stored: an empty column
                    QVERIFY(name.empty() && GetTagValue(line, "<j>").empty());
            }
            // Any hit enables "Przejdź do kategorii".
            QVERIFY(d.BitBtn1->isEnabled());
        });
    }

    void writesTheChoicesBackAndTheTextAsTyped()
    {
        TForm1& form = StartOn(1);
        std::string queryText;
        Catalogue(form, [&](TForm9& d) {
            // Descriptions only, case ignored: the dialog lowercases the text it sends.
            SearchIn(d, {QString::fromUtf8("ŁÓDŹ"), false, true, false});
            queryText = d.QueryText;
            SearchIn(d, {QString::fromUtf8("nic takiego")});
            QVERIFY(!d.BitBtn1->isEnabled());  // nothing found
            // The last search before closing is what the window keeps: its text as typed and its
            // options.
            SearchIn(d, {QString::fromUtf8("ŁÓDŹ"), false, true, false});
        });
        QCOMPARE(queryText, Cp("łódź"));  // sent in small letters
        QCOMPARE(form.SearchText, Cp("ŁÓDŹ"));
        QVERIFY(!form.SearchInLinks && form.SearchInDescriptions && !form.SearchCaseSensitive);

        // The search in the shown links starts from the same choices, and the
        // catalogue search again from its case setting.
        form.SearchCaseSensitive = true;
        Catalogue(form, [&](TForm9& d) {
            QCOMPARE(d.Edit1->text(), QString::fromUtf8("ŁÓDŹ"));
            QVERIFY(!d.CheckBox1->isChecked() && d.CheckBox2->isChecked() && d.CheckBox3->isChecked());
            // The case box now starts checked, so the text is sent unchanged.
            QTest::keyClick(d.Edit1, Qt::Key_Return);  // Enter searches too
            queryText = d.QueryText;
        });
        QCOMPARE(queryText, Cp("ŁÓDŹ"));
    }

    void neitherOptionAsksAndChangesNothing()
    {
        TForm1& form = StartOn(1);
        const ModalRun run = Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QStringLiteral("abc")});
            // With neither box checked the search is refused: one box is asked, the earlier "abc"
            // result stays listed and the window keeps the earlier search's text and options.
            SearchIn(d, {QStringLiteral("x"), false, false});
            const auto asked = fx->boxes.TakeAsked();
            QCOMPARE(asked.size(), std::size_t(1));
            QCOMPARE(asked[0].kind, BoxKind::MessageBox);
            QCOMPARE(asked[0].text, QString::fromUtf8("Należy zaznaczyć jedną z opcji szukania"));
            QCOMPARE(asked[0].caption, QStringLiteral("Informacja"));
            QCOMPARE(asked[0].flags, 0x30u);
            QCOMPARE(RowLinks(*d.ListBox1), Strings{"abc"});
            QVERIFY(d.isVisible());
        });
        // The dialog was still open when act returned, since nothing closed it.
        QVERIFY(run.leftOpen);
        QCOMPARE(form.SearchText, std::string("abc"));
        QVERIFY(form.SearchInLinks);
    }

    // Escape closes nothing, neither in the edit nor in the list; only "Anuluj" ends the dialog
    // here.
    void escapeDoesNothing()
    {
        TForm1& form = StartOn(1);
        bool open = false;
        const ModalRun run = Catalogue(form, [&](TForm9& d) {
            QTest::keyClick(d.Edit1, Qt::Key_Escape);
            d.ListBox1->setFocus();
            QTest::keyClick(d.ListBox1, Qt::Key_Escape);
            open = d.isVisible();
            QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
        });
        QVERIFY(run.opened && !run.leftOpen && open);
    }

    // Each row gives a link and the category name the main window should show after going to it;
    // the link in category 99 leads to "Wszystkie" because that category is not stored.
    void goesToAHit_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("category");
        QTest::newRow("in a stored category") << "Łódź"
                                              << "Miasta";
        QTest::newRow("in Bez kategorii") << "ę"
                                          << "Bez kategorii";
        QTest::newRow("whose category is gone") << "http://sierota.pl"
                                                << "Wszystkie";
    }

    void goesToAHit()
    {
        QFETCH(QString, link);
        QFETCH(QString, category);
        // Starting on Inne shows that going to a hit really switches the category.
        TForm1& form = StartOn(2);  // "Inne"
        const ModalRun run = Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QString(), true, true});
            // The first selected row counts; the link's second row is later.
            d.ListBox1->SetSelectedRows(RowsOf(*d.ListBox1, {link.toStdString()}));
            QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        });
        QVERIFY(run.opened && !run.leftOpen);
        // The chosen category must be the only selected row, and the link's row the only selected
        // and focused one.
        const int categoryRow = form.ListBox2->ItemIndex();
        QCOMPARE(platform::ToQString(GetTagValue(form.ListBox2->Item(categoryRow), "<n>")), category);
        QCOMPARE(SelectedRows(*form.ListBox2), std::vector<int>{categoryRow});
        const std::vector<int> selected = SelectedRows(*form.ListBox1);
        QCOMPARE(selected.size(), std::size_t(1));
        QCOMPARE(form.ListBox1->ItemIndex(), selected.front());
        QCOMPARE(QString::fromStdString(LinkOfRow(*form.ListBox1, selected.front())), link);
        // The list shows the chosen category's links, with its commands.
        QCOMPARE(form.Usutenlink1->isVisible(), category != "Wszystkie");
        // Under "Wszystkie" every one of the eight stored links is listed.
        if (category == "Wszystkie")
            QCOMPARE(form.ListBox1->Count(), StoredCount());
        QVERIFY(!form.Busy);
    }

    // Without a selected hit, going asks once and leaves both the dialog open and the main window
    // on Miasta.
    void goingWithNothingSelectedAsks()
    {
        TForm1& form = StartOn(1);
        const ModalRun run = Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QString()});
            QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
            const auto asked = fx->boxes.TakeAsked();
            QCOMPARE(asked.size(), std::size_t(1));
            QCOMPARE(asked[0].text, QString::fromUtf8("Brak zaznaczonych linków"));
            QCOMPARE(asked[0].caption, QStringLiteral("Informacja"));
            QCOMPARE(asked[0].flags, 0x30u);
            QVERIFY(d.isVisible());
        });
        QVERIFY(run.leftOpen);
        QCOMPARE(form.ListBox2->ItemIndex(), 1);
    }

    void opensTheSelectedHitsInListOrder()
    {
        TForm1& form = StartOn(1);
        Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QStringLiteral("http")});
            QCOMPARE(RowLinks(*d.ListBox1),
                     (Strings{"http://łódź.pl", "http://ŁÓDŹ.pl", "http://x", "http://sierota.pl"}));
            // Rows 0 and 3 are opened in list order even with the focus on row 3.
            d.ListBox1->SetSelectedRows({0, 3});
            d.ListBox1->SetItemIndex(3);
            d.Otwrzlinkiwdomylnymprogramie1->trigger();
            QCOMPARE(opened->Opened(), (QStringList{QString::fromUtf8("http://łódź.pl"), "http://sierota.pl"}));
            opened->Clear();
            d.ListBox1->setFocus();
            // Enter in the list opens the same selection as the menu command.
            QTest::keyClick(d.ListBox1, Qt::Key_Return);
            QCOMPARE(opened->Opened(), (QStringList{QString::fromUtf8("http://łódź.pl"), "http://sierota.pl"}));
            QVERIFY(d.isVisible());  // Enter closes nothing
        });
    }

    // A hit that cannot be opened is said as the main window says it, on the
    // dialog, once for the command.
    void saysAHitThatCannotBeOpened_data()
    {
        // Each row makes the opener fail in one of two ways; either way exactly one box is asked.
        QTest::addColumn<bool>("cannotStart");
        QTest::newRow("the opener cannot be started") << true;
        QTest::newRow("the opener fails later") << false;
    }
    void saysAHitThatCannotBeOpened()
    {
        QFETCH(bool, cannotStart);
        TForm1& form = StartOn(1);
        opened->SetCannotStart(cannotStart);
        Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QStringLiteral("http")});
            d.ListBox1->SetSelectedRows({0, 2, 3});
            d.Otwrzlinkiwdomylnymprogramie1->trigger();
            if (!cannotStart)
                for (int failed : {1, 0})
                    opened->FailLater(failed);
            QVERIFY(fx->WaitForABox());
            const auto asked = fx->boxes.TakeAsked();
            QCOMPARE(asked.size(), std::size_t(1));
            const QString link = cannotStart ? QString::fromUtf8("http://łódź.pl") : QStringLiteral("http://x");
            QCOMPARE(asked[0].Describe(),
                     "MessageBox 'Nie można otworzyć linku :\n" + link + "' / 'Ostrzeżenie' flags 0x30");
            // The box belongs to the dialog, not to the main window.
            QCOMPARE(asked[0].owner, QStringLiteral("TForm9"));
        });
    }

    // The copies go to the main window's clipboard.
    void copiesThroughTheWindowsClipboard()
    {
        TForm1& form = StartOn(1);
        platform::TestClipboard* held = GiveTestClipboard(form);
        Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QStringLiteral("http")});
            d.ListBox1->SetSelectedRows({0, 3});
            d.Kopiujzaznaczonelinkidoschowka1->trigger();
            // Links are joined with "\n" and no line break follows the last one.
            QCOMPARE(held->Text(), QString::fromUtf8("http://łódź.pl\nhttp://sierota.pl"));
            d.Kpiujzaznaczoneopisydoschowka1->trigger();
            // The descriptions of the same rows, in the same order and with the same separator.
            QCOMPARE(held->Text(), QString::fromUtf8("Miasto łódź\nbez kategorii w bazie"));
        });
    }

    // Links copied from the hits, some of which the clipboard monitor does
    // not take, are not offered back; a text copied after them is.
    void theMonitorDoesNotOfferCopiedHits()
    {
        TForm1& form = StartOn(1);
        platform::TestClipboard* held = GiveTestClipboard(form);
        Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QString()});
            // Some of these four are links the monitor would take and some are not; all are copied
            // together.
            d.ListBox1->SetSelectedRows(RowsOf(*d.ListBox1, {"http://łódź.pl", "Łódź", "http://x", "stół"}));
            d.Kopiujzaznaczonelinkidoschowka1->trigger();
        });
        QCOMPARE(held->Text(), QString::fromUtf8("http://łódź.pl\nŁódź\nhttp://x\nstół"));
        const auto offered = [&form] {
            // One timer tick of the clipboard monitor; an opened TForm2 means the clipboard text
            // was offered.
            return RunModal<TForm2>([&form] { form.Timer1Timer(); }, [](TForm2&) {}).opened;
        };
        QVERIFY(!offered());
        held->Hold(QStringLiteral("http://x\nhttp://nowy.pl"));
        QVERIFY(offered());
    }

    // Descriptions copied from the hits are not offered back, also when
    // they look like links.
    void theMonitorDoesNotOfferCopiedDescriptions()
    {
        // A description that looks like a web address, to show that copied descriptions are
        // skipped as well.
        fx->AddLink(other, "opisany", "www.opis.pl/ż");
        TForm1& form = StartOn(1);
        platform::TestClipboard* held = GiveTestClipboard(form);
        Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QStringLiteral("opisany")});
            d.ListBox1->SetSelectedRows({0});
            d.Kpiujzaznaczoneopisydoschowka1->trigger();
        });
        QCOMPARE(held->Text(), QString::fromUtf8("www.opis.pl/ż"));
        QVERIFY(!RunModal<TForm2>([&form] { form.Timer1Timer(); }, [](TForm2&) {}).opened);
    }

    void copiesLinksAndDescriptions()
    {
        // No test clipboard here, so the copies reach the system clipboard, read back in CP1250.
        TForm1& form = StartOn(1);
        Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QString()});
            const std::vector<int> rows = RowsOf(*d.ListBox1, {"http://ŁÓDŹ.pl", "Łódź", "stół"});
            QCOMPARE(rows.size(), std::size_t(3));
            d.ListBox1->SetSelectedRows(rows);
            d.Kopiujzaznaczonelinkidoschowka1->trigger();
            QCOMPARE(SystemClipboardText(), Cp("http://ŁÓDŹ.pl\nŁódź\nstół"));
            // What the clipboard monitor takes from that text.
            QCOMPARE(form.LastImport, std::vector<std::string>{Cp("http://ŁÓDŹ.pl")});

            // Two empty descriptions give one line break between them.
            form.LastImport.clear();
            // Both of these rows have empty descriptions.
            d.ListBox1->SetSelectedRows(RowsOf(*d.ListBox1, {"http://ŁÓDŹ.pl", "Łódź"}));
            d.Kpiujzaznaczoneopisydoschowka1->trigger();
            QCOMPARE(SystemClipboardText(), std::string("\n"));
            d.ListBox1->SetSelectedRows(RowsOf(*d.ListBox1, {"http://łódź.pl", "http://x", "ę"}));
            d.Kpiujzaznaczoneopisydoschowka1->trigger();
            QCOMPARE(SystemClipboardText(), Cp("Miasto łódź\nstół\nÓ"));
            // Copying descriptions leaves the monitor's record as it is after it was cleared.
            QVERIFY(form.LastImport.empty());  // copying descriptions leaves it
        });
    }

    void deletesHitsAfterAskingAndTheWindowReloads()
    {
        TForm1& form = StartOn(1);  // "Miasta": łódź, ŁÓDŹ, Łódź
        // Row 2, "Łódź", gets the focus before the search so the reload afterwards can keep it
        // chosen.
        SelectLinkRows(form, {2}, 2);
        const ModalRun run = Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QString::fromUtf8("łódź"), true, true});
            QCOMPARE(d.ListBox1->Count(), 4);  // "http://łódź.pl" twice
            d.ListBox1->SetSelectedRows({0, 1});

            // Answering No leaves the list, the flag and the file as they were: eight links, as
            // init stored.
            fx->boxes.Script(BoxAnswer::Button(platform::IdNo));
            d.Usuwybranelinkizkatalogu1->trigger();
            auto asked = fx->boxes.TakeAsked();
            QCOMPARE(asked.size(), std::size_t(1));
            QCOMPARE(asked[0].text, QString::fromUtf8("Czy napewno usunąć link(i) :\nhttp://łódź.pl\nhttp://ŁÓDŹ.pl"));
            QCOMPARE(asked[0].caption, QStringLiteral("Zapytanie"));
            QCOMPARE(asked[0].flags, 0x34u);
            QCOMPARE(d.ListBox1->Count(), 4);
            QVERIFY(!d.LinksDeleted);
            QCOMPARE(StoredCount(), 8);

            fx->boxes.Script(BoxAnswer::Button(platform::IdYes));
            d.Usuwybranelinkizkatalogu1->trigger();
            QCOMPARE(fx->boxes.TakeAsked().size(), std::size_t(1));
            QVERIFY(d.LinksDeleted);
            // Gone from the file, and every row of them from the list.
            QCOMPARE(StoredCount(), 6);
            QCOMPARE(StoredCount("ID = " + std::to_string(lodzId)), 0);
            QCOMPARE(RowLinks(*d.ListBox1), Strings{"Łódź"});
            QVERIFY(SelectedRows(*d.ListBox1).empty());
            // The one remaining hit keeps "Przejdź do kategorii" enabled.
            QVERIFY(d.BitBtn1->isEnabled());
            QVERIFY(d.isVisible());
            QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
        });
        QVERIFY(run.opened && !run.leftOpen);
        // The focused link "Łódź" stays chosen in the reloaded list.
        QCOMPARE(RowLinks(*form.ListBox1), Strings{"Łódź"});
        // The reloaded Miasta has only Łódź left, at row 0, focused and selected.
        QCOMPARE(form.ListBox1->ItemIndex(), 0);
        QCOMPARE(SelectedRows(*form.ListBox1), std::vector<int>{0});
        QVERIFY(!form.Busy);
    }

    // A delete the store refuses (another program holds the catalogue past
    // the store's wait, or the file may not be written): said once, the hits
    // stay as they are stored, and the main window has nothing to reload.
    void aFailedDeleteKeepsTheHitsAsStored_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("locked") << "locked"
                                << "database is locked";
        QTest::newRow("read-only") << "read-only"
                                   << "attempt to write a readonly database";
    }
    // A second connection stands in for another program: BEGIN IMMEDIATE holds the write lock past
    // the shortened lock wait, while the read-only case takes away write access instead.
    void aFailedDeleteKeepsTheHitsAsStored()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TForm1& form = StartOn(1);  // "Miasta"
        const std::vector<std::string> shown = ListLines(*form.ListBox1);
        // A snapshot of every stored link, compared after the failed delete to show nothing
        // changed.
        const auto stored = fx->Query("SELECT * FROM LINKS ORDER BY ID");
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open((fx->SettingsFolder() + "dovra.db").c_str(), &other), SQLITE_OK);
        const ModalRun run = Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QString::fromUtf8("łódź"), true, true});
            const std::vector<std::string> hits = ListLines(*d.ListBox1);
            QCOMPARE(hits.size(), std::size_t(4));
            if (fault == "locked")
                QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
            else
                fx->MakeCatalogueReadOnly();
            d.ListBox1->SetSelectedRows({0, 1, 2, 3});
            fx->boxes.Script(BoxAnswer::Button(platform::IdYes));
            d.Usuwybranelinkizkatalogu1->trigger();
            // Releases the lock once the command has run; in the read-only case there is no
            // transaction, and the failing call is ignored.
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);

            const auto asked = fx->boxes.TakeAsked();
            QCOMPARE(asked.size(), std::size_t(2));  // the question, then the store's one message
            QCOMPARE(asked[1].kind, BoxKind::ShowMessage);
            QCOMPARE(asked[1].text, message);
            QCOMPARE(fx->Query("SELECT * FROM LINKS ORDER BY ID"), stored);
            QCOMPARE(ListLines(*d.ListBox1), hits);
            QVERIFY(!d.LinksDeleted);
            QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
        });
        sqlite3_close(other);
        QVERIFY(run.opened && !run.leftOpen);
        // The main window's list is line for line as before, since nothing was deleted.
        QCOMPARE(ListLines(*form.ListBox1), shown);
        QVERIFY(!form.Busy);
    }

    // A new search shows new hits: a range taken with Shift starts from the
    // first of them, not from where the hits of the search before were
    // clicked, also when the mouse moves a little during the Shift+click.
    void rangesInNewHitsStartFromTheFirst()
    {
        // Adds h1 to h120 to Inne, so one search lists 120 hits and a narrower one 32.
        fx->AddLinks(other, 120, "h");
        TForm1& form = StartOn(0);
        const ModalRun run = Catalogue(form, [&](TForm9& d) {
            LineListBox& hits = *d.ListBox1;
            SearchIn(d, {QStringLiteral("http://h")});
            QCOMPARE(hits.Count(), 120);
            // Clicking row 3 and paging down three times moves the focus well away from the top of
            // these hits.
            QTest::mouseClick(hits.viewport(), Qt::LeftButton, {}, hits.RowRect(3).center());
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(&hits, Qt::Key_PageDown);

            // One, ten and twenty-one links: 32 hits.
            SearchIn(d, {QStringLiteral("http://h1")});  // h1, h10 to h19, h100 to h120
            QCOMPARE(hits.Count(), 32);
            // The range runs from row 0 to row 8, so the new search started the anchor at the
            // first hit.
            ShiftClickMoving(hits, hits.RowRect(8).center());
            QCOMPARE(SelectedRows(hits), RowsFromTo(0, 8));
            // Shift+End extends the same range to the last hit, keeping row 0 as its start.
            QTest::keyClick(&hits, Qt::Key_End, Qt::ShiftModifier);
            QCOMPARE(SelectedRows(hits).size(), std::size_t(32));
            QCOMPARE(SelectedRows(hits).front(), 0);
            QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
        });
        QVERIFY(run.opened && !run.leftOpen);
    }

    // All links, then a category, then a delete in the search: all links
    // chosen again leave out the deleted ones.
    void allLinksAfterADeleteInTheSearchAreTheStoredOnes()
    {
        TForm1& form = StartOn(0);
        // The last row of the category list is "Wszystkie", which lists every stored link: eight
        // here.
        const int all = form.ListBox2->Count() - 1;
        ChooseCategory(form, all);
        const int before = form.ListBox1->Count();
        QCOMPARE(before, StoredCount());
        ChooseCategory(form, 1);
        const ModalRun run = Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QString::fromUtf8("stół"), true, true});
            d.ListBox1->SetSelectedRows({0});
            fx->boxes.Script(BoxAnswer::Button(platform::IdYes));
            d.Usuwybranelinkizkatalogu1->trigger();
            fx->boxes.TakeAsked();
            QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
        });
        QVERIFY(run.opened && !run.leftOpen);
        QCOMPARE(StoredCount(), before - 1);
        // Choosing "Wszystkie" again reloads from the file, giving seven rows with no stół.
        ChooseCategory(form, all);
        QCOMPARE(form.ListBox1->Count(), before - 1);
        QCOMPARE(StoredCount("ID = " + std::to_string(stolId)), 0);
        for (const std::string& line : ListLines(*form.ListBox1))
            QVERIFY(StrToInt(GetTagValue(line, "<i>")) != stolId);
    }

    void deletingTheFocusedLinkLeavesTheFirstRowChosen()
    {
        TForm1& form = StartOn(2);  // "Inne": http://x, abc, stół
        // The focused link stół is the one deleted, so the reloaded list can no longer keep it
        // chosen.
        SelectLinkRows(form, {2}, 2);
        Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QString::fromUtf8("stół"), true, true});
            QCOMPARE(RowLinks(*d.ListBox1), (Strings{"stół", "http://x"}));
            d.ListBox1->SetSelectedRows({0});
            fx->boxes.Script(BoxAnswer::Button(platform::IdYes));
            d.Usuwybranelinkizkatalogu1->trigger();
            fx->boxes.TakeAsked();
            // Deleting every hit leaves "Przejdź do kategorii" enabled; it then asks.
            d.ListBox1->SetSelectedRows({0});
            fx->boxes.Script(BoxAnswer::Button(platform::IdYes));
            d.Usuwybranelinkizkatalogu1->trigger();
            fx->boxes.TakeAsked();
            QCOMPARE(d.ListBox1->Count(), 0);
            QVERIFY(d.BitBtn1->isEnabled());
            QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
            // The click on an empty list asks exactly one box, since nothing is selected.
            QCOMPARE(fx->boxes.TakeAsked().size(), std::size_t(1));
            d.close();
        });
        QCOMPARE(StoredCount("ID = " + std::to_string(stolId)), 0);
        QCOMPARE(RowLinks(*form.ListBox1), Strings{"abc"});
        QCOMPARE(form.ListBox1->ItemIndex(), 0);
        QCOMPARE(SelectedRows(*form.ListBox1), std::vector<int>{0});
    }

    void aDeletionThenGoingToAHitKeepsTheFoundLink()
    {
        TForm1& form = StartOn(2);
        Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QString()});
            d.ListBox1->SetSelectedRows(RowsOf(*d.ListBox1, {"abc"}));
            fx->boxes.Script(BoxAnswer::Button(platform::IdYes));
            d.Usuwybranelinkizkatalogu1->trigger();
            fx->boxes.TakeAsked();
            // The go is made after a delete, to check the found link is still reached by its own
            // row.
            d.ListBox1->SetSelectedRows(RowsOf(*d.ListBox1, {"Łódź"}));
            QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        });
        // The window switches to Miasta with Łódź as the only selected and focused row.
        QCOMPARE(form.SelectedCategoryId(), cities);
        QCOMPARE(LinkOfRow(*form.ListBox1, form.ListBox1->ItemIndex()), std::string("Łódź"));
        QCOMPARE(SelectedRows(*form.ListBox1), std::vector<int>{form.ListBox1->ItemIndex()});
    }

    void worksUnderWszystkie()
    {
        // No category is chosen at first; then "Wszystkie", the last row, is chosen.
        TForm1& form = StartOn(-1);
        ChooseCategory(form, form.ListBox2->Count() - 1);
        QVERIFY(form.Szukaj1->isEnabled() && form.ToolButton29->isEnabled());
        // The search among the shown links is off under "Wszystkie", while the catalogue search is
        // on.
        QVERIFY(!form.Szukajlinkuwkategorii1->isEnabled());
        const ModalRun run = RunModal<TForm9>([&form] { form.ToolButton29->trigger(); },
                                              [](TForm9& d) { QTest::mouseClick(d.BitBtn2, Qt::LeftButton); });
        QVERIFY(run.opened && !run.leftOpen);
    }

    void drawsThreeColumns()
    {
        fx->AddLink(0, "ed2k://|file|a|1|", "");
        TForm1& form = StartOn(1);
        Catalogue(form, [&](TForm9& d) {
            SearchIn(d, {QStringLiteral("ed2k")});
            SearchIn(d, {QString::fromUtf8("ed2k")});
            // No row is selected, so the first row is drawn with its own background.
            d.ListBox1->SetSelectedRows({});
            QCoreApplication::processEvents();
            const QImage image = d.ListBox1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The link's image starts at the category column's width minus 2.
            const int x = 2 + d.HeaderControl1->sectionSize(0) - 4;
            QImage expected(16, 16, QImage::Format_RGB32);
            expected.fill(QColor(249, 249, 243));  // the first row is a darker one
            QPainter painter(&expected);
            // The reference image is drawn from the window's own image list onto the same
            // background as the row.
            form.ImageList1.Draw(painter, 0, 0, 13);
            painter.end();
            // A 16 by 16 square one pixel below the top of the first row must match the reference
            // exactly.
            QCOMPARE(image.copy(x, 1, 16, 16), expected);
        });
    }
};

QTEST_MAIN(CatalogueSearchTest)
#include "CatalogueSearchTest.moc"
