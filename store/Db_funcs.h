// The store facade: one call per catalogue operation. Each call opens its own
// connection to folder + "dovra.db", works, closes it on every path and
// answers with a result code. Calls never overlap: one entered while another
// runs (from the message pump of a long insert) is refused with DbOpenFailed.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "store/Db_sqlite.h"

enum DbResult {
    DbOk = 0,
    DbOpenFailed = 1,
    DbQueryFailed = 2,
    DbReopenFailed = 6,
    DbWriteFailed = 7,
};

using Lines = std::vector<std::string>;

// What became of the catalogue file the window shows (DbFollowCatalogue).
enum class DbCatalogueChange { Replaced, Missing };

// One command of the user, from the event that starts it to its end: while
// it is open, the store shows at most one message, and once it has shown
// one, the command's later calls neither wait for a lock nor say anything
// (the reload after a failed write, a second read). Commands nest: a command
// opened inside another starts as one of its own, so each says its own
// failure. Whether a message it showed counts for the outer one too depends
// on where it comes from (Nesting).
class DbCommand {
public:
    enum Nesting {
        // A command of its own origin that only happens to run inside
        // another (the clipboard monitor's tick in the modal loop of a file
        // dialog, a tray command): what it said stays its own.
        Apart,
        // A step of the outer command (a button of the dialog that the outer
        // command opened): once it has said a failure, the outer command goes
        // on without saying it again.
        PartOfOuter,
    };

    explicit DbCommand(Nesting nesting = Apart);
    ~DbCommand();
    DbCommand(const DbCommand&) = delete;
    DbCommand& operator=(const DbCommand&) = delete;

private:
    friend class DbCommandAccess;
    DbCommand* outer_;
    Nesting nesting_;
    bool said_ = false;
    // What a call of this command found of the followed catalogue, told to
    // the catalogue hook when the command ends; whether the hook was told
    // already in it or in a step of it (told once a command).
    std::optional<DbCatalogueChange> change_;
    std::string changeDir_;
    bool changeTold_ = false;
};

// ---- the catalogue the window shows
// The window's rows come from one catalogue file. From DbFollowCatalogue(dir)
// on, the first call that opens dir's "dovra.db" notes which file it is
// (platform::FileIdentity), and every later call on that folder first checks
// that the name still leads to that file. When another program has put
// another file in its place, or nothing is there any more, the call reads and
// writes nothing, shows no message and answers DbOpenFailed; the command
// counts as having said its failure (its later calls are quiet and do not
// wait), and the catalogue hook is told once, when the command ends (outside
// any command, when the call ends). A catalogue replaced stays refused until
// it is followed again; one that is missing is taken again when the same
// file comes back.
using DbCatalogueHook = std::function<void(DbCatalogueChange change, const std::string& dir)>;
void DbFollowCatalogue(const std::string& dir);
// Installs the hook and answers the one it replaces; an empty function
// removes it. The hook must not throw.
DbCatalogueHook DbSetCatalogueHook(DbCatalogueHook hook);

// How long every connection of the facade waits for a lock that another
// program holds (SQLiteClass::kDefaultLockWaitMs unless set), in
// milliseconds.
void DbSetLockWait(int milliseconds);
int DbLockWait();

// Only DbInit and DbImportLegacyFolder create a missing "dovra.db"; every
// other call on a folder without one fails to open it.
int DbInit(const std::string& dir);
int DbCheckVersion(const std::string& dir);
int DbSearchLinks(const std::string& dir, const std::string& text, Lines& out, int flags, int catId);
int DbImportLegacyFolder(const std::string& dir, const std::string& tempFolder, const std::string& runTempSubfolder);
int DbGetCategories(const std::string& dir, Lines& out);
int DbGetLinks(const std::string& dir, Lines& out, int catId);
int DbMoveLinks(const std::string& dir, const Lines& linkLines, int catId);
int DbAddLinks(const std::string& dir, const Lines& linkLines, int catId);
int DbDeleteLinks(const std::string& dir, const Lines& linkLines);
int DbDeleteCategories(const std::string& dir, const Lines& categoryLines);
int DbInsertLinks(const std::string& dir, const Lines& linkLines);
int DbUpdateLinks(const std::string& dir, const Lines& linkLines);
int DbUpdateCategories(const std::string& dir, const Lines& categoryLines);
int DbSaveCategoryOrder(const std::string& dir, const Lines& categoryLines);
int DbSaveLinkOrder(const std::string& dir, const Lines& linkLines);
int DbAddCategories(const std::string& dir, const Lines& categoryLines);
// The lines' categories after the last stored one, whatever their "<p>"
// (SQLiteClass::AppendCategoryPositions); ids by SQLite.
int DbAppendCategories(const std::string& dir, const Lines& categoryLines);
int DbSortLinksByName(const std::string& dir, int catId);
int DbExportText(const std::string& dir, std::ostream& out, int catId);
int DbExportHtml(const std::string& dir, std::ostream& out, int catId);

// How many facade calls have run so far that could change the stored links
// or categories: every call but DbGetCategories, DbGetLinks, DbSearchLinks,
// DbCheckVersion and the exports. Records read before stay what the store
// holds while this number stays the same.
unsigned long long DbChangingCalls();
