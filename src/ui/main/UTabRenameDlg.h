#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TTabRenameDlg;
}

// Asks for a tab's new name, showing the current one.
class TTabRenameDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TTabRenameDlg(const QString &currentName, QWidget *parent = nullptr);
    ~TTabRenameDlg() override;

    // As typed, blanks included.
    QString NewName() const;

private:
    std::unique_ptr<Ui::TTabRenameDlg> m_ui;
};
