/*
 * Sets up the dialog built by the generated form: a bold one-line outcome above a read-only SQL
 * editor, with Close accepting the dialog. SetMessage fills both texts and gives Close the focus,
 * so Enter or Space dismisses the report at once.
 */
#include "USqlMessageForm.h"

#include "ui_USqlMessageForm.h"

#include <QFont>

TSqlMessageForm::TSqlMessageForm(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TSqlMessageForm>())
{
    m_ui->setupUi(this);
    m_ui->edtSql->setLanguage(TCodeLanguage::Sql);
    m_ui->edtSql->setReadOnly(true);
    QFont bold = m_ui->txtMessage->font();
    bold.setBold(true);
    m_ui->txtMessage->setFont(bold);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TSqlMessageForm::~TSqlMessageForm() = default;

void TSqlMessageForm::SetMessage(const QString &message, const QString &sqlText)
{
    m_ui->txtMessage->setText(message);
    m_ui->edtSql->setText(sqlText);
    m_ui->btnClose->setFocus();
}

QString TSqlMessageForm::Message() const
{
    return m_ui->txtMessage->text();
}

QString TSqlMessageForm::SqlText() const
{
    return m_ui->edtSql->text();
}
