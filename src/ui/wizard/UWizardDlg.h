#pragma once

#include "UObject.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>

class QListWidget;
class QStackedWidget;
class TConvertSession;
class TConvertWizardWindow;
class TStringList;

namespace Ui {
class TWizardDlg;
}

// One page of a wizard: its form, its place in the steps and what the window's navigation
// shows while it is in front. The window draws the list of steps and Back, Next and Cancel
// once, for every page; a page's caption is its step's name. Closing a page (Cancel, Esc,
// close()) closes its window.
class TWizardDlg : public QWidget, public TObject
{
    Q_OBJECT
public:
    explicit TWizardDlg(QWidget *parent = nullptr);
    ~TWizardDlg() override;

    std::function<void(TWizardDlg &page)> OnBack;
    std::function<void(TWizardDlg &page)> OnNext;

    // Steps are name=comment lines; the step at index is the current one and names the page.
    void SetSteps(const TStringList &steps, int index);
    void HideBack();
    // The window's parts, shown for this page while it is in front; null before the page is
    // in a window.
    QListWidget *WizardImage() const;
    QPushButton *NextButton() const;
    QPushButton *BackButton() const;
    QPushButton *CancelButton() const;
    // The row of Back, Next, Cancel and of the pages' own buttons there.
    QWidget *NavigationRow() const;

protected:
    // A new widget in the page for its own form.
    QWidget *WorkArea();
    // The page's own buttons in the window's row: the leading ones at its start, the
    // trailing ones after Cancel; shown while the page is in front.
    void SetRowButtons(std::initializer_list<QWidget *> leading,
                       std::initializer_list<QWidget *> trailing);
    // Without Next and Cancel the page's own buttons take their place, one of them the
    // default (Enter).
    void HideNextAndCancel(QPushButton &defaultButton);
    void SetBackEnabled(bool enabled);
    void closeEvent(QCloseEvent *event) override;
    // The parts of the page's composites that take the focus get their names.
    void showEvent(QShowEvent *event) override;

private:
    friend class TConvertWizardWindow;
    // The window shows the page's navigation again when the page is in front.
    void navigationChanged();

    TConvertWizardWindow *m_window = nullptr;
    QStringList m_stepNames;
    QStringList m_stepComments;
    int m_stepIndex = -1;
    bool m_backShown = true;
    bool m_backEnabled = true;
    bool m_nextAndCancelShown = true;
    QPointer<QWidget> m_leadingButtons;
    QPointer<QWidget> m_trailingButtons;
    QPointer<QPushButton> m_defaultButton;
};

// The one window of a convert wizard: the list of steps, its pages stacked (one shown at a
// time) and the row of Back, Next and Cancel. The window is what the user moves, closes and
// sees as modal; the pages change within it.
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
    // Shows the page in place of the current one, with its steps, its buttons and caption.
    void ShowPage(TWizardDlg &page);
    // The page in front, or null before any is added.
    TWizardDlg *CurrentPage() const;
    // While steps are waited for, the navigation (Back, Next, Cancel and the buttons beside
    // them) takes no clicks; the controls a user types in stay as they are, and what waits
    // shows it on its own part. The focus a disabled button had comes back to it.
    void SetBusy(bool busy);
    bool IsBusy() const { return m_busy; }

    QListWidget *Steps() const;
    QPushButton *NextButton() const;
    QPushButton *BackButton() const;
    QPushButton *CancelButton() const;
    QWidget *NavigationRow() const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend class TWizardDlg;
    // Back, Next, Cancel and the page's own buttons as the page in front wants them.
    void showNavigation(TWizardDlg &page);
    void showSteps(TWizardDlg &page);

    std::unique_ptr<Ui::TWizardDlg> m_frame;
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
