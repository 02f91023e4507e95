#include "platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <streambuf>
#include <vector>

#include "platform/Cp1250.h"
#include "platform/FileOps.h"

namespace platform {

// A stream buffer over a file descriptor. Every failure throws EWriteError
// and leaves the buffer failed, so a later flush or close reports it again.
// With held, the file is one written in place: every byte stays in memory
// until Close, which only then empties the file and writes them, so a file
// never closed keeps what it held.
class OutputFile::Buffer : public std::streambuf {
public:
    Buffer(int fd, bool held) : fd_(fd), space_(kSize), held_(held)
    {
        setp(space_.data(), space_.data() + space_.size());
    }
    ~Buffer() override { Release(); }

    void Append(const char* data, std::streamsize size)
    {
        if (failed_ || xsputn(data, size) != size)
            Fail();
    }

    // Flushes, syncs and closes: the bytes are on the disk first.
    void Close()
    {
        Flush();
        if (held_) {
            held_ = false;
            if (::ftruncate(fd_, 0) != 0 ||
                !WriteOut(heldBytes_.data(), static_cast<std::streamsize>(heldBytes_.size())))
                Fail();
        }
        if (::fsync(fd_) != 0)
            Fail();
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            Fail();
    }

    // Closes without writing anything more and without reporting.
    void Release() noexcept
    {
        if (fd_ < 0)
            return;
        ::close(fd_);
        fd_ = -1;
    }

protected:
    int_type overflow(int_type c) override
    {
        Flush();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* data, std::streamsize size) override
    {
        if (size <= epptr() - pptr()) {
            traits_type::copy(pptr(), data, static_cast<std::size_t>(size));
            pbump(static_cast<int>(size));
            return size;
        }
        // Too large for what is left: out with the buffer, then the bytes
        // themselves (small ones through the buffer again).
        Flush();
        if (size < epptr() - pptr())
            return xsputn(data, size);
        Put(data, size);
        return size;
    }

    int sync() override
    {
        Flush();
        return 0;
    }

private:
    static constexpr std::size_t kSize = 64 * 1024;

    [[noreturn]] void Fail()
    {
        failed_ = true;
        throw EWriteError();
    }

    void Flush()
    {
        if (failed_ || fd_ < 0)
            Fail();
        const std::streamsize pending = pptr() - pbase();
        setp(space_.data(), space_.data() + space_.size());
        Put(space_.data(), pending);
    }

    // Bytes out of the buffer: to the file, or held until Close.
    void Put(const char* data, std::streamsize size)
    {
        if (held_)
            heldBytes_.append(data, static_cast<std::size_t>(size));
        else if (!WriteOut(data, size))
            Fail();
    }

    // All of the bytes to the file: a short write goes on, an interrupted
    // one is repeated, any other failure (a full disk, an I/O error) ends it.
    bool WriteOut(const char* data, std::streamsize size) noexcept
    {
        while (size > 0) {
            const ssize_t written = ::write(fd_, data, static_cast<std::size_t>(size));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += written;
            size -= written;
        }
        return true;
    }

    int fd_;
    std::vector<char> space_;
    bool held_;
    std::string heldBytes_;
    bool failed_ = false;
};

namespace {

EFCreateError CreateError(const std::string& path)
{
    return EFCreateError("Cannot create file \"" + Utf8ToCp1250(path) + "\"");
}

// A file that may be written in a folder where no new file can be made: it
// is written where it is, as the same file that was looked at (target, no
// link followed any more). It is emptied only by the close, when every byte
// is there to be written.
int OpenFileInPlace(const std::string& path, const std::string& target, const struct stat& existing)
{
    const int fd = OpenRegularFile(target, O_WRONLY | O_NOFOLLOW);
    if (fd < 0)
        throw CreateError(path);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != existing.st_dev || opened.st_ino != existing.st_ino) {
        ::close(fd);
        throw CreateError(path);
    }
    return fd;
}

// The file path names through any symbolic links; EFCreateError when there
// is none.
std::string RealPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        throw CreateError(path);
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// Opens what the bytes for path go into: the new file beside the file that
// is to take the name (target), named temporary, or the file itself where
// it is written in place (temporary stays empty). Only a regular file is
// ever replaced or written: a pipe would have the open wait for a reader,
// and a device keeps no file.
int StartFile(const std::string& path, std::string& target, std::string& temporary)
{
    struct stat existing {};
    const bool replaces = ::stat(path.c_str(), &existing) == 0;
    if (!replaces) {
        struct stat link {};
        if (path.empty() || ::lstat(path.c_str(), &link) == 0)
            throw CreateError(path);  // a link that points nowhere
        target = path;
    } else if (!S_ISREG(existing.st_mode)) {
        throw CreateError(path);  // a folder, a pipe, a device, a socket
    } else if (::access(path.c_str(), W_OK) != 0) {
        throw CreateError(path);  // a file that may not be written stays so
    } else {
        target = RealPath(path);
    }
    RemoveFilesBesideLeftOver(target);
    // A replacing file is private until it has the old file's mode.
    const int fd = CreateFileBeside(target, replaces ? 0600 : 0666, temporary);
    if (fd < 0) {
        const bool folderClosed = errno == EACCES || errno == EPERM || errno == EROFS;
        temporary.clear();
        if (replaces && folderClosed)
            return OpenFileInPlace(path, target, existing);
        throw CreateError(path);
    }
    if (replaces)
        ::fchmod(fd, existing.st_mode & 0777);
    return fd;
}

}  // namespace

std::unique_ptr<OutputFile::Buffer> OutputFile::StartBuffer(const std::string& path, std::string& target,
                                                            std::string& temporary)
{
    const int fd = StartFile(path, target, temporary);
    return std::make_unique<Buffer>(fd, temporary.empty());
}

OutputFile::OutputFile(const std::string& path)
    : path_(path), buffer_(StartBuffer(path, target_, temporary_)), stream_(buffer_.get())
{
    // The buffer's EWriteError leaves the stream's calls as it is.
    stream_.exceptions(std::ios::badbit);
}

OutputFile::~OutputFile()
{
    buffer_->Release();
    if (!temporary_.empty())
        DeleteFile(temporary_);
}

void OutputFile::Write(const std::string& bytes)
{
    buffer_->Append(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void OutputFile::Close()
{
    buffer_->Close();
    if (temporary_.empty())
        return;  // written in place
    if (!RenameReplace(temporary_, target_))
        throw CreateError(path_);
    temporary_.clear();
    SyncFolderOf(target_);
}

}  // namespace platform
