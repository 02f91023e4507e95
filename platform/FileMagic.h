// The type of a file's content as libmagic, the typer of the "file"
// command, tells it: what xdg-open's generic mode (a desktop without GNOME
// or KDE) chooses a file's handler by. No Qt.
#pragma once

#include <string>

namespace platform {

// The MIME type libmagic gives the file at path (a symbolic link followed;
// a device, a pipe or a socket typed without being read), "" when it cannot
// tell.
std::string MagicMimeType(const std::string& path);

}  // namespace platform
