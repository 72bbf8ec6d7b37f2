#pragma once

#include "UObject.h"

#include <QDialog>

#include <functional>
#include <memory>

class QHBoxLayout;
class QListWidget;
class QPushButton;
class TConvertSession;
class TStringList;

namespace Ui {
class TWizardDlg;
}

// The frame of every wizard page: the list of steps on the left, the page's work area, and
// Back, Next and Cancel. A page's caption is its step's name.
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

    // Esc closes the page (and with it the wizard) as Cancel does.
    void reject() override;

protected:
    // A new widget in the work area for the page's own form.
    QWidget *WorkArea();
    // Back, Next and Cancel, right-aligned after a stretch.
    QHBoxLayout *ButtonRow() const;
    void closeEvent(QCloseEvent *event) override;
    // The parts of the page's composites that take the focus get their names.
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TWizardDlg> m_frame;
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
    // Whether the wizard may close; unassigned means yes.
    std::function<bool()> OnCloseQuery;
    std::function<void()> OnView;

    // While a run lasts only Stop is usable.
    virtual void BeforeConvert() = 0;
    virtual void AfterConvert() = 0;
    // Without a query window the destination cannot be shown.
    virtual void SetViewAvailable(bool available) = 0;
};
