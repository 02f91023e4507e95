// A writer of platform::OutputFile that ends while its file is open, as a
// crash or a kill ends it: what it leaves beside the target is what the next
// write of that target finds.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/OutputFile.h"

// Starts a file for path in a child process, writes bytes into it and ends
// the child there, without closing the file or removing anything. False when
// the child did not get that far.
inline bool EndWriterMidway(const std::string& path, const std::string& bytes = "partial")
{
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            platform::OutputFile file(path);
            file.Write(bytes);
            file.Stream().flush();
            ::_exit(0);
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
