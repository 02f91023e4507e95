// The output file of the exports: written in order, every failure raised,
// never a silently short file, and an existing file replaced whole or not at
// all.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Files.h"
#include "platform/OutputFile.h"
#include "tests/FileSizeLimit.h"
#include "tests/platform/EndedWriter.h"
#include "tests/platform/FolderTest.h"

namespace fs = std::filesystem;
using platform::OutputFile;

namespace {

class OutputFileTest : public FolderTest {
protected:
    static fs::perms Mode(const std::string& path) { return fs::status(path).permissions() & fs::perms::all; }
};

}  // namespace

TEST_F(OutputFileTest, CreatesOrEmptiesAndWritesInOrder)
{
    std::ofstream(root + "old.txt", std::ios::binary) << std::string(100000, 'o');
    for (const std::string name : {"new.txt", "old.txt", "no extension"}) {
        SCOPED_TRACE(name);
        OutputFile file(root + name);
        file.Write("head|");
        file.Stream() << "body|";
        const std::string large(200000, 'b');  // larger than the buffer
        file.Stream().write(large.data(), static_cast<std::streamsize>(large.size()));
        file.Write("|foot");
        file.Close();
        EXPECT_EQ(platform::ReadFileBytes(root + name), "head|body|" + large + "|foot");
    }
    OutputFile empty(root + "old.txt");
    empty.Close();
    EXPECT_EQ(fs::file_size(root + "old.txt"), 0u);
}

TEST_F(OutputFileTest, AFileThatCannotBeCreatedRaisesTheCreationError)
{
    fs::create_directory(root + "folder");
    for (const std::string& path : {root + "folder", root + "missing/x.txt"}) {
        SCOPED_TRACE(path);
        try {
            OutputFile file(path);
            ADD_FAILURE() << "created";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot create file \"" + path + "\"");
        }
    }
    EXPECT_TRUE(fs::is_directory(root + "folder"));
    EXPECT_FALSE(fs::exists(root + "missing"));
}

// Only a regular file is written. A named pipe would have the open wait for
// a reader, a device takes bytes that are never a file: both are refused at
// once, through a link too, /dev/null among them. Nothing is made beside them.
TEST_F(OutputFileTest, APipeOrADeviceIsRefused)
{
    ASSERT_EQ(::mkfifo((root + "pipe").c_str(), 0600), 0);
    fs::create_symlink(root + "pipe", root + "link to pipe");
    for (const std::string& path : {std::string("/dev/null"), root + "pipe", root + "link to pipe"}) {
        SCOPED_TRACE(path);
        try {
            OutputFile file(path);
            file.Write("x");
            file.Close();
            ADD_FAILURE() << "written";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot create file \"" + path + "\"");
        }
    }
    EXPECT_TRUE(fs::is_fifo(root + "pipe"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"link to pipe", "pipe"}));
}

TEST_F(OutputFileTest, ThePathInTheCreationErrorIsProgramText)
{
    const std::string path = root +
        "missing/\xc5\x82\xc3\xb3"
        "d\xc5\xba.txt";  // "łódź" in UTF-8
    try {
        OutputFile file(path);
        ADD_FAILURE() << "created";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + root +
                      "missing/\xb3\xf3"
                      "d\x9f.txt\"");
    }
}

TEST_F(OutputFileTest, AFullDiskIsAWriteErrorWhereverItShows)
{
    const std::string large(300000, 'x');
    // Small writes stay in the buffer and fail at the close; a large one
    // fails at once, through the stream as through Write.
    const struct Case {
        const char* name;
        void (*write)(OutputFile&, const std::string&);
        bool small;
    } cases[] = {
        {"small Write", [](OutputFile& f, const std::string&) { f.Write("head"); }, true},
        {"small stream write", [](OutputFile& f, const std::string&) { f.Stream() << "body"; }, true},
        {"large Write", [](OutputFile& f, const std::string& l) { f.Write(l); }, false},
        {"large stream write",
         [](OutputFile& f, const std::string& l) {
             f.Stream().write(l.data(), static_cast<std::streamsize>(l.size()));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file system takes no byte of the new file.
        const FileSizeLimit limit(0);
        ASSERT_TRUE(limit.Set());
        OutputFile file(root + "full.txt");
        if (c.small) {
            EXPECT_NO_THROW(c.write(file, large));
            try {
                file.Close();
                ADD_FAILURE() << "closed";
            } catch (const EWriteError& error) {
                EXPECT_EQ(std::string(error.what()), "Stream write error");
            }
        } else {
            EXPECT_THROW(c.write(file, large), EWriteError);
            EXPECT_THROW(file.Close(), EWriteError);  // a failed file is never closed as complete
        }
    }
    EXPECT_TRUE(Names().empty());
}

TEST_F(OutputFileTest, AStreamThatHasFailedStaysFailed)
{
    const FileSizeLimit limit(0);
    ASSERT_TRUE(limit.Set());
    OutputFile file(root + "full.txt");
    const std::string large(300000, 'x');
    EXPECT_THROW(file.Write(large), EWriteError);
    EXPECT_THROW(file.Stream() << large, EWriteError);
    EXPECT_FALSE(file.Stream().good());
    EXPECT_THROW(file.Write("x"), EWriteError);
}

TEST_F(OutputFileTest, AWriteFailingPartWayLeavesTheOldFileAsItWas)
{
    const std::string path = root + "dovra.html";
    const std::string old = std::string(100000, 'o');
    const std::string small(1000, 's');
    const std::string large(200000, 'n');
    // The file system takes 50,000 bytes of the new file, then no more.
    const struct Case {
        const char* name;
        void (*write)(OutputFile&, const std::string& small, const std::string& large);
    } cases[] = {
        {"fails in a write", [](OutputFile& f, const std::string&, const std::string& l) { f.Write(l); }},
        {"fails in the stream",
         [](OutputFile& f, const std::string&, const std::string& l) {
             f.Stream().write(l.data(), static_cast<std::streamsize>(l.size()));
         }},
        {"fails at the close",
         [](OutputFile& f, const std::string& s, const std::string&) {
             for (int i = 0; i < 60; ++i)
                 f.Write(s);  // 60,000 bytes: all in the buffer until the close
             f.Close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary) << old;
        {
            const FileSizeLimit limit(50000);
            ASSERT_TRUE(limit.Set());
            try {
                OutputFile file(path);
                c.write(file, small, large);
                file.Close();
                ADD_FAILURE() << "closed";
            } catch (const EWriteError& error) {
                EXPECT_EQ(std::string(error.what()), "Stream write error");
            }
        }
        const std::string kept = platform::ReadFileBytes(path);
        EXPECT_EQ(kept.size(), old.size());
        EXPECT_TRUE(kept == old);
        EXPECT_EQ(Names(), std::vector<std::string>{"dovra.html"});  // nothing left beside it
    }
}

TEST_F(OutputFileTest, AFileNeverClosedReplacesNothing)
{
    // An export ended by an error elsewhere leaves the object without Close.
    const std::string path = root + "dovra.txt";
    std::ofstream(path, std::ios::binary) << "old";
    {
        OutputFile file(path);
        file.Write(std::string(200000, 'n'));
    }
    EXPECT_EQ(platform::ReadFileBytes(path), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"dovra.txt"});
    {
        OutputFile file(root + "new.txt");
        file.Write("never closed");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"dovra.txt"});
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsModeAndItsLinks)
{
    using fs::perms;
    const std::string path = root + "old.html";
    std::ofstream(path, std::ios::binary) << std::string(5000, 'o');
    fs::permissions(path, perms::owner_read | perms::owner_write | perms::group_read);
    fs::create_symlink(path, root + "link.html");
    for (const std::string name : {"old.html", "link.html"}) {
        SCOPED_TRACE(name);
        OutputFile file(root + name);
        file.Write("new " + name);
        file.Close();
        EXPECT_EQ(platform::ReadFileBytes(path), "new " + name);
        EXPECT_EQ(Mode(path), perms::owner_read | perms::owner_write | perms::group_read);
        EXPECT_TRUE(fs::is_symlink(root + "link.html"));  // the link still points at the file
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.html", "old.html"}));
}

TEST_F(OutputFileTest, ANewFileTakesTheModeOfANormalCreate)
{
    using fs::perms;
    const struct {
        mode_t umask;
        perms mode;
    } cases[] = {
        {022, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
        {077, perms::owner_read | perms::owner_write},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        const mode_t old = ::umask(c.umask);
        const std::string path = root + "new" + std::to_string(c.umask) + ".txt";
        OutputFile file(path);
        file.Write("x");
        file.Close();
        ::umask(old);
        EXPECT_EQ(Mode(path), c.mode);
    }
}

// The writer's temporary files are hidden and carry the program's own name
// and a random part: no file of the user has such a name. One program runs
// at a time, so such a file beside the target can only be what an ended run
// left, and the next write of that target removes it, also for a name so
// long that the temporary name has only room for part of it.
TEST_F(OutputFileTest, TheNextWriteRemovesWhatAnEndedRunLeft)
{
    const std::string longName = std::string(NAME_MAX - 10 - 5, 'r') + ".html";  // within 14 bytes of the limit
    for (const std::string& name : {std::string("raport.html"), longName}) {
        SCOPED_TRACE(name.size());
        fs::remove_all(root);
        fs::create_directory(root);
        Write(name, "old");
        ASSERT_TRUE(EndWriterMidway(root + "inny.html"));  // another file's
        const std::vector<std::string> before = Names();
        ASSERT_TRUE(EndWriterMidway(root + name));
        std::vector<std::string> left = Names();
        ASSERT_EQ(left.size(), before.size() + 1);
        for (const std::string& other : before)
            left.erase(std::find(left.begin(), left.end(), other));
        EXPECT_EQ(left.front().rfind(".quomira-", 0), 0u) << left.front();  // hidden, the program's own
        EXPECT_EQ(Read(name), "old");

        OutputFile file(root + name);
        file.Write("new");
        file.Close();
        EXPECT_EQ(Names(), before);
        EXPECT_EQ(Read(name), "new");
    }
}

// Files of the user named like the writer's files of earlier versions
// (".part-" and eight letters or digits) are the user's: they stay. So does
// anything of the writer's own shape that is no plain file of this user,
// and a link there is never followed.
TEST_F(OutputFileTest, TheUsersFilesBesideTheTargetStay)
{
    Write("victim", "victim");
    Write("raport.html", "old");
    const std::vector<std::string> users = {
        "raport.html.part-backup01", "raport.html.part-20240101", "raport.html.part-AbCd1234",
        "raport.html.tmp1",          ".raport.html.swp",          "raport.html~",
    };
    for (const std::string& name : users)
        Write(name, "user");
    fs::create_symlink(root + "victim", root + ".quomira-raport.html-Link00000000.tmp");
    fs::create_directory(root + ".quomira-raport.html-Fold00000000.tmp");
    const std::vector<std::string> before = Names();
    OutputFile file(root + "raport.html");
    file.Write("new");
    file.Close();
    EXPECT_EQ(Names(), before);
    for (const std::string& name : users)
        EXPECT_EQ(Read(name), "user") << name;
    EXPECT_EQ(Read("raport.html"), "new");
    EXPECT_EQ(Read("victim"), "victim");
}

// Through the user's symbolic link the leftovers are those beside the file
// it points to, where the writer makes its files.
TEST_F(OutputFileTest, TheLeftoversOfALinkedFileAreThoseBesideItsTarget)
{
    Write("dovra.ini", "here");
    ASSERT_TRUE(EndWriterMidway(root + "dovra.ini"));
    fs::remove(root + "dovra.ini");
    const std::vector<std::string> here = Names();
    fs::create_directory(root + "real");
    Write("real/dovra.ini", "old");
    ASSERT_TRUE(EndWriterMidway(root + "real/dovra.ini"));
    ASSERT_EQ(Names("real").size(), 2u);
    fs::create_symlink(root + "real/dovra.ini", root + "dovra.ini");
    OutputFile file(root + "dovra.ini");
    file.Write("new");
    file.Close();
    EXPECT_EQ(Names("real"), std::vector<std::string>{"dovra.ini"});
    std::vector<std::string> expected = here;
    expected.insert(expected.end(), {"dovra.ini", "real"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(Read("real/dovra.ini"), "new");
}

namespace {

// What the writer in the closed folder came to.
enum InPlaceResult { kWritten = 0, kCreateError = 1, kOtherError = 2, kCannotDrop = 77 };

// Writes bytes to path as a user who may not write its folder: as root in a
// child process that has become the user nobody (65534), else as this user.
// Without close the file is left without Close, as an export is when the
// store's read fails.
int WriteAsUserOfClosedFolder(const std::string& path, const std::string& bytes, bool close = true)
{
    const auto write = [&] {
        try {
            OutputFile file(path);
            file.Write(bytes);
            if (close)
                file.Close();
            return kWritten;
        } catch (const EFCreateError&) {
            return kCreateError;
        } catch (...) {
            return kOtherError;
        }
    };
    if (::geteuid() != 0)
        return write();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(kCannotDrop);
        ::_exit(write());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : kOtherError;
}

}  // namespace

// A folder the user cannot write, over a file the user can: no new file can
// be made beside it, so the file is emptied and written where it is (as an
// editor saves it), at the close: a file never closed leaves it as it was.
// A file the user cannot write still refuses, and no new file is made there.
TEST_F(OutputFileTest, AFileInAFolderThatCannotBeWrittenIsWrittenInPlace)
{
    using fs::perms;
    fs::permissions(root,
                    perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec);
    fs::create_directory(root + "closed");
    Write("closed/dovra.txt", "an older and longer text");
    Write("closed/locked.txt", "locked");
    fs::permissions(root + "closed/dovra.txt",
                    perms::all & ~(perms::owner_exec | perms::group_exec | perms::others_exec));
    fs::permissions(root + "closed/locked.txt", perms::owner_read | perms::group_read | perms::others_read);
    const perms closed = perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
        perms::others_read | perms::others_exec;
    fs::permissions(root + "closed", closed);

    const int written = WriteAsUserOfClosedFolder(root + "closed/dovra.txt", "new");
    if (written == kCannotDrop)
        GTEST_SKIP() << "cannot become the user nobody (65534) to write as a user without write permission";
    if (::geteuid() != 0 && ::access((root + "closed").c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user may write any folder";
    EXPECT_EQ(written, kWritten);
    EXPECT_EQ(Read("closed/dovra.txt"), "new");
    // More than the buffer holds, never closed.
    EXPECT_EQ(WriteAsUserOfClosedFolder(root + "closed/dovra.txt", std::string(200000, 'a'), false), kWritten);
    EXPECT_TRUE(Read("closed/dovra.txt") == "new");
    EXPECT_EQ(WriteAsUserOfClosedFolder(root + "closed/locked.txt", "new"), kCreateError);
    EXPECT_EQ(WriteAsUserOfClosedFolder(root + "closed/missing.txt", "new"), kCreateError);
    fs::permissions(root + "closed", perms::owner_all);
    EXPECT_EQ(Read("closed/locked.txt"), "locked");
    EXPECT_EQ(Names("closed"), (std::vector<std::string>{"dovra.txt", "locked.txt"}));
}
