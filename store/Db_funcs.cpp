#include "store/Db_funcs.h"

#include "platform/Files.h"

namespace {

// Set while a facade call runs. The record buffers are shared and a long
// insert lets window events run, so a call that starts inside another would
// clear the buffers under it; such a call is refused.
bool storeCallRunning = false;

// The calls run so far that could change stored records.
unsigned long long changingCalls = 0;

// The lock wait of every connection.
int lockWait = SQLiteClass::kDefaultLockWaitMs;

// The catalogue the window shows (DbFollowCatalogue): its folder ("" for
// none) and, once a call has opened it, which file it is.
struct Followed {
    std::string dir;
    std::optional<platform::FileIdentity> file;
} followed;

DbCatalogueHook catalogueHook;

// A change of the followed catalogue found outside any command, told when
// its call ends.
std::optional<DbCatalogueChange> changeOutsideCommands;

void TellCatalogueHook(DbCatalogueChange change, const std::string& dir) noexcept
{
    if (!catalogueHook)
        return;
    try {
        catalogueHook(change, dir);
    } catch (...) {
        // The hook shows its own failures; none may leave a destructor.
    }
}

}  // namespace

// The innermost open command, null outside any.
class DbCommandAccess {
public:
    static inline DbCommand* innermost = nullptr;

    // A connection of the running command: quiet and without a lock wait
    // once the command has shown a message.
    static void Prepare(SQLiteClass& db)
    {
        const bool said = innermost && innermost->said_;
        db.quiet = said;
        db.lockWaitMs = said ? 0 : lockWait;
    }
    static void Finish(const SQLiteClass& db)
    {
        if (innermost && db.Said())
            innermost->said_ = true;
    }
    // A call found the followed catalogue replaced or gone. The hook says
    // so: for the command, that is its one message.
    static void Found(DbCatalogueChange change)
    {
        if (!innermost) {
            if (!changeOutsideCommands)
                changeOutsideCommands = change;
            return;
        }
        innermost->said_ = true;
        if (!innermost->change_ && !innermost->changeTold_) {
            innermost->change_ = change;
            innermost->changeDir_ = followed.dir;
        }
    }
};

DbCommand::DbCommand(Nesting nesting) : outer_(DbCommandAccess::innermost), nesting_(nesting)
{
    DbCommandAccess::innermost = this;
}

DbCommand::~DbCommand()
{
    // Told while this command is still the innermost: what the hook asks of
    // the store belongs to it, quiet once it has said something.
    if (change_) {
        const DbCatalogueChange change = *change_;
        change_.reset();
        changeTold_ = true;
        TellCatalogueHook(change, changeDir_);
    }
    DbCommandAccess::innermost = outer_;
    if (outer_ && nesting_ == PartOfOuter) {
        outer_->said_ = outer_->said_ || said_;
        outer_->changeTold_ = outer_->changeTold_ || changeTold_;
    }
}

void DbFollowCatalogue(const std::string& dir)
{
    followed.dir = dir;
    followed.file.reset();
}

DbCatalogueHook DbSetCatalogueHook(DbCatalogueHook hook)
{
    DbCatalogueHook previous = std::move(catalogueHook);
    catalogueHook = std::move(hook);
    return previous;
}

void DbSetLockWait(int milliseconds)
{
    lockWait = milliseconds;
}

int DbLockWait()
{
    return lockWait;
}

namespace {

enum class Access { MayChange, ReadsOnly };

class RunningCall {
public:
    explicit RunningCall(Access access = Access::MayChange)
    {
        storeCallRunning = true;
        if (access == Access::MayChange)
            ++changingCalls;
    }
    // Outside any command, a change of the followed catalogue is told once
    // the call is over.
    ~RunningCall()
    {
        storeCallRunning = false;
        if (changeOutsideCommands) {
            const DbCatalogueChange change = *changeOutsideCommands;
            changeOutsideCommands.reset();
            TellCatalogueHook(change, followed.dir);
        }
    }
    RunningCall(const RunningCall&) = delete;
    RunningCall& operator=(const RunningCall&) = delete;
};

// The connection of one facade call: closed when the call ends, whichever
// way it ends, unless a failed query has closed it already. Its messages and
// lock wait are those of the running command.
class Connection {
public:
    explicit Connection(const std::string& dir) : db(dir + "dovra.db"), dir_(dir) { DbCommandAccess::Prepare(db); }
    ~Connection()
    {
        if (db.IsOpen())
            db.Close();
        DbCommandAccess::Finish(db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the catalogue file; false when the call ends with DbOpenFailed.
    // In the followed folder it is the file the window's rows come from, or
    // nothing is read or written (DbFollowCatalogue).
    bool Open(SQLiteClass::OpenMode mode = SQLiteClass::OpenMode::Existing)
    {
        const bool isFollowed = !followed.dir.empty() && dir_ == followed.dir;
        if (isFollowed && mode == SQLiteClass::OpenMode::Existing) {
            bool missing = false;
            platform::IdentityOf(db.fileName, &missing);
            if (missing) {
                DbCommandAccess::Found(DbCatalogueChange::Missing);
                return false;
            }
        }
        if (db.Open(mode) != 0)
            return false;
        if (!isFollowed)
            return true;
        // Looked at once open: a file put in its place before the open is
        // the one SQLite opened, and is told from the followed one.
        const std::optional<platform::FileIdentity> file = platform::IdentityOf(db.fileName);
        if (!followed.file) {
            followed.file = file;
            return true;
        }
        if (file == followed.file)
            return true;
        db.Close();
        DbCommandAccess::Found(DbCatalogueChange::Replaced);
        return false;
    }

    SQLiteClass db;

private:
    std::string dir_;
};

// The common course of a call: open, empty the buffers, the operation's own
// steps, empty the buffers, close. A step that fails ends the call with its
// code and leaves the buffers as they are.
template <typename Steps>
int Run(const std::string& dir, Steps steps, Access access = Access::MayChange)
{
    if (storeCallRunning)
        return DbOpenFailed;
    RunningCall running(access);
    Connection connection(dir);
    SQLiteClass& db = connection.db;
    if (!connection.Open())
        return DbOpenFailed;
    db.ClearBuffers();
    const int result = steps(db);
    if (result != DbOk)
        return result;
    db.ClearBuffers();
    return DbOk;
}

// The facade's code for a write that appends (SQLiteClass::InsertLinksAtEnd).
int AppendedResult(int result)
{
    return result == 0 ? DbOk : result == SQLiteClass::kReadFailed ? DbQueryFailed : DbWriteFailed;
}

using Write = int (SQLiteClass::*)();

// Parses the lines into the buffer, then runs one write over it.
int WriteLinkLines(const std::string& dir, const Lines& linkLines, Write write)
{
    return Run(dir, [&](SQLiteClass& db) -> int {
        db.ParseLinkLines(linkLines);
        return (db.*write)() == 0 ? DbOk : DbWriteFailed;
    });
}

int WriteCategoryLines(const std::string& dir, const Lines& categoryLines, Write write)
{
    return Run(dir, [&](SQLiteClass& db) -> int {
        db.ParseCategoryLines(categoryLines);
        return (db.*write)() == 0 ? DbOk : DbWriteFailed;
    });
}

}  // namespace

int DbInit(const std::string& dir)
{
    if (storeCallRunning)
        return DbOpenFailed;
    RunningCall running;
    Connection connection(dir);
    return connection.Open(SQLiteClass::OpenMode::CreateWhenMissing) ? DbOk : DbOpenFailed;
}

int DbCheckVersion(const std::string& dir)
{
    return Run(
        dir,
        [](SQLiteClass& db) -> int {
            if (db.GetDbVersion() != 0)
                return DbOpenFailed;
            if (db.dbVersion == 0 && db.SetDbVersion(1) != 0)
                return DbWriteFailed;
            return DbOk;
        },
        Access::ReadsOnly);
}

int DbSearchLinks(const std::string& dir, const std::string& text, Lines& out, int flags, int catId)
{
    return Run(
        dir,
        [&](SQLiteClass& db) -> int {
            if (db.SearchLinks(text, flags, catId) != 0 || db.GetCategories() != 0)
                return DbOpenFailed;
            db.LinksWithCategoryToLines(out);
            return DbOk;
        },
        Access::ReadsOnly);
}

int DbImportLegacyFolder(const std::string& dir, const std::string& tempFolder, const std::string& runTempSubfolder)
{
    if (storeCallRunning)
        return DbOpenFailed;
    RunningCall running;
    Connection connection(dir);
    SQLiteClass& db = connection.db;
    // The first open only makes sure the catalogue file and its tables exist.
    if (!connection.Open(SQLiteClass::OpenMode::CreateWhenMissing))
        return DbOpenFailed;
    db.Close();
    db.ClearBuffers();
    db.ImportLegacyFolder(tempFolder, runTempSubfolder);
    if (!connection.Open())
        return DbReopenFailed;
    if (db.InsertAll() != 0)
        return DbWriteFailed;
    db.ClearBuffers();
    return DbOk;
}

int DbGetCategories(const std::string& dir, Lines& out)
{
    return Run(
        dir,
        [&](SQLiteClass& db) -> int {
            if (db.GetCategories() != 0)
                return DbQueryFailed;
            db.CategoriesToLines(out);
            return DbOk;
        },
        Access::ReadsOnly);
}

int DbGetLinks(const std::string& dir, Lines& out, int catId)
{
    return Run(
        dir, [&](SQLiteClass& db) -> int { return db.GetLinkLines(catId, out) == 0 ? DbOk : DbQueryFailed; },
        Access::ReadsOnly);
}

int DbMoveLinks(const std::string& dir, const Lines& linkLines, int catId)
{
    return Run(dir, [&](SQLiteClass& db) -> int {
        db.ParseLinkLines(linkLines);
        return AppendedResult(db.MoveLinksToEnd(catId));
    });
}

int DbAddLinks(const std::string& dir, const Lines& linkLines, int catId)
{
    return Run(dir, [&](SQLiteClass& db) -> int {
        db.ParseLinkLines(linkLines);
        return AppendedResult(db.InsertLinksAtEnd(catId));
    });
}

int DbDeleteLinks(const std::string& dir, const Lines& linkLines)
{
    return WriteLinkLines(dir, linkLines, &SQLiteClass::DeleteLinks);
}

int DbDeleteCategories(const std::string& dir, const Lines& categoryLines)
{
    return WriteCategoryLines(dir, categoryLines, &SQLiteClass::DeleteCategories);
}

int DbInsertLinks(const std::string& dir, const Lines& linkLines)
{
    return WriteLinkLines(dir, linkLines, &SQLiteClass::InsertAll);
}

int DbUpdateLinks(const std::string& dir, const Lines& linkLines)
{
    return WriteLinkLines(dir, linkLines, &SQLiteClass::UpdateLinks);
}

int DbUpdateCategories(const std::string& dir, const Lines& categoryLines)
{
    return WriteCategoryLines(dir, categoryLines, &SQLiteClass::UpdateCategories);
}

int DbSaveCategoryOrder(const std::string& dir, const Lines& categoryLines)
{
    return Run(dir, [&](SQLiteClass& db) -> int {
        db.ParseCategoryLines(categoryLines);
        db.Renumber();
        return db.SaveCategoryPositions() == 0 ? DbOk : DbWriteFailed;
    });
}

int DbSaveLinkOrder(const std::string& dir, const Lines& linkLines)
{
    return WriteLinkLines(dir, linkLines, &SQLiteClass::SaveLinkCategories);
}

int DbAddCategories(const std::string& dir, const Lines& categoryLines)
{
    return WriteCategoryLines(dir, categoryLines, &SQLiteClass::InsertAll);
}

int DbAppendCategories(const std::string& dir, const Lines& categoryLines)
{
    return Run(dir, [&](SQLiteClass& db) -> int {
        db.ParseCategoryLines(categoryLines);
        return AppendedResult(db.InsertCategoriesAtEnd());
    });
}

int DbSortLinksByName(const std::string& dir, int catId)
{
    return Run(dir, [&](SQLiteClass& db) -> int {
        if (db.GetLinksByName(catId) != 0)
            return DbQueryFailed;
        db.Renumber();
        return db.SaveChangedLinkPositions() == 0 ? DbOk : DbWriteFailed;
    });
}

namespace {

template <typename Body>
int Export(const std::string& dir, int catId, Body body)
{
    return Run(
        dir,
        [&](SQLiteClass& db) -> int {
            if (catId == -1 || catId == 0)
                db.AddUncategorised();
            if (db.GetCategories() != 0)
                return DbQueryFailed;
            return body(db) == 0 ? DbOk : DbQueryFailed;
        },
        Access::ReadsOnly);
}

}  // namespace

int DbExportText(const std::string& dir, std::ostream& out, int catId)
{
    return Export(dir, catId, [&](SQLiteClass& db) -> int { return db.ExportText(out, catId); });
}

int DbExportHtml(const std::string& dir, std::ostream& out, int catId)
{
    return Export(dir, catId, [&](SQLiteClass& db) -> int { return db.ExportHtml(out, catId); });
}

unsigned long long DbChangingCalls()
{
    return changingCalls;
}
