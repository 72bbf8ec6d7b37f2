#pragma once

#include "UConvertRowsSelectOptions.h"
#include "UDataConvertController.h"
#include "UStringList.h"
#include "UTypedArea.h"
#include "UUIPackage.h"

#include <string>

class TSourceOptions;
class TTableSourceOptions;

// The rows of the summary page: "All" rows, or "Part": how many, after skipping how many; and
// the column a table is read incrementally by.
class TConvertRowsSelectController
    : public TTypedArea<TDataConvertController, TConvertRowsSelectUIPackage,
                        TConvertRowsSelectOptions>
{
public:
    void InitUI() override;
    void SaveOptions() override;
    void LoadOptions() override;
    // The source whose rows are chosen (not owned); its key is looked up when it changes.
    void SetSourceOptions(TSourceOptions *options);
    void SourceChanged();

private:
    void showPartControls(bool visible);
    // The source is a table without a key to order its rows by: a window of rows is then
    // counted in the server's order, which the page says while a window is chosen.
    void setRowOrderIsServers(bool serversOrder);
    // "(none)" and the columns the table may be read incrementally by, chosen the given one
    // (empty: none).
    void setIncrementalColumns(const TStringList &choices, const std::string &chosen);
    // The chosen column; empty for "(none)".
    std::string incrementalColumn() const;
    void showRowOrder();

    // The source's table; null for a query, which has no incremental column.
    TTableSourceOptions *m_table = nullptr;
    bool m_serversOrder = false;
    bool m_partShown = false;
};
