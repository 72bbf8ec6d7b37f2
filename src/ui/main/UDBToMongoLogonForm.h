#pragma once

#include <QDialog>

#include <memory>

class TMainContext;
class TMongoLogonForm;
class TMysqlLogonForm;

namespace Ui {
class TDBToMongoLogonForm;
}

// The logon dialog: the source logon form on the first page and the MongoDB logon form on the
// second. Each page connects with its own Connect button; Ok closes the dialog only when both
// sides are connected. A connection made here stays open when the dialog closes.
class TDBToMongoLogonForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDBToMongoLogonForm(TMainContext &context, QWidget *parent = nullptr);
    ~TDBToMongoLogonForm() override;

    TMysqlLogonForm &SourceForm() const { return *m_source; }
    TMongoLogonForm &TargetForm() const { return *m_target; }
    bool BothConnected() const;
    // Shows the dialog modal to its parent window and returns at once; the dialog's finished
    // signal tells when the user is done, BothConnected what came of it.
    void ShowLogon();

signals:
    void HelpRequested(const QString &topic);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void okClicked();
    void helpClicked();
    void updateDefaultButton();

    TMainContext &m_context;
    std::unique_ptr<Ui::TDBToMongoLogonForm> m_ui;
    TMysqlLogonForm *m_source = nullptr;
    TMongoLogonForm *m_target = nullptr;
};
