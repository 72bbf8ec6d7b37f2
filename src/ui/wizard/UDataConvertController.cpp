/*
 * Base of the wizard's page controllers. It binds a controller to its UI package, carries a
 * control's edit into the session options, refreshes the controller's model on a worker, and only
 * then tells the owner through OnChange. Init runs PackageBound, InitUI and then
 * InitUIForSubControllers. Loading, saving and checking also walk the sub-controllers: loading
 * does the controller before its subs, saving does the subs before the controller. DisableEvents
 * and EnableEvents keep a count; the first call blocks the registered controls' signals, and each
 * control's earlier blocked state comes back once the count returns to zero.
 */
#include "UDataConvertController.h"

#include "UDataConvertModel.h"
#include "UExceptions.h"
#include "ULog.h"
#include "UUIPackage.h"
#include "UUserDialogs.h"
#include "UWizardEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

TDataConvertController::TDataConvertController() = default;

TDataConvertController::~TDataConvertController() = default;

void TDataConvertController::InitUIForSubControllers()
{
    // The base version accepts only a controller without sub-controllers. One that has subs needs
    // its own override.
    if (!m_subs.empty())
        throw Exception("Should inherited InitUIForSubControllers for " + ClassName());
}

void TDataConvertController::Init(TUIPackage *package)
{
    m_package = package;
    PackageBound();
    InitUI();
    // Set after InitUI, so ControlChanged ignores signals raised while the UI is being filled.
    m_initialised = true;
    InitUIForSubControllers();
}

void TDataConvertController::ViewChanged(QObject *sender)
{
    SaveOptions();
    DoChange(sender);
}

void TDataConvertController::DoChange(QObject *sender)
{
    // Without an OnChange there is no refresh either. Without a model, the owner is told at once.
    if (!OnChange)
        return;
    if (!m_model) {
        OnChange(sender);
        return;
    }
    if (OnRefreshing)
        OnRefreshing();
    RefreshModel();
    // The owner hears of the change once the model has been refreshed; a sender gone by
    // then (a refilled control) is told as none.
    QPointer<QObject> guarded(sender);
    Environment().Then([this, guarded] {
        if (OnChange)
            OnChange(guarded.data());
    });
}

void TDataConvertController::RefreshModel()
{
    TDataConvertModel *model = m_model;
    TWizardEnvironment &environment = Environment();
    QWidget *page = Page();
    // Success does nothing further. A failure is logged and shown on the page, and WaitingPart is
    // what waits meanwhile.
    environment.Ask(
        WaitingPart(), ModelWorker(), [model] { model->Prepare(); }, [] {},
        [&environment, page](std::exception_ptr error) {
            const QString text = TWizardEnvironment::ErrorText(error);
            TLog::GetLogger("Global").Error(text.toStdString());
            environment.Dialogs.ShowError(page, text);
        });
}

TServerWorker &TDataConvertController::ModelWorker() const
{
    // Source worker by default; the destination controllers below use the target worker.
    return Environment().SourceWorker;
}

TServerWorker &TDestController::ModelWorker() const
{
    return Environment().TargetWorker;
}

TServerWorker &TDestSetController::ModelWorker() const
{
    return Environment().TargetWorker;
}

void TDataConvertController::LoadSessionOptions()
{
    try {
        LoadOptions();
        for (TDataConvertController *sub : m_subs)
            sub->LoadSessionOptions();
    } catch (const std::exception &error) {
        // The sub's own error has already been logged and wrapped, so every failure surfaces as
        // "Can not load session".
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
    // Stops at the first failure, checking controls, then options, then each sub in order.
    if (!ValidateControls())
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

void TDataConvertController::RegisterEventControl(QObject *control)
{
    m_eventControls.emplace_back(control);
    // Parallel to m_eventControls: the blocked state each control had before DisableEvents.
    m_wereBlocked.push_back(false);
}

void TDataConvertController::DisableEvents()
{
    // Nested calls only count. Disable, Disable makes the count 2 and blocks once; Enable, Enable
    // brings it to 0 and restores the state on the second call.
    if (m_disabled++ > 0)
        return;
    for (size_t index = 0; index < m_eventControls.size(); ++index)
        if (QObject *control = m_eventControls[index])
            m_wereBlocked[index] = control->blockSignals(true);
}

void TDataConvertController::EnableEvents()
{
    // Calling with the count already at zero does nothing.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    for (size_t index = 0; index < m_eventControls.size(); ++index)
        if (QObject *control = m_eventControls[index])
            control->blockSignals(m_wereBlocked[index]);
}

void TDataConvertController::ControlChanged(QObject *sender)
{
    if (!m_initialised || EventsDisabled())
        return;
    // Held, the control may be gone by the time the change is applied: it is told as none.
    QPointer<QObject> guarded(sender);
    UserEdit([this, guarded] { ViewChanged(guarded.data()); });
}

void TDataConvertController::UserEdit(std::function<void()> apply)
{
    // A part made without a wizard (a dialog of its own) has nothing to wait for.
    if (!m_package || !m_package->HasEnvironment()) {
        apply();
        return;
    }
    Environment().Edit(this, Page(), std::move(apply));
}

bool TDataConvertController::Reject(QWidget *control, const QString &text) const
{
    Environment().Dialogs.ShowMessage(control ? control->window() : nullptr, text);
    if (control)
        control->setFocus();
    // Always false, so a check can return Reject(control, text) directly.
    return false;
}

void TDataConvertController::AddSubController(TDataConvertController *controller)
{
    m_subs.push_back(controller);
}

TWizardEnvironment &TDataConvertController::Environment() const
{
    // A controller with no package cannot reach the environment, so this throws.
    if (!m_package)
        throw EInvalidOperation(ClassName() + " has no package");
    return m_package->Environment();
}

QWidget *TDataConvertController::Page() const
{
    return m_package ? m_package->Form() : nullptr;
}

QWidget *TDataConvertController::WaitingPart() const
{
    // Falls back to the page when no waiting part was set or the QPointer has gone null.
    return m_waitingPart ? m_waitingPart.data() : Page();
}
