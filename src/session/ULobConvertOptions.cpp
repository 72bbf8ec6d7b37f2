/*
 * Holds options for exporting large text and binary values as booleans in a session-file section,
 * and a subclass that also saves where unloaded objects go as separate files and builds each
 * file's path. Saving writes through TMyIniFile and UpdateFile, and loading reads the file found
 * through ModelIni::FullPath. In each case the subclass runs the base step first, then handles its
 * own keys.
 */
#include "ULobConvertOptions.h"

#include "UExceptions.h"
#include "UFileUtils.h"
#include "UMyIniFile.h"

#include <cinttypes>
#include <cstdio>

void TLobConvertOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    TMyIniFile ini(fileName);
    ini.WriteBool(section, "ExportBlob", ExportBlob);
    ini.WriteBool(section, "ExportClob", ExportClob);
    ini.UpdateFile();
}

void TLobConvertOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    ExportClob = ini.ReadBool(section, "ExportClob", false);
    ExportBlob = ini.ReadBool(section, "ExportBlob", false);
}

bool TLobConvertOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TLobConvertOptions *>(&other);
    return options && ExportClob == options->ExportClob && ExportBlob == options->ExportBlob;
}

void TLobConvertOptions::Assign(const TLobConvertOptions &other)
{
    ExportClob = other.ExportClob;
    ExportBlob = other.ExportBlob;
}

void TBlobUnloadOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    // The base writes and flushes its keys through its own ini object before this one opens the
    // file.
    TLobConvertOptions::SaveToIni(fileName, section);
    TMyIniFile ini(fileName);
    ini.WriteBool(section, "ToSeparateFile", ToSeparateFile);
    ini.WriteString(section, "FolderRoot", FolderRoot);
    ini.WriteInteger(section, "FolderFileCount", FolderFileCount);
    ini.UpdateFile();
}

void TBlobUnloadOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    TLobConvertOptions::LoadFromIni(fileName, section);
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    ToSeparateFile = ini.ReadBool(section, "ToSeparateFile", false);
    FolderRoot = ini.ReadString(section, "FolderRoot", "");
    FolderFileCount = ini.ReadInteger(section, "FolderFileCount", 1000);
}

bool TBlobUnloadOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TBlobUnloadOptions *>(&other);
    // Both sides must be unload options; the base comparison then covers the two export flags.
    return options && TLobConvertOptions::SameAs(other) &&
           ToSeparateFile == options->ToSeparateFile && FolderRoot == options->FolderRoot &&
           FolderFileCount == options->FolderFileCount;
}

void TBlobUnloadOptions::Assign(const TLobConvertOptions &other)
{
    TLobConvertOptions::Assign(other);
    // Given a plain TLobConvertOptions, only the two export flags are copied and the unload fields
    // stay as they were.
    if (const auto *options = dynamic_cast<const TBlobUnloadOptions *>(&other)) {
        ToSeparateFile = options->ToSeparateFile;
        FolderRoot = options->FolderRoot;
        FolderFileCount = options->FolderFileCount;
    }
}

std::string TBlobUnloadOptions::LobFileName(int64_t number) const
{
    // A count of zero or less would divide by zero; such a file keeps every object in one
    // folder per thousand, the default.
    const int64_t perFolder = FolderFileCount > 0 ? FolderFileCount : 1000;
    char folderName[32];
    char fileName[32];
    // With 1000 per folder, number 12345 gives folder 00000012 and file 00012345; 32 bytes hold
    // any 64-bit number.
    std::snprintf(folderName, sizeof folderName, "%08" PRId64, number / perFolder);
    std::snprintf(fileName, sizeof fileName, "%08" PRId64, number);
    const std::string folder = FolderRoot + "/" + folderName;
    // The folder is created on demand, so each call may touch the disk; a failure throws
    // EInOutError.
    if (!ForceFolders(folder))
        throw EInOutError("Cannot create \"" + folder + "\"");
    return folder + "/" + fileName;
}
