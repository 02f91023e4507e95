// Another program holding the catalogue whole (an exclusive lock: no read
// either) while a command runs: the command waits for the lock once, says
// "database is locked" once, however many store calls it makes after the
// first failure (the reload after the failed write among them), and changes
// nothing. Start-up likewise. Each command is chosen as the user chooses it,
// through its menu item.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QtTest>

#include "store/Db_funcs.h"
#include "tests/window/WindowFixture.h"
#include "tests/window/mainwindow/WriteCommands.h"

using platform::BoxAnswer;
using platform::BoxKind;

namespace {

// The lock wait of this test: long enough to tell a wait from the rest of a
// command, short enough for the suite.
constexpr int kWait = 300;

// Another program's connection holding the exclusive lock while it lives.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const std::string& path)
    {
        sqlite3_open(path.c_str(), &db_);
        held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ExclusiveLock()
    {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;
    bool Held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

using writecommands::Commands;

}  // namespace

// Scripted boxes that note when the first message came: a command waits for
// the lock before it, and must not wait again after it.
class TimedBoxes : public platform::ScriptedBoxes {
public:
    void StartClock()
    {
        clock_.start();
        firstMessage_ = -1;
    }
    qint64 Elapsed() const { return clock_.elapsed(); }
    // Milliseconds from StartClock to the first message; -1 for none.
    qint64 FirstMessage() const { return firstMessage_; }

    void ShowMessage(const QString& text) override
    {
        if (firstMessage_ < 0)
            firstMessage_ = clock_.elapsed();
        ScriptedBoxes::ShowMessage(text);
    }

private:
    QElapsedTimer clock_;
    qint64 firstMessage_ = -1;
};

class LockedCatalogueTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fx;
    std::unique_ptr<TimedBoxes> boxes;
    std::unique_ptr<TForm1> form;

    std::string DbPath() const { return fx->SettingsFolder() + "dovra.db"; }
    WindowFixture::Rows Stored() const
    {
        return fx->Query("select 'C', ID, POS, NAME, DESCR from CATEGS union all "
                         "select 'L', ID, CAT_ID || ':' || POS, LINK, DESCR from LINKS order by 1, 2");
    }
    QString LockedText() const { return "database is locked\n" + QString::fromStdString(DbPath()); }

    // The main window on the timed boxes, started.
    TForm1& Start()
    {
        form = std::make_unique<TForm1>(*boxes, fx->ExePath());
        platform::RunGuarded(*boxes, [this] { form->FormCreate(); });
        return *form;
    }

    // Runs what under the other program's lock: the store's messages are its
    // one "database is locked"; the lock was waited for before it (once) and
    // not again after it. The command's own questions and inputs are left out.
    void ExpectOneWaitAndOneMessage(const std::function<void()>& what)
    {
        qint64 first = -1, end = 0;
        {
            const ExclusiveLock lock(DbPath());
            QVERIFY(lock.Held());
            boxes->StartClock();
            what();
            end = boxes->Elapsed();
            first = boxes->FirstMessage();
        }
        std::vector<QString> texts;
        for (const auto& box : boxes->TakeAsked())
            if (box.kind == BoxKind::ShowMessage)
                texts.push_back(box.text);
        QCOMPARE(texts, std::vector<QString>{LockedText()});
        const QString times = QStringLiteral("message after %1 ms, end after %2 ms").arg(first).arg(end);
        QVERIFY2(first >= kWait * 9 / 10, qPrintable(times));
        QVERIFY2(end - first < kWait, qPrintable(times));
    }

private slots:
    void init()
    {
        fx = std::make_unique<WindowFixture>();
        boxes = std::make_unique<TimedBoxes>();
        writecommands::Seed(*fx);
        DbSetLockWait(kWait);
    }
    void cleanup()
    {
        form.reset();
        const bool done = boxes->TakeUnscripted().empty() && boxes->TakeAsked().empty() && boxes->PendingAnswers() == 0;
        boxes.reset();
        DbSetLockWait(SQLiteClass::kDefaultLockWaitMs);
        EndFixture(fx);
        QVERIFY2(done, "a box went unchecked or a question unscripted");
    }

    void eachCommandWaitsAndSaysOnce_data()
    {
        QTest::addColumn<int>("command");
        for (std::size_t i = 0; i < Commands().size(); ++i)
            QTest::newRow(Commands()[i].first) << int(i);
    }
    void eachCommandWaitsAndSaysOnce()
    {
        QFETCH(int, command);
        TForm1& started = Start();
        writecommands::Choose(started);
        const WindowFixture::Rows before = Stored();
        const std::vector<std::string> categories = ListLines(*started.ListBox2);

        ExpectOneWaitAndOneMessage([&] { Commands()[std::size_t(command)].second(started, *boxes); });

        QCOMPARE(Stored(), before);
        // A reload that failed in silence leaves the categories shown as
        // they are stored, never the two rows of an empty catalogue.
        QCOMPARE(ListLines(*started.ListBox2), categories);
        QCOMPARE(started.Busy, false);
    }

    void startupWaitsAndSaysOnce()
    {
        const WindowFixture::Rows before = Stored();

        ExpectOneWaitAndOneMessage([this] { Start(); });

        QCOMPARE(Stored(), before);
        QCOMPARE(form->Busy, false);
    }
};

QTEST_MAIN(LockedCatalogueTest)
#include "LockedCatalogueTest.moc"
