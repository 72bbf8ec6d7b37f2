/*
 * Emulates registry keys on the user-scope native QSettings of the organisation "Dravenly".
 * GroupOfKey maps a backslash key path to a settings group; every TRegistry call opens its own
 * QSettings through userSettings, enters that group, then reads or writes, so nothing is cached
 * between calls. userSettings first runs protectSettingsFile, which makes the settings file
 * owner-only or creates it so before QSettings can write to it. The free functions on top check
 * ValueExists before reading, so a missing value answers the default and is never created.
 */
#include "URegistryUtils.h"

#include "UExceptions.h"
#include "UFileUtils.h"
#include "UStringUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString toQString(std::string_view text)
{
    // The std::string texts are taken as UTF-8 in both directions.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fromQString(const QString &text)
{
    return text.toUtf8().toStdString();
}

// The settings file holds the recent connections' passwords: it is made readable by its owner
// alone before anything is written to it. Qt's writer keeps the mode of the file it replaces,
// so the mode set here stays.
void protectSettingsFile(const QString &fileName)
{
    // encodeName gives the local 8-bit form of the name that the POSIX calls take.
    const QByteArray name = QFile::encodeName(fileName);
    struct stat status = {};
    if (::stat(name.constData(), &status) == 0) {
        // Only a file with a group or other bit set is changed, and it becomes exactly 0600; a
        // file already owner-only keeps its mode.
        if ((status.st_mode & 077) != 0 && ::chmod(name.constData(), 0600) != 0)
            throw EInOutError("Cannot make \"" + fromQString(fileName) +
                              "\" private: " + std::strerror(errno));
        return;
    }
    // open does not create folders, so the parent is made first; when that fails, open's error
    // reports it.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    const int handle =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFilePermissions);
    if (handle >= 0)
        ::close(handle);
    else if (errno != EEXIST)
        throw EInOutError("Cannot create \"" + fromQString(fileName) +
                          "\": " + std::strerror(errno));
}

QSettings userSettings()
{
    // This first QSettings is only used to learn the file name, so that the file is protected
    // before the returned object exists.
    protectSettingsFile(
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Dravenly").fileName());
    // QSettings cannot be copied; the prvalue return relies on C++17 guaranteed copy elision.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Dravenly");
}

} // namespace

std::string TRegistry::GroupOfKey(std::string_view key)
{
    // "Software\Dravenly\X\Recent\" becomes "X/Recent/", then "X/Recent".
    std::string group = ReplaceAll(key, "\\", "/");
    const std::string prefix = "Software/Dravenly/";
    if (StartsText(prefix, group))
        group.erase(0, prefix.size());
    while (!group.empty() && group.front() == '/')
        group.erase(0, 1);
    while (!group.empty() && group.back() == '/')
        group.pop_back();
    return group;
}

std::string TRegistry::ReadString(std::string_view key, std::string_view valueName)
{
    QSettings settings = userSettings();
    settings.beginGroup(toQString(GroupOfKey(key)));
    const QString name = toQString(valueName);
    if (!settings.contains(name)) {
        // A read of a missing value creates it empty, so ValueExists is true afterwards; the typed
        // readers below check first to avoid this.
        settings.setValue(name, QString());
        return std::string();
    }
    return fromQString(settings.value(name).toString());
}

void TRegistry::WriteString(std::string_view key, std::string_view valueName,
                            std::string_view value)
{
    QSettings settings = userSettings();
    settings.beginGroup(toQString(GroupOfKey(key)));
    settings.setValue(toQString(valueName), toQString(value));
}

bool TRegistry::ValueExists(std::string_view key, std::string_view valueName)
{
    QSettings settings = userSettings();
    settings.beginGroup(toQString(GroupOfKey(key)));
    return settings.contains(toQString(valueName));
}

void TRegistry::DeleteValue(std::string_view key, std::string_view valueName)
{
    QSettings settings = userSettings();
    settings.beginGroup(toQString(GroupOfKey(key)));
    settings.remove(toQString(valueName));
}

void TRegistry::DeleteKey(std::string_view key)
{
    QSettings settings = userSettings();
    settings.remove(toQString(GroupOfKey(key)));
}

TStringList TRegistry::GetKeyNames(std::string_view key)
{
    QSettings settings = userSettings();
    settings.beginGroup(toQString(GroupOfKey(key)));
    TStringList names;
    // Only the groups directly below the key are listed, not deeper ones.
    for (const QString &name : settings.childGroups())
        names.Add(fromQString(name));
    return names;
}

TStringList TRegistry::GetValueNames(std::string_view key)
{
    QSettings settings = userSettings();
    settings.beginGroup(toQString(GroupOfKey(key)));
    TStringList names;
    for (const QString &name : settings.childKeys())
        names.Add(fromQString(name));
    return names;
}

TStringList TRegistry::ReadLeadingValues(std::string_view key, const TStringList &valueNames)
{
    QSettings settings = userSettings();
    settings.beginGroup(toQString(GroupOfKey(key)));
    TStringList values;
    for (const std::string &name : valueNames) {
        const QVariant value = settings.value(toQString(name));
        // Stops at the first gap: with names Url0..Url9 and only Url0..Url2 and Url5 stored, three
        // values are answered.
        if (!value.isValid())
            break;
        values.Add(fromQString(value.toString()));
    }
    return values;
}

void TRegistry::WriteValues(std::string_view key, const TStringList &valueNames,
                            const TStringList &values)
{
    QSettings settings = userSettings();
    settings.beginGroup(toQString(GroupOfKey(key)));
    // Values past the count of names are ignored, and a name without a value is removed only when
    // present; the single QSettings object writes all changes together.
    for (int index = 0; index < valueNames.Count(); ++index) {
        const QString name = toQString(valueNames[index]);
        if (index < values.Count())
            settings.setValue(name, toQString(values[index]));
        else if (settings.contains(name))
            settings.remove(name);
    }
}

bool ReadRegistryBool(std::string_view key, std::string_view valueName, bool defaultValue)
{
    if (!TRegistry::ValueExists(key, valueName))
        return defaultValue;
    // Stored text that TryStrToBool cannot parse also answers the default.
    return TryStrToBool(TRegistry::ReadString(key, valueName)).value_or(defaultValue);
}

void WriteRegistryBool(std::string_view key, std::string_view valueName, bool value)
{
    // "-1" rather than "1" is the numeric true form the readers of these values expect.
    TRegistry::WriteString(key, valueName, value ? "-1" : "0");
}

int ReadRegistryInteger(std::string_view key, std::string_view valueName, int defaultValue)
{
    if (!TRegistry::ValueExists(key, valueName))
        return defaultValue;
    // Unlike the boolean reader, stored text that is no number makes StrToInt fail rather than
    // answer the default.
    return StrToInt(TRegistry::ReadString(key, valueName));
}

void WriteRegistryInteger(std::string_view key, std::string_view valueName, int value)
{
    TRegistry::WriteString(key, valueName, std::to_string(value));
}

std::string ReadRegistryText(std::string_view key, std::string_view valueName)
{
    // Checked first because ReadString would create a missing value.
    if (!TRegistry::ValueExists(key, valueName))
        return std::string();
    return TRegistry::ReadString(key, valueName);
}
