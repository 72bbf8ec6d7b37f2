/*
 * Loads an INI file into a vector of Line records, each keeping its raw text plus the lower-cased
 * section or key parsed from it, so a save writes untouched lines back as they were. Lookups run
 * findSection, then sectionEnd, then findKey, each a linear scan; a section spans from its header
 * to the next header line. Writes only edit m_lines and set m_modified. UpdateFile, or the
 * destructor, joins all lines with "\r\n", puts back a byte order mark the file had, and replaces
 * the file atomically.
 */
#include "UMyIniFile.h"

#include "UBaseLog.h"
#include "UExceptions.h"
#include "UFileUtils.h"
#include "UStringUtils.h"

#include <fstream>
#include <sstream>

namespace {

// The UTF-8 byte order mark: it is stripped before parsing and written back on save, so it never
// becomes part of the first section or key name.
const std::string byteOrderMark = "\xEF\xBB\xBF";

// Text after the "]" is ignored, so "[Main] ; note" is the section "main".
bool isHeader(const std::string &trimmed)
{
    return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.find(']') != std::string::npos;
}

} // namespace

TMyIniFile::TMyIniFile(std::string fileName) : m_fileName(std::move(fileName))
{
    // A missing or unreadable file leaves m_lines empty: every read answers its default, and the
    // first write creates the section.
    std::ifstream stream(m_fileName, std::ios::binary);
    if (!stream)
        return;
    std::stringstream buffer;
    buffer << stream.rdbuf();
    std::string content = buffer.str();
    if (content.compare(0, byteOrderMark.size(), byteOrderMark) == 0) {
        m_hasByteOrderMark = true;
        content.erase(0, byteOrderMark.size());
    }
    TStringList lines;
    lines.SetText(content);
    for (const std::string &text : lines) {
        // Every line is kept, blank lines and comments included, so that saving reproduces them.
        Line line{text, {}, {}};
        const std::string trimmed = Trim(text);
        if (isHeader(trimmed)) {
            // "[ Main ]" gives substr " Main ", then "main". A "[]" header gets an empty section
            // name, and sectionEnd then treats it as an ordinary line of the section above it.
            line.section = LowerCase(Trim(trimmed.substr(1, trimmed.find(']') - 1)));
        } else if (!trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#') {
            // The "=" is looked for in the untrimmed text; a line starting with "=" gets no key
            // and is kept as text only.
            const size_t separator = text.find('=');
            if (separator != std::string::npos && separator > 0)
                line.key = LowerCase(Trim(text.substr(0, separator)));
        }
        m_lines.push_back(std::move(line));
    }
}

TMyIniFile::~TMyIniFile()
{
    // A destructor must not throw, so a failed save can only be logged here.
    if (!m_modified)
        return;
    try {
        UpdateFile();
    } catch (const std::exception &error) {
        TBaseLog::Error(error.what());
    }
}

// When a section name occurs twice, only the first header is ever read or written.
int TMyIniFile::findSection(std::string_view section) const
{
    const std::string wanted = LowerCase(Trim(section));
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (!m_lines[i].section.empty() && m_lines[i].section == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

// Answers the index of the next header, or m_lines.size() for the last section; lines before the
// first header belong to no section.
int TMyIniFile::sectionEnd(int headerIndex) const
{
    size_t i = headerIndex + 1;
    while (i < m_lines.size() && m_lines[i].section.empty())
        ++i;
    return static_cast<int>(i);
}

int TMyIniFile::findKey(std::string_view section, std::string_view key) const
{
    const int header = findSection(section);
    if (header < 0)
        return -1;
    const std::string wanted = LowerCase(Trim(key));
    const int end = sectionEnd(header);
    // The first matching key wins; later duplicates in the same section are ignored.
    for (int i = header + 1; i < end; ++i) {
        if (!m_lines[i].key.empty() && m_lines[i].key == wanted)
            return i;
    }
    return -1;
}

std::string TMyIniFile::valueOf(const std::string &line)
{
    // Only called for key lines, which hold an "=": everything after the first "=" is trimmed, so
    // "a = b=c " reads "b=c".
    return Trim(std::string_view(line).substr(line.find('=') + 1));
}

std::string TMyIniFile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const
{
    const int index = findKey(section, key);
    if (index < 0)
        return std::string(defaultValue);
    return valueOf(m_lines[index].text);
}

int TMyIniFile::ReadInteger(std::string_view section, std::string_view key,
                            int defaultValue) const
{
    // A missing key goes through as an empty text, so the default comes from StrToIntDef, as it
    // does for stored text that is no number.
    return StrToIntDef(ReadString(section, key, ""), defaultValue);
}

bool TMyIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    // Only numbers count: any nonzero value reads as true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TMyIniFile::WriteString(std::string_view section, std::string_view key,
                             std::string_view value)
{
    // Set even when the value is unchanged, so the file is rewritten on the next save. The stored
    // key takes the spelling of this call's key, and the value is stored untrimmed; reading trims
    // it.
    m_modified = true;
    std::string text = Trim(key) + "=" + std::string(value);
    const int index = findKey(section, key);
    if (index >= 0) {
        m_lines[index].text = std::move(text);
        return;
    }
    int header = findSection(section);
    if (header < 0) {
        const std::string name = Trim(section);
        // A new section goes at the end of the file with the caller's spelling, trimmed.
        m_lines.push_back(Line{"[" + name + "]", LowerCase(name), {}});
        header = static_cast<int>(m_lines.size()) - 1;
    }
    // After the section's last non-blank line, so the blank line before the next section stays.
    int position = sectionEnd(header);
    while (position > header + 1 && Trim(m_lines[position - 1].text).empty())
        --position;
    // The key field is filled so that findKey finds the new line without reparsing.
    m_lines.insert(m_lines.begin() + position, Line{std::move(text), {}, LowerCase(Trim(key))});
}

void TMyIniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TMyIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

bool TMyIniFile::SectionExists(std::string_view section) const
{
    return findSection(section) >= 0;
}

bool TMyIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return findKey(section, key) >= 0;
}

TStringList TMyIniFile::ReadSections() const
{
    TStringList names;
    // Every header is listed in file order with its original spelling, duplicates included.
    for (const Line &line : m_lines) {
        if (!line.section.empty()) {
            const std::string trimmed = Trim(line.text);
            names.Add(Trim(trimmed.substr(1, trimmed.find(']') - 1)));
        }
    }
    return names;
}

TStringList TMyIniFile::ReadSection(std::string_view section) const
{
    TStringList keys;
    const int header = findSection(section);
    if (header < 0)
        return keys;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (!m_lines[i].key.empty())
            keys.Add(Trim(m_lines[i].text.substr(0, m_lines[i].text.find('='))));
    }
    return keys;
}

TStringList TMyIniFile::ReadSectionValues(std::string_view section) const
{
    TStringList values;
    const int header = findSection(section);
    if (header < 0)
        return values;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (!m_lines[i].key.empty()) {
            const std::string &text = m_lines[i].text;
            values.Add(Trim(text.substr(0, text.find('='))) + "=" + valueOf(text));
        }
    }
    return values;
}

void TMyIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    // Only the first matching line is removed; an emptied section keeps its header. Nothing is
    // marked modified when the key is absent.
    const int index = findKey(section, key);
    if (index < 0)
        return;
    m_modified = true;
    m_lines.erase(m_lines.begin() + index);
}

void TMyIniFile::UpdateFile()
{
    if (!m_modified)
        return;
    std::string content = m_hasByteOrderMark ? byteOrderMark : std::string();
    for (const Line &line : m_lines) {
        content += line.text;
        // Every line, the last included, ends with "\r\n", whatever endings the file had when
        // read.
        content += "\r\n";
    }
    // A session file may hold passwords: a new one is its owner's alone, and a re-save keeps
    // whatever mode its owner gave it.
    WriteFileAtomically(m_fileName, content,
                        FilePermissionsOr(m_fileName, PrivateFilePermissions));
    // Cleared only after a successful write: when WriteFileAtomically throws, the changes stay
    // pending and the destructor tries again.
    m_modified = false;
}
