#pragma once

#include "UDataConvertModel.h"

#include <cstdint>

// Whether large text and binary values are exported.
class TLobConvertOptions : public TDataConvertModel
{
public:
    bool ExportClob = false;
    bool ExportBlob = false;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    virtual void Assign(const TLobConvertOptions &other);
};

// Large objects unloaded into files of their own, FolderFileCount files per sub-folder.
class TBlobUnloadOptions : public TLobConvertOptions
{
public:
    bool ToSeparateFile = false;
    std::string FolderRoot;
    int FolderFileCount = 1000;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    void Assign(const TLobConvertOptions &other) override;

    // FolderRoot/<n div FolderFileCount, 8 digits>/<n, 8 digits>; creates the folders.
    std::string LobFileName(int64_t number) const;
};
