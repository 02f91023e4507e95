// Text files of links as the program's Windows-1250 text.
//
// A file of links is Windows-1250 (the program's own text export, every
// older catalogue) or UTF-8, with or without its mark. Windows-1250 bytes of
// Polish capitals are often valid UTF-8 ("KÓŁKO" is 4B D3 A3 4B 4F, which
// UTF-8 reads "KӣKO"), so a line being valid UTF-8 says little alone; the
// encoding is decided with the whole file in view:
//
// - A file is UTF-8 when it begins with the UTF-8 mark, or when one of its
//   lines is plainly UTF-8: valid UTF-8 whose characters Windows-1250 all has
//   (Polish in UTF-8: "ł" is C5 82, which Windows-1250 would read "Ĺ‚"), or
//   valid UTF-8 holding a Latin letter Windows-1250 lacks beside a lower-case
//   letter or as a symbol inside a word ("España": "EspaĂ±a" in Windows-1250),
//   a word of another alphabet (two Cyrillic or Greek letters side by side),
//   a character of three bytes with no Latin letter beside it (Chinese) or a
//   character of four bytes (an emoji). Windows-1250 text forms none of these
//   in practice, but for one thing: its capitals Â, Ă, Ä, Ĺ before another
//   capital of its upper half are valid UTF-8 for a Latin letter ("PÄŤ" reads
//   "Pč", "DĹŽKA" "DŎKA", "PĂŞUNE" "PêUNE"), so a line whose letters beyond
//   ASCII are all such pairs, none beside a lower-case letter, is not plainly
//   UTF-8. Any other file is Windows-1250, every line of it.
// - In a UTF-8 file a line that is not valid UTF-8 is Windows-1250 (a line
//   pasted from an older file: a Polish lower-case letter in Windows-1250
//   never is UTF-8), and so is a line whose UTF-8 reading sets a letter of
//   another alphabet (phonetic, Greek, Cyrillic, Armenian, Hebrew, Arabic)
//   right beside a Latin letter, as Windows-1250 capitals do ("KӣKO",
//   "MʯCZYZNA"). Every other line is UTF-8.
//
// So a truly ambiguous line (valid UTF-8 whose UTF-8 reading holds a
// character Windows-1250 cannot store, with nothing above to tell, such as
// "/ÓŁ", read "/ӣ", or "DĹŽKA") is read as Windows-1250, whose characters
// the catalogue stores, unless its file is UTF-8. Lines end at CR LF, LF or
// CR, as SplitLines splits them; ASCII lines are the same bytes either way.
// NUL bytes are dropped (see WithoutNul).
//
// Reading holds little beside the file's bytes: one pass decides the
// encoding, ending at the first plainly UTF-8 line, and a second reads the
// lines one at a time, holding only those its caller keeps.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/Cp1250.h"
#include "platform/Files.h"

namespace platform {

// The largest text file of links that is read: 64 MiB, some 600,000 links of
// a hundred bytes. Real lists are far smaller (100,000 links are a few
// megabytes); anything larger is no list of links.
constexpr std::size_t kMaxTextFileBytes = std::size_t(64) * 1024 * 1024;

// The most lines of a text file of links that are kept: a million, the
// catalogue's own scale (a text export of a catalogue of a million links
// can be added again). Lines that are not kept do not count.
constexpr std::size_t kMaxKeptLines = 1000000;

// Raised for a file of links that is not a regular file (a pipe, a device,
// a folder): it is not read.
class ENotRegularFile : public EFOpenError {
public:
    using EFOpenError::EFOpenError;
};

// Raised for a file of links larger than the limit: it is not read.
class EFileTooLarge : public EFOpenError {
public:
    using EFOpenError::EFOpenError;
};

// Raised for a file of links with more lines to keep than the limit: none
// is kept.
class ETooManyLines : public EFOpenError {
public:
    using EFOpenError::EFOpenError;
};

// Whether a line of a text file is kept; it may change the line first (trim it).
using KeepLine = std::function<bool(std::string& line)>;

// The lines of a text file's bytes, as Windows-1250 text read as said
// above, that keep keeps, in order; rule says what becomes of a UTF-8
// character outside the code page. ETooManyLines when more than maxKept
// would be kept.
std::vector<std::string> TextFileLines(std::string bytes, Unmappable rule, const KeepLine& keep,
                                       std::size_t maxKept = kMaxKeptLines);

// The bytes of a regular file of at most maxBytes. The file is looked at
// before it is opened, so that no pipe or device is ever opened, then opened
// without blocking and checked again on its descriptor, which is what is
// read: a name swapped after the first look is refused, never followed.
// A symbolic link to a regular file is read as that file. ENotRegularFile,
// EFileTooLarge (also for a file that grows past maxBytes while it is read),
// EFOpenError when it cannot be opened or read.
std::string ReadTextFile(const std::string& path, std::size_t maxBytes = kMaxTextFileBytes);

// The kept lines (see TextFileLines) of a text file read by ReadTextFile.
std::vector<std::string> LoadTextLines(const std::string& path, Unmappable rule, const KeepLine& keep);

}  // namespace platform
