#pragma once

#include "UDataConvertController.h"
#include "UMongoCollectionsContainOptions.h"
#include "UTypedArea.h"
#include "UUIPackage.h"
#include "UWizardPages.h"

#include <vector>

class QGroupBox;
class QRadioButton;
class TDestMongoCollectionListDlg;

// The target set page of the tables-to-collections kind: the existing collections (for
// information), how each collection is loaded, and how DECIMAL and binary columns are stored.
class TMongoCollectionsContainUIPackage : public TPageUIPackage<TDestMongoCollectionListDlg>
{
};

// The destination side's own part of a collection set.
class TDestSetContainController : public TDataConvertController
{
protected:
    // Its model lists the target's collections.
    TServerWorker &ModelWorker() const override;
};

// The collections are read once, when the controls are bound.
class TMongoCollectionsContainController
    : public TTypedArea<TDestSetContainController, TMongoCollectionsContainUIPackage,
                        TMongoCollectionsContainOptions>
{
public:
    void InitUI() override;
    void SaveOptions() override;
    void LoadOptions() override;
    // The text of the chosen item, without its shortcut mark.
    QString ConvertType() const;
    // Chooses the item of that text (without regard to case); false when there is none.
    bool SetConvertType(const QString &text);

private:
    // The page's controls of the area.
    const auto &controls() const { return m_package->Controls(); }
    std::vector<QRadioButton *> m_choices;
};
