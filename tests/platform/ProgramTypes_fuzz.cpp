// libFuzzer target for the decision whether a local file is a program:
// any bytes, read as the file's first bytes (the first line) and one type a
// line ("name ancestor ancestor ..."). Besides running it under the
// sanitizers it checks what the decision promises: its answer does not
// depend on the order of the types or on the case of their letters, a type
// more never makes a program a document, and without types only "#!"
// counts. Built with -DQUOMIRA_BUILD_FUZZERS=ON (clang only):
//   ProgramTypes_fuzz -max_total_time=600
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProgramTypes.h"

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = Split(input, '\n');
    const std::string_view head = lines.front();
    std::vector<platform::MimeTypeFound> types;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string_view> names = Split(lines[i], ' ');
        types.push_back({std::string(names.front()), {names.begin() + 1, names.end()}});
    }

    const bool program = platform::NamesAProgram(types, head);
    Check(platform::NamesAProgram({}, head) == (head.substr(0, 2) == "#!"));
    Check(program ==
          (platform::NamesAProgram({}, head) || std::any_of(types.begin(), types.end(), platform::IsProgramType)));

    std::vector<platform::MimeTypeFound> reversed(types.rbegin(), types.rend());
    Check(platform::NamesAProgram(reversed, head) == program);

    std::vector<platform::MimeTypeFound> upper;
    for (const platform::MimeTypeFound& type : types) {
        upper.push_back({Upper(type.name), {}});
        for (const std::string& ancestor : type.ancestors)
            upper.back().ancestors.push_back(Upper(ancestor));
        Check(platform::IsProgramType(upper.back()) == platform::IsProgramType(type));
    }
    Check(platform::NamesAProgram(upper, head) == program);

    if (!types.empty()) {
        std::vector<platform::MimeTypeFound> more = types;
        more.push_back({more.front().name + "x", more.front().ancestors});
        more.front().ancestors.push_back("text/plain");
        Check(!program || platform::NamesAProgram(more, head));
        more.back().ancestors.push_back("application/x-executable");
        Check(platform::NamesAProgram(more, head));
    }
    return 0;
}
