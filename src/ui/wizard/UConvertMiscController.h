#pragma once

#include "UDataConvertController.h"

#include <QString>

class TConvertMiscOptions;
class TConvertMiscUIPackage;

// The error allowance and the log file of a run; works on the two controls directly.
class TConvertMiscController : public TDataConvertController
{
public:
    void InitUI() override;
    void SaveOptions() override;
    void LoadOptions() override;
    void SetModel(TDataConvertModel *model) override;

    // Today's log file in the configuration folder: yyyymmdd.log.
    static QString DefaultLogFile();

private:
    void logFileChanged(const QString &fileName);
    void showCreateIndexes();

    TConvertMiscUIPackage *m_package = nullptr;
    TConvertMiscOptions *m_options = nullptr;
};
