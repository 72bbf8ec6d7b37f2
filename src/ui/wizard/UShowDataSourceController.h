#pragma once

#include "UDataConvertController.h"
#include "USourceOptions.h"
#include "UTypedArea.h"
#include "UUIPackage.h"

#include <memory>
#include <string>

class QStandardItemModel;
class QTableView;

// A source package with the sample grid beside it: wraps the package of the origin (the table's
// or the query's). It is shown on the table page and on the query page.
class TShowDataSourceUIPackage : public TSourceUIPackage
{
public:
    void SetOrigin(std::unique_ptr<TPartUIPackage> origin);
    void Bind(QWidget &form) override;
    void SetEnvironment(TWizardEnvironment &environment) override;

    TPartUIPackage &Origin() const { return *m_origin; }
    QTableView *grdData = nullptr;

private:
    std::unique_ptr<TPartUIPackage> m_origin;
};

// Copies the column names and sample rows of source options into a grid. A column is as wide
// as its name (font size times characters); a value widens it up to 200 pixels, and a column
// wider than 200 pixels is narrowed to 200 once it shows values.
class TSourceDataGridMapper
{
public:
    TSourceDataGridMapper();
    ~TSourceDataGridMapper();

    static constexpr int MaxColumnWidth = 200;

    void SetGrid(QTableView *grid);
    QTableView *Grid() const { return m_grid; }
    void SetSourceOptions(TSourceOptions *options) { m_options = options; }
    void Fill();
    // While the rows are read: one cell saying so, in place of the rows of an earlier choice.
    void ShowLoading();

private:
    void widen(int column, const QString &value, int fontSize);

    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    TSourceOptions *m_options = nullptr;
};

// Wraps the controller of the origin type and shows its sample rows in the page's grid; while
// the origin reads them the grid says "Loading..." and has the busy cursor.
class TShowDataSourceController
    : public TTypedArea<TSourceController, TShowDataSourceUIPackage, TSourceOptions>
{
public:
    void SetOrigin(std::unique_ptr<TSourceController> origin);
    TSourceController &Origin() const { return *m_origin; }

    void LoadOptions() override;
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel *model) override;
    void SetSourceItem(const std::string &name) override;

protected:
    // The origin re-read the model just before reporting its change.
    void RefreshModel() override {}

private:
    void originChanged(QObject *sender);

    std::unique_ptr<TSourceController> m_origin;
    TSourceDataGridMapper m_mapper;
};
