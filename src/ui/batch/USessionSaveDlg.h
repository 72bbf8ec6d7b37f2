#pragma once

#include "UUserDialogs.h"

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TSessionSaveDlg;
}

// The save-session dialog: the session file's name, checked and completed before the dialog
// closes (see CheckSessionFileName). OK confirms; "Save && Make Batch File" confirms and asks
// for a batch file afterwards.
class TSessionSaveDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TSessionSaveDlg(QWidget *parent = nullptr);
    ~TSessionSaveDlg() override;

    // Not owned; default: message boxes and Qt's file dialog.
    void SetUserDialogs(IUserDialogs *dialogs);
    // The session kind's filter in its stored form, "Name(*.ext)|*.ext".
    void SetFilter(const std::string &filter);
    // Without the point.
    void SetDefaultExt(const std::string &defaultExt);
    void SetFileName(const QString &fileName);
    QString FileName() const;
    void SetDescription(const QString &description);

    bool MakeBatchFile() const { return m_makeBatchFile; }
    bool Confirmed() const { return m_confirmed; }
    // Shows the dialog modally and answers the confirmation.
    bool ShowDialog();

    void done(int result) override;

private:
    void btnSaveClick();
    void btnBatchClick();
    void chooseFile();
    // Completes the name in the edit; on a failure shows why and keeps the focus there.
    bool checkFileName();

    std::unique_ptr<Ui::TSessionSaveDlg> m_ui;
    TQtUserDialogs m_defaultDialogs;
    IUserDialogs *m_messages = &m_defaultDialogs;
    QString m_filter;
    QString m_defaultExt;
    bool m_confirmed = false;
    bool m_makeBatchFile = false;
};

// A filter in the stored form, "Name(*.ext)|*.ext|..." as the session kinds keep it, in the
// form Qt's file dialogs take, with "All files (*)" added.
QString QtFileFilter(const std::string &storedFilter);
