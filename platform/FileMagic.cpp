/*
 * Asks libmagic for a file's MIME type, opening and loading its default database anew on each
 * call; the unique_ptr deleter closes it on every return.
 */
#include "platform/FileMagic.h"

#include <magic.h>

#include <memory>

namespace platform {
namespace {

struct CloseMagic {
    void operator()(magic_t cookie) const { magic_close(cookie); }
};

}  // namespace

std::string MagicMimeType(const std::string& path)
{
    const std::unique_ptr<magic_set, CloseMagic> cookie(magic_open(MAGIC_MIME_TYPE | MAGIC_SYMLINK));
    if (!cookie || magic_load(cookie.get(), nullptr) != 0)
        return {};
    const char* type = magic_file(cookie.get(), path.c_str());
    return type ? std::string(type) : std::string();
}

}  // namespace platform
