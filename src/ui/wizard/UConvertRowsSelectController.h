#pragma once

#include "UDataConvertController.h"
#include "UDataConvertView.h"

class TConvertRowsSelectOptions;
class TConvertRowsSelectUIPackage;

// "All" rows, or "Part": how many, after skipping how many.
class TConvertRowsSelectView : public TDataConvertView
{
public:
    TConvertRowsSelectView(TWizardEnvironment &environment, TConvertRowsSelectUIPackage &package);

    TConvertRowsSelectUIPackage &Package;
    void ShowPartControls(bool visible);
};

class TConvertRowsSelectController : public TDataConvertController
{
public:
    void InitUI() override;
    void SaveOptions() override;
    void LoadOptions() override;
    void SetModel(TDataConvertModel *model) override;

private:
    TConvertRowsSelectView &view() const;
    TConvertRowsSelectOptions *m_options = nullptr;
};
