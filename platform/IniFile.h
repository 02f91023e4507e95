// A profile (settings) file with the rules of the Windows profile services:
// section and key names match regardless of letter case, every write reaches
// the file at once, values are kept as bytes. Integers are read as decimal or
// as hex after "0x", "0X" or "$"; booleans are written "1" and "0".
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// Raised when the file cannot be written: "Unable to write to <path>".
class EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    explicit IniFile(std::string fileName);

    // Whether a value can be written so that it reads back as it is: any
    // bytes but a line break (CR or LF), which would end the line early.
    static bool CanStore(const std::string& value);

    // True when something has the file's name that cannot be read as a
    // settings file: a pipe, a device, a folder, a file this user may not
    // read. Reading it gives every default. A missing file is no unreadable
    // one: it has no keys.
    bool Unreadable() const;

    // Reading never fails: a missing file, section or key gives the default.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // A value that is empty or not a whole number gives the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    // Read as an integer with the default 1 or 0: non-zero is true.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    // The keys of one save, given in order with the single writes' calls
    // and written together by Write.
    class Changes {
    public:
        void WriteString(const std::string& section, const std::string& key, const std::string& value);
        void WriteInteger(const std::string& section, const std::string& key, int value);
        void WriteBool(const std::string& section, const std::string& key, bool value);

    private:
        friend class IniFile;
        struct Change {
            std::string section, key, value;
        };
        std::vector<Change> changes_;
    };

    // Writes every change in one replacement of the file (one new file, one
    // rename), as platform::OutputFile replaces a file (through a symbolic
    // link, the file it points to; its mode kept; temporary files an ended
    // run left beside it go). The file then holds, byte for byte, what the
    // single writes below one by one in the same order would leave; each
    // creates the file, the section and the key as needed. A failure writes
    // nothing: EIniFileException, "Unable to write to <path>", or for a value
    // CanStore refuses the message its single write gives (the first such
    // value's). A value that reading would change (blanks at an end, a
    // matching pair of quotes) is written in quotes.
    void Write(const Changes& changes);

    // One key, written at once as a save of its own (Write).
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    std::string fileName_;
};

}  // namespace platform
