// The category-order dialog as "Kolejność" opens it from the main window:
// its look, the block moves and the sort on its list, and what OK, "Anuluj",
// Escape and the close box leave in the catalogue and in the category list.
#include <QAction>
#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

#include "platform/Convert.h"
#include "platform/QtText.h"
#include "store/Db_funcs.h"
#include "store/Funcs.h"
#include "tests/window/WindowFixture.h"
#include "window/dialogs/CategoryOrderDialog.h"

namespace {

// Reads the "<n>" tag of each row from first up to Count() - skipAtEnd, so the defaults read every
// row and a range that is empty after the skips gives an empty list.
QStringList Names(const LineListBox& box, int first = 0, int skipAtEnd = 0)
{
    QStringList names;
    for (int i = first; i < box.Count() - skipAtEnd; ++i)
        names << platform::ToQString(GetTagValue(box.Item(i), "<n>"));
    return names;
}

// The main list's stored categories, without the two rows around them.
QStringList CategoryNames(TForm1& form)
{
    // Row 0 and the last row are the rows the leavingSavesOnlyOnOk cases call "Bez kategorii" and
    // "Wszystkie".
    return Names(*form.ListBox2, 1, 1);
}

// Copies SelectedRows into a QList<int> in the order it returns them, so the result can be
// compared directly with the QList<int> data columns.
QList<int> Selection(const LineListBox& box)
{
    QList<int> rows;
    for (int row : SelectedRows(box))
        rows << row;
    return rows;
}

// The categories as the catalogue orders them: "name@pos".
QStringList StoredOrder(const WindowFixture& fx)
{
    QStringList order;
    // POS comes first and ID breaks ties, so the list has a fixed order even when positions
    // repeat, and each entry shows both the place and its number, e.g. "4@2".
    for (const auto& row : fx.Query("SELECT NAME, POS FROM CATEGS ORDER BY POS, ID"))
        order << platform::ToQString(row[0]) + QLatin1Char('@') + platform::ToQString(row[1]);
    return order;
}

// Records the text a row's drawing paints, whatever the fonts at hand.
class TextRecordingEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating anything on this engine, so text
    // reaches drawTextItem as text.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // Every other drawing call is accepted and dropped, because only the text matters here.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    // Pieces are appended with no separator, so a row painted in several text items reads as one
    // string.
    void drawTextItem(const QPointF&, const QTextItem& item) override { text += item.text(); }
    Type type() const override { return QPaintEngine::User; }
    QString text;
};

// A paint device with fixed metrics: 400 by 18 pixels at 96 dpi, the same size as the rectangle
// PaintedText draws into, so a row's drawing does not depend on any screen.
class TextRecorder : public QPaintDevice {
public:
    // paintEngine() is const, which is why the engine member is mutable.
    QPaintEngine* paintEngine() const override { return &engine_; }
    QString Text() const { return engine_.text; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 400;
        case PdmHeight:
            return 18;
        case PdmWidthMM:
            return 106;
        case PdmHeightMM:
            return 5;
        case PdmNumColors:
            return 0xffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The pixel ratio is 1, so this gives the scale factor unchanged.
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    mutable TextRecordingEngine engine_;
};

QString PaintedText(const LineListBox& box, int row)
{
    TextRecorder device;
    QPainter painter(&device);
    // Draws one row into the recorder as the list would draw it.
    box.DrawRow(painter, QRect(0, 0, 400, 18), row, false);
    // Ends the painter before the text is read, so all drawing has reached the engine first.
    painter.end();
    return device.Text();
}

// Like Names, but returns the text the rows actually paint rather than their stored "<n>" value,
// so escaping in the display would show up.
QStringList PaintedTexts(const LineListBox& box, int first = 0, int skipAtEnd = 0)
{
    QStringList texts;
    for (int i = first; i < box.Count() - skipAtEnd; ++i)
        texts << PaintedText(box, i);
    return texts;
}

// Exactly these rows of the dialog selected, the focus on focusRow.
void SelectRows(TForm4& dialog, const QList<int>& rows, int focusRow)
{
    // Clearing first drops whatever selection the dialog opened with, so only the given rows end
    // up selected.
    dialog.ListBox1->clearSelection();
    dialog.ListBox1->SetItemIndex(focusRow);
    for (int row : rows)
        dialog.ListBox1->SetSelected(row, true);
}

}  // namespace

// init gives each test a fresh WindowFixture and cleanup ends it, so no category or database state
// carries over between tests.
class CategoryOrderDialogTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fx;

    // Categories listed in the given order; the ids fall along the list, so
    // an order by id is the list reversed.
    void SeedReversed(const QStringList& names)
    {
        // The catalogue is initialised before any category is added.
        DbInit(fx->SettingsFolder());
        // Names are added from last to first. With {"c", "a", "b"}, "b" is added first with k + 1
        // = 3, then "a" with 2, then "c" with 1, so "b" gets the lowest id and "c" the highest.
        for (int k = static_cast<int>(names.size()) - 1; k >= 0; --k)
            DbAddCategories(fx->SettingsFolder(), {CategoryLine(-1, k + 1, Cp(names[k].toStdString()), "")});
    }

    // Five categories "1" .. "5", in this order.
    void SeedFive()
    {
        // Added in order, so the dialog lists "1" to "5" in rows 0 to 4.
        for (int k = 1; k <= 5; ++k)
            fx->AddCategory(std::to_string(k));
    }

    // Runs "Kolejność"; act gets the dialog once it is shown. A dialog that
    // act leaves open is closed and reported.
    void RunOrder(TForm1& form, const std::function<void(TForm4&)>& act)
    {
        // Triggering the Kolejno1 action opens the dialog modally, and act runs inside that modal
        // loop.
        const ModalRun run = RunModal<TForm4>([&form] { form.Kolejno1->trigger(); }, act);
        QVERIFY2(run.opened, "no order dialog opened");
        QVERIFY2(!run.leftOpen, "the order dialog stayed open");
    }

    // Selects exactly one main-list row. A negative row is still passed to SetItemIndex, but
    // nothing is selected.
    static void Choose(TForm1& form, int row)
    {
        form.ListBox2->clearSelection();
        form.ListBox2->SetItemIndex(row);
        if (row >= 0)
            form.ListBox2->SetSelected(row, true);
    }

private slots:
    void init() { fx = std::make_unique<WindowFixture>(); }
    void cleanup() { EndFixture(fx); }

    void looksAsDesignedAndListsTheStoredCategories()
    {
        SeedFive();
        TForm1& form = fx->Start();
        // A main-list row is chosen first, so the dialog opens over a form that has a selection.
        Choose(form, 2);
        // Captured before the dialog opens so its lines can be compared with the main list's
        // lines.
        const std::vector<std::string> lines = ListLines(*form.ListBox2);

        QString title;
        QSize size, minimum, maximum;
        QStringList hints, captions;
        std::vector<std::string> listed;
        bool busy = false;
        bool multiSelect = false;
        RunOrder(form, [&](TForm4& dialog) {
            title = dialog.windowTitle();
            size = dialog.size();
            minimum = dialog.minimumSize();
            maximum = dialog.maximumSize();
            for (QPushButton* button : {dialog.BitBtn1, dialog.BitBtn2, dialog.BitBtn3})
                hints << button->toolTip();
            for (QPushButton* button : {dialog.BitBtn4, dialog.BitBtn5})
                captions << button->text();
            listed = ListLines(*dialog.ListBox1);
            multiSelect = dialog.ListBox1->selectionMode() != QAbstractItemView::SingleSelection;
            // Busy is read while the dialog is still open. The check at the end confirms it drops
            // once the dialog has closed.
            busy = form.Busy;
            // Leaves through Anuluj, so this test changes nothing.
            QTest::mouseClick(dialog.BitBtn4, Qt::LeftButton);
        });

        QCOMPARE(title, QStringLiteral("Zmiana kolejności kategorii"));
        QCOMPARE(size, QSize(324, 383));
        // Minimum and maximum both equal the size, which means the dialog cannot be resized.
        QCOMPARE(minimum, size);
        QCOMPARE(maximum, size);
        QCOMPARE(hints,
                 (QStringList{QStringLiteral("Przesuń do góry"), QStringLiteral("Przesuń w dół"),
                              QStringLiteral("Sortuj kategorie wg nazwy")}));
        QCOMPARE(captions, (QStringList{QStringLiteral("Anuluj"), QStringLiteral("OK")}));
        // The dialog holds the very same lines as the main list, minus its first and last rows.
        QCOMPARE(listed, std::vector<std::string>(lines.begin() + 1, lines.end() - 1));
        QVERIFY(multiSelect);
        QVERIFY2(busy, "Busy was lowered while the dialog was open");
        QCOMPARE(form.Busy, false);
    }

    void movesSelectedBlocks_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<int>>("selectedAfter");
        QTest::addColumn<int>("focusAfter");

        // Each case gives the rows selected and focused before the presses, then the names,
        // selection and focus expected after them. The selection and focus follow the moved rows.
        QTest::newRow("up: a run of two") << true << 1 << QList<int>{1, 2} << 1 << "2,3,1,4,5" << QList<int>{0, 1} << 0;
        QTest::newRow("down: a run of two")
            << false << 1 << QList<int>{1, 2} << 2 << "1,4,2,3,5" << QList<int>{2, 3} << 3;
        // Each selected row swaps with the row above it. Row 1 ("2") swaps with "1" and row 3
        // ("4") swaps with "3", giving 2,1,4,3,5 with rows {0, 2} selected and the focus moving
        // from 3 to 2.
        QTest::newRow("up: two separate rows")
            << true << 1 << QList<int>{1, 3} << 3 << "2,1,4,3,5" << QList<int>{0, 2} << 2;
        QTest::newRow("down: rows 0 and 2")
            << false << 1 << QList<int>{0, 2} << 0 << "2,1,4,3,5" << QList<int>{1, 3} << 1;
        // Starting from {2, 3}: the first press gives 1,3,4,2,5 with {1, 2} selected, and the
        // second gives 3,4,1,2,5 with {0, 1}. The third press finds row 0 selected and does
        // nothing.
        QTest::newRow("up three times stops at the top")
            << true << 3 << QList<int>{2, 3} << 2 << "3,4,1,2,5" << QList<int>{0, 1} << 0;
        // Because row 0 is selected, the whole move is refused, including row 2, which could have
        // moved.
        QTest::newRow("up: the first row selected does nothing")
            << true << 1 << QList<int>{0, 2} << 2 << "1,2,3,4,5" << QList<int>{0, 2} << 2;
        QTest::newRow("down: the last row selected does nothing")
            << false << 1 << QList<int>{2, 4} << 2 << "1,2,3,4,5" << QList<int>{2, 4} << 2;
        QTest::newRow("up: nothing selected does nothing")
            << true << 1 << QList<int>{} << 2 << "1,2,3,4,5" << QList<int>{} << 2;
    }

    void movesSelectedBlocks()
    {
        QFETCH(bool, up);
        QFETCH(int, presses);
        QFETCH(QList<int>, selected);
        QFETCH(int, focus);
        QFETCH(QString, order);
        QFETCH(QList<int>, selectedAfter);
        QFETCH(int, focusAfter);
        SeedFive();
        TForm1& form = fx->Start();
        // Taken before the dialog opens, to prove that neither the moves nor Anuluj write
        // anything.
        const QStringList stored = StoredOrder(*fx);

        QStringList listed;
        QList<int> selection;
        // -2 matches no row and differs from -1, so a value that is never set cannot pass by
        // accident.
        int focused = -2;
        QStringList storedMeanwhile;
        RunOrder(form, [&](TForm4& dialog) {
            SelectRows(dialog, selected, focus);
            for (int k = 0; k < presses; ++k)
                QTest::mouseClick(up ? dialog.BitBtn1 : dialog.BitBtn2, Qt::LeftButton);
            listed = Names(*dialog.ListBox1);
            selection = Selection(*dialog.ListBox1);
            focused = dialog.ListBox1->ItemIndex();
            // Read while the dialog is open, so this checks that moves are not written before the
            // dialog is left.
            storedMeanwhile = StoredOrder(*fx);
            QTest::mouseClick(dialog.BitBtn4, Qt::LeftButton);
        });

        QCOMPARE(listed.join(u','), order);
        QCOMPARE(selection, selectedAfter);
        QCOMPARE(focused, focusAfter);
        QCOMPARE(storedMeanwhile, stored);
        QCOMPARE(StoredOrder(*fx), stored);
        QCOMPARE(form.Busy, false);
    }

    void sortsByName_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("Polish letters after their base letters")
            << QStringList{"żaba", "Ala", "łoś", "Zenon", "lis"} << QStringList{"Ala", "lis", "łoś", "Zenon", "żaba"};
        // Case is ignored: "Cyna" comes before "czapla" and "ćma". Each Polish letter follows its
        // base letter.
        QTest::newRow("capitals count as their small letters")
            << QStringList{"Łódź", "lody", "Lwów", "ćma", "Cyna", "czapla"}
            << QStringList{"Cyna", "czapla", "ćma", "lody", "Lwów", "Łódź"};
        // "Ala", "ala" and "ALA" compare equal, so the sort must be stable and keep their listed
        // order.
        QTest::newRow("equal names keep their order")
            << QStringList{"Ala", "b", "ala", "ALA"} << QStringList{"Ala", "ala", "ALA", "b"};
        // The name is compared as its literal text, tag characters included, not as the text
        // inside a tag.
        QTest::newRow("tag text sorts as the name itself")
            << QStringList{"<n>x</n>", "(nawias)", "&"} << QStringList{"&", "(nawias)", "<n>x</n>"};
    }

    void sortsByName()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        // Seeding in reverse makes the listed order differ from the id order, so a sort that fell
        // back to ids would be caught.
        SeedReversed(names);
        TForm1& form = fx->Start();
        // Checks the precondition that the main list starts in the given order.
        QCOMPARE(CategoryNames(form), names);

        QStringList listed;
        RunOrder(form, [&](TForm4& dialog) {
            QTest::mouseClick(dialog.BitBtn3, Qt::LeftButton);
            listed = Names(*dialog.ListBox1);
            QTest::mouseClick(dialog.BitBtn5, Qt::LeftButton);
        });

        QCOMPARE(listed, sorted);
        QStringList stored;
        // OK renumbers positions from 0 along the sorted list, e.g. "Ala@0" and "lis@1" in the
        // first case.
        for (int k = 0; k < sorted.size(); ++k)
            stored << sorted[k] + QLatin1Char('@') + QString::number(k);
        QCOMPARE(StoredOrder(*fx), stored);
        // The main list is reordered to match when the dialog closes with OK.
        QCOMPARE(CategoryNames(form), sorted);
    }

    void movesStillWorkAfterTheSort()
    {
        // Seeded with positions 1 to 3. The sort gives a,b,c, then two presses of "down" on "a"
        // give b,a,c and then b,c,a, and OK stores positions 0 to 2.
        SeedReversed({"c", "a", "b"});
        TForm1& form = fx->Start();
        QStringList listed;
        RunOrder(form, [&](TForm4& dialog) {
            QTest::mouseClick(dialog.BitBtn3, Qt::LeftButton);
            SelectRows(dialog, {0}, 0);
            QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
            QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
            listed = Names(*dialog.ListBox1);
            QTest::mouseClick(dialog.BitBtn5, Qt::LeftButton);
        });
        QCOMPARE(listed, (QStringList{"b", "c", "a"}));
        QCOMPARE(StoredOrder(*fx), (QStringList{"b@0", "c@1", "a@2"}));
    }

    void leavingSavesOnlyOnOk_data()
    {
        QTest::addColumn<QString>("how");
        // Rows count from the main list's first row, "Bez kategorii", at 0.
        QTest::addColumn<int>("chosenRow");  // main list row; -1 the last row, -2 none
        QTest::addColumn<bool>("saves");
        QTest::newRow("OK, a moved category chosen") << "OK" << 4 << true;
        QTest::newRow("OK, a category left in place") << "OK" << 1 << true;
        QTest::newRow("OK, nothing chosen") << "OK" << -2 << true;
        QTest::newRow("OK, Wszystkie chosen") << "OK" << -1 << true;
        QTest::newRow("OK, Bez kategorii chosen") << "OK" << 0 << true;
        QTest::newRow("Anuluj") << "Anuluj" << 4 << false;
        QTest::newRow("Anuluj, nothing chosen") << "Anuluj" << -2 << false;
        QTest::newRow("Escape") << "Escape" << 4 << false;
        QTest::newRow("close box") << "close" << 4 << false;
        QTest::newRow("Enter on a focused OK") << "Enter on OK" << 4 << true;
        QTest::newRow("Enter on a focused Anuluj") << "Enter on Anuluj" << 4 << false;
    }

    void leavingSavesOnlyOnOk()
    {
        QFETCH(QString, how);
        QFETCH(int, chosenRow);
        QFETCH(bool, saves);
        SeedFive();
        TForm1& form = fx->Start();
        // -1 becomes the main list's last row, "Wszystkie".
        if (chosenRow == -1)
            chosenRow = form.ListBox2->Count() - 1;
        Choose(form, chosenRow);
        const std::vector<int> ids = RowIds(*form.ListBox2);
        // When nothing is chosen, the test looks for the row whose id is 0 afterwards and expects
        // the focus and selection to land there.
        const int chosenId = chosenRow < 0 ? 0 : ids[static_cast<size_t>(chosenRow)];
        const QStringList stored = StoredOrder(*fx);

        RunOrder(form, [&](TForm4& dialog) {
            // Moving "4" up gives 1,2,4,3,5, which OK stores as positions 0 to 4.
            SelectRows(dialog, {3}, 3);  // "4" one place up
            QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
            if (how == "OK")
                QTest::mouseClick(dialog.BitBtn5, Qt::LeftButton);
            else if (how == "Anuluj")
                QTest::mouseClick(dialog.BitBtn4, Qt::LeftButton);
            else if (how == "Escape")
                QTest::keyClick(dialog.ListBox1, Qt::Key_Escape);
            else if (how.startsWith("Enter on")) {
                QPushButton* button = how == "Enter on OK" ? dialog.BitBtn5 : dialog.BitBtn4;
                // The button gets the focus first, so Enter acts on that button rather than on the
                // dialog's default.
                button->setFocus();
                QTest::keyClick(button, Qt::Key_Enter);
            } else
                dialog.close();
        });

        const QStringList order = saves ? QStringList{"1", "2", "4", "3", "5"} : QStringList{"1", "2", "3", "4", "5"};
        if (saves)
            QCOMPARE(StoredOrder(*fx), (QStringList{"1@0", "2@1", "4@2", "3@3", "5@4"}));
        else
            QCOMPARE(StoredOrder(*fx), stored);
        QCOMPARE(CategoryNames(form), order);
        const std::vector<int> idsAfter = RowIds(*form.ListBox2);
        // The chosen category is found again by id rather than by row. Main-list row 4 is "4", and
        // after OK it sits at row 3, which must become the focused and only selected row.
        const auto place = std::find(idsAfter.begin(), idsAfter.end(), chosenId);
        QVERIFY(place != idsAfter.end());
        const int row = static_cast<int>(place - idsAfter.begin());
        QCOMPARE(form.ListBox2->ItemIndex(), row);
        QCOMPARE(SelectedRows(*form.ListBox2), std::vector<int>{row});
        QCOMPARE(form.Busy, false);
    }

    void namesAreShownAsStored()
    {
        // The names include tag-like, entity-like and non-ASCII text, so any escaping or
        // unescaping on the way to display or storage would show.
        const QStringList names{"<n>x</n> & <d>", "A &amp; B", "a<b", "Żółw"};
        for (const QString& name : names)
            fx->AddCategory(name.toStdString());
        TForm1& form = fx->Start();
        // The main list paints each name exactly as it was added.
        QCOMPARE(PaintedTexts(*form.ListBox2, 1, 1), names);

        QStringList shown;
        RunOrder(form, [&](TForm4& dialog) {
            shown = PaintedTexts(*dialog.ListBox1);
            SelectRows(dialog, {0}, 0);
            // Moves the first name down one place, so the stored order becomes indexes 1, 0, 2, 3
            // of names.
            QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
            QTest::mouseClick(dialog.BitBtn5, Qt::LeftButton);
        });

        QCOMPARE(shown, names);
        const auto stored = fx->Query("SELECT NAME FROM CATEGS ORDER BY POS");
        QCOMPARE(stored.size(), size_t(4));
        const std::vector<int> order{1, 0, 2, 3};
        for (size_t k = 0; k < order.size(); ++k)
            QCOMPARE(stored[k][0], Cp(names[order[k]].toStdString()));
        QCOMPARE(PaintedTexts(*form.ListBox2, 1, 1), (QStringList{names[1], names[0], names[2], names[3]}));
    }
};

QTEST_MAIN(CategoryOrderDialogTest)
#include "CategoryOrderDialogTest.moc"
