/*
 * Builds the about box: the logo is the program's icon drawn at 96 by 96 pixels, the label gets
 * rich text with the version, links and Qt's version, and the button box's accept closes it.
 */
#include "UAboutDlg.h"

#include "ui_UAboutDlg.h"

#include "USystemUtils.h"

#include <QIcon>

TAboutDlg::TAboutDlg(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::TAboutDlg>())
{
    m_ui->setupUi(this);
    m_ui->imgLogo->setPixmap(QIcon(":/icons/tarvelox.svg").pixmap(96, 96));
    // %2 and %3 each fill both a link's target and its visible text.
    m_ui->lblAbout->setText(
        QString("<h2>Tarvelox</h2>"
                "<p>Version %1</p>"
                "<p>Copies data from MySQL and MariaDB databases into MongoDB, in the window "
                "or unattended from saved sessions.</p>"
                "<p><a href=\"%2\">%2</a><br><a href=\"mailto:%3\">%3</a></p>"
                "<p>Built with Qt %4, MariaDB Connector/C, libssh and OpenSSL.</p>")
            .arg(QString::fromStdString(GetAppVersionText()), Homepage, SupportEmail, qVersion()));
    connect(m_ui->btnsAbout, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

TAboutDlg::~TAboutDlg() = default;
