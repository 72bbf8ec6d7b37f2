#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TSqlMessageForm;
}

// Reports how a run of statements ended: the outcome in one line and the statements that ran,
// read-only, for copying.
class TSqlMessageForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSqlMessageForm(QWidget *parent = nullptr);
    ~TSqlMessageForm() override;

    void SetMessage(const QString &message, const QString &sqlText);
    QString Message() const;
    QString SqlText() const;

private:
    std::unique_ptr<Ui::TSqlMessageForm> m_ui;
};
