/*
 * Shows a log text passed in, in the system's fixed-width font, with its line count, scrolled to
 * the last line.
 */
#include "ULogViewerForm.h"

#include "ui_ULogViewerForm.h"

#include <QFontDatabase>
#include <QScrollBar>

TLogViewerForm::TLogViewerForm(const QString &logText, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TLogViewerForm>())
{
    m_ui->setupUi(this);
    m_ui->memLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QString text = logText;
    // CRLF becomes LF and one trailing newline is dropped. For example, "a\r\nb\r\n" counts 2
    // lines, not 3 with an empty last block.
    text.replace("\r\n", "\n");
    if (text.endsWith('\n'))
        text.chop(1);
    m_ui->memLog->setPlainText(text);
    // %n chooses the plural form from the block count.
    m_ui->lblLogLines->setText(tr("%n lines", nullptr, m_ui->memLog->blockCount()));
    // The newest lines are the ones wanted most.
    m_ui->memLog->verticalScrollBar()->setValue(m_ui->memLog->verticalScrollBar()->maximum());
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TLogViewerForm::~TLogViewerForm() = default;
