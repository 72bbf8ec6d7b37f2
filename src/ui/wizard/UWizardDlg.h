#pragma once

#include "UObject.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QHBoxLayout;
class QListWidget;
class QPushButton;
class QStackedWidget;
class TConvertSession;
class TStringList;

namespace Ui {
class TWizardDlg;
}

// The frame of every wizard page: the list of steps on the left, the page's work area, and
// Back, Next and Cancel. A page's caption is its step's name. Inside a wizard window the page
// is one of its stacked pages: closing it (Cancel, Esc) closes the window.
class TWizardDlg : public QDialog, public TObject
{
    Q_OBJECT
public:
    explicit TWizardDlg(QWidget *parent = nullptr);
    ~TWizardDlg() override;

    std::function<void(TWizardDlg &page)> OnBack;
    std::function<void(TWizardDlg &page)> OnNext;
    std::function<void(TWizardDlg &page)> OnClose;
    // Asked before the page closes; false keeps it open (work is still running).
    std::function<bool(TWizardDlg &page)> OnCanClose;

    // Steps are name=comment lines; the step at index is the current one and names the page.
    void SetSteps(const TStringList &steps, int index);
    void HideBack();
    QListWidget *WizardImage() const;
    QPushButton *NextButton() const;
    QPushButton *BackButton() const;
    QPushButton *CancelButton() const;

    // The row of Back, Next, Cancel (and of a page's own buttons there) takes clicks or not;
    // the work area stays as it is.
    void SetNavigationEnabled(bool enabled);
    QWidget *NavigationRow() const;

    // Esc closes the page (and with it the wizard) as Cancel does.
    void reject() override;
    // Makes the page a child of the window's stack instead of a window of its own.
    void EmbedIn(QStackedWidget &stack);

protected:
    // A new widget in the work area for the page's own form.
    QWidget *WorkArea();
    // Back, Next and Cancel, right-aligned after a stretch.
    QHBoxLayout *ButtonRow() const;
    void closeEvent(QCloseEvent *event) override;
    // The parts of the page's composites that take the focus get their names.
    void showEvent(QShowEvent *event) override;

private:
    // A page of a wizard window: it closes with the window.
    bool isEmbedded() const;

    std::unique_ptr<Ui::TWizardDlg> m_frame;
};

// The one window of a convert wizard: its pages stacked, one shown at a time. The window is
// what the user moves, closes and sees as modal; the pages change within it.
class TConvertWizardWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TConvertWizardWindow(QWidget *parent = nullptr);
    ~TConvertWizardWindow() override;

    // Asked before the window closes, with the page shown; false keeps it open.
    std::function<bool(TWizardDlg &page)> OnCanClose;
    // The window has closed on that page.
    std::function<void(TWizardDlg &page)> OnClose;

    void AddPage(TWizardDlg &page);
    // Shows the page in place of the current one; the window takes its caption.
    void ShowPage(TWizardDlg &page);
    // The page in front, or null before any is added.
    TWizardDlg *CurrentPage() const;
    // While steps are waited for, the pages' navigation (Back, Next, Cancel and the buttons
    // beside them) takes no clicks; the controls a user types in stay as they are, and what
    // waits shows it on its own part. The focus a disabled button had comes back to it.
    void SetBusy(bool busy);
    bool IsBusy() const { return m_busy; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QStackedWidget *m_stack;
    bool m_busy = false;
    // The button that had the focus when the navigation was disabled, and where the focus
    // went then.
    QPointer<QWidget> m_focusBeforeBusy;
    QPointer<QWidget> m_focusWhileBusy;
};

// The page that sums a session up before it runs.
class TSummaryDlg : public TWizardDlg
{
    Q_OBJECT
public:
    using TWizardDlg::TWizardDlg;
    virtual void ShowSummary(TConvertSession &session) = 0;
};

// The page that runs a session and shows its progress.
class TConvertDlg : public TWizardDlg
{
    Q_OBJECT
public:
    using TWizardDlg::TWizardDlg;

    std::function<void()> OnStop;
    std::function<void()> OnSaveSession;
    std::function<void()> OnView;
    // Runs the session again after the last row the server answered for in the run that
    // failed or was stopped.
    std::function<void()> OnResume;

    // While a run lasts only Stop is usable.
    virtual void BeforeConvert() = 0;
    virtual void AfterConvert() = 0;
    // Without a query window the destination cannot be shown.
    virtual void SetViewAvailable(bool available) = 0;
    // The run was asked to stop (by Stop, or by closing the wizard).
    virtual void ShowStopped() = 0;
    // Whether the last run can be continued (offered by a page that can).
    virtual void SetResumeAvailable(bool available) { (void)available; }
};
