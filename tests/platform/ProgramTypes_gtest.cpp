// Which local files are programs or launchers, from the types the shared
// MIME database (and libmagic) give them, as they come from this machine's
// database: the name found and its ancestors.
#include "platform/ProgramTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::MimeTypeFound;

namespace {

// The binary types' ancestor list holds only the generic octet-stream type, which is no program
// type: a case that uses it is decided by its own name or by its head.
const std::vector<std::string> kBinary = {"application/octet-stream"};
// The scripts' ancestor list includes application/x-executable; the "an ancestor in capitals" row
// shows that an ancestor like this makes a program even when the name is unknown.
const std::vector<std::string> kScript = {"application/x-executable", "text/plain", "application/octet-stream"};
// Same single ancestor as kBinary. The text rows that use it are told apart only by their head:
// "#!/usr/bin/env node\n" gives a program, while " #!/bin/sh" and "#" do not.
const std::vector<std::string> kText = {"application/octet-stream"};

// One row of the table: a label for the failure trace, the types as the MIME database reports them
// (possibly several, each a name with its ancestors), the file's first bytes, and the answer
// expected from NamesAProgram.
struct Case {
    const char* what;
    std::vector<MimeTypeFound> types;
    std::string head;
    bool program;
};

}  // namespace

// The rows expect a program when a name or an ancestor is a program type, whatever the case of its
// letters, or when the head starts with exactly "#!". A name that only starts like one, such as
// "application/x-executable-not", is not enough.
TEST(ProgramTypesTest, ProgramsAndLaunchersAreToldFromDocuments)
{
    // The PDF row repeats its type, so a duplicate entry must not change the answer. The OLE row
    // shows that the parent of the installer type is not a program by itself. The empty row gives
    // false.
    const Case cases[] = {
        {"ELF program by content", {{"application/x-executable", kBinary}}, "\177ELF", true},
        {"ELF program as libmagic names it", {{"application/x-pie-executable", {}}}, "", true},
        {"shared object", {{"application/x-sharedlib", kBinary}}, "", true},
        {"shell script by name", {{"application/x-shellscript", kScript}}, "echo", true},
        {"Python 3 by content",
         {{"text/x-python3", {"text/x-python", "application/x-executable", "text/plain"}}},
         "",
         true},
        {"Perl", {{"application/x-perl", kScript}}, "", true},
        {"JavaScript",
         {{"application/javascript", {"application/ecmascript", "application/x-executable", "text/plain"}}},
         "",
         true},
        {"desktop entry", {{"application/x-desktop", {"text/plain", "application/octet-stream"}}}, "", true},
        {"desktop entry under its old alias", {{"application/x-gnome-app-info", {}}}, "", true},
        {"theme, a desktop entry", {{"application/x-theme", {"application/x-desktop", "text/plain"}}}, "", true},
        {"Windows program", {{"application/x-ms-dos-executable", kBinary}}, "MZ", true},
        {"Windows program, newer name", {{"application/vnd.microsoft.portable-executable", {}}}, "", true},
        {"Windows program as libmagic names it", {{"application/x-dosexec", {}}}, "", true},
        {"Windows installer",
         {{"application/x-msi", {"application/x-ole-storage", "application/octet-stream"}}},
         "",
         true},
        {"Windows shortcut", {{"application/x-ms-shortcut", {}}}, "", true},
        {"Java archive", {{"application/x-java-archive", {"application/zip", "application/octet-stream"}}}, "PK", true},
        {"Java archive as libmagic names it", {{"application/java-archive", {}}}, "PK", true},
        {"Android package",
         {{"application/vnd.android.package-archive", {"application/x-java-archive", "application/zip"}}},
         "",
         true},
        {"Java launcher", {{"application/x-java-jnlp-file", {"application/xml"}}}, "", true},
        {"AppImage",
         {{"application/vnd.appimage", {"application/x-executable", "application/vnd.squashfs"}}},
         "",
         true},
        {"older AppImage",
         {{"application/x-iso9660-appimage", {"application/x-executable", "application/x-cd-image"}}},
         "",
         true},
        {"any case of letters", {{"Application/X-Desktop", {}}}, "", true},
        {"an ancestor in capitals", {{"text/x-foo", {"APPLICATION/X-EXECUTABLE"}}}, "", true},
        {"interpreter line the database does not know", {{"text/plain", kText}}, "#!/usr/bin/env node\n", true},
        {"the name of a document, the content of a program",
         {{"text/plain", kText}, {"application/x-executable", kBinary}},
         "",
         true},
        {"PDF", {{"application/pdf", kBinary}, {"application/pdf", kBinary}}, "%PDF-1.4", false},
        {"PNG", {{"image/png", kBinary}}, "\x89PNG", false},
        {"text", {{"text/plain", kText}}, "notatki", false},
        {"folder", {{"inode/directory", {}}}, "", false},
        {"zip archive", {{"application/zip", kBinary}}, "PK", false},
        {"OLE document, as an installer by content alone", {{"application/x-ole-storage", kBinary}}, "", false},
        {"HTML page", {{"text/html", {"text/plain"}}}, "<!DOCTYPE", false},
        {"nothing known", {}, "", false},
        {"a name that only begins like a program type", {{"application/x-executable-not", {}}}, "", false},
        {"a hash not at the start", {{"text/plain", kText}}, " #!/bin/sh", false},
        {"a single hash", {{"text/plain", kText}}, "#", false},
    };
    // Every row is checked: EXPECT_EQ records a failure and goes on to the next row.
    for (const Case& c : cases) {
        // Each failure message names the row's label, so a wrong row can be found without
        // counting.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::NamesAProgram(c.types, c.head), c.program);
    }
}
