#pragma once

#include "UStringList.h"

#include <string>
#include <string_view>
#include <vector>

// The INI file of session files and of config.ini. Section and key names compare without case;
// a value reads back whole, however long (a query of megabytes stays one query), without the
// blanks around it. Writing keeps the file as it was apart from the keys written: an existing
// key is updated in place, a new one is appended at the end of its section, a new section at
// the end of the file. Lines that are no "key=value" pair (broken lines, comments starting
// with ";" or "#") are kept and otherwise ignored.
class TMyIniFile
{
public:
    explicit TMyIniFile(std::string fileName);
    // Writes pending changes; a failure here is logged, call UpdateFile to see it.
    ~TMyIniFile();
    TMyIniFile(const TMyIniFile &) = delete;
    TMyIniFile &operator=(const TMyIniFile &) = delete;

    const std::string &FileName() const { return m_fileName; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    TStringList ReadSections() const;
    TStringList ReadSection(std::string_view section) const;
    TStringList ReadSectionValues(std::string_view section) const;
    void DeleteKey(std::string_view section, std::string_view key);

    // Saves pending changes (to a temporary file renamed over the old one, so a failure never
    // leaves half a file); a new file gets mode 0600, an existing one keeps its mode. Fails
    // with EInOutError naming the file.
    void UpdateFile();

private:
    struct Line
    {
        std::string text;
        std::string section; // lower-cased name for a header line, else empty
        std::string key;     // lower-cased key for a "key=value" line, else empty
    };

    int findSection(std::string_view section) const;
    int sectionEnd(int headerIndex) const;
    int findKey(std::string_view section, std::string_view key) const;
    static std::string valueOf(const std::string &line);

    std::string m_fileName;
    std::vector<Line> m_lines;
    bool m_hasByteOrderMark = false;
    bool m_modified = false;
};
