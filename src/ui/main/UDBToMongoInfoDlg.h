#pragma once

#include <QDialog>

#include <memory>

class TMainContext;

namespace Ui {
class TDBToMongoInfoDlg;
}

// "Database Information": the system and both servers' versions. The servers are asked on the
// target worker when the box opens.
class TDBToMongoInfoDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TDBToMongoInfoDlg(TMainContext &context, QWidget *parent = nullptr);
    ~TDBToMongoInfoDlg() override;

    QString Text() const;

signals:
    // The memo shows the complete text (or the error that stopped it).
    void InfoShown();

private:
    void readInfo();

    TMainContext &m_context;
    std::unique_ptr<Ui::TDBToMongoInfoDlg> m_ui;
};
