#pragma once

#include "UDataConvertController.h"
#include "UQuerySourceOptions.h"
#include "UTypedArea.h"
#include "UUIPackage.h"
#include "UWizardPages.h"

class QPushButton;
class TCodeEditor;
class TOpenQueryDlg;
class TQuerySourceOptions;
class TSourceQueryOptions;

// The query page's text and its Get Fields, which reads the first rows.
class TSourceQueryUIPackage : public TPageUIPackage<TOpenQueryDlg>
{
};

class TQuerySourceUIPackage : public TSourceUIPackage
{
public:
    void Bind(QWidget &form) override;
    void Bind(TOpenQueryDlg &page);
    void SetEnvironment(TWizardEnvironment &environment) override;
    TSourceQueryUIPackage &Query() { return m_query; }

private:
    TSourceQueryUIPackage m_query;
};

// The query text; it is applied (and its first rows read) when the user asks for its data,
// not while typing.
class TSourceQueryController : public TDataConvertController
{
public:
    // Made and fed by the area that holds it, which knows the package and the options it
    // takes: bound through Init with its package, given its options through SetOptions.
    void Init(TSourceQueryUIPackage &package);
    void SetOptions(TSourceQueryOptions &options);
    void InitUI() override;
    void SaveOptions() override;
    void LoadOptions() override;

protected:
    bool ValidateControls() override;

private:
    TSourceQueryUIPackage *m_package = nullptr;
    TSourceQueryOptions *m_options = nullptr;
};

// A query as the source.
class TQuerySourceController
    : public TTypedArea<TSourceController, TQuerySourceUIPackage, TQuerySourceOptions>
{
public:
    TQuerySourceController();
    ~TQuerySourceController() override;

    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel *model) override;
    // A query has no items to choose from.
    void SetSourceItem(const std::string &) override {}

private:
    std::unique_ptr<TSourceQueryController> m_query;
};
