#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace platform {
namespace {

const std::string kByteOrderMark = "\xEF\xBB\xBF";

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

// The code point of a well-formed sequence of the given length.
char32_t DecodeSequence(std::string_view bytes, std::size_t i, std::size_t length)
{
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = static_cast<unsigned char>(bytes[i]) & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    return cp;
}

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

// How one line reads, the line alone in view.
enum class LineKind {
    Ascii,         // no byte above 127: the same either way
    NotUtf8,       // Windows-1250 only
    MixedScripts,  // valid UTF-8 that reads a letter of another alphabet beside a Latin letter
    Utf8Text,      // plainly UTF-8 (see TextFile.h)
    Ambiguous,     // valid UTF-8, neither of the two above
};

// Whether a neighbour of chars[k] passes test.
bool Beside(const std::u32string& chars, std::size_t k, bool (*test)(char32_t))
{
    return (k > 0 && test(chars[k - 1])) || (k + 1 < chars.size() && test(chars[k + 1]));
}

bool Between(const std::u32string& chars, std::size_t k, bool (*test)(char32_t))
{
    return k > 0 && k + 1 < chars.size() && test(chars[k - 1]) && test(chars[k + 1]);
}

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

LatinPair LatinPairAt(const std::u32string& chars, std::size_t k)
{
    const char32_t c = chars[k];
    if (c < 0xA0 || c > 0x17F)
        return LatinPair::None;
    // In Windows-1250 a capital stands beside a lower-case letter only at the
    // start of a word, and no word begins with one of these pairs.
    if (Beside(chars, k, IsAsciiLowerCase))
        return LatinPair::Utf8;
    const auto second = static_cast<unsigned char>(0x80 | (c & 0x3F));
    const char32_t secondChar = Cp1250ToCodePoint(second);
    const bool secondIsLetter = secondChar >= 0x100 && secondChar <= 0x17F;  // the upper half's letters
    if (secondIsLetter && LowerCase(std::string(1, static_cast<char>(second)))[0] != static_cast<char>(second))
        return LatinPair::Capitals;
    // A capital and a symbol between two letters: a symbol inside a word.
    if (!secondIsLetter && !IsJoiner(second) && Between(chars, k, IsAsciiLetter))
        return LatinPair::Utf8;
    return LatinPair::Other;
}

// The kind of a line whose UTF-8 reading is chars (a multi-byte one among them).
LineKind KindOfReading(const std::u32string& chars)
{
    bool storable = true;        // Windows-1250 has every character
    bool onlyCapitals = true;    // and each could be two capitals of a Windows-1250 word
    bool plainlyUtf8 = false;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        const char32_t c = chars[k];
        if (c < 0x80)
            continue;
        const LatinPair pair = LatinPairAt(chars, k);
        plainlyUtf8 = plainlyUtf8 || pair == LatinPair::Utf8;
        onlyCapitals = onlyCapitals && pair == LatinPair::Capitals;
        if (IsCp1250Character(c))
            continue;
        storable = false;
        const bool besideLatin = Beside(chars, k, IsAsciiLetter);
        if (IsOtherAlphabetLetter(c)) {
            if (besideLatin)
                return LineKind::MixedScripts;
            plainlyUtf8 = plainlyUtf8 || Beside(chars, k, IsOtherAlphabetLetter);  // a word of that alphabet
        } else {
            plainlyUtf8 = plainlyUtf8 || c > 0xFFFF || (c >= 0x800 && !besideLatin);
        }
    }
    return plainlyUtf8 || (storable && !onlyCapitals) ? LineKind::Utf8Text : LineKind::Ambiguous;
}

// chars is a buffer the caller keeps for the next line.
LineKind KindOf(std::string_view line, std::u32string& chars)
{
    if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return LineKind::Ascii;
    chars.clear();
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t length = SequenceLength(line, i);
        if (length == 0)
            return LineKind::NotUtf8;
        chars += DecodeSequence(line, i, length);
        i += length;
    }
    return KindOfReading(chars);
}

// The lines of a text without its mark, each with its kind. A line ends
// before CR or LF; the break bytes stay between the lines.
struct Line {
    std::size_t start;
    std::size_t end;
    LineKind kind;
};

std::vector<Line> LinesOf(std::string_view text)
{
    std::vector<Line> lines;
    std::u32string chars;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        lines.push_back({start, end, KindOf(text.substr(start, end - start), chars)});
        if (end == text.size())
            return lines;
        start = end + 1;
    }
}

bool HasMark(std::string_view bytes)
{
    return bytes.starts_with(kByteOrderMark);
}

TextEncoding EncodingOf(bool marked, const std::vector<Line>& lines)
{
    if (marked)
        return TextEncoding::Utf8;
    for (const Line& line : lines)
        if (line.kind == LineKind::Utf8Text)
            return TextEncoding::Utf8;
    return TextEncoding::Windows1250;
}

bool ReadsAsUtf8(LineKind kind, TextEncoding file)
{
    return file == TextEncoding::Utf8 && (kind == LineKind::Utf8Text || kind == LineKind::Ambiguous);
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

// Refuses what a look at the file shows it must not be read.
void CheckReadable(const struct stat& info, const std::string& path, std::size_t maxBytes)
{
    if (!S_ISREG(info.st_mode))
        throw ENotRegularFile("Not a regular file \"" + path + "\"");
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        throw EFileTooLarge("File too large \"" + path + "\"");
}

}  // namespace

TextEncoding FileEncoding(const std::string& bytes)
{
    const std::string text = WithoutNul(bytes);
    const std::string_view body = HasMark(text) ? std::string_view(text).substr(kByteOrderMark.size()) : text;
    return EncodingOf(HasMark(text), LinesOf(body));
}

std::string TextFileToCp1250(const std::string& bytes, Unmappable rule)
{
    const std::string text = WithoutNul(bytes);
    const bool marked = HasMark(text);
    const std::string_view body = marked ? std::string_view(text).substr(kByteOrderMark.size()) : text;
    const std::vector<Line> lines = LinesOf(body);
    const TextEncoding encoding = EncodingOf(marked, lines);
    std::string out;
    out.reserve(body.size());
    for (const Line& line : lines) {
        const std::string_view bytesOfLine = body.substr(line.start, line.end - line.start);
        if (ReadsAsUtf8(line.kind, encoding))
            out += Utf8ToCp1250(std::string(bytesOfLine), rule);
        else
            out += bytesOfLine;
        if (line.end < body.size())
            out += body[line.end];
    }
    return out;
}

std::string ReadTextFile(const std::string& path, std::size_t maxBytes)
{
    // The first look keeps a pipe or a device from being opened at all (an
    // open can wake a writer waiting on a pipe, or act on a device).
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        throw EFOpenError("Cannot open file \"" + path + "\"");
    CheckReadable(info, path, maxBytes);
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        throw EFOpenError("Cannot open file \"" + path + "\"");
    // What counts is what was opened.
    if (::fstat(file.Get(), &info) != 0)
        throw EFOpenError("Cannot read file \"" + path + "\"");
    CheckReadable(info, path, maxBytes);
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t size = 0;
    for (;;) {
        // One byte past the limit tells a file that grew past it.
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

std::vector<std::string> LoadTextLines(const std::string& path, Unmappable rule)
{
    return SplitLines(TextFileToCp1250(ReadTextFile(path), rule));
}

}  // namespace platform
