/*
 * Keeps a list of registered controls. While events are disabled, it blocks their signals and
 * remembers each control's earlier blocked state, so that the outermost enable restores it.
 * DoChange reports to OnChange only while events are enabled. Reject shows a notice over the
 * control's window.
 */
#include "UDataConvertView.h"

#include "UUserDialogs.h"
#include "UWizardEnvironment.h"

#include <QObject>
#include <QWidget>

TDataConvertView::TDataConvertView(TWizardEnvironment &environment) : m_environment(environment) {}

TDataConvertView::~TDataConvertView() = default;

void TDataConvertView::RegisterEventControl(QObject *control)
{
    m_eventControls.emplace_back(control);
    m_wereBlocked.push_back(false);
}

void TDataConvertView::DisableEvents()
{
    // Only the first of nested calls blocks. m_wereBlocked keeps what blockSignals answered, so a
    // control that was already blocked stays blocked afterwards.
    if (m_disabled++ > 0)
        return;
    for (size_t index = 0; index < m_eventControls.size(); ++index)
        if (QObject *control = m_eventControls[index])
            m_wereBlocked[index] = control->blockSignals(true);
}

void TDataConvertView::EnableEvents()
{
    // An enable without a matching disable is ignored at zero. Only the call that brings the count
    // back to zero restores the controls.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    for (size_t index = 0; index < m_eventControls.size(); ++index)
        if (QObject *control = m_eventControls[index])
            control->blockSignals(m_wereBlocked[index]);
}

void TDataConvertView::DoChange(QObject *sender)
{
    if (OnChange && !EventsDisabled())
        OnChange(sender);
}

bool TDataConvertView::Reject(QWidget *control, const QString &text) const
{
    m_environment.Dialogs.ShowMessage(control ? control->window() : nullptr, text);
    if (control)
        control->setFocus();
    return false;
}
