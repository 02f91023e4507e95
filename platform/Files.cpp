/*
 * Answers folder names from environment variables, tells whether paths name existing or identical
 * files, and reads a file whole or as lines. Filesystem calls use the error_code overloads, so a
 * failure gives false, "" or nullopt rather than an exception; only ReadFileBytes, and LoadLines
 * through it, throw EFOpenError. ReadFileBytes opens through OpenRegularFile so that it reads
 * regular files only, and LoadLines hands its bytes to SplitLines.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/FileOps.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// An unset variable and an empty one both give "", so callers test only for empty.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string SystemTempFolder()
{
    std::string dir = Env("TMPDIR");
    if (dir.empty())
        dir = "/tmp";
    std::error_code ec;
    // canonical resolves symbolic links, "." and ".."; a missing folder sets ec, which gives "".
    const fs::path canonical = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(canonical, ec))
        return "";
    return canonical.string();
}

std::string UserDataFolder()
{
    std::string dir = Env("XDG_DATA_HOME");
    if (dir.empty()) {
        const std::string home = Env("HOME");
        if (home.empty())
            return "";
        dir = home + "/.local/share";
    }
    // Trailing slashes go, but a lone "/" stays: "/home/u/.local/share//" becomes
    // "/home/u/.local/share".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    // When both exist, equivalent compares device and inode; otherwise weakly_canonical resolves
    // the part of each path that exists and the results are compared as paths.
    if (fs::exists(a, ec) && fs::exists(b, ec))
        return fs::equivalent(a, b, ec) && !ec;
    const fs::path first = fs::weakly_canonical(fs::absolute(a, ec), ec);
    if (ec)
        return false;
    const fs::path second = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ec && first == second;
}

std::optional<FileIdentity> IdentityOf(const std::string& path, bool* missing)
{
    struct statx status {};
    // Flags 0 follow a symbolic link; STATX_BTIME is only asked for, and the mask tells whether
    // the file system gave it.
    const bool found = ::statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_BTIME, &status) == 0;
    if (missing)
        *missing = !found && (errno == ENOENT || errno == ENOTDIR);
    if (!found)
        return std::nullopt;
    FileIdentity identity;
    // The major number fills the high 32 bits and the minor the low ones.
    identity.device = (static_cast<unsigned long long>(status.stx_dev_major) << 32) | status.stx_dev_minor;
    identity.inode = status.stx_ino;
    // Without a birth time both born fields stay 0, so two identities then differ only by device
    // or inode.
    if (status.stx_mask & STATX_BTIME) {
        identity.bornSeconds = status.stx_btime.tv_sec;
        identity.bornNanoseconds = status.stx_btime.tv_nsec;
    }
    return identity;
}

bool RemoveFolder(const std::string& path)
{
    // Stripped so that remove acts on the name itself: with a trailing "/" a symbolic link would
    // be resolved to its folder.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    std::error_code ec;
    return fs::remove(p, ec) && !ec;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        // For "a\r\nb\rc\n" this gives "a", "b", "c": the LF after a CR is skipped so that CR LF
        // is one break.
        lines.emplace_back(text, start, i - start);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line of its own; empty text gives no lines.
    if (start < text.size())
        lines.emplace_back(text, start);
    return lines;
}

std::string ReadFileBytes(const std::string& path)
{
    // A regular file only: a pipe would wait for a writer, a device like
    // /dev/zero never ends.
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        throw EFOpenError("Cannot open file \"" + path + "\"");
    std::string bytes;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            bytes.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0) {
            // A read of 0 is the end of the file; EINTR is retried, any other error throws.
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            throw EFOpenError("Cannot read file \"" + path + "\"");
        }
    }
    ::close(fd);
    return bytes;
}

std::vector<std::string> LoadLines(const std::string& path)
{
    return SplitLines(ReadFileBytes(path));
}

}  // namespace platform
