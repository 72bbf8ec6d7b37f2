#pragma once

#include "UDataConvertController.h"
#include "UMongoCollectionDestOptions.h"
#include "UTypedArea.h"
#include "UUIPackage.h"
#include "UWizardPages.h"

class TSetMongoCollectionDlg;

// "db." + collection + ".find()" in the MongoDB query window, written so that it reads back
// as this very collection whatever its name holds; nothing without a query window or a name.
void ViewCollection(TWizardEnvironment &environment, QWidget *page, const std::string &collection);

class TMongoCollectionDestUIPackage : public TPageUIPackage<TSetMongoCollectionDlg>
{
};

// The collection (an existing one, or a new name), how it is loaded, how DECIMAL and
// binary columns are stored, and how many connections write at once. The collections are read
// once, when the controls are bound.
class TMongoCollectionDestController
    : public TTypedArea<TDestController, TMongoCollectionDestUIPackage,
                        TMongoCollectionDestOptions>
{
public:
    void InitUI() override;
    void SaveOptions() override;
    void LoadOptions() override;
    // Proposes the source's item name (the table, "Data" for a query) as the collection.
    void SourceChanged() override;
    // "db." + collection + ".find()" in the MongoDB query window.
    void ViewDestination() override;
    QString Collection() const;
    void SetCollection(const QString &collection);

protected:
    bool ValidateControls() override;

private:
    // The page's controls of the area.
    const auto &controls() const { return m_package->Controls(); }
};
