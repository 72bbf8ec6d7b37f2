#pragma once

#include "UConvertMiscOptions.h"
#include "UDataConvertController.h"
#include "UTypedArea.h"
#include "UUIPackage.h"

#include <QString>

// The error allowance and the log file of a run; works on the two controls directly.
class TConvertMiscController
    : public TTypedArea<TDataConvertController, TConvertMiscUIPackage, TConvertMiscOptions>
{
public:
    void InitUI() override;
    void SaveOptions() override;
    void LoadOptions() override;

    // Today's log file in the configuration folder: yyyymmdd.log.
    static QString DefaultLogFile();

private:
    const Ui::TSimpleSummaryDlg &controls() const { return m_package->Controls(); }
    void logFileChanged(const QString &fileName);
    void showCreateIndexes();
};
