#include "UDBToMongoInfoDlg.h"

#include "UAccessibleNames.h"

#include "ui_UDBToMongoInfoDlg.h"

#include "UMainContext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStyle>

TDBToMongoInfoDlg::TDBToMongoInfoDlg(TMainContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::TDBToMongoInfoDlg>())
{
    m_ui->setupUi(this);
    NameComposites(this);
    m_ui->btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_ui->btnCopy->setIcon(QIcon::fromTheme("edit-copy"));
    connect(m_ui->btnClose, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnCopy, &QToolButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(Text()); });
    readInfo();
}

TDBToMongoInfoDlg::~TDBToMongoInfoDlg() = default;

QString TDBToMongoInfoDlg::Text() const
{
    return m_ui->memInfo->toPlainText();
}

void TDBToMongoInfoDlg::readInfo()
{
    m_ui->memInfo->setPlainText(tr("Reading the servers' versions ..."));
    setCursor(Qt::BusyCursor);
    auto text = std::make_shared<std::string>();
    const std::function<std::string()> systemInfo = m_context.SystemInfo;
    // The text reads both connections.
    m_context.PostToBothWorkers(
        this, [systemInfo, text] { *text = systemInfo ? systemInfo() : std::string(); },
        [this, text](const TServerJobResult &result) {
            unsetCursor();
            if (result.Failed)
                m_ui->memInfo->setPlainText(result.Error);
            else
                m_ui->memInfo->setPlainText(QString::fromStdString(*text).replace("\r\n", "\n"));
            emit InfoShown();
        });
}
