#include "UDataConvertController.h"

#include "UDataConvertModel.h"
#include "UDataConvertView.h"
#include "UExceptions.h"
#include "ULog.h"
#include "USourceSetOptions.h"
#include "UUIPackage.h"
#include "UUserDialogs.h"
#include "UWizardEnvironment.h"

#include <QObject>
#include <QWidget>

TDataConvertController::TDataConvertController() = default;

TDataConvertController::~TDataConvertController() = default;

void TDataConvertController::InitUIForSubControllers()
{
    if (!m_subs.empty())
        throw Exception("Should inherited InitUIForSubControllers for " + ClassName());
}

void TDataConvertController::Init(TUIPackage *package)
{
    m_package = package;
    InitUI();
    if (m_view)
        m_view->OnChange = [this](QObject *sender) { ViewChanged(sender); };
    InitUIForSubControllers();
}

void TDataConvertController::ViewChanged(QObject *sender)
{
    SaveOptions();
    DoChange(sender);
}

void TDataConvertController::DoChange(QObject *sender)
{
    if (!OnChange)
        return;
    if (m_model)
        RefreshModel();
    OnChange(sender);
}

void TDataConvertController::RefreshModel()
{
    TDataConvertModel *model = m_model;
    try {
        Environment().RunOnServer(Page(), [model] { model->Prepare(); });
    } catch (const std::exception &error) {
        TLog::GetLogger("Global").Error(error.what());
        QWidget *page = Page();
        Environment().Dialogs.ShowError(page, QString::fromStdString(error.what()));
    }
}

void TDataConvertController::LoadSessionOptions()
{
    try {
        LoadOptions();
        for (TDataConvertController *sub : m_subs)
            sub->LoadSessionOptions();
    } catch (const std::exception &error) {
        TLog::GetLogger("Global").Error("Class: " + ClassName() + ".LoadSessionOptions, " +
                                        error.what());
        throw Exception("Can not load session");
    }
}

void TDataConvertController::SaveSessionOptions()
{
    try {
        for (TDataConvertController *sub : m_subs)
            sub->SaveSessionOptions();
        SaveOptions();
    } catch (const std::exception &error) {
        TLog::GetLogger("Global").Error("Class: " + ClassName() + ".SaveSessionOptions, " +
                                        error.what());
        throw Exception("Can not save session");
    }
}

bool TDataConvertController::IsValid()
{
    if (m_view && !m_view->Validate())
        return false;
    if (!ValidateOptions())
        return false;
    for (TDataConvertController *sub : m_subs)
        if (!sub->IsValid())
            return false;
    return true;
}

void TDataConvertController::SaveAndNotify()
{
    SaveSessionOptions();
    DoChange(nullptr);
}

void TDataConvertController::SetView(std::unique_ptr<TDataConvertView> view)
{
    m_view = std::move(view);
}

void TDataConvertController::AddSubController(TDataConvertController *controller)
{
    m_subs.push_back(controller);
}

TWizardEnvironment &TDataConvertController::Environment() const
{
    if (!m_package)
        throw EInvalidOperation(ClassName() + " has no package");
    return m_package->Environment();
}

QWidget *TDataConvertController::Page() const
{
    return m_package ? m_package->Form() : nullptr;
}

void TSourceSetController::SetModel(TDataConvertModel *model)
{
    m_sourceSet = &CastOrFail<TSourceSetOptions>(model, "TDataConvertModel", "TSourceSetOptions");
    TDataConvertController::SetModel(model);
}
