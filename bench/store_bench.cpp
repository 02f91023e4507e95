// Times the store's bulk paths on a fresh catalogue in a temporary folder.
// Run by hand: build/bench/store_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "store/Db_funcs.h"
#include "store/Db_sqlite.h"
#include "store/Funcs.h"

namespace {

// Times the store's bulk paths on a catalogue of 100,000 links. main makes a fresh temporary
// folder, fills it through the store's own insert, then runs the class-level calls and the facade
// calls against it, printing each time beside its goal. Reads are timed as the best of three runs,
// with a reset between runs so each starts from empty buffers or output. Both insert timings write
// into folders of their own, so the shared catalogue stays at 100,000 links for every read.
double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of three runs of a read, each started afresh by reset.
double BestOfThree(const std::function<void()>& reset, const std::function<void()>& work)
{
    // Starts far above any real run, so the first timed run always replaces it.
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        // The reset runs outside the timed span, so clearing buffers is never counted in the
        // result.
        reset();
        best = std::min(best, Seconds(work));
    }
    return best;
}

void Report(const char* what, double seconds, double goal)
{
    // Only a time strictly below the goal passes: 0.300 s against a goal of 0.3 s is marked
    // MISSED.
    std::printf("%-58s %8.3f s  (goal < %.1f s)%s\n", what, seconds, goal, seconds < goal ? "" : "  MISSED");
}

std::vector<std::string> MakeLinkLines(int count, int catId)
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        lines.push_back(LinkLine(-1, catId, i + 1, "http://www.example.com/path/page" + std::to_string(i) + ".html",
                                 "opis linku numer " + std::to_string(i)));
    return lines;
}

std::string FreshFolder(const char* name)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    // Removing leftovers of an earlier run keeps counts exact; the trailing slash lets callers
    // append "dovra.db" directly.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

// 100,000 links in 50 categories, written through the store's own insert.
void Fill(const std::string& dir)
{
    std::vector<std::string> categories;
    for (int c = 1; c <= 50; ++c)
        categories.push_back(CategoryLine(-1, c, "Kategoria " + std::to_string(c), ""));
    DbInit(dir);
    DbAddCategories(dir, categories);
    // 50 categories of 2,000 links each give the 100,000 links that every read below expects.
    for (int c = 1; c <= 50; ++c)
        DbInsertLinks(dir, MakeLinkLines(2000, c));
}

void ClassLevel(const std::string& dir)
{
    {
        // A separate folder keeps these 10,000 inserted links out of the shared catalogue.
        SQLiteClass db(FreshFolder("quomira-bench-insert") + "dovra.db");
        db.Open();
        db.ClearBuffers();
        // Parsing happens before the timer starts, so only InsertAll is measured.
        db.ParseLinkLines(MakeLinkLines(10000, 1));
        Report("SQLiteClass::InsertAll of 10,000 links", Seconds([&] { db.InsertAll(); }), 0.3);
        db.ClearBuffers();
        db.Close();
    }
    SQLiteClass db(dir + "dovra.db");
    db.Open();
    db.ClearBuffers();
    std::vector<std::string> lines;
    Report("SQLiteClass::GetLinks + LinksToLines of 100,000 links",
           BestOfThree(
               [&] {
                   // Without clearing, each GetLinks would add to the buffers left by the previous
                   // run.
                   db.ClearBuffers();
                   lines.clear();
               },
               [&] {
                   db.GetLinks(-1);
                   db.LinksToLines(lines);
               }),
           0.3);
    db.ClearBuffers();
    Report(
        "SQLiteClass::SearchLinks over 100,000 links",
        BestOfThree([&] { db.ClearBuffers(); },
                    [&] { db.SearchLinks("page99", SearchFlagLinks | SearchFlagDescriptions | SearchFlagNoCase, -1); }),
        0.2);
    db.ClearBuffers();
    db.Close();
}

void FacadeLevel(const std::string& dir)
{
    // A fresh folder again, so the added lines do not inflate the catalogue read next.
    const std::string addDir = FreshFolder("quomira-bench-add");
    DbInit(addDir);
    const std::vector<std::string> toAdd = MakeLinkLines(10000, 0);
    Report("DbAddLinks of 10,000 lines", Seconds([&] { DbAddLinks(addDir, toAdd, 1); }), 0.4);
    std::vector<std::string> lines;
    Report("DbGetLinks of 100,000 links", BestOfThree([&] { lines.clear(); }, [&] { DbGetLinks(dir, lines, -1); }),
           0.4);
    std::vector<std::string> found;
    Report("DbSearchLinks over 100,000 links",
           BestOfThree([&] { found.clear(); },
                       [&] {
                           DbSearchLinks(dir, "page99", found,
                                         SearchFlagLinks | SearchFlagDescriptions | SearchFlagNoCase, -1);
                       }),
           0.4);
    std::ostringstream html;
    Report("DbExportHtml of 100,000 links", BestOfThree([&] { html.str(""); }, [&] { DbExportHtml(dir, html, -1); }),
           0.4);
    // Printing the counts shows whether a fast read returned nothing.
    std::printf("(%zu lines read, %zu found, %zu bytes of HTML)\n", lines.size(), found.size(), html.str().size());
}

}  // namespace

int main()
{
    // Fill must come first: both timing stages only read this folder.
    const std::string dir = FreshFolder("quomira-bench-catalogue");
    Fill(dir);
    ClassLevel(dir);
    FacadeLevel(dir);
    return 0;
}
