#pragma once

#include "UDataConvertController.h"
#include "UDataConvertView.h"
#include "UStringList.h"

#include <string>

class TConvertRowsSelectOptions;
class TConvertRowsSelectUIPackage;
class TSourceOptions;

// "All" rows, or "Part": how many, after skipping how many.
class TConvertRowsSelectView : public TDataConvertView
{
public:
    TConvertRowsSelectView(TWizardEnvironment &environment, TConvertRowsSelectUIPackage &package);

    TConvertRowsSelectUIPackage &Package;
    void ShowPartControls(bool visible);
    // The source is a table without a key to order its rows by: a window of rows is then
    // counted in the server's order, which the page says while a window is chosen.
    void SetRowOrderIsServers(bool serversOrder);
    // "(none)" and the columns the table may be read incrementally by, chosen the given one
    // (empty: none).
    void SetIncrementalColumns(const TStringList &choices, const std::string &chosen);
    // The chosen column; empty for "(none)".
    std::string IncrementalColumn() const;

private:
    void showRowOrder();

    bool m_serversOrder = false;
    bool m_partShown = false;
};

class TConvertRowsSelectController : public TDataConvertController
{
public:
    void InitUI() override;
    void SaveOptions() override;
    void LoadOptions() override;
    void SetModel(TDataConvertModel *model) override;
    // The source whose rows are chosen (not owned); its key is looked up when it changes.
    void SetSourceOptions(TSourceOptions *options) { m_sourceOptions = options; }
    void SourceChanged();

private:
    TConvertRowsSelectView &view() const;
    TConvertRowsSelectOptions *m_options = nullptr;
    TSourceOptions *m_sourceOptions = nullptr;
};
