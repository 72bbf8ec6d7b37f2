#pragma once

#include <QDialog>

#include <memory>
#include <string>

class TMainContext;

namespace Ui {
class TDBToMongoInfoDlg;
}

// "Database Information": the system and both servers' versions. Each server is asked on the
// worker of its connection when the box opens.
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
    // The machine's text and the versions, in the lines the window has always shown.
    QString infoText(const std::string &source, const std::string &target) const;

    TMainContext &m_context;
    std::unique_ptr<Ui::TDBToMongoInfoDlg> m_ui;
};
