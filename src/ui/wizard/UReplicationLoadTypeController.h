#pragma once

#include "UDataConvertController.h"
#include "UTypedArea.h"
#include "UUIPackage.h"
#include "UWizardPages.h"

#include <string>

class QComboBox;
class QLabel;
class TConvertSession;

// The summary page's Load Type row.
class TReplicationLoadTypeUIPackage : public TPageUIPackage<TSimpleSummaryDlg>
{
};

// The summary page's choice between one run, as the target page's load type says, and
// "Replicate (continuous)" (LoadType=Replicate), offered for the kinds that can replicate: one
// table, and tables into collections. The target pages keep their own load types; this
// controller is saved after them, so that the session holds Replicate while it is chosen here,
// and the load type the target page shows once it is not.
class TReplicationLoadTypeController
    : public TTypedArea<TDataConvertController, TReplicationLoadTypeUIPackage>
{
public:
    void SetSession(TConvertSession *session) { m_session = session; }
    void InitUI() override;
    void SaveOptions() override;
    void LoadOptions() override;

private:
    // The page's controls of the area.
    const auto &controls() const { return m_package->Controls(); }
    // The session's LoadType (the one collection's, or the collection set's); null for a
    // target without one.
    std::string *loadType() const;
    bool canReplicate() const;
    // The first entry names the one-run load type; the label says what the choice does.
    void showChoice();

    TConvertSession *m_session = nullptr;
    // The target page's load type, which one run uses.
    std::string m_once = "Append";
};
