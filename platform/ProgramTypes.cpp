#include "platform/ProgramTypes.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// The types of programs and launchers, under their names in the shared MIME
// database and the other names its versions and libmagic give them. Their
// sub-classes (scripts, AppImages, Android packages, themes) count through
// their ancestors.
constexpr std::array<std::string_view, 22> kProgramTypes = {
    // ELF programs, shared objects, and every script
    "application/x-executable",
    "application/x-pie-executable",
    "application/x-sharedlib",
    // desktop entries (".desktop", ".kdelnk", or by content)
    "application/x-desktop",
    "application/x-gnome-app-info",
    // Windows programs, installers and shortcuts, run by Wine
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/vnd.microsoft.portable-executable",
    "application/x-ms-ne-executable",
    "application/x-dosexec",
    "application/x-msdos-program",
    "application/x-msi",
    "application/x-ms-installer",
    "application/x-ms-shortcut",
    "application/x-bat",
    // Java archives and launchers
    "application/x-java-archive",
    "application/java-archive",
    "application/x-jar",
    "application/x-java-jnlp-file",
    // AppImages
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
    "application/x-appimage",
};

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool NamesProgramType(std::string_view name)
{
    return std::any_of(kProgramTypes.begin(), kProgramTypes.end(),
                       [name](std::string_view type) { return SameName(type, name); });
}

}  // namespace

bool IsProgramType(const MimeTypeFound& type)
{
    return NamesProgramType(type.name) ||
        std::any_of(type.ancestors.begin(), type.ancestors.end(),
                    [](const std::string& ancestor) { return NamesProgramType(ancestor); });
}

bool NamesAProgram(const std::vector<MimeTypeFound>& types, std::string_view head)
{
    return head.substr(0, 2) == "#!" || std::any_of(types.begin(), types.end(), IsProgramType);
}

}  // namespace platform
