#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TAboutDlg;
}

// The about box: the program, its version and where to get help.
class TAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutDlg(QWidget *parent = nullptr);
    ~TAboutDlg() override;

    static constexpr const char *Homepage = "https://www.dravenly.com/tarvelox";
    static constexpr const char *SupportEmail = "support@dravenly.com";

private:
    std::unique_ptr<Ui::TAboutDlg> m_ui;
};
