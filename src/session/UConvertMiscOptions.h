#pragma once

#include "UDataConvertModel.h"

// The error allowance of every item and the log file of an interactive run.
class TConvertMiscOptions : public TDataConvertModel
{
public:
    int ErrorsToAllow = 50;
    std::string LogFile;
    // Whether the kind reads tables, whose indexes a run can carry over; the session sets it.
    // Without it "CreateIndexes" is not written, and a file's key only makes the run say why
    // it makes no index.
    bool HasSourceIndexes = false;
    // "CreateIndexes": once an item loaded, its table's indexes are made on the collection.
    // New sessions of table kinds have it; a session file without the key keeps working as it
    // did.
    bool CreateIndexes = false;
    // "Verify": each item that converted completely is held against its source read again.
    // Written only when set, so that a session without it keeps the file it had.
    bool Verify = false;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
};
