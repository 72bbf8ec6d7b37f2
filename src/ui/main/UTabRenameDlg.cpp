/*
 * Shows a tab's current name both as a label and as preselected edit text, so typing replaces it
 * at once. OK accepts and Cancel rejects; afterwards NewName reads the edit as it stands,
 * untrimmed.
 */
#include "UTabRenameDlg.h"

#include "ui_UTabRenameDlg.h"

#include <QPushButton>

TTabRenameDlg::TTabRenameDlg(const QString &currentName, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TTabRenameDlg>())
{
    m_ui->setupUi(this);
    m_ui->lblCurrentName->setText(currentName);
    m_ui->edtNewName->setText(currentName);
    m_ui->edtNewName->selectAll();
    connect(m_ui->btnsRename, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->btnsRename, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TTabRenameDlg::~TTabRenameDlg() = default;

QString TTabRenameDlg::NewName() const
{
    return m_ui->edtNewName->text();
}
