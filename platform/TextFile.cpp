#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/FileOps.h"

namespace platform {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at bytes[i] (no overlong
// forms, no surrogates, nothing above U+10FFFF), 0 when there is none.
std::size_t SequenceLength(std::string_view bytes, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    if (second < low || second > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (!IsContinuation(static_cast<unsigned char>(bytes[i + k])))
            return 0;
    return length;
}

// Decodes the well-formed sequence at bytes[i] into c and moves i past it;
// false when there is none.
bool Decode(std::string_view bytes, std::size_t& i, char32_t& c)
{
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    const std::size_t length = SequenceLength(bytes, i);
    if (length == 0)
        return false;
    c = static_cast<unsigned char>(bytes[i]) & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k)
        c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    i += length;
    return true;
}

// No character: what stands before a line's first and after its last.
constexpr char32_t kNone = 0xFFFFFFFF;

bool IsAsciiLetter(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiLowerCase(char32_t c)
{
    return c >= 'a' && c <= 'z';
}

// A two-byte letter of another alphabet: phonetic, Greek, Cyrillic,
// Armenian, Hebrew, Arabic and their neighbours. What a Windows-1250
// capital (Ó, Ę, Ń) and the letter after it read as in UTF-8.
bool IsOtherAlphabetLetter(char32_t c)
{
    return (c >= 0x250 && c <= 0x2AF) || (c >= 0x370 && c <= 0x7FF);
}

// A character of a line's UTF-8 reading with its neighbours (kNone at the
// line's ends).
struct Around {
    char32_t before;
    char32_t c;
    char32_t after;

    bool Beside(bool (*test)(char32_t)) const { return test(before) || test(after); }
    bool Between(bool (*test)(char32_t)) const { return test(before) && test(after); }
};

// What a Latin letter of U+00A0..U+017F says of its line. Its two UTF-8
// bytes are, in Windows-1250, one of the capitals Â, Ă, Ä, Ĺ (C2..C5) and a
// byte of the upper half; every other lead byte reads as U+0180 or above.
enum class LatinPair {
    None,      // not such a character
    Capitals,  // the second byte is a capital too: a word in capitals ("DĹŽKA", "PĂŞUNE", "PÄŤ")
    Utf8,      // no Windows-1250 text has the pair where it stands
    Other,     // neither
};

// A byte of Windows-1250 that joins the parts of a word or two words:
// ’ – — no-break space, soft hyphen.
bool IsJoiner(unsigned char byte)
{
    return byte == 0x92 || byte == 0x96 || byte == 0x97 || byte == 0xA0 || byte == 0xAD;
}

LatinPair LatinPairOf(const Around& at)
{
    if (at.c < 0xA0 || at.c > 0x17F)
        return LatinPair::None;
    // In Windows-1250 a capital stands beside a lower-case letter only at the
    // start of a word, and no word begins with one of these pairs.
    if (at.Beside(IsAsciiLowerCase))
        return LatinPair::Utf8;
    const auto second = static_cast<unsigned char>(0x80 | (at.c & 0x3F));
    const char32_t secondChar = Cp1250ToCodePoint(second);
    const bool secondIsLetter = secondChar >= 0x100 && secondChar <= 0x17F;  // the upper half's letters
    if (secondIsLetter && LowerCase(std::string(1, static_cast<char>(second)))[0] != static_cast<char>(second))
        return LatinPair::Capitals;
    // A capital and a symbol between two letters: a symbol inside a word.
    if (!secondIsLetter && !IsJoiner(second) && at.Between(IsAsciiLetter))
        return LatinPair::Utf8;
    return LatinPair::Other;
}

// How one line reads, the line alone in view.
enum class LineKind {
    Ascii,         // no byte above 127: the same either way
    NotUtf8,       // Windows-1250 only
    MixedScripts,  // valid UTF-8 that reads a letter of another alphabet beside a Latin letter
    Utf8Text,      // plainly UTF-8 (see TextFile.h)
    Ambiguous,     // valid UTF-8, neither of the two above
};

// What the characters of a line's UTF-8 reading say, taken one at a time.
class Verdict {
public:
    // Takes a character beyond ASCII; false when the line mixes scripts,
    // which settles it.
    bool Take(const Around& at)
    {
        const LatinPair pair = LatinPairOf(at);
        plainlyUtf8_ = plainlyUtf8_ || pair == LatinPair::Utf8;
        onlyCapitals_ = onlyCapitals_ && pair == LatinPair::Capitals;
        if (IsCp1250Character(at.c))
            return true;
        storable_ = false;
        const bool besideLatin = at.Beside(IsAsciiLetter);
        if (IsOtherAlphabetLetter(at.c)) {
            if (besideLatin)
                return false;
            plainlyUtf8_ = plainlyUtf8_ || at.Beside(IsOtherAlphabetLetter);  // a word of that alphabet
        } else {
            plainlyUtf8_ = plainlyUtf8_ || at.c > 0xFFFF || (at.c >= 0x800 && !besideLatin);
        }
        return true;
    }

    LineKind Kind() const
    {
        return plainlyUtf8_ || (storable_ && !onlyCapitals_) ? LineKind::Utf8Text : LineKind::Ambiguous;
    }

private:
    bool storable_ = true;      // Windows-1250 has every character
    bool onlyCapitals_ = true;  // and each could be two capitals of a Windows-1250 word
    bool plainlyUtf8_ = false;
};

// The line is decoded one character ahead, so that each character is
// judged with both neighbours; nothing is held but the three.
LineKind KindOf(std::string_view line)
{
    if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return LineKind::Ascii;
    Verdict verdict;
    Around at{kNone, kNone, kNone};
    std::size_t i = 0;
    if (!Decode(line, i, at.after))
        return LineKind::NotUtf8;
    while (at.after != kNone) {
        at = {at.c, at.after, kNone};
        if (i < line.size() && !Decode(line, i, at.after))
            return LineKind::NotUtf8;
        if (at.c >= 0x80 && !verdict.Take(at))
            return LineKind::MixedScripts;  // read as Windows-1250, as a line that is not UTF-8
    }
    return verdict.Kind();
}

// Calls visit with each line of text (its break left out) in order, until
// it answers false. Lines end as SplitLines ends them.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        if (!visit(text.substr(start, i - start)))
            return;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        visit(text.substr(start));
}

// Whether a text without its mark is UTF-8 (see TextFile.h): the pass ends
// at the first plainly UTF-8 line.
bool HasPlainlyUtf8Line(std::string_view text)
{
    bool found = false;
    ForEachLine(text, [&found](std::string_view line) {
        found = KindOf(line) == LineKind::Utf8Text;
        return !found;
    });
    return found;
}

// Whether a line of a UTF-8 file reads as UTF-8.
bool ReadsAsUtf8(LineKind kind)
{
    return kind == LineKind::Utf8Text || kind == LineKind::Ambiguous;
}

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::vector<std::string> TextFileLines(std::string bytes, Unmappable rule, const KeepLine& keep, std::size_t maxKept)
{
    const std::string text = WithoutNul(std::move(bytes));
    std::string_view body = text;
    const bool marked = body.starts_with(kByteOrderMark);
    if (marked)
        body.remove_prefix(kByteOrderMark.size());
    const bool utf8 = marked || HasPlainlyUtf8Line(body);
    std::vector<std::string> kept;
    std::string line;
    bool tooMany = false;
    ForEachLine(body, [&](std::string_view bytesOfLine) {
        if (utf8 && ReadsAsUtf8(KindOf(bytesOfLine)))
            line = Utf8ToCp1250(bytesOfLine, rule);
        else
            line.assign(bytesOfLine);
        if (!keep(line))
            return true;
        tooMany = kept.size() == maxKept;
        if (!tooMany)
            kept.push_back(std::move(line));
        return !tooMany;
    });
    if (tooMany)
        throw ETooManyLines("More than " + std::to_string(maxKept) + " lines to keep");
    return kept;
}

std::string ReadTextFile(const std::string& path, std::size_t maxBytes)
{
    // No pipe or device is ever read: one the name shows is not even
    // opened, one put in its place meanwhile is refused on the descriptor.
    const Descriptor file(OpenRegularFile(path, O_RDONLY));
    if (file.Get() < 0) {
        if (errno == EINVAL)
            throw ENotRegularFile("Not a regular file \"" + path + "\"");
        throw EFOpenError("Cannot open file \"" + path + "\"");
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        throw EFOpenError("Cannot read file \"" + path + "\"");
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        throw EFileTooLarge("File too large \"" + path + "\"");
    // A byte more than the file holds, so that its end is read without
    // growing the buffer; one byte past the limit tells a file that grew
    // past it.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
        const ssize_t got = ::read(file.Get(), bytes.data() + size, bytes.size() - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EFOpenError("Cannot read file \"" + path + "\"");
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
        if (size > maxBytes)
            throw EFileTooLarge("File too large \"" + path + "\"");
    }
    bytes.resize(size);
    return bytes;
}

std::vector<std::string> LoadTextLines(const std::string& path, Unmappable rule, const KeepLine& keep)
{
    return TextFileLines(ReadTextFile(path), rule, keep);
}

}  // namespace platform
