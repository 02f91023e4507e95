// The Qt side of the platform layer: file filters, the real and the
// scripted boxes, Qt's own texts in Polish, the handler guard, the timer, the
// image list, the store's message hooks, the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>

#include <atomic>
#include <stdexcept>

#include "platform/Clipboard.h"
#include "platform/HandlerGuard.h"
#include "platform/ImageList.h"
#include "platform/MessageHooks.h"
#include "platform/Messages.h"
#include "platform/QtBoxes.h"
#include "platform/QtTexts.h"
#include "platform/Timer.h"
#include "platform/testing/ScriptedBoxes.h"
#include "tests/EnvGuard.h"

using namespace platform;

namespace {

// Runs action on the modal dialog once it is shown.
void OnModal(std::function<void(QWidget*)> action)
{
    // MessageBox and the other boxes block in their own event loop, so the action cannot run after
    // the call. A timer with no parent is started first and polls every 10 ms from inside that
    // loop. If no modal widget ever appears, it keeps polling.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The lambda captures timer and action by value because it runs after OnModal has returned.
    // The timer is stopped before the action so that the action runs once, even if the dialog
    // stays open while it works.
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

// Matches the exact text, including any "&" mnemonic, and clicks the first match. On no match,
// QFAIL records the failure and returns from this helper only, and the caller carries on.
void ClickButton(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) {
            button->click();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button '%1'").arg(text)));
}

// Sorted, so the comparisons do not depend on the order in which the dialog lays out its buttons.
QStringList ButtonTexts(QWidget* dialog)
{
    QStringList texts;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        texts << button->text();
    texts.sort();
    return texts;
}

// Only labels that are visible and not empty, sorted. Labels a dialog keeps hidden or blank are
// left out of the comparison.
QStringList LabelTexts(QWidget* dialog)
{
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    texts.sort();
    return texts;
}

// Reads the title of each header section from the view's model, in column order.
QStringList ColumnTitles(const QTreeView& view)
{
    QStringList titles;
    for (int column = 0; column < view.header()->count(); ++column)
        titles << view.model()->headerData(column, Qt::Horizontal).toString();
    return titles;
}

// Empty when every column of the file dialog's detail view shows its title
// and its cells uncut and the four columns fit the view side by side;
// otherwise what does not fit.
QString UncutColumns(const QTreeView& view)
{
    const QHeaderView& header = *view.header();
    QString cut;
    int total = 0;
    for (int column = 0; column < header.count(); ++column) {
        // The cast to QAbstractItemView reaches sizeHintForColumn, which QTreeView declares
        // protected.
        const int cells = static_cast<const QAbstractItemView&>(view).sizeHintForColumn(column);
        // needed is the wider of the widest cell and the title. For example, a column whose cells
        // need 80 but whose section has 70 adds "column 1 needs 80, has 70; ".
        const int needed = std::max(cells, header.sectionSizeHint(column));
        total += header.sectionSize(column);
        // Column 0, the name, is not checked for cutting. Its room only counts toward the total
        // below.
        if (column > 0 && needed > header.sectionSize(column))
            cut +=
                QStringLiteral("column %1 needs %2, has %3; ").arg(column).arg(needed).arg(header.sectionSize(column));
    }
    // When the sections together are wider than the viewport, the four columns do not fit side by
    // side, and this is reported even if no single column is cut.
    if (total > view.viewport()->width())
        cut += QStringLiteral("the columns take %1 of %2").arg(total).arg(view.viewport()->width());
    return cut;
}

}  // namespace

class QtPlatformTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test slot, so each box and file dialog below sees the name and
    // the configuration folder.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Quomira"));
        // Qt's file dialogs keep their history and column widths in the
        // user's configuration: here in a folder of the test's own.
        configHome_ = std::make_unique<EnvGuard>("XDG_CONFIG_HOME", configDir_.path().toStdString());
    }

    // A filter is a list of "description|patterns" pairs. The Qt form joins the pairs with ";;"
    // and puts the patterns in parentheses after the description. "A|*.txt" becomes "A (*.txt)", a
    // description's own "(*.htm,*.html)" becomes "(*.htm *.html)", and "*.*" becomes "*".
    void fileFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow("plain") << "A|*.txt|B|*.*"
                               << "A (*.txt);;B (*)";
        QTest::newRow("text export") << "Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki (*.*)|*.*"
                                     << "Pliki tekstowe (*.txt);;Wszystkie pliki (*)";
        QTest::newRow("html export") << "Pliki HTML (*.htm,*.html)|*.htm;*.html|Wszystkie pliki (*.*)|*.*"
                                     << "Pliki HTML (*.htm *.html);;Wszystkie pliki (*)";
        QTest::newRow("empty") << ""
                               << "";
    }

    // Runs once for each row of fileFilters_data.
    void fileFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(QtFileFilter(filter), qt);
    }

    // Each row gives the raw flag value, the sorted button texts the box must show, the button to
    // click, and the number MessageBox must then return.
    void messageBoxButtonsAndResults_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("result");
        QTest::newRow("yes/no: Tak") << 0x24u << QStringList{"Nie", "Tak"} << "Tak" << 6;
        QTest::newRow("yes/no: Nie") << 0x24u << QStringList{"Nie", "Tak"} << "Nie" << 7;
        QTest::newRow("yes/no/cancel: Anuluj") << 0x23u << QStringList{"Anuluj", "Nie", "Tak"} << "Anuluj" << 2;
        QTest::newRow("ok") << 0x30u << QStringList{"OK"} << "OK" << 1;
        QTest::newRow("ok/cancel: Anuluj") << 0x1u << QStringList{"Anuluj", "OK"} << "Anuluj" << 2;
    }

    void messageBoxButtonsAndResults()
    {
        QFETCH(unsigned, flags);
        QFETCH(QStringList, buttons);
        QFETCH(QString, click);
        QFETCH(int, result);
        QtBoxes boxes;
        QStringList shown;
        QString caption, text;
        // The action is registered before the blocking MessageBox call. It copies what the box
        // shows into locals, which are checked only after the box has closed.
        OnModal([&](QWidget* dialog) {
            shown = ButtonTexts(dialog);
            caption = dialog->windowTitle();
            text = static_cast<QMessageBox*>(dialog)->text();
            ClickButton(dialog, click);
        });
        // The text and the caption are passed in that order; the comparisons below confirm which
        // one ends up as the window title.
        QCOMPARE(boxes.MessageBox(nullptr, "Usunąć?", "Zapytanie", flags), result);
        QCOMPARE(shown, buttons);
        QCOMPARE(caption, QStringLiteral("Zapytanie"));
        QCOMPARE(text, QStringLiteral("Usunąć?"));
    }

    // Escape on a box with a Cancel button answers Cancel, as if it had been clicked.
    void escapeOnAMessageBox()
    {
        QtBoxes boxes;
        OnModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QCOMPARE(boxes.MessageBox(nullptr, "t", "c", MbYesNoCancel), int(IdCancel));
    }

    // Enter on a focused button answers with that button, not the default.
    void enterOnAFocusedButtonAnswersWithIt()
    {
        QtBoxes boxes;
        // Focus moves to "Nie" before Return is pressed, so the answer shows that Return goes to
        // the focused button rather than to the default.
        OnModal([](QWidget* dialog) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == "Nie") {
                    button->setFocus();
                    QTest::keyClick(button, Qt::Key_Return);
                }
        });
        QCOMPARE(boxes.MessageBox(nullptr, "Usunąć?", "Zapytanie", MbYesNo | MbIconExclamation), int(IdNo));
    }

    // The delete question for 10,000 links: the text scrolls inside the box,
    // the box fits the screen with its buttons, and the buttons, the default
    // and the keys are those of a short box.
    void longMessageScrollsAndKeepsItsButtons_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter: the default Tak") << "enter" << int(IdYes);
        QTest::newRow("click Nie") << "click Nie" << int(IdNo);
        QTest::newRow("Enter on a focused Nie") << "enter on Nie" << int(IdNo);
        QTest::newRow("Escape does nothing on Yes/No") << "escape, then Nie" << int(IdNo);
    }
    // About 10,000 address lines make the text far taller than any screen.
    void longMessageScrollsAndKeepsItsButtons()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        QString text = QStringLiteral("Czy napewno usunąć link(i) :");
        for (int i = 0; i < 10000; ++i)
            text += QStringLiteral("\nhttp://example.com/%1").arg(i);
        // IsLongMessage must say yes for the 10,001-line text and no for two lines, so the
        // short-box path is still used for ordinary questions.
        QVERIFY(IsLongMessage(text));
        QVERIFY(!IsLongMessage(QStringLiteral("Czy napewno usunąć link(i) :\nhttp://a.pl")));

        QtBoxes boxes;
        QStringList shown;
        QString caption;
        bool fits = false, scrolls = false;
        // Inside the box, fits needs the frame to be no taller than the screen's available area,
        // and every button to be visible with its global rectangle on the screen. scrolls needs a
        // text pane that holds the whole text unchanged and has a vertical scroll range above
        // zero.
        OnModal([&](QWidget* dialog) {
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            shown = ButtonTexts(dialog);
            caption = dialog->windowTitle();
            const QRect screen = dialog->screen()->availableGeometry();
            fits = dialog->frameGeometry().height() <= screen.height();
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
                fits = fits && button->isVisible() && screen.contains(place);
            }
            auto* pane = dialog->findChild<QPlainTextEdit*>();
            scrolls = pane && pane->verticalScrollBar()->maximum() > 0 && pane->toPlainText() == text;
            if (action == "enter")
                QTest::keyClick(dialog, Qt::Key_Return);
            else if (action == "click Nie")
                ClickButton(dialog, "Nie");
            else if (action == "enter on Nie") {
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == "Nie") {
                        button->setFocus();
                        QTest::keyClick(button, Qt::Key_Return);
                    }
            } else {
                QTest::keyClick(dialog, Qt::Key_Escape);
                QVERIFY(dialog->isVisible());
                ClickButton(dialog, "Nie");
            }
        });
        QCOMPARE(boxes.MessageBox(nullptr, text, "Zapytanie", MbYesNo | MbIconExclamation), result);
        QCOMPARE(shown, (QStringList{"Nie", "Tak"}));
        QCOMPARE(caption, QStringLiteral("Zapytanie"));
        QVERIFY2(fits, "the box or a button is off the screen");
        QVERIFY2(scrolls, "the text does not scroll inside the box");
    }

    // Even as a long, scrolling box, Escape answers Cancel when there is a Cancel button and OK on
    // a box that has only OK, just as a short box does.
    void longMessageEscapeAnswersWhereAShortBoxDoes()
    {
        QtBoxes boxes;
        const QString text = QString(QStringLiteral("wiersz\n")).repeated(5000);
        OnModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QCOMPARE(boxes.MessageBox(nullptr, text, "c", MbYesNoCancel), int(IdCancel));
        OnModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QCOMPARE(boxes.MessageBox(nullptr, text, "c", MbOk), int(IdOk));
    }

    // The stop icon and the caption are read while the box is shown, and the box is closed with
    // its only button.
    void errorBoxHasTheApplicationTitleAndAStopIcon()
    {
        QtBoxes boxes;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString caption;
        OnModal([&](QWidget* dialog) {
            icon = static_cast<QMessageBox*>(dialog)->icon();
            caption = dialog->windowTitle();
            ClickButton(dialog, "OK");
        });
        boxes.ShowException("Unable to write to /x");
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(caption, QStringLiteral("Quomira"));
    }

    // A pasted address is taken whole, however long: 300 characters are
    // common, and beyond QLineEdit's own default limit of 32767 too.
    void inputBoxTakesALongPastedAddress_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("300") << 300;
        QTest::newRow("40000") << 40000;
    }
    void inputBoxTakesALongPastedAddress()
    {
        QFETCH(int, length);
        const QString address = QStringLiteral("http://example.com/?q=") + QString(length - 22, u'x');
        QApplication::clipboard()->setText(address);
        QtBoxes boxes;
        OnModal([](QWidget* dialog) {
            QLineEdit* edit = dialog->findChild<QLineEdit*>();
            // Ctrl+V pastes the clipboard into the box's line edit, as a user would.
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            ClickButton(dialog, "OK");
        });
        QCOMPARE(boxes.InputBox("Treść linku", "Proszę podać treść linku : ", ""), address);
    }

    // A 400-character default must arrive whole. End moves past it, so "zz" is appended, and OK
    // alone returns the default unchanged.
    void inputBoxKeepsALongDefaultAndWhatIsTypedAfterIt()
    {
        QtBoxes boxes;
        const QString longText(400, u'y');
        OnModal([](QWidget* dialog) {
            QLineEdit* edit = dialog->findChild<QLineEdit*>();
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, "zz");
            ClickButton(dialog, "OK");
        });
        QCOMPARE(boxes.InputBox("c", "p", longText), longText + "zz");
        OnModal([](QWidget* dialog) { ClickButton(dialog, "OK"); });
        QCOMPARE(boxes.InputBox("c", "p", longText), longText);
    }

    // Cancel returns the default that was passed in, not the text typed into the edit.
    void inputBoxGivesTheDefaultOnCancel()
    {
        QtBoxes boxes;
        OnModal([](QWidget* dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>(), "zmiana");
            ClickButton(dialog, "Anuluj");
        });
        QCOMPARE(boxes.InputBox("c", "p", "stary"), QStringLiteral("stary"));
    }

    // Scripted answers are used in the order they were given. A message box that needs no choice
    // answers without using one. Every call is recorded, so five questions are asked here from
    // three answers.
    void scriptedBoxesAnswerInOrderAndRecord()
    {
        ScriptedBoxes boxes;
        boxes.Script(BoxAnswer::Button(IdYes));
        boxes.Script(BoxAnswer::Text("http://a.pl"));
        boxes.Script(BoxAnswer::Cancel());
        QCOMPARE(boxes.MessageBox(nullptr, "Usunąć?", "Zapytanie", 0x24), int(IdYes));
        QCOMPARE(boxes.InputBox("Treść linku", "Proszę podać treść linku : ", "d"), QStringLiteral("http://a.pl"));
        // A Cancel answer makes the input box return its default, "d".
        QCOMPARE(boxes.InputBox("c", "p", "d"), QStringLiteral("d"));
        QCOMPARE(boxes.MessageBox(nullptr, "Gotowe", "Informacja", 0x40), int(IdOk));  // no answer needed
        boxes.ShowMessage("komunikat");
        const auto asked = boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(5));
        QCOMPARE(asked[0].Describe(), QStringLiteral("MessageBox 'Usunąć?' / 'Zapytanie' flags 0x24"));
        QCOMPARE(asked[1].caption, QStringLiteral("Treść linku"));
        QCOMPARE(asked[1].value, QStringLiteral("d"));
        QCOMPARE(asked[4].kind, BoxKind::ShowMessage);
        QCOMPARE(asked[4].caption, QStringLiteral("Quomira"));
        QVERIFY(boxes.TakeUnscripted().empty());
        QCOMPARE(boxes.PendingAnswers(), size_t(0));
    }

    // An unscripted message box answers IdNo and logs a warning. A Button answer does not fit an
    // input box, so the box gives its default. The answer stays queued (one pending), and both
    // questions are listed as unscripted.
    void scriptedBoxesReportAnUnscriptedQuestion()
    {
        ScriptedBoxes boxes;
        QTest::ignoreMessage(QtWarningMsg, "Unscripted question: MessageBox 'Usunąć?' / 'Zapytanie' flags 0x24");
        QCOMPARE(boxes.MessageBox(nullptr, "Usunąć?", "Zapytanie", 0x24), int(IdNo));
        boxes.Script(BoxAnswer::Button(IdYes));  // the wrong kind for an input box
        QTest::ignoreMessage(QtWarningMsg, "Unscripted question: InputBox 'p' / 'c' flags 0x0 value 'd'");
        QCOMPARE(boxes.InputBox("c", "p", "d"), QStringLiteral("d"));
        QCOMPARE(boxes.TakeUnscripted().size(), size_t(2));
        QCOMPARE(boxes.PendingAnswers(), size_t(1));
    }

    // RunGuarded catches what the handler throws and shows it as an exception box captioned
    // "Quomira". A standard exception's bytes are converted for display (see the expected "Nie
    // można"). A thrown int shows an empty text. The busy flag is lowered while the stack unwinds.
    void guardShowsTheExceptionAndLowersBusy()
    {
        ScriptedBoxes boxes;
        bool busy = false;
        RunGuarded(boxes, [&] {
            BusyGuard guard(busy);
            QVERIFY(busy);
            throw std::runtime_error("Nie mo\xbfna");  // Windows-1250 bytes
        });
        QCOMPARE(busy, false);
        RunGuarded(boxes, [] { throw 42; });
        const auto asked = boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(2));
        QCOMPARE(asked[0].kind, BoxKind::ShowException);
        QCOMPARE(asked[0].text, QStringLiteral("Nie można"));
        QCOMPARE(asked[0].caption, QStringLiteral("Quomira"));
        QCOMPARE(asked[1].text, QString());
    }

    // A handler run from inside another (a dialog's command reloading the
    // main window's lists) leaves the flag as the outer handler holds it:
    // raised until the outer one ends.
    void nestedBusyGuardLeavesTheOuterOneRaised()
    {
        bool busy = false;
        {
            BusyGuard outer(busy);
            {
                // The inner guard finds the flag already raised. Its end must not lower it, or the
                // outer handler would be seen as idle.
                BusyGuard inner(busy);
                QVERIFY(busy);
            }
            QVERIFY(busy);
        }
        QVERIFY(!busy);
    }

    // KeepRaised makes the guard's end leave the flag raised.
    void busyGuardCanKeepTheFlagRaised()
    {
        bool busy = false;
        {
            BusyGuard guard(busy);
            guard.KeepRaised();
        }
        QVERIFY(busy);
    }

    // Enabled reports what was asked for; Running also needs an interval above zero. Setting a
    // positive interval on an enabled timer starts it. A negative interval blocks it just as zero
    // does.
    void timerRunsOnlyWhenEnabledWithAPositiveInterval()
    {
        Timer timer;
        QSignalSpy ticks(&timer, &Timer::Tick);
        timer.SetInterval(0);
        timer.SetEnabled(true);
        QVERIFY(timer.Enabled());
        QVERIFY(!timer.Running());
        QTest::qWait(30);
        QCOMPARE(ticks.count(), 0);
        timer.SetInterval(5);
        QVERIFY(timer.Running());
        QTRY_VERIFY(ticks.count() > 0);
        timer.SetEnabled(false);
        QVERIFY(!timer.Running());
        timer.SetInterval(-1);
        timer.SetEnabled(true);
        QVERIFY(!timer.Running());
    }

    // Images are held at one size: the 32×32 blue pixmap comes back 16×16. Index 0 drawn at (2,1)
    // covers x 2–17 and y 1–16, so (17,16) is its last red pixel and (18,1) is just outside. Index
    // 7 does not exist, so (25,5) stays white, and Icon of a missing index is null.
    void imageListDrawsByIndex()
    {
        ImageList images;
        QPixmap red(16, 16);
        red.fill(Qt::red);
        QPixmap big(32, 32);
        big.fill(Qt::blue);
        images.Add(red);
        images.Add(big);
        QCOMPARE(images.Count(), 2);
        QCOMPARE(images.Image(1).size(), QSize(16, 16));
        QImage canvas(40, 20, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        images.Draw(painter, 2, 1, 0);
        images.Draw(painter, 20, 1, 7);  // no such image: nothing drawn
        painter.end();
        QCOMPARE(canvas.pixelColor(2, 1), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(17, 16), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(18, 1), QColor(Qt::white));
        QCOMPARE(canvas.pixelColor(25, 5), QColor(Qt::white));
        QVERIFY(images.Icon(5).isNull());
    }

    // On a scaled screen each image is drawn from its rendition at twice the
    // size where it has one, pixel for pixel, not from the small one blown up;
    // an image without one is blown up.
    void imageListDrawsTheRenditionThatFits_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("unscaled") << qreal(1);
        QTest::newRow("scaled by 2") << qreal(2);
    }

    void imageListDrawsTheRenditionThatFits()
    {
        QFETCH(qreal, ratio);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString prefix = dir.path() + QStringLiteral("/");
        QImage small(16, 16, QImage::Format_ARGB32);
        small.fill(Qt::red);
        QImage twice(32, 32, QImage::Format_ARGB32);  // a one-pixel check, which blowing up cannot make
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                twice.setPixelColor(x, y, (x + y) % 2 ? QColor(Qt::blue) : QColor(Qt::yellow));
        QImage onlySmall(16, 16, QImage::Format_ARGB32);
        onlySmall.fill(Qt::green);
        QVERIFY(small.save(prefix + QStringLiteral("00.png")));
        QVERIFY(twice.save(prefix + QStringLiteral("00@2x.png")));
        QVERIFY(onlySmall.save(prefix + QStringLiteral("01.png")));

        ImageList images;
        QCOMPARE(images.AddNumbered(prefix), 2);
        QCOMPARE(images.Icon(0).availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
        QCOMPARE(images.Image(0).toImage().convertToFormat(QImage::Format_ARGB32), small);

        // At ratio 2 the canvas is 80×40 device pixels. Image 0 drawn at logical (2,1) lands at
        // pixel (4,2) and covers 32×32, and it must match the checkerboard pixel for pixel.
        const int side = qRound(16 * ratio);
        QImage canvas(qRound(40 * ratio), qRound(20 * ratio), QImage::Format_RGB32);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        images.Draw(painter, 2, 1, 0);
        images.Draw(painter, 20, 1, 1);
        painter.end();
        canvas.setDevicePixelRatio(1);  // compared as the screen's pixels
        const QImage first = canvas.copy(qRound(2 * ratio), qRound(1 * ratio), side, side);
        const QImage expected = (ratio == 1 ? small : twice).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(first.convertToFormat(QImage::Format_RGB32), expected);
        // Image 1 has no rendition, so it is scaled up. A solid green fill stays solid when
        // scaled, so the whole square must be green.
        QImage green(side, side, QImage::Format_RGB32);
        green.fill(Qt::green);
        QCOMPARE(canvas.copy(qRound(20 * ratio), qRound(1 * ratio), side, side), green);
    }

    // The dialogs Qt draws itself read Polish whatever the user's locale, as
    // the program's own boxes do.
    void qtDialogsArePolish_data()
    {
        // Buttons and labels are expected sorted, with the "&" mnemonics Qt keeps in the texts.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("labels");
        const QStringList fileLabels{QStringLiteral("Nazwa &pliku:"), QStringLiteral("Pliki rodzaju:"),
                                     QStringLiteral("Szukaj w:")};
        QTest::newRow("open") << QStringLiteral("open") << QStringLiteral("Otwórz")
                              << QStringList{QStringLiteral("&Otwórz"), QStringLiteral("Anuluj")} << fileLabels;
        QTest::newRow("save") << QStringLiteral("save") << QStringLiteral("Zachowaj jako")
                              << QStringList{QStringLiteral("&Zachowaj"), QStringLiteral("Anuluj")} << fileLabels;
        QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("Wybierz katalog")
                                << QStringList{QStringLiteral("&Wybierz"), QStringLiteral("Anuluj")}
                                << QStringList{QStringLiteral("Katalog:"), QStringLiteral("Pliki rodzaju:"),
                                               QStringLiteral("Szukaj w:")};
    }

    void qtDialogsArePolish()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, labels);
        // The translator lives only for this slot. InstallPolishQtTexts must succeed, or every
        // text below would be compared against the untranslated ones.
        QTranslator translator;
        QVERIFY(InstallPolishQtTexts(translator));
        QTemporaryDir dir;
        QString shownTitle;
        QStringList shownButtons;
        QStringList shownLabels;
        QStringList columns;
        OnModal([&](QWidget* modal) {
            QVERIFY(QTest::qWaitForWindowExposed(modal));
            shownTitle = modal->windowTitle();
            shownButtons = ButtonTexts(modal);
            shownLabels = LabelTexts(modal);
            // The detail view's column titles are also read for the folder dialog, which is
            // expected to show the same four.
            if (auto* view = modal->findChild<QTreeView*>())
                columns = ColumnTitles(*view);
            ClickButton(modal, QStringLiteral("Anuluj"));
        });
        QtBoxes boxes;
        QString path = dir.path();
        const FileDialogRequest request{{}, QStringLiteral("Pliki tekstowe (*.txt)|*.txt"), 1, {}, dir.path()};
        // The request names a folder of its own, and each dialog is closed with "Anuluj", so no
        // call may report a choice.
        const bool chosen = dialog == u"open" ? boxes.OpenFile(nullptr, request, path)
            : dialog == u"save"               ? boxes.SaveFile(nullptr, request, path)
                                              : boxes.SelectDirectory(nullptr, title, path);
        QVERIFY(!chosen);
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownButtons, buttons);
        QCOMPARE(shownLabels, labels);
        QCOMPARE(columns,
                 (QStringList{QStringLiteral("Nazwa"), QStringLiteral("Rozmiar"), QStringLiteral("Rodzaj"),
                              QStringLiteral("Data modyfikacji")}));
    }

    // Cut, copy and paste of every edit, the program's own boxes included.
    void editContextMenuIsPolish()
    {
        QTranslator translator;
        QVERIFY(InstallPolishQtTexts(translator));
        QLineEdit edit;
        // createStandardContextMenu hands its menu to the caller, and the unique_ptr deletes it at
        // the end of the slot.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        // Separators are skipped, and each text is cut at the tab so that only the entry's name is
        // compared, not its shortcut.
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text().section(u'\t', 0, 0);
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("&Cofnij"), QStringLiteral("&Przywróć"), QStringLiteral("W&ytnij"),
                              QStringLiteral("S&kopiuj"), QStringLiteral("&Wklej"), QStringLiteral("Usuń"),
                              QStringLiteral("Zaznacz wszystko")}));
    }

    // A file's size ("553 bajty"), its type and its date show uncut, and
    // the name column keeps its room beside them.
    void fileDialogShowsItsColumnsUncut()
    {
        QTranslator translator;
        QVERIFY(InstallPolishQtTexts(translator));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("linki z pracy.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(553, 'x')), qint64(553));
        file.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("archiwum")));
        // cut starts as "no dialog", so the test fails with that text if no tree view ever
        // appears.
        QString cut = QStringLiteral("no dialog");
        OnModal([&](QWidget* modal) {
            if (auto* view = modal->findChild<QTreeView*>()) {
                cut.clear();
                // The dialog lists the folder after it opens, so the check first waits for the
                // file and the folder. It then waits for the columns to settle, and measures once
                // more for the message whatever that wait returned.
                if (QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 2; }))
                    (void)QTest::qWaitFor([&] { return UncutColumns(*view).isEmpty(); });
                else
                    cut = QStringLiteral("the folder's two entries were not listed");
                if (cut.isEmpty())
                    cut = UncutColumns(*view);
            }
            ClickButton(modal, QStringLiteral("Anuluj"));
        });
        QtBoxes boxes;
        QString path;
        // The "*.*" filter lets both entries be listed, the 553-byte file and the "archiwum"
        // folder.
        QVERIFY(!boxes.OpenFile(nullptr, {{}, QStringLiteral("Wszystkie pliki (*.*)|*.*"), 1, {}, dir.path()}, path));
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    // The desktop's clipboard (here Qt's own on its offscreen platform):
    // each change, another program's copy or the program's own, is read once
    // and its digest made on a thread of the reader's; the monitor takes it
    // once, a command waits for it; while watched, a change is read as it
    // comes.
    void systemClipboardDigestsEachChangeOnceOffTheWindowsThread()
    {
        // The counters are atomic because the digest runs on another thread, and static so that
        // the captureless lambda can reach them.
        static std::atomic<int> digests{0};
        static std::atomic<bool> onWindowsThread{false};
        SystemClipboard clipboard;
        clipboard.SetDigest([](const QString& text) {
            ++digests;
            onWindowsThread = onWindowsThread || QThread::currentThread() == QCoreApplication::instance()->thread();
            return std::vector<std::string>{text.toStdString()};
        });
        QApplication::clipboard()->setText(QStringLiteral("http://inny.pl"));
        std::optional<std::vector<std::string>> taken;
        // Polls for up to about 5 s until the change has been read and digested. After that, three
        // further polls must find nothing, and the digest must have run once.
        for (int wait = 0; !taken && wait < 500; ++wait)
            if (!(taken = clipboard.TakeChange()))
                QTest::qWait(10);
        QVERIFY(taken.has_value());
        QCOMPARE(*taken, std::vector<std::string>{"http://inny.pl"});
        for (int tick = 0; tick < 3; ++tick) {
            QTest::qWait(20);
            QVERIFY(!clipboard.TakeChange().has_value());
        }
        QCOMPARE(digests.load(), 1);

        // The program's own text is digested at once: Lines gives it without any polling, and the
        // count reaches two.
        clipboard.SetText(QStringLiteral("http://własny.pl"));
        QCOMPARE(clipboard.Lines(), std::vector<std::string>{"http://własny.pl"});
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("http://własny.pl"));
        QCOMPARE(digests.load(), 2);

        // While watched, another program's change is digested without TakeChange being called;
        // QTRY_COMPARE waits for the count to reach three.
        clipboard.Watch(true);
        QApplication::clipboard()->setText(QStringLiteral("http://obserwowany.pl"));
        QTRY_COMPARE(digests.load(), 3);
        // No digest so far ran on the thread of the application object.
        QVERIFY(!onWindowsThread);
    }

    void messageHooksReachTheBoxesWhileInstalled()
    {
        ScriptedBoxes boxes;
        {
            // Only while this object exists do messages reach the scripted boxes. Its end at the
            // closing brace removes the hook.
            MessageHooks hooks(boxes);
            platform::ShowMessage("no such table: LINKS \xb3");
            platform::ProcessMessages();
        }
        const auto asked = boxes.TakeAsked();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].kind, BoxKind::ShowMessage);
        // The byte sent is converted on its way to the box, as the expected "ł" shows.
        QCOMPARE(asked[0].text, QStringLiteral("no such table: LINKS ł"));
        platform::ShowMessage("after");  // the hook is gone: standard error
        QVERIFY(boxes.TakeAsked().empty());
    }

private:
    // configDir_ is declared before configHome_, so the folder is created before the guard and is
    // removed only after the guard has been destroyed.
    QTemporaryDir configDir_;
    std::unique_ptr<EnvGuard> configHome_;
};

// QTEST_MAIN creates the QApplication that the widgets need and runs each private slot, feeding
// every test from its _data slot one row at a time.
QTEST_MAIN(QtPlatformTest)
#include "QtPlatformTest.moc"
