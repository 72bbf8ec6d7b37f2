#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QObject;
class QWidget;
class TWizardEnvironment;

// Wraps the controls of one package: fills them, checks what the user entered and reports the
// user's changes through OnChange. Filling from code happens between DisableEvents and
// EnableEvents (or inside a TFillingView), so that it never reports a change.
class TDataConvertView
{
public:
    explicit TDataConvertView(TWizardEnvironment &environment);
    virtual ~TDataConvertView();
    TDataConvertView(const TDataConvertView &) = delete;
    TDataConvertView &operator=(const TDataConvertView &) = delete;

    std::function<void(QObject *sender)> OnChange;

    // The control's signals are held back while events are disabled.
    void RegisterEventControl(QObject *control);
    // Nested calls are counted; the outermost EnableEvents restores every control as it was.
    void DisableEvents();
    void EnableEvents();
    bool EventsDisabled() const { return m_disabled > 0; }
    void DoChange(QObject *sender);
    // A view that finds a missing or bad entry shows the reason, focuses the control and
    // answers false.
    virtual bool Validate() { return true; }

protected:
    TWizardEnvironment &Environment() const { return m_environment; }
    // Shows the text as a notice, puts the focus on the control and answers false.
    bool Reject(QWidget *control, const QString &text) const;

private:
    TWizardEnvironment &m_environment;
    std::vector<QPointer<QObject>> m_eventControls;
    std::vector<bool> m_wereBlocked;
    int m_disabled = 0;
};

// Events of the view are disabled for the guard's lifetime.
class TFillingView
{
public:
    explicit TFillingView(TDataConvertView &view) : m_view(view) { m_view.DisableEvents(); }
    ~TFillingView() { m_view.EnableEvents(); }
    TFillingView(const TFillingView &) = delete;
    TFillingView &operator=(const TFillingView &) = delete;

private:
    TDataConvertView &m_view;
};
