// Counts what happens to the names of one folder while the guard lives,
// through inotify: the files made in it and the renames that give a name of
// it. The kernel queues each event in the call that causes it, so the counts
// are complete as soon as that call has returned.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <string>

class FolderEvents {
public:
    explicit FolderEvents(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
    }
    ~FolderEvents()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    bool Watching() const { return watching_; }

    // Files made in the folder so far, whatever their names.
    int Created()
    {
        Read();
        return created_;
    }
    // Renames that gave a file the name so far.
    int RenamedTo(const std::string& name)
    {
        Read();
        return renamedTo_[name];
    }

private:
    void Read()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_CREATE)
                    ++created_;
                if ((event->mask & IN_MOVED_TO) && event->len > 0)
                    ++renamedTo_[event->name];
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int fd_;
    bool watching_ = false;
    int created_ = 0;
    std::map<std::string, int> renamedTo_;
};
