// Links from the clipboard, from files and from the clipboard monitor: the
// filter, the last import, the add-links dialog and what it stores, the busy
// flag, the monitor's switches and the text-file rule, checked against the
// dialog shown, the lists, the boxes asked and the rows of the catalogue file.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/TextFile.h"
#include "platform/testing/TestClipboard.h"
#include "store/Funcs.h"
#include "tests/window/WindowFixture.h"
#include "window/dialogs/AddLinksDialog.h"
#include "window/widgets/CheckListBox.h"

using platform::BoxAnswer;
using platform::BoxKind;
using Strings = std::vector<std::string>;

namespace {

// What the dialog offered when it opened.
struct Offer {
    // Candidates in the order the check list shows them; checked[i] is the check state of
    // candidates[i].
    Strings candidates;
    std::vector<bool> checked;
    Strings comboNames;  // UTF-8
    // Stays -1 until ReadOffer fills it; QComboBox::currentIndex also gives -1 when no row is
    // current.
    int comboIndex = -1;
};

// Walks the check list row by row, pairing each candidate with its check state, then copies every
// combo entry as UTF-8 and the combo's current row. Called before any action on the dialog, it
// records what the dialog opened with.
Offer ReadOffer(TForm2& dialog)
{
    Offer offer;
    for (int row = 0; row < dialog.CheckListBox1->Count(); ++row) {
        offer.candidates.push_back(dialog.CheckListBox1->Item(row));
        offer.checked.push_back(dialog.CheckListBox1->GetChecked(row));
    }
    for (int row = 0; row < dialog.ComboBox1->count(); ++row)
        offer.comboNames.push_back(dialog.ComboBox1->itemText(row).toStdString());
    offer.comboIndex = dialog.ComboBox1->currentIndex();
    return offer;
}

// Binary mode writes the bytes with no newline translation, so CR LF pairs, a byte order mark or a
// lone Windows-1250 line reach the file as given. The temporary stream is closed at the end of the
// statement, so the file is complete when the caller goes on.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

// Each private slot is a Qt Test function; init and cleanup run around every one of them, so each
// check starts from a fresh fixture with the same three links in two categories.
class ImportTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fx;
    // Points at the clipboard handed to the form in StartOn. The form takes ownership through the
    // moved unique_ptr, so the pointer is set again at every StartOn and is used only while that
    // form lives.
    platform::TestClipboard* clip = nullptr;
    // Category ids from AddCategory in init, used in the CAT_ID conditions of the queries and in
    // fixture calls that add links.
    int dom = 0, praca = 0;

    // Starts the window with a test clipboard on the category row given
    // (-1: none chosen).
    TForm1& StartOn(int categoryRow)
    {
        TForm1& form = fx->Start();
        auto clipboard = std::make_unique<platform::TestClipboard>();
        // Taken before the move, because after std::move the unique_ptr is empty and the form owns
        // the clipboard.
        clip = clipboard.get();
        form.SetClipboard(std::move(clipboard));
        ChooseCategory(form, categoryRow);
        return form;
    }

    // Runs command; when the add-links dialog opens, its offer is read and
    // act gets it. Answers whether the dialog opened.
    static bool RunImport(const std::function<void()>& command, const std::function<void(TForm2&)>& act = {},
                          Offer* offer = nullptr)
    {
        // The offer is read before act runs, so it holds the check states and combo row the dialog
        // opened with rather than the ones act sets. The command's result is only whether the
        // dialog opened.
        const ModalRun run = RunModal<TForm2>(command, [&](TForm2& dialog) {
            if (offer)
                *offer = ReadOffer(dialog);
            if (act)
                act(dialog);
        });
        return run.opened;
    }

    // Returns an action that picks the combo row and clicks BitBtn2, the "Dodaj linki" button, so
    // the checked candidates go to that row's category. In the combo, row 1 is Dom and row 2 is
    // Praca.
    static std::function<void(TForm2&)> AddTo(int comboRow)
    {
        return [comboRow](TForm2& dialog) {
            dialog.ComboBox1->setCurrentIndex(comboRow);
            QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
        };
    }

    // Clicks BitBtn1, the "Anuluj" button; howTheDialogIsLeft checks that this stores nothing.
    static std::function<void(TForm2&)> Cancel()
    {
        return [](TForm2& dialog) { QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton); };
    }

    // The stored link texts of a category in position order.
    Strings StoredLinks(int catId)
    {
        // ID breaks ties between rows with equal POS, so the order is the same on every run.
        Strings links;
        for (const auto& row :
             fx->Query("SELECT LINK FROM LINKS WHERE CAT_ID = " + std::to_string(catId) + " ORDER BY POS, ID"))
            links.push_back(row[0]);
        return links;
    }

    // Counts the links of every category. The single result row's first cell is parsed as an
    // integer; after init it is 3.
    int LinkCount() { return std::stoi(fx->Query("SELECT COUNT(*) FROM LINKS").front().front()); }

private slots:
    void init()
    {
        // A fresh fixture for every test function, so a link stored by one check never shows in
        // another.
        fx = std::make_unique<WindowFixture>();
        dom = fx->AddCategory("Dom");
        praca = fx->AddCategory("Praca");
        // Dom gets two described links at positions 1 and 2 (see the query in
        // addsTheCheckedCandidatesAfterTheLargestPosition); Praca gets one with an empty
        // description. Several checks count on these three rows.
        fx->AddLink(dom, "http://d1.pl", "Pierwszy");
        fx->AddLink(dom, "http://d2.pl", "Drugi");
        fx->AddLink(praca, "http://p1.pl", "");
    }
    void cleanup() { EndFixture(fx); }

    // ---- the filter

    void offersTheLinesThatLookLikeLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("blanks, empty, ftp, capitals, parenthesis, ed2k")
            << "  http://a.pl\n\nftp://b.pl\nWWW.c.pl\n(www.d.pl\ned2k://e"
            << QStringList{"http://a.pl", "(www.d.pl", "ed2k://e"};
        // A lone CR ends a line just as LF does; the final LF leaves no empty candidate behind.
        QTest::newRow("CR and LF split lines") << "http://a\rhttp://b\n" << QStringList{"http://a", "http://b"};
        // CR LF ends a line with no CR left over. Trailing blanks are kept while leading ones are
        // trimmed, and both copies of a repeated line are offered.
        QTest::newRow("repeats and trailing blanks stay") << "http://a.pl  \r\nhttp://a.pl  \r\n"
                                                          << QStringList{"http://a.pl  ", "http://a.pl  "};
        // A tab and byte 0x01 at the start are trimmed along with the blank.
        QTest::newRow("tabs and control bytes are trimmed") << "\t\x01 www.t.pl" << QStringList{"www.t.pl"};
        // "xwww" has www at offset 1 and is taken; "xxwww" has it at offset 2 and is not.
        QTest::newRow("www at the second character only") << "xwww.a.pl\nxxwww.b.pl" << QStringList{"xwww.a.pl"};
        QTest::newRow("a blank-only line goes") << "   \nhttps://x.pl" << QStringList{"https://x.pl"};
        // A line of just the three letters www is enough: nothing has to follow the prefix.
        QTest::newRow("a short line") << "www" << QStringList{"www"};
    }

    // Every candidate starts checked, LastImport holds the candidates even though the dialog was
    // cancelled, and Busy is clear once the dialog is gone.
    void offersTheLinesThatLookLikeLinks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        TForm1& form = StartOn(1);
        clip->Hold(text);
        Offer offer;
        // The click handler is called directly here; other checks go through the QAction so that
        // its connection is exercised too.
        QVERIFY(RunImport([&] { form.Dodajlinkzeschowka1Click(); }, Cancel(), &offer));
        Strings wanted;
        for (const QString& line : expected)
            wanted.push_back(line.toStdString());
        QCOMPARE(offer.candidates, wanted);
        QCOMPARE(offer.checked, std::vector<bool>(wanted.size(), true));
        QCOMPARE(form.LastImport, wanted);
        QVERIFY(!form.Busy);
    }

    void aSourceWithoutLinksShowsNothing()
    {
        TForm1& form = StartOn(1);
        // A value set by hand beforehand shows whether a source with no link lines clears
        // LastImport or leaves it alone.
        form.LastImport = {"http://old.pl"};
        clip->Hold("ftp://a.pl\nWWW.b.pl\n");
        // The clipboard holds only an ftp link and a capital WWW line, which the filter rejects,
        // so no dialog opens.
        QVERIFY(!RunImport([&] { form.Dodajlinkzeschowka1Click(); }));
        QCOMPARE(form.LastImport, Strings{"http://old.pl"});
        QVERIFY(!form.Busy);
    }

    // ---- the monitor's tick

    void tickEndsEarly_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("reads");
        // The reads column is how often the test clipboard was read. Holding nothing counts as no
        // text, so the tick ends before any read.
        QTest::newRow("no text") << "none" << false << 0;
        // A tick while Busy is set ends before it touches the clipboard at all.
        QTest::newRow("busy: the clipboard is not even read") << "links" << true << 0;
        // Empty text and a failed read are each read once, then the tick ends with no dialog and
        // no message box.
        QTest::newRow("empty text") << "empty" << false << 1;
        QTest::newRow("a read failure ends the tick with no box") << "fails" << false << 1;
    }

    void tickEndsEarly()
    {
        QFETCH(QString, clipboard);
        QFETCH(bool, busy);
        QFETCH(int, reads);
        TForm1& form = StartOn(1);
        if (clipboard == "links")
            clip->Hold("http://a.pl");
        else if (clipboard == "empty")
            clip->Hold("");
        else if (clipboard == "fails")
            clip->FailReads();
        // Set by hand to stand for an open dialog.
        form.Busy = busy;
        QVERIFY(!RunImport([&] { form.Timer1->Tick(); }));
        QCOMPARE(clip->Reads(), reads);
        // The tick neither sets nor clears Busy when it ends early.
        QCOMPARE(form.Busy, busy);
        // Nothing was offered, so the LastImport of a fresh form stays empty.
        QVERIFY(form.LastImport.empty());
        // A failing read shows nothing; the next tick tries again.
        if (clipboard == "fails") {
            // Holding new text is a change, so the next tick reads and offers it even after the
            // failure.
            clip->Hold("http://a.pl");
            QVERIFY(RunImport([&] { form.Timer1->Tick(); }, Cancel()));
        }
    }

    // Each change of the clipboard is read once, however many ticks come;
    // a read that failed is not tried again until the clipboard changes.
    void eachChangeIsReadOnce_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("a text without links") << "plain";
        QTest::newRow("links, offered and cancelled") << "links";
        QTest::newRow("a read that fails") << "fails";
    }

    void eachChangeIsReadOnce()
    {
        QFETCH(QString, held);
        TForm1& form = StartOn(1);
        if (held == "fails")
            clip->FailReads();
        else
            clip->Hold(held == "links" ? QStringLiteral("http://a.pl") : QStringLiteral("zwykły tekst"));
        // Only the link case opens a dialog on the first tick; plain text and a failed read end
        // quietly.
        QCOMPARE(RunImport([&] { form.Timer1->Tick(); }, Cancel()), held == "links");
        // Three more ticks with an unchanged clipboard open nothing.
        for (int tick = 0; tick < 3; ++tick)
            QVERIFY(!RunImport([&] { form.Timer1->Tick(); }));
        // All four ticks together read the clipboard once.
        QCOMPARE(clip->Reads(), 1);
        // A new Hold is a change: the next tick reads it, making two reads, and offers its link.
        clip->Hold("http://b.pl");
        QVERIFY(RunImport([&] { form.Timer1->Tick(); }, Cancel()));
        QCOMPARE(clip->Reads(), 2);
    }

    // An owner that never answers: a tick never waits for it, the command
    // waits once; its change is read once; a link copied once it has gone
    // is offered.
    void aMuteOwnerIsWaitedForOnce()
    {
        TForm1& form = StartOn(1);
        clip->HoldMute();
        // Ticks while the owner stays silent open nothing.
        for (int tick = 0; tick < 3; ++tick)
            QVERIFY(!RunImport([&] { form.Timer1->Tick(); }));
        // No tick waited for the mute owner.
        QCOMPARE(clip->Waits(), 0);
        // The command is run twice through its QAction.
        for (int command = 0; command < 2; ++command)
            QVERIFY(!RunImport([&] { form.Dodajlinkzeschowka1->trigger(); }));
        // The two commands waited once between them, and the clipboard was read once in all.
        QCOMPARE(clip->Waits(), 1);
        QCOMPARE(clip->Reads(), 1);
        // Busy is clear after the waits, so later ticks are not blocked.
        QVERIFY(!form.Busy);
        clip->Hold("http://po.pl");
        // A link copied after the mute owner has gone is offered at the next tick.
        QVERIFY(RunImport([&] { form.Timer1->Tick(); }, Cancel()));
    }

    // While the monitor is on, a change is read as it comes, so that its
    // links are offered at the next tick; while it is off, only when asked.
    void theMonitorReadsAChangeAsItComes()
    {
        TForm1& form = StartOn(1);
        // With the monitor on, a Hold is read at once, with no tick: Reads goes to 1.
        form.SwitchMonitor(true);
        clip->Hold("http://a.pl");
        QCOMPARE(clip->Reads(), 1);
        // With the monitor off, a Hold is not read, so Reads stays at 1.
        form.SwitchMonitor(false);
        clip->Hold("http://b.pl");
        QCOMPARE(clip->Reads(), 1);
        // Calling Timer1Timer directly reads the change (Reads 2) and offers b.
        QVERIFY(RunImport([&] { form.Timer1Timer(); }, Cancel()));
        QCOMPARE(clip->Reads(), 2);
    }

    void aFailingClipboardImportsNoLines()
    {
        TForm1& form = StartOn(1);
        clip->FailReads();
        // A failed read through the QAction opens no dialog.
        QVERIFY(!RunImport([&] { form.Dodajlinkzeschowka1->trigger(); }));
        // LastImport is set after the first run, so the check below covers the ToolButton2 path: a
        // failed read counts as no lines and leaves LastImport alone instead of clearing it.
        form.LastImport = {"http://a.pl"};
        QVERIFY(!RunImport([&] { form.ToolButton2->trigger(); }));
        QCOMPARE(form.LastImport, Strings{"http://a.pl"});
        QVERIFY(!form.Busy);
    }

    void theCommandNeedsText()
    {
        TForm1& form = StartOn(1);
        // The clipboard holds no text format, so the command ends before reading: zero reads.
        clip->HoldNoText();
        QVERIFY(!RunImport([&] { form.Dodajlinkzeschowka1Click(); }));
        QCOMPARE(clip->Reads(), 0);
    }

    // ---- the last import

    void theSameClipboardIsOfferedOnce_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("after a cancel") << false;
        QTest::newRow("after adding") << true;
    }

    void theSameClipboardIsOfferedOnce()
    {
        QFETCH(bool, confirm);
        TForm1& form = StartOn(1);
        clip->Hold("http://a.pl\nhttp://b.pl");
        // Cancelling and adding both leave LastImport as [a, b].
        QVERIFY(RunImport([&] { form.Timer1Timer(); }, confirm ? AddTo(1) : Cancel()));
        // The same text is offered neither by a tick nor by the command.
        QVERIFY(!RunImport([&] { form.Timer1Timer(); }));
        QVERIFY(!RunImport([&] { form.Dodajlinkzeschowka1Click(); }));
        // One line differs, so the text no longer equals LastImport and the tick offers again.
        clip->Hold("http://a.pl\nhttp://c.pl");
        QVERIFY(RunImport([&] { form.Timer1Timer(); }, Cancel()));
    }

    void aFileImportCountsAsOffered()
    {
        TForm1& form = StartOn(1);
        const std::string path = fx->Root() + "links.txt";
        // The file has CR LF endings and the clipboard below has LF endings plus a trailing LF;
        // both give the same two lines.
        WriteFile(path, "http://a.pl\r\nhttp://b.pl\r\n");
        // Queues the path the open-file box will answer with.
        fx->boxes.Script(BoxAnswer::Path(QString::fromStdString(path)));
        QVERIFY(RunImport([&] { form.Dodajlinkizpliku1Click(); }, Cancel()));
        // Collects the boxes asked so far; the later file import asks again.
        fx->boxes.TakeAsked();
        clip->Hold("http://a.pl\nhttp://b.pl\n");
        // The clipboard's lines equal what the file import offered, so the tick shows nothing.
        QVERIFY(!RunImport([&] { form.Timer1Timer(); }));
        // A file is offered even when it equals the last import.
        fx->boxes.Script(BoxAnswer::Path(QString::fromStdString(path)));
        QVERIFY(RunImport([&] { form.Dodajlinkizpliku1Click(); }, Cancel()));
        fx->boxes.TakeAsked();
    }

    void theProgramsOwnCopyIsNotOffered()
    {
        // Three more Dom rows, at list rows 2 to 4: an ftp link the filter rejects, text that is
        // no link, and a www link with leading blanks the filter trims.
        fx->AddLink(dom, "ftp://d3.pl", "");
        fx->AddLink(dom, "-rf /tmp/nic", "");
        fx->AddLink(dom, "  www.d5.pl", "");
        TForm1& form = StartOn(1);
        SelectLinkRows(form, {0, 1}, 0);
        form.Kopiujlinkdoschowka1Click();
        // Copied links are joined with LF and have no LF after the last one.
        QCOMPARE(clip->Text(), QStringLiteral("http://d1.pl\nhttp://d2.pl"));
        // The program's own copy is not offered back.
        QVERIFY(!RunImport([&] { form.Timer1Timer(); }));

        // Copied links the monitor would not take, or would take trimmed,
        // leave nothing to offer either.
        SelectLinkRows(form, {0, 1, 2, 3, 4}, 0);
        form.Kopiujlinkdoschowka1Click();
        QCOMPARE(clip->Text(), QStringLiteral("http://d1.pl\nhttp://d2.pl\nftp://d3.pl\n-rf /tmp/nic\n  www.d5.pl"));
        QVERIFY(!RunImport([&] { form.Timer1Timer(); }));
        // LastImport holds the copy as the filter would take it: the ftp and "-rf" lines are
        // dropped and the leading blanks of d5 are trimmed.
        QCOMPARE(form.LastImport, (Strings{"http://d1.pl", "http://d2.pl", "www.d5.pl"}));
        // Rows 2 and 3 are the ftp link and the "-rf" line, which leave the filter with nothing,
        // so there is nothing to offer.
        SelectLinkRows(form, {2, 3}, 2);
        form.Kopiujlinkdoschowka1Click();
        QVERIFY(!RunImport([&] { form.Timer1Timer(); }));

        // A text another program copies after it is offered.
        clip->Hold(QStringLiteral("http://d1.pl\nhttp://inny.pl"));
        Offer offer;
        QVERIFY(RunImport([&] { form.Timer1Timer(); }, Cancel(), &offer));
        QCOMPARE(offer.candidates, (Strings{"http://d1.pl", "http://inny.pl"}));
    }

    // What a file import did makes nothing on the clipboard new: its text,
    // offered once, is not offered again, also when another owner (a
    // clipboard manager) takes the same text over; other links are.
    void aFileImportMakesNothingOnTheClipboardNew()
    {
        TForm1& form = StartOn(1);
        clip->Hold("http://a.pl\nhttp://b.pl");
        // LastImport is [a, b] after this cancelled offer.
        QVERIFY(RunImport([&] { form.Timer1Timer(); }, Cancel()));
        const std::string path = fx->Root() + "links.txt";
        WriteFile(path, "http://plik.pl\r\n");
        fx->boxes.Script(BoxAnswer::Path(QString::fromStdString(path)));
        // The file offers plik.pl; after the cancel the clipboard's a and b still must not count
        // as new.
        QVERIFY(RunImport([&] { form.Dodajlinkizpliku1Click(); }, Cancel()));
        fx->boxes.TakeAsked();
        // The clipboard has not changed since the file import, and nothing is offered.
        QVERIFY(!RunImport([&] { form.Timer1Timer(); }));
        // The same text held again, as another owner would, is still not offered.
        clip->Hold("http://a.pl\nhttp://b.pl");
        QVERIFY(!RunImport([&] { form.Timer1Timer(); }));
        // A different link is offered.
        clip->Hold("http://c.pl");
        QVERIFY(RunImport([&] { form.Timer1Timer(); }, Cancel()));
    }

    // Descriptions the program copied are not offered back, also when they
    // look like links.
    void theProgramsOwnDescriptionsAreNotOffered()
    {
        // The descriptions themselves look like links, and the link texts are plain words.
        fx->AddLink(dom, "d3", "http://opis.pl");
        fx->AddLink(dom, "d4", "ed2k://|file|opis|");
        TForm1& form = StartOn(1);
        // Rows 1, 2 and 3 are d2 and the two links added above.
        SelectLinkRows(form, {1, 2, 3}, 1);
        form.Kpiujzaznaczoneopisydoschowka1Click();
        // Each copied description is followed by LF, the last one too, unlike the copied links.
        QCOMPARE(clip->Text(), QStringLiteral("Drugi\nhttp://opis.pl\ned2k://|file|opis|\n"));
        QVERIFY(!RunImport([&] { form.Timer1Timer(); }));
    }

    void aClipboardWithoutLinksKeepsTheLastImport()
    {
        TForm1& form = StartOn(1);
        clip->Hold("http://a.pl");
        QVERIFY(RunImport([&] { form.Timer1Timer(); }, Cancel()));
        clip->Hold("zwykły tekst");
        // Plain text opens no dialog.
        QVERIFY(!RunImport([&] { form.Timer1Timer(); }));
        // LastImport keeps a, so copying a.pl again below is not offered.
        QCOMPARE(form.LastImport, Strings{"http://a.pl"});
        clip->Hold("http://a.pl");
        QVERIFY(!RunImport([&] { form.Timer1Timer(); }));
    }

    // ---- the dialog

    void looksAsDesigned()
    {
        TForm1& form = StartOn(1);
        clip->Hold("http://a.pl");
        QVERIFY(RunImport(
            [&] { form.Timer1Timer(); },
            [](TForm2& dialog) {
                QCOMPARE(dialog.windowTitle(), QStringLiteral("Dodaj linki"));
                QCOMPARE(dialog.size(), QSize(569, 361));
                QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
                QCOMPARE(dialog.Label1->text(), QStringLiteral("Do ktaegorii : "));
                QCOMPARE(dialog.BitBtn1->text(), QStringLiteral("Anuluj"));
                QCOMPARE(dialog.BitBtn2->text(), QStringLiteral("Dodaj linki"));
                QCOMPARE(dialog.CheckListBox1->geometry(), QRect(16, 16, 537, 305));
                QCOMPARE(dialog.BitBtn1->geometry(), QRect(16, 328, 89, 25));
                QCOMPARE(dialog.BitBtn2->geometry(), QRect(447, 328, 106, 25));
                QCOMPARE(dialog.ComboBox1->pos(), QPoint(200, 329));
                QCOMPARE(dialog.ComboBox1->width(), 241);
                // Focus starts on the add button, so Enter adds at once.
                QCOMPARE(QApplication::focusWidget(), dialog.BitBtn2);
                QVERIFY(!dialog.BitBtn1->icon().isNull() && !dialog.BitBtn2->icon().isNull());
                QCOMPARE(dialog.parentWidget(), nullptr);  // the application's, centred on the screen
                // The offset between the frame's centre and the centre of the screen's available
                // area; up to 4 pixels in sum is accepted, and a failure prints the offset.
                const QPoint offCentre =
                    dialog.frameGeometry().center() - dialog.screen()->availableGeometry().center();
                QVERIFY2(offCentre.manhattanLength() <= 4,
                         qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
                // Tab order: the add button, the check list, the combo, "Anuluj".
                for (QWidget* next : std::vector<QWidget*>{dialog.CheckListBox1, dialog.ComboBox1, dialog.BitBtn1}) {
                    // Each Tab press goes from whatever has focus to the next widget in the order
                    // listed.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    QCOMPARE(QApplication::focusWidget(), next);
                }
                // Anchors: the list grows, the bottom row follows the bottom edge.
                dialog.resize(669, 411);
                // Growing the dialog by 100 by 50 widens the list from 537 to 637 and heightens it
                // from 305 to 355, while the add button keeps x 447 and moves from y 328 to 378:
                // it follows the bottom edge only.
                QCOMPARE(dialog.CheckListBox1->geometry(), QRect(16, 16, 637, 355));
                QCOMPARE(dialog.BitBtn2->geometry(), QRect(447, 378, 106, 25));
                // Closing with "Anuluj" ends the modal run, so RunImport returns.
                QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
            }));
    }

    void theComboStartsOnTheSelectedCategory_data()
    {
        QTest::addColumn<int>("categoryRow");
        QTest::addColumn<int>("comboIndex");
        // The combo lists only the three real categories. The category rows map one to one, and
        // "Wszystkie" (row 3) and no chosen row both start the combo on row 0.
        QTest::newRow("Bez kategorii") << 0 << 0;
        QTest::newRow("Dom") << 1 << 1;
        QTest::newRow("Praca") << 2 << 2;
        QTest::newRow("Wszystkie") << 3 << 0;
        QTest::newRow("no row") << -1 << 0;
    }

    void theComboStartsOnTheSelectedCategory()
    {
        QFETCH(int, categoryRow);
        QFETCH(int, comboIndex);
        // The form starts on row 0 and the selection is then cleared, so the -1 row really leaves
        // no category chosen.
        TForm1& form = StartOn(0);
        form.ListBox2->clearSelection();
        ChooseCategory(form, categoryRow);
        // The link list as shown before the dialog, to compare after the cancel.
        const Strings linksBefore = ListLines(*form.ListBox1);
        clip->Hold("http://a.pl");
        Offer offer;
        QVERIFY(RunImport([&] { form.Timer1Timer(); }, Cancel(), &offer));
        QCOMPARE(offer.comboNames, (Strings{"Bez kategorii", "Dom", "Praca"}));
        QCOMPARE(offer.comboIndex, comboIndex);
        // A cancel leaves both lists as they were.
        QCOMPARE(form.ListBox2->ItemIndex(), categoryRow);
        QCOMPARE(ListLines(*form.ListBox1), linksBefore);
    }

    void addsTheCheckedCandidatesAfterTheLargestPosition_data()
    {
        QTest::addColumn<int>("ustPoz");
        QTest::addColumn<int>("selectedRow");
        // The UstPoz column sets which link is selected after the import: with 0 the first of the
        // five rows, with 1 the last, row 4.
        QTest::newRow("UstPoz 0: the first link") << 0 << 0;
        QTest::newRow("UstPoz 1: the last link") << 1 << 4;
    }

    void addsTheCheckedCandidatesAfterTheLargestPosition()
    {
        QFETCH(int, ustPoz);
        QFETCH(int, selectedRow);
        // On "Wszystkie" the dialog still opens from the timer.
        TForm1& form = StartOn(3);  // "Wszystkie": the link commands are off
        // The column value is narrowed to the field's type.
        form.UstPoz = static_cast<signed char>(ustPoz);
        // Four candidates, with n1 twice; the dialog below unchecks row 1, skip.pl.
        clip->Hold("http://n1.pl\nhttp://skip.pl\nwww.n2.pl\nhttp://n1.pl");
        QVERIFY(RunImport([&] { form.Timer1Timer(); },
                          [](TForm2& dialog) {
                              dialog.CheckListBox1->SetChecked(1, false);
                              dialog.ComboBox1->setCurrentIndex(1);
                              QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
                          }));
        // After d1 and d2 come n1, n2 and n1 again: the duplicate is stored and the unchecked line
        // is not.
        QCOMPARE(StoredLinks(dom),
                 (Strings{"http://d1.pl", "http://d2.pl", "http://n1.pl", "www.n2.pl", "http://n1.pl"}));
        // Positions go on from the largest, 2, to 3, 4 and 5, and the new rows have empty
        // descriptions.
        QCOMPARE(fx->Query("SELECT POS, DESCR FROM LINKS WHERE CAT_ID = " + std::to_string(dom) + " ORDER BY POS"),
                 (WindowFixture::Rows{{"1", "Pierwszy"}, {"2", "Drugi"}, {"3", ""}, {"4", ""}, {"5", ""}}));
        // The category list moves to Dom, the target, with that one row selected.
        QCOMPARE(form.ListBox2->ItemIndex(), 1);
        QCOMPARE(SelectedRows(*form.ListBox2), std::vector<int>{1});
        QCOMPARE(form.ListBox1->Count(), 5);
        QCOMPARE(form.ListBox1->ItemIndex(), selectedRow);
        // ToolButton1 stays off as it was under "Wszystkie", though Dom is now shown.
        QVERIFY(!form.ToolButton1->isEnabled());  // the enabling stays as it was
        QVERIFY(!form.Busy);
        // All links shown again, after the import left them for a category:
        // the added links are among them.
        ChooseCategory(form, 3);
        QCOMPARE(form.ListBox1->Count(), LinkCount());
        QCOMPARE(form.ListBox1->Count(), 6);
    }

    // The check list takes one row at a time: keys with Shift move the
    // focus from the row Tab brought it to, the first, and select no range.
    void shiftKeysInTheCheckListMoveFromItsFirstRow()
    {
        TForm1& form = StartOn(1);
        clip->Hold("http://a.pl\nhttp://b.pl\nhttp://c.pl\nhttp://d.pl");
        QVERIFY(RunImport([&] { form.Timer1Timer(); },
                          [](TForm2& dialog) {
                              CheckListBox* list = dialog.CheckListBox1;
                              // One Tab from the add button, where focus starts, reaches the list.
                              QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                              QCOMPARE(QApplication::focusWidget(), list);
                              // Shift+Down moves from row 0 to row 1 rather than extending a
                              // range.
                              QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
                              QCOMPARE(list->currentRow(), 1);
                              QTest::keyClick(list, Qt::Key_End, Qt::ShiftModifier);
                              QCOMPARE(list->currentRow(), 3);
                              // After Shift+End only row 3 is selected.
                              QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(3)});
                              // Space toggles only the current row 3, from checked to unchecked;
                              // rows 0 to 2 stay checked as they started.
                              QTest::keyClick(list, Qt::Key_Space);
                              QCOMPARE((std::vector<bool>{list->GetChecked(0), list->GetChecked(1), list->GetChecked(2),
                                                          list->GetChecked(3)}),
                                       (std::vector<bool>{true, true, true, false}));
                              QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
                          }));
    }

    void nothingCheckedStoresNothingYetReloads()
    {
        // Row 0 is "Bez kategorii", so the move to Praca below is a real change.
        TForm1& form = StartOn(0);
        clip->Hold("http://a.pl\nhttp://b.pl");
        QVERIFY(RunImport([&] { form.Timer1Timer(); },
                          [](TForm2& dialog) {
                              // The user unchecks one row with the mouse, the other with the space bar.
                              CheckListBox* list = dialog.CheckListBox1;
                              // The click lands 8 pixels in from the row's left edge, inside the
                              // check box area, at the row's vertical centre.
                              const QRect first = list->visualItemRect(list->item(0));
                              QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                                QPoint(first.left() + 8, first.center().y()));
                              QVERIFY(!list->GetChecked(0));
                              list->setFocus();
                              list->setCurrentRow(1);
                              QTest::keyClick(list, Qt::Key_Space);
                              QVERIFY(!list->GetChecked(1));
                              // Praca is chosen as the target, though nothing will be stored
                              // there.
                              dialog.ComboBox1->setCurrentIndex(2);
                              QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
                          }));
        // Still the three links from init.
        QCOMPARE(LinkCount(), 3);
        // The category list moves to Praca even with nothing stored.
        QCOMPARE(form.ListBox2->ItemIndex(), 2);
        // Praca shows only its one link.
        QCOMPARE(RowIds(*form.ListBox1).size(), std::size_t(1));
        // LastImport keeps both candidates though neither was stored.
        QCOMPARE(form.LastImport, (Strings{"http://a.pl", "http://b.pl"}));
    }

    void candidatesAreStoredByteForByte()
    {
        TForm1& form = StartOn(1);
        // Entities, tags, and Polish letters in the host and path: each line is stored as given,
        // with nothing unescaped.
        const QString text = QStringLiteral("http://a.pl/?x=1&amp;y=2\nhttp://b.pl/<b>\nhttp://c.pl</l><d>opis</d>\n"
                                            "http://ł.pl/ż");
        clip->Hold(text);
        QVERIFY(RunImport([&] { form.Timer1Timer(); }, AddTo(2)));
        QCOMPARE(StoredLinks(praca),
                 (Strings{"http://p1.pl", "http://a.pl/?x=1&amp;y=2", "http://b.pl/<b>", "http://c.pl</l><d>opis</d>",
                          Cp("http://ł.pl/ż")}));
        // Only the two Dom descriptions from init are non-empty, so the added links have empty
        // descriptions.
        QCOMPARE(fx->Query("SELECT COUNT(*) FROM LINKS WHERE DESCR <> ''"), (WindowFixture::Rows{{"2"}}));
    }

    void howTheDialogIsLeft_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stores");
        QTest::newRow("Enter in the check list") << "enter list" << true;
        QTest::newRow("Enter in the combo") << "enter combo" << true;
        QTest::newRow("Enter on the focused add button") << "enter add" << true;
        QTest::newRow("Enter on the focused cancel button") << "enter cancel" << false;
        QTest::newRow("Esc in the check list") << "esc list" << false;
        QTest::newRow("Esc in the combo") << "esc combo" << false;
        QTest::newRow("Anuluj") << "cancel" << false;
        QTest::newRow("the close box") << "close" << false;
    }

    void howTheDialogIsLeft()
    {
        QFETCH(QString, how);
        QFETCH(bool, stores);
        TForm1& form = StartOn(1);
        const Strings linksBefore = ListLines(*form.ListBox1);
        clip->Hold("http://a.pl");
        QVERIFY(RunImport([&] { form.Timer1Timer(); },
                          [how](TForm2& dialog) {
                              // The combo is set to Praca first, so a store shows in Praca and the
                              // category list moves to row 2.
                              dialog.ComboBox1->setCurrentIndex(2);
                              if (how == "enter list")
                                  QTest::keyClick(dialog.CheckListBox1, Qt::Key_Return);
                              else if (how == "enter combo")
                                  QTest::keyClick(dialog.ComboBox1, Qt::Key_Enter);
                              else if (how == "enter add")
                                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                              else if (how == "enter cancel")
                                  QTest::keyClick(dialog.BitBtn1, Qt::Key_Return);
                              else if (how == "esc list")
                                  QTest::keyClick(dialog.CheckListBox1, Qt::Key_Escape);
                              else if (how == "esc combo")
                                  QTest::keyClick(dialog.ComboBox1, Qt::Key_Escape);
                              else if (how == "cancel")
                                  QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
                              else if (how == "close")
                                  dialog.close();
                              // Whatever the key or button, the dialog is closed before RunImport
                              // returns.
                              QVERIFY(!dialog.isVisible());
                          }));
        QCOMPARE(StoredLinks(praca), stores ? (Strings{"http://p1.pl", "http://a.pl"}) : Strings{"http://p1.pl"});
        // The category list follows the target only when something was stored; otherwise it stays
        // on Dom, row 1.
        QCOMPARE(form.ListBox2->ItemIndex(), stores ? 2 : 1);
        if (!stores)
            QCOMPARE(ListLines(*form.ListBox1), linksBefore);
    }

    void drawsItsRows()
    {
        // Image k is filled with (k, 100, 200).
        platform::ImageList images;
        // Each image's red channel is its index, so the pixel sampled from a row tells which image
        // was drawn.
        for (int k = 0; k < 28; ++k) {
            QPixmap image(16, 16);
            image.fill(QColor(k, 100, 200));
            images.Add(image);
        }
        // The dialog is built on its own with no parent, outside any form.
        TForm2 dialog(nullptr, images, fx->boxes);
        // One candidate of each kind the rows below expect: ed2k, http, a www after a parenthesis,
        // and ftp.
        for (const char* candidate : {"ed2k://|file|a|", "http://a.pl", "(www.a.pl", "ftp://b.pl"})
            dialog.CheckListBox1->Append(candidate);
        dialog.SetCategories({CategoryLine(0, 0, "Bez kategorii", "Bez kategorii"), CategoryLine(4, 1, "Dom", "")});

        const struct {
            int row;
            bool selected;
            QColor background;
            int image;  // -1: none
        } rows[] = {
            {0, false, QColor(249, 249, 243), 13},  // $00F3F9F9, the darker twin
            {1, false, QColor(255, 255, 249), 7},   // $00F9FFFF
            {2, true, QColor(209, 228, 249), 7},    // $00F9E4D1, the selection's twin
            {3, true, QColor(215, 234, 255), -1},   // $00FFEAD7
        };
        for (const auto& r : rows) {
            // Filled red first, so any pixel the draw does not paint shows red and fails the
            // comparison.
            QImage image(200, 16, QImage::Format_RGB32);
            image.fill(Qt::red);
            QPainter painter(&image);
            dialog.CheckListBox1DrawItem(painter, QRect(0, 0, 200, 16), r.row, r.selected);
            painter.end();
            // x 195 samples the background near the row's right end; x 10 samples the image, or
            // the background when the row draws none.
            QCOMPARE(image.pixelColor(195, 8), r.background);
            QCOMPARE(image.pixelColor(10, 8), r.image >= 0 ? QColor(r.image, 100, 200) : r.background);
        }

        // The list draws each row's check box as it stands: a checked and an
        // unchecked box differ.
        dialog.CheckListBox1->SetChecked(1, true);
        dialog.CheckListBox1->SetChecked(2, true);
        dialog.show();
        // The dialog must be exposed before grab renders the list's real contents.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage list = dialog.CheckListBox1->viewport()->grab().toImage();
        const auto checkBlock = [&](int row) {
            const QRect rect = dialog.CheckListBox1->visualItemRect(dialog.CheckListBox1->item(row));
            // The 16 by 16 block at each row's top left is where the check box is drawn.
            return list.copy(rect.left(), rect.top(), 16, 16);
        };
        QVERIFY(checkBlock(1) != checkBlock(3));
        QCOMPARE(checkBlock(1), checkBlock(2));
        QCOMPARE(checkBlock(0), checkBlock(3));

        QImage image(200, 18, QImage::Format_RGB32);
        QPainter painter(&image);
        dialog.ComboBox1DrawItem(painter, QRect(0, 0, 200, 18), 1, false);
        painter.end();
        // Combo row 1 (Dom) draws an image with red 21 at x 10 and a background colour at x 195.
        QCOMPARE(image.pixelColor(10, 8), QColor(21, 100, 200));
        QCOMPARE(image.pixelColor(195, 8), QColor(255, 255, 249));
    }

    // ---- busy

    void nothingRunsTwiceWhileTheDialogIsOpen()
    {
        TForm1& form = StartOn(1);
        // The timer is on, so real ticks could arrive too while the dialog is open.
        form.Timer1->SetEnabled(true);
        clip->Hold("http://a.pl");
        int nested = 0;
        QVERIFY(RunImport([&] { form.Timer1->Tick(); },
                          [&](TForm2& dialog) {
                              // Busy is set for as long as the dialog is open.
                              QVERIFY(form.Busy);
                              clip->Hold("http://b.pl");
                              // A tick, the clipboard command and a file import run while Busy is
                              // set; none of them reads the clipboard.
                              const int reads = clip->Reads();
                              form.Timer1->Tick();
                              form.Dodajlinkzeschowka1->trigger();
                              form.ImportLinks(fx->Root() + "missing.txt");
                              QCOMPARE(clip->Reads(), reads);
                              // Counts the visible add-links dialogs; exactly one means no nested
                              // dialog opened.
                              for (QWidget* window : QApplication::topLevelWidgets())
                                  nested += qobject_cast<TForm2*>(window) != nullptr && window->isVisible() ? 1 : 0;
                              QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
                          }));
        QCOMPARE(nested, 1);
        QVERIFY(!form.Busy);
        // LastImport has only a: b was never read while the dialog was open.
        QCOMPARE(form.LastImport, Strings{"http://a.pl"});
        Offer offer;
        // The b held during the dialog is offered at the next tick.
        QVERIFY(RunImport([&] { form.Timer1->Tick(); }, Cancel(), &offer));
        QCOMPARE(offer.candidates, Strings{"http://b.pl"});
    }

    void aFileThatCannotBeReadShowsTheErrorBox()
    {
        TForm1& form = StartOn(1);
        form.LastImport = {"http://a.pl"};
        const std::string path = fx->Root() + "missing.txt";
        fx->boxes.Script(BoxAnswer::Path(QString::fromStdString(path)));
        QVERIFY(!RunImport([&] { form.Dodajlinkizpliku1->trigger(); }));
        const auto asked = fx->boxes.TakeAsked();
        // Two boxes are asked: the open-file box with its filter string, then the exception box
        // naming the path.
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(asked[0].kind, BoxKind::OpenFile);
        QCOMPARE(asked[0].value, QStringLiteral("Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki (*.*)|*.*"));
        QCOMPARE(asked[1].kind, BoxKind::ShowException);
        QVERIFY(asked[1].text.contains(QString::fromStdString(path)));
        // A failed read keeps LastImport and leaves Busy clear.
        QCOMPARE(form.LastImport, Strings{"http://a.pl"});
        QVERIFY(!form.Busy);
    }

    // The open dialog starts in the home folder, then in the folder of the
    // file last chosen in it (a file that could not be read counts too);
    // cancelling changes nothing.
    void theOpenDialogStartsWhereAFileWasLastChosen()
    {
        TForm1& form = StartOn(1);
        // The expected first folder, under the fixture root.
        const QString home = QString::fromStdString(fx->Root() + "home");
        // A folder name with a space and a Polish letter.
        const std::string texts = fx->Root() + "teksty ż";
        QVERIFY(std::filesystem::create_directory(texts));
        WriteFile(texts + "/linki.txt", "http://t.pl\n");
        // A cancelled first box; asked[0] starts in home, and the cancel changes nothing, so
        // asked[1] does too.
        fx->boxes.Script(BoxAnswer::Cancel());
        form.Dodajlinkizpliku1Click();
        fx->boxes.Script(BoxAnswer::Path(QString::fromStdString(texts + "/linki.txt")));
        QVERIFY(RunImport([&] { form.Dodajlinkizpliku1Click(); }, Cancel()));
        // asked[2] starts in the folder of the file read before; this missing file raises
        // asked[3], the exception box.
        fx->boxes.Script(BoxAnswer::Path(QString::fromStdString(fx->Root() + "missing.txt")));
        form.Dodajlinkizpliku1->trigger();
        fx->boxes.Script(BoxAnswer::Cancel());
        form.Dodajlinkizpliku1Click();
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), std::size_t(5));
        QCOMPARE(asked[0].folder, home);
        QCOMPARE(asked[1].folder, home);
        QCOMPARE(asked[2].folder, QString::fromStdString(texts));
        QCOMPARE(asked[3].kind, BoxKind::ShowException);
        // The missing file still sets the folder: asked[4] starts in the root folder, with its
        // trailing separator chopped off.
        QCOMPARE(asked[4].folder, QString::fromStdString(fx->Root()).chopped(1));
    }

    void noFileChosenDoesNothing()
    {
        TForm1& form = StartOn(1);
        fx->boxes.Script(BoxAnswer::Cancel());
        // Through ToolButton3, a cancelled open box asks only that one box and opens no dialog.
        QVERIFY(!RunImport([&] { form.ToolButton3->trigger(); }));
        QCOMPARE(fx->boxes.TakeAsked().size(), std::size_t(1));
        QVERIFY(!form.Busy);
    }

    // ---- the switches

    void theSwitchesKeepInStep_data()
    {
        QTest::addColumn<QString>("switchName");
        QTest::addColumn<bool>("on");
        // Three switches, each turned on and off: six rows.
        for (const char* name : {"ToolButton20", "Monitorowanieschowka2", "Monitorowanieschowka1"}) {
            QTest::addRow("%s on", name) << name << true;
            QTest::addRow("%s off", name) << name << false;
        }
    }

    void theSwitchesKeepInStep()
    {
        QFETCH(QString, switchName);
        QFETCH(bool, on);
        TForm1& form = StartOn(1);
        QAction* item = switchName == "ToolButton20" ? form.ToolButton20
            : switchName == "Monitorowanieschowka2"  ? form.Monitorowanieschowka2
                                                     : form.Monitorowanieschowka1;
        // Start from the other state everywhere.
        form.Timer1->SetEnabled(!on);
        for (QAction* a : {form.ToolButton20, form.Monitorowanieschowka2, form.Monitorowanieschowka1})
            a->setChecked(!on);
        item->trigger();  // the class library flips the check first
        // The timer follows the switch that was triggered.
        QCOMPARE(form.Timer1->Enabled(), on);
        // Every switch shows in all three places, the tray menu's item
        // included: the tray host may open that menu without asking first.
        QCOMPARE(form.ToolButton20->isChecked(), on);
        QCOMPARE(form.Monitorowanieschowka2->isChecked(), on);
        QCOMPARE(form.Monitorowanieschowka1->isChecked(), on);
        // Opening the link list's menu shows the timer's state.
        form.Monitorowanieschowka2->setChecked(!on);
        emit form.PopupMenu1->aboutToShow();
        QCOMPARE(form.Monitorowanieschowka2->isChecked(), on);
    }

    void ctrlOInTheLinkListAsksForAFile()
    {
        TForm1& form = StartOn(1);
        // The window is shown and exposed so that the key press reaches the focused list.
        QVERIFY(ShowAndWait(form));
        form.ListBox1->setFocus();
        fx->boxes.Script(BoxAnswer::Cancel());
        QTest::keyClick(form.ListBox1, Qt::Key_O, Qt::ControlModifier);
        const auto asked = fx->boxes.TakeAsked();
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(asked[0].kind, BoxKind::OpenFile);
    }

    // ---- text files and characters outside the code page

    void filesInEitherEncodingStoreTheSameBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Three lines, the last of them with no link, so two links are stored.
        const std::string utf8 = "http://łódź.pl/ą\r\nwww.żółw.pl\r\nopis bez linku\r\n";
        // The UTF-8 byte order mark EF BB BF, then the same lines.
        QTest::newRow("UTF-8 with the mark") << QByteArray::fromStdString("\xEF\xBB\xBF" + utf8);
        QTest::newRow("UTF-8 without the mark") << QByteArray::fromStdString(utf8);
        QTest::newRow("Windows-1250") << QByteArray::fromStdString(Cp(utf8));
        // Each line in its own encoding: one Windows-1250 line among UTF-8 ones.
        const std::string mixed = "http://łódź.pl/ą\r\n" + Cp("www.żółw.pl\r\n") + "opis bez linku\r\n";
        QTest::newRow("UTF-8 and Windows-1250 lines") << QByteArray::fromStdString(mixed);
        QTest::newRow("the mark, and one Windows-1250 line") << QByteArray::fromStdString("\xEF\xBB\xBF" + mixed);
    }

    void filesInEitherEncodingStoreTheSameBytes()
    {
        QFETCH(QByteArray, bytes);
        TForm1& form = StartOn(1);
        const std::string path = fx->Root() + "linki ż.txt";
        WriteFile(path, bytes.toStdString());
        fx->boxes.Script(BoxAnswer::Path(QString::fromStdString(path)));
        QVERIFY(RunImport([&] { form.Dodajlinkizpliku1Click(); }, AddTo(2)));
        fx->boxes.TakeAsked();
        // Every row stores the same two links after p1.pl; the line with no link goes.
        QCOMPARE(StoredLinks(praca), (Strings{"http://p1.pl", Cp("http://łódź.pl/ą"), Cp("www.żółw.pl")}));
    }

    // Links whose Windows-1250 bytes are partly or wholly valid UTF-8, in the
    // program's own text export, come back from it as they were stored.
    void theTextExportImportsAsItWasStored_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("links");
        // Every non-ASCII line of this export is valid UTF-8 as it stands.
        const QStringList capitals = {"http://x.pl/Óśmy",      "http://x.pl/WSPÓŁPRACA", "www.x.pl/PODRÓŻE",
                                      "http://x.pl/MĘŻCZYZNA", "http://x.pl/KÓŁKO",      "http://x.pl/ÓŁ"};
        QTest::newRow("capitals only") << "Wielkie" << capitals;
        const QStringList lowerCase = {"http://zażółć.pl/gęślą-jaźń", "ed2k://|file|ZAŻÓŁĆ_GĘŚLĄ_JAŹŃ.avi|1|",
                                       "http://%D0%BF.ru/"};
        QTest::newRow("capitals and lower case") << "Małe i wielkie" << capitals + lowerCase;
    }

    void theTextExportImportsAsItWasStored()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, links);
        // A new category holding the links, which will be exported.
        const int source = fx->AddCategory(category.toStdString());
        for (const QString& link : links)
            fx->AddLink(source, link.toStdString());
        TForm1& form = StartOn(3);
        const std::string path = fx->Root() + "eksport.txt";
        fx->boxes.Script(BoxAnswer::Path(QString::fromStdString(path)));
        // Exporting asks one box, the path, and writes the export there.
        form.Doplikutekstowego2->trigger();
        QCOMPARE(fx->boxes.TakeAsked().size(), std::size_t(1));
        // The comparison is with what the store holds, not with the literal list.
        const Strings stored = StoredLinks(source);
        Offer offer;
        // Importing the export offers exactly the stored links in order; AddTo(2) appends them to
        // Praca.
        QVERIFY(RunImport([&] { form.ImportLinks(path); }, AddTo(2), &offer));
        QCOMPARE(offer.candidates, stored);
        Strings expected{"http://p1.pl"};
        expected.insert(expected.end(), stored.begin(), stored.end());
        QCOMPARE(StoredLinks(praca), expected);
    }

    // What is not a regular file, a file far larger than any list of links,
    // and one with more links than the dialog can show, is refused with one
    // message before the dialog: no candidates, the last import kept, and
    // the window goes on.
    void whatIsNoListOfLinksIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString notRegular = QStringLiteral("Wybrany plik nie jest zwykłym plikiem tekstowym (jest np. potokiem "
                                                  "lub urządzeniem), linki nie zostaną z niego dodane :\n");
        QTest::newRow("a named pipe") << "pipe" << notRegular;
        QTest::newRow("a named pipe a writer holds open") << "held pipe" << notRegular;
        QTest::newRow("/dev/zero") << "zero" << notRegular;
        QTest::newRow("a sparse file above 64 MiB")
            << "large"
            << QStringLiteral("Wybrany plik jest za duży (ponad 64 MB), linki nie zostaną z niego dodane :\n");
        QTest::newRow("more links than the dialog takes")
            << "many"
            << QStringLiteral("Wybrany plik ma za dużo linków (ponad 1000000), linki nie zostaną z niego dodane :\n");
    }

    void whatIsNoListOfLinksIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        TForm1& form = StartOn(1);
        form.LastImport = {"http://old.pl"};
        std::string path = fx->Root() + "linki.txt";
        // Stays -1 unless a writer holds the pipe open.
        int writer = -1;
        if (kind == "zero") {
            path = "/dev/zero";
        } else if (kind == "large") {
            WriteFile(path, "http://a.pl\n");
            // Extends the file to one byte over kMaxTextFileBytes without writing the rest.
            std::filesystem::resize_file(path, platform::kMaxTextFileBytes + 1);
        } else if (kind == "many") {
            // A million and one links among two million empty lines, 6 MB.
            std::string links;
            // 1,000,001 passes of six bytes each give 6,000,006 bytes; each "www" line is one
            // link, as in the filter's short-line row, so 1,000,001 links, one more than the
            // limit.
            for (int k = 0; k <= 1000000; ++k)
                links += "\n\nwww\n";
            WriteFile(path, links);
        } else {
            // A FIFO at the path, with mode 0600.
            QCOMPARE(mkfifo(path.c_str(), 0600), 0);
            if (kind == "held pipe") {
                // The non-blocking flag keeps the open from waiting; the descriptor keeps a writer
                // attached, with 12 queued bytes, while the import runs.
                writer = open(path.c_str(), O_RDWR | O_NONBLOCK);
                QVERIFY(writer >= 0);
                QCOMPARE(write(writer, "http://a.pl\n", 12), ssize_t(12));
            }
        }
        fx->boxes.Script(BoxAnswer::Path(QString::fromStdString(path)));
        // The result is kept so that the writer is closed before any check can leave the function.
        const bool offered = RunImport([&] { form.Dodajlinkizpliku1->trigger(); });
        if (writer >= 0)
            close(writer);
        QVERIFY(!offered);
        const auto asked = fx->boxes.TakeAsked();
        // The open-file box, then one warning with the message followed by the path.
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(asked[1].kind, BoxKind::MessageBox);
        QCOMPARE(asked[1].text, message + QString::fromStdString(path));
        QCOMPARE(asked[1].caption, QStringLiteral("Ostrzeżenie"));
        QCOMPARE(asked[1].flags, unsigned(platform::MbOk | platform::MbIconExclamation));
        QCOMPARE(form.LastImport, Strings{"http://old.pl"});
        QVERIFY(!form.Busy);
        // The window goes on: a file of links is offered.
        const std::string links = fx->Root() + "links.txt";
        WriteFile(links, "http://b.pl\n");
        QVERIFY(RunImport([&] { form.ImportLinks(links); }, Cancel()));
    }

    // A NUL byte would end the text in the store's SQL: it is dropped where
    // the text enters, so the dialog offers what is stored.
    void aNulByteIsDroppedWhereTheTextEnters_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("entered");  // a file's bytes; UTF-8 for the others
        QTest::addColumn<QByteArray>("stored");
        // A NUL inside the link; the clipboard and add-box rows expect it dropped and the rest
        // kept.
        const QByteArray link = QByteArray("http://a") + '\0' + "b/after-nul";
        const QByteArray polish = QByteArray("http://ż") + '\0' + "ółw.pl";
        QTest::newRow("Windows-1250 file") << "file" << QByteArray::fromStdString(Cp(polish.toStdString()))
                                           << QByteArray::fromStdString(Cp("http://żółw.pl"));
        QTest::newRow("UTF-8 file") << "file" << polish << QByteArray::fromStdString(Cp("http://żółw.pl"));
        QTest::newRow("clipboard") << "clipboard" << link << QByteArray("http://ab/after-nul");
        QTest::newRow("typed in the add box") << "add" << link << QByteArray("http://ab/after-nul");
    }

    void aNulByteIsDroppedWhereTheTextEnters()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, entered);
        QFETCH(QByteArray, stored);
        TForm1& form = StartOn(2);
        // Used by the clipboard and add-box sources; the file rows write the raw bytes instead.
        const QString text = QString::fromUtf8(entered);
        Offer offer;
        if (source == "file") {
            const std::string path = fx->Root() + "nul.txt";
            // The bytes are followed by CR LF.
            WriteFile(path, entered.toStdString() + "\r\n");
            fx->boxes.Script(BoxAnswer::Path(QString::fromStdString(path)));
            QVERIFY(RunImport([&] { form.Dodajlinkizpliku1Click(); }, AddTo(2), &offer));
        } else if (source == "clipboard") {
            clip->Hold(text);
            QVERIFY(RunImport([&] { form.Dodajlinkzeschowka1Click(); }, AddTo(2), &offer));
        } else {
            fx->boxes.Script(BoxAnswer::Text(text));
            // Adding through the box opens no dialog, so there is no offer to compare.
            form.Dodajnowylink1Click();
        }
        fx->boxes.TakeAsked();
        if (source != "add")
            QCOMPARE(offer.candidates, Strings{stored.toStdString()});
        // The stored blob's length equals the expected size, so no NUL was stored and nothing
        // after it was cut off.
        QCOMPARE(fx->Query("SELECT LINK, length(CAST(LINK AS BLOB)) FROM LINKS WHERE CAT_ID = " +
                           std::to_string(praca) + " ORDER BY POS DESC LIMIT 1"),
                 (WindowFixture::Rows{{stored.toStdString(), std::to_string(stored.size())}}));
        // The last row of the link list carries the stored text in its <l> tag.
        QCOMPARE(GetTagValue(form.ListBox1->Item(form.ListBox1->Count() - 1), "<l>"), stored.toStdString());
    }

    void aNulByteIsDroppedFromADescriptionAndAName()
    {
        TForm1& form = StartOn(2);
        // Row 0 of Praca, p1.pl, takes the new description.
        SelectLinkRows(form, {0}, 0);
        fx->boxes.Script(BoxAnswer::Text(QString::fromUtf8(QByteArray("o") + '\0' + "pis")));
        form.Zmieopis1Click();
        fx->boxes.Script(BoxAnswer::Text(QString::fromUtf8(QByteArray("No") + '\0' + "wa")));
        // The new category's name also has a NUL in it.
        form.Dodajnowkategori1Click();
        fx->boxes.TakeAsked();
        QCOMPARE(fx->Query("SELECT DESCR FROM LINKS WHERE CAT_ID = " + std::to_string(praca)),
                 (WindowFixture::Rows{{"opis"}}));
        // The newest category, by ID, is named without the NUL.
        QCOMPARE(fx->Query("SELECT NAME FROM CATEGS ORDER BY ID DESC LIMIT 1"), (WindowFixture::Rows{{"Nowa"}}));
    }

    void linksOutsideTheCodePageArePercentEncoded_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("UTF-8 file") << "file";
        QTest::newRow("clipboard") << "clipboard";
        QTest::newRow("typed in the add box") << "add";
        QTest::newRow("typed in the change box") << "change";
    }

    void linksOutsideTheCodePageArePercentEncoded()
    {
        QFETCH(QString, source);
        TForm1& form = StartOn(2);
        // A Cyrillic host and path, which fall outside the code page, followed by ł.
        const QString link = QStringLiteral("http://пример.рф/ł");
        // Each Cyrillic letter becomes its UTF-8 bytes in %XX form, while ł is not
        // percent-encoded.
        const std::string stored = "http://%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84/" + Cp("ł");
        if (source == "file") {
            const std::string path = fx->Root() + "cyr.txt";
            WriteFile(path, link.toStdString() + "\n");
            fx->boxes.Script(BoxAnswer::Path(QString::fromStdString(path)));
            QVERIFY(RunImport([&] { form.Dodajlinkizpliku1Click(); }, AddTo(2)));
        } else if (source == "clipboard") {
            clip->Hold(link);
            QVERIFY(RunImport([&] { form.Dodajlinkzeschowka1Click(); }, AddTo(2)));
        } else if (source == "add") {
            fx->boxes.Script(BoxAnswer::Text(link));
            form.Dodajnowylink1Click();
        } else {
            SelectLinkRows(form, {0}, 0);
            fx->boxes.Script(BoxAnswer::Text(link));
            // The change box replaces the text of Praca's row 0.
            form.Zmielink1Click();
        }
        fx->boxes.TakeAsked();
        // The last stored link of Praca is compared, whichever source added or changed it.
        QCOMPARE(StoredLinks(praca).back(), stored);
    }
};

// QTEST_MAIN creates the application and runs every private slot, with each data function feeding
// its test.
QTEST_MAIN(ImportTest)
#include "ImportTest.moc"
