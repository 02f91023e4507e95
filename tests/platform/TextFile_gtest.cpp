// Text files of links: which encoding a file is read in, decided with the
// whole file in view; which lines are valid UTF-8; characters outside
// Windows-1250 in link texts kept percent-encoded; which lines are kept, and
// how many; and which files are read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Cp1250.h"
#include "platform/Files.h"
#include "platform/TextFile.h"
#include "tests/platform/FolderTest.h"

namespace fs = std::filesystem;
using platform::SplitLines;
using platform::Unmappable;
using platform::Utf8ToCp1250;

namespace {

const std::string kMark = "\xEF\xBB\xBF";

std::string Cp(const std::string& utf8)
{
    return Utf8ToCp1250(utf8);
}

bool KeepAll(std::string&)
{
    return true;
}

// The lines of a file of these bytes, every one kept.
std::vector<std::string> Read(const std::string& bytes, Unmappable rule = Unmappable::PercentUtf8)
{
    return platform::TextFileLines(bytes, rule, KeepAll);
}

std::string Join(const std::vector<std::string>& lines, const std::string& lineBreak)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + lineBreak;
    return text;
}

std::vector<std::string> InCp1250(const std::vector<std::string>& utf8Lines)
{
    std::vector<std::string> lines;
    for (const std::string& line : utf8Lines)
        lines.push_back(Cp(line));
    return lines;
}

// Polish in capitals and lower case (UTF-8 here). In Windows-1250 the first
// five are valid UTF-8 as they stand: a capital Ó or Ę followed by ś, Ł or
// Ż is a two-byte UTF-8 sequence ("Óś" is D3 9C, U+04DC).
const std::vector<std::string> kCapitals = {
    "http://x.pl/Óśmy", "http://x.pl/WSPÓŁPRACA", "www.x.pl/PODRÓŻE", "http://x.pl/MĘŻCZYZNA", "http://x.pl/KÓŁKO",
};
const std::vector<std::string> kLowerCase = {
    "http://zażółć.pl/gęślą-jaźń",
    "[Wiadomości]",
    "ed2k://|file|ZAŻÓŁĆ_GĘŚLĄ_JAŹŃ.txt|",
};

std::vector<std::string> Polish()
{
    std::vector<std::string> lines = kCapitals;
    lines.insert(lines.end(), kLowerCase.begin(), kLowerCase.end());
    lines.push_back("http://a.pl");
    return lines;
}

// Words of the other languages written in Windows-1250, in capitals and in
// lower case (UTF-8 here), one a line. Where Windows-1250 has Â, Ă, Ä or Ĺ
// before a capital of its upper half, the pair is valid UTF-8 for a Latin
// letter ("DĹŽKA" reads "DŎKA", "PĂŞUNE" "PêUNE", "PÄŤ" even "Pč", which
// Windows-1250 has).
const struct {
    const char* language;
    std::vector<std::string> capitals;
    std::vector<std::string> lowerCase;
} kCentralEuropean[] = {
    {"Czech",
     {"http://x.cz/PŘÍLIŠ-ŽLUŤOUČKÝ-KŮŇ", "http://x.cz/MŮŽE", "http://x.cz/VÝŠKA", "http://x.cz/ÚŽASNÝ"},
     {"http://x.cz/příliš-žluťoučký-kůň-úpěl-ďábelské-ódy"}},
    {"Slovak",
     {"http://x.sk/DĹŽKA", "http://x.sk/PÄŤ", "http://x.sk/DEVÄŤDESIAT", "http://x.sk/KĹB", "http://x.sk/ĽAĽA"},
     {"http://x.sk/dĺžka-päť-kĺb"}},
    {"Hungarian", {"http://x.hu/ÁRVÍZTŰRŐ-TÜKÖRFÚRÓGÉP"}, {"http://x.hu/árvíztűrő-tükörfúrógép"}},
    {"German", {"http://x.de/ÄRZTE", "http://x.de/GRÖSSE", "http://x.de/ÜBER"}, {"http://x.de/äpfel-größe-über"}},
    {"Romanian",
     {"http://x.ro/PĂŞUNE", "http://x.ro/FĂŞIE", "http://x.ro/ŢARĂ", "http://x.ro/ÎNVĂŢĂMÂNT"},
     {"http://x.ro/păşune-ţară-învăţământ"}},
    {"Slovenian", {"http://x.si/ČEŠNJA", "http://x.si/ŠČIT", "http://x.si/ŽIVLJENJE"}, {"http://x.si/češnja-ščit"}},
    {"Croatian", {"http://x.hr/ĐAK", "http://x.hr/ĆEVAPČIĆI", "http://x.hr/DRŽAVA"}, {"http://x.hr/đak-ćevapčići"}},
};

// Links in UTF-8 without the mark whose letters Windows-1250 lacks, and how
// they are stored. In Windows-1250 their pairs would be Â, Ă, Ä or Ĺ before a
// symbol or inside a lower-case word ("EspaĂ±a", "SĂŁo"), which no text has.
const struct {
    const char* utf8;
    const char* stored;
} kLatinUtf8[] = {
    {"http://es.wikipedia.org/wiki/España", "http://es.wikipedia.org/wiki/Espa%C3%B1a"},
    {"http://fr.wikipedia.org/wiki/Crème_brûlée",
     "http://fr.wikipedia.org/wiki/Cr%C3%A8me_br%C3%BBl\xE9"
     "e"},
    {"http://fr.x.fr/Crème brûlée",
     "http://fr.x.fr/Cr%C3%A8me br%C3%BBl\xE9"
     "e"},
    {"http://pt.wikipedia.org/wiki/São_Paulo", "http://pt.wikipedia.org/wiki/S%C3%A3o_Paulo"},
    {"http://x.pl/łódź-año",
     "http://x.pl/\xB3\xF3"
     "d\x9F-a%C3%B1o"},
    {"http://sv.x.se/smörgås", "http://sv.x.se/sm\xF6rg%C3%A5s"},
    {"http://x.no/Tromsø-Ærø", "http://x.no/Troms%C3%B8-%C3%86r%C3%B8"},
    {"http://it.x.it/città-però", "http://it.x.it/citt%C3%A0-per%C3%B2"},
    {"http://x.es/ESPAÑA", "http://x.es/ESPA%C3%91A"},
};

}  // namespace

TEST(TextFile, ReadsEachFileInItsEncoding)
{
    const std::string polish = Join(Polish(), "\n");
    const std::string polishCp = Join(InCp1250(Polish()), "\n");
    const std::string pastedLine = Cp("http://zażółć.pl/stary\n");       // not valid UTF-8
    const std::string pastedCapitals = Cp("http://x.pl/STARY-KÓŁKO\n");  // valid UTF-8
    const std::string lone = Cp("http://x.pl/ÓŁ\n");                     // reads as a lone Cyrillic letter: "/ӣ"
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"Windows-1250, LF", polishCp, polishCp},
        {"Windows-1250, CR LF", Join(InCp1250(Polish()), "\r\n"), Join(InCp1250(Polish()), "\r\n")},
        {"Windows-1250 whose every non-ASCII line is valid UTF-8", Join(InCp1250(kCapitals), "\r\n") + "www.a.pl",
         Join(InCp1250(kCapitals), "\r\n") + "www.a.pl"},
        {"UTF-8", polish, polishCp},
        {"UTF-8 with its mark", kMark + polish, polishCp},
        {"UTF-8 with its mark, CR LF", kMark + Join(Polish(), "\r\n"), Join(InCp1250(Polish()), "\r\n")},
        {"UTF-8 with one Windows-1250 line", polish + pastedLine + "www.b.pl", polishCp + pastedLine + "www.b.pl"},
        {"UTF-8 with one Windows-1250 line of capitals", pastedCapitals + polish, pastedCapitals + polishCp},
        {"the mark and Windows-1250 lines", kMark + pastedLine + polish + pastedCapitals,
         pastedLine + polishCp + pastedCapitals},
        // Truly ambiguous: a lone letter of another alphabet apart from Latin
        // letters. With nothing else to go by, the reading whose characters
        // Windows-1250 can store; in a UTF-8 file, UTF-8.
        {"an ambiguous line alone", lone + "http://a.pl\n", lone + "http://a.pl\n"},
        {"an ambiguous line among Windows-1250 lines", lone + pastedLine, lone + pastedLine},
        {"a lone Cyrillic letter alone", "http://x.ru/\xD0\xB2", "http://x.ru/\xD0\xB2"},
        {"a lone Cyrillic letter in a UTF-8 file", "http://x.ru/\xD0\xB2\nhttp://\xC5\x82.pl",
         "http://x.ru/%D0%B2\nhttp://\xB3.pl"},
        {"a lone Cyrillic letter after the mark", kMark + "http://x.ru/\xD0\xB2", "http://x.ru/%D0%B2"},
        // Plainly UTF-8 on their own.
        {"a Cyrillic word", "http://\xD0\xBF\xD1\x80\xD0\xB8.\xD1\x80\xD1\x84/\n" + pastedLine,
         "http://%D0%BF%D1%80%D0%B8.%D1%80%D1%84/\n" + pastedLine},
        {"Latin letters Windows-1250 has",
         "http://z\xC3\xBCrich.ch/\xC4\x8D"
         "e\xC5\xA1tina",
         Cp("http://zürich.ch/čeština")},
        {"Chinese", "http://ja.wikipedia.org/wiki/\xE6\x9D\xB1\n" + pastedLine,
         "http://ja.wikipedia.org/wiki/%E6%9D%B1\n" + pastedLine},
        {"an emoji beside a letter", "http://x.pl/ok\xF0\x9F\x98\x80", "http://x.pl/ok%F0%9F%98%80"},
        // ASCII is the same bytes either way.
        {"ASCII", "http://a.pl\r\nwww.b.pl", "http://a.pl\r\nwww.b.pl"},
        {"empty", "", ""},
        {"the mark alone", kMark, ""},
    };
    std::vector<Case> rows(std::begin(cases), std::end(cases));
    for (const auto& words : kCentralEuropean) {
        for (const std::string lineBreak : {"\n", "\r\n"}) {
            rows.push_back(
                {words.language, Join(InCp1250(words.capitals), lineBreak), Join(InCp1250(words.capitals), lineBreak)});
            rows.push_back({words.language, Join(InCp1250(words.lowerCase), lineBreak),
                            Join(InCp1250(words.lowerCase), lineBreak)});
        }
        // A file of Polish capitals with them stays Windows-1250 throughout.
        const std::vector<std::string> lines = InCp1250(words.capitals);
        rows.push_back({words.language, Join(InCp1250(kCapitals), "\n") + Join(lines, "\n"),
                        Join(InCp1250(kCapitals), "\n") + Join(lines, "\n")});
    }
    for (const auto& link : kLatinUtf8) {
        rows.push_back({link.utf8, link.utf8, link.stored});
        // It tells the file: a lone Cyrillic letter beside it is UTF-8 too.
        rows.push_back({link.utf8, "http://x.ru/\xD0\xB2\n" + std::string(link.utf8),
                        "http://x.ru/%D0%B2\n" + std::string(link.stored)});
    }
    for (const Case& c : rows)
        EXPECT_EQ(Read(c.bytes), SplitLines(c.text)) << c.name;
}

TEST(TextFile, WhichLinesAreValidUtf8)
{
    // A valid line is converted, any other kept as its bytes, with the mark
    // and without.
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"a two-byte letter",
         "http://\xC5\x82\xC3\xB3"
         "d\xC5\xBA.pl",
         true},
        {"a four-byte character", "x\xF0\x9F\x98\x80", true},
        {"Windows-1250 letters", "http://\xB3\xF3\x64\x9F.pl", false},
        {"a cut sequence at the end", "http://\xC5\x82\xC5", false},
        {"an overlong form", "\xC0\xAF\xC5\x82", false},
        {"a surrogate", "\xED\xA0\x80\xC5\x82", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a lone continuation byte", "\xC5\x82\x82", false},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> read{c.utf8 ? Utf8ToCp1250(c.bytes, Unmappable::PercentUtf8) : c.bytes};
        EXPECT_EQ(Read(kMark + c.bytes), read) << c.name;
        EXPECT_EQ(Read(c.bytes), read) << c.name;
    }
}

TEST(TextFile, ConvertsUtf8AndKeepsOtherBytes)
{
    const std::string links = "http://\xB3\xF3\x64\x9F.pl\r\nwww.\xBF\xF3\xB3w.pl\r\n";  // Windows-1250
    const std::string utf8 = "http://\xC5\x82\xC3\xB3"
                             "d\xC5\xBA.pl\r\nwww.\xC5\xBC\xC3\xB3\xC5\x82w.pl\r\n";
    EXPECT_EQ(Read(links, Unmappable::Question), SplitLines(links));
    EXPECT_EQ(Read(utf8, Unmappable::Question), SplitLines(links));
    EXPECT_EQ(Read("\xEF\xBB\xBF" + utf8), SplitLines(links));
    // With the mark, a line that is not UTF-8 is kept as the Windows-1250
    // characters it is, not lost as "?".
    EXPECT_EQ(Read("\xEF\xBB\xBF"
                   "a\xB3"),
              std::vector<std::string>{"a\xB3"});
}

TEST(TextFile, LinesThatAreNotUtf8AreWindows1250)
{
    const std::string utf8 = "http://za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.pl";  // zażółć
    const std::string cp = "http://za\xBF\xF3\xB3\xE6.pl";                    // the same in Windows-1250
    const std::string mark = "\xEF\xBB\xBF";
    const std::string nul(1, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"one Windows-1250 line among UTF-8 lines", utf8 + "\r\n" + cp + "\r\n" + utf8 + "\n",
         cp + "\r\n" + cp + "\r\n" + cp + "\n"},
        {"a stray byte makes its own line Windows-1250, no other", utf8 + "\xB3\r" + utf8 + "\n" + utf8,
         utf8 + "\xB3\r" + cp + "\n" + cp},
        {"ASCII lines are the same bytes either way", "www.a.pl\r\n" + utf8 + "\r\n\r\nwww.b.pl",
         "www.a.pl\r\n" + cp + "\r\n\r\nwww.b.pl"},
        {"the mark: a line that is not UTF-8 is Windows-1250 whole, its UTF-8-like pairs too",
         mark + utf8 + "\r\n" + cp + "\r\n" + utf8 + "\xB3" + utf8 + "\xC5",
         cp + "\r\n" + cp + "\r\n" + utf8 + "\xB3" + utf8 + "\xC5"},
        {"NUL bytes are dropped in either encoding", "http://a" + nul + "b\r\n" + utf8 + nul + "\r\n" + cp + nul,
         "http://ab\r\n" + cp + "\r\n" + cp},
        {"NUL bytes are dropped after the mark", mark + nul + utf8 + nul, cp},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.bytes), SplitLines(c.text)) << c.name;
}

TEST(TextFile, CharactersOutsideTheCodePage)
{
    const std::string cyrillic = "http://\xD0\x9C\xD0\xB8.\xD1\x80\xD1\x84/\xC5\x82";  // Ми.рф/ł
    EXPECT_EQ(Utf8ToCp1250(cyrillic, Unmappable::PercentUtf8), "http://%D0%9C%D0%B8.%D1%80%D1%84/\xB3");
    EXPECT_EQ(Utf8ToCp1250(cyrillic, Unmappable::Question),
              "http://??.?"
              "?/\xB3");
    EXPECT_EQ(Utf8ToCp1250(cyrillic),
              "http://??.?"
              "?/\xB3");
    // Euro sign and quotes are in the code page; an emoji is not; "%" stays.
    EXPECT_EQ(Utf8ToCp1250("\xE2\x82\xAC%20\xE2\x80\x9E\xF0\x9F\x98\x80", Unmappable::PercentUtf8),
              "\x80%20\x84%F0%9F%98%80");
    // A broken sequence is one "?" per byte, as before.
    EXPECT_EQ(Utf8ToCp1250("a\xD0", Unmappable::PercentUtf8), "a?");
    EXPECT_EQ(Utf8ToCp1250("\xEF\xBF\xBD", Unmappable::PercentUtf8), "%EF%BF%BD");
}

TEST(TextFile, KeepsWhatItsCallerKeepsUpToTheLimit)
{
    const auto links = [](std::string& line) {
        line.erase(0, line.find_first_not_of(' '));
        return line.starts_with("www");
    };
    const std::string bytes = "www.a.pl\n\n  www.b.pl\r\nopis\r\n" + Cp("www.żółw.pl");
    const std::vector<std::string> kept{"www.a.pl", "www.b.pl", Cp("www.żółw.pl")};
    EXPECT_EQ(platform::TextFileLines(bytes, Unmappable::PercentUtf8, links, 3), kept);
    EXPECT_THROW(platform::TextFileLines(bytes, Unmappable::PercentUtf8, links, 2), platform::ETooManyLines);
    // Lines that are not kept do not count.
    EXPECT_EQ(platform::TextFileLines(std::string(100000, '\n') + "opis\n www.a.pl", Unmappable::PercentUtf8, links, 1),
              std::vector<std::string>{"www.a.pl"});
}

TEST(TextFile, LoadsLinesOrRaises)
{
    std::string pattern = (fs::temp_directory_path() / "quomira-text-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string path = pattern + "/links.txt";
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBFhttp://\xD0\x9C.pl\r\nwww.a.pl\rwww.b.pl\n";
    EXPECT_EQ(platform::LoadTextLines(path, Unmappable::PercentUtf8, KeepAll),
              (std::vector<std::string>{"http://%D0%9C.pl", "www.a.pl", "www.b.pl"}));
    EXPECT_THROW(platform::LoadTextLines(pattern + "/missing.txt", Unmappable::PercentUtf8, KeepAll), EFOpenError);
    EXPECT_THROW(platform::LoadTextLines(pattern, Unmappable::PercentUtf8, KeepAll), EFOpenError);
    fs::remove_all(pattern);
}

// Only a regular file is read, and only up to the limit: a pipe, a device
// or a folder is refused before a byte is read, and so is a larger file.
class TextFileRead : public FolderTest {};

TEST_F(TextFileRead, RefusesWhatIsNotARegularFile)
{
    ASSERT_EQ(mkfifo((root + "pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((root + "held pipe").c_str(), 0600), 0);
    // A writer holds this one open and has written a line: a reader would
    // wait for its end for good.
    const int writer = open((root + "held pipe").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "http://a.pl\n", 12), 12);
    fs::create_symlink(root + "pipe", root + "link to a pipe");
    fs::create_directory(root + "folder");
    for (const std::string& path :
         {root + "pipe", root + "held pipe", root + "link to a pipe", std::string("/dev/zero"), root + "folder"}) {
        EXPECT_THROW(platform::ReadTextFile(path), platform::ENotRegularFile) << path;
        EXPECT_THROW(platform::LoadTextLines(path, Unmappable::PercentUtf8, KeepAll), EFOpenError) << path;
    }
    close(writer);
}

TEST_F(TextFileRead, RefusesAFileAboveTheLimit)
{
    Write("at the limit", std::string(8, 'x'));
    Write("above the limit", std::string(9, 'x'));
    EXPECT_EQ(platform::ReadTextFile(root + "at the limit", 8), std::string(8, 'x'));
    EXPECT_THROW(platform::ReadTextFile(root + "above the limit", 8), platform::EFileTooLarge);
    // A sparse gigabyte, refused by its size before it is read.
    Write("large", "");
    fs::resize_file(root + "large", std::uintmax_t(1) << 30);
    EXPECT_THROW(platform::LoadTextLines(root + "large", Unmappable::PercentUtf8, KeepAll), platform::EFileTooLarge);
    // A link to a regular file is read as the file.
    Write("links.txt", "http://a.pl\n");
    fs::create_symlink(root + "links.txt", root + "link");
    EXPECT_EQ(platform::ReadTextFile(root + "link"), "http://a.pl\n");
}
