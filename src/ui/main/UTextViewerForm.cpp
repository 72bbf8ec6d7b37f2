/*
 * Read-only text viewer: ShowText fills a fixed-width plain-text box and its size caption, then
 * centres the dialog on its parent's window. It opens window-modal without blocking, and Close
 * accepts.
 */
#include "UTextViewerForm.h"

#include "ui_UTextViewerForm.h"

#include <QFontDatabase>

TTextViewerForm::TTextViewerForm(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TTextViewerForm>())
{
    m_ui->setupUi(this);
    m_ui->memLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TTextViewerForm::~TTextViewerForm() = default;

void TTextViewerForm::ShowText(const QString &text, const QString &sizeText)
{
    m_ui->memLog->setPlainText(text);
    m_ui->lblTextSize->setText(sizeText);
    // Centred on the window it belongs to.
    if (const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr)
        move(owner->geometry().center() - rect().center());
    open();
}
