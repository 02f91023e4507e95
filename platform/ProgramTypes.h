// Whether a local file is a program or a launcher, as the desktop's handler
// choosers see it: by the MIME types that the shared MIME database gives it
// (by its name and by its content). No Qt: the caller looks the types up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One type found for a file: its name and the names of all its ancestors
// (the types it is a sub-class of, theirs, and so on).
struct MimeTypeFound {
    std::string name;
    std::vector<std::string> ancestors;
};

// True when a handler chosen for files of this type would run a program or
// a launcher: the type is, or inherits, an executable (application/
// x-executable: ELF programs and scripts of every language), a shared
// object, a desktop entry, a Windows program or installer, a Java archive
// or launcher, or an AppImage. Names match in any case of letters.
bool IsProgramType(const MimeTypeFound& type);

// True when a local file runs a program when it is opened: one of the types
// found for it is a program type, or its first bytes (head) are "#!", the
// interpreter line of a script, whatever the database makes of the rest.
bool NamesAProgram(const std::vector<MimeTypeFound>& types, std::string_view head);

}  // namespace platform
