/*
 * A dialog that shows the program's system text and the source and target server versions, with a
 * button that copies the shown text. The constructor starts readInfo, which asks the source worker
 * first and, from its reply, the target worker, so both versions are known before the memo is
 * filled. The final reply shows the source's failure, else the target's, else the combined text,
 * and emits InfoShown in every case. The busy cursor lasts from the start of the read to that
 * final reply.
 */
#include "UDBToMongoInfoDlg.h"

#include "UAccessibleNames.h"

#include "ui_UDBToMongoInfoDlg.h"

#include "UDBObjectFactory.h"
#include "UMainContext.h"
#include "UMongoConnection.h"
#include "UMongoObjectFactory.h"
#include "UServerVersions.h"
#include "UUniConnection.h"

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
    // Each version is asked on the worker that owns its connection, one after the other.
    auto source = std::make_shared<std::string>();
    auto target = std::make_shared<std::string>();
    TDBObjectFactory &sourceFactory = m_context.Source;
    TMongoObjectFactory &targetFactory = m_context.Target;
    m_context.SourceWorker.Post(
        this,
        [source, &sourceFactory] {
            // A connection that is down leaves its version empty, and infoText then leaves its
            // line out.
            if (sourceFactory.GetConnection().Connected())
                *source = SourceServerVersionText(sourceFactory.GetConnection().ServerVersion());
        },
        [this, source, target, &targetFactory](const TServerJobResult &sourceResult) {
            m_context.TargetWorker.Post(
                this,
                [target, &targetFactory] {
                    if (targetFactory.GetConnection().IsConnected())
                        *target =
                            TargetServerVersionText(targetFactory.GetConnection().GetServerInfo());
                },
                [this, source, target, sourceResult](const TServerJobResult &targetResult) {
                    unsetCursor();
                    if (sourceResult.Failed)
                        m_ui->memInfo->setPlainText(sourceResult.Error);
                    else if (targetResult.Failed)
                        m_ui->memInfo->setPlainText(targetResult.Error);
                    else
                        m_ui->memInfo->setPlainText(infoText(*source, *target));
                    emit InfoShown();
                });
        });
}

QString TDBToMongoInfoDlg::infoText(const std::string &source, const std::string &target) const
{
    // With no system-info callback the text starts empty, so the first version line then begins
    // with a line break.
    std::string info = m_context.SystemInfo ? m_context.SystemInfo() : std::string();
    if (!source.empty())
        info += "\r\nSource DB Version: " + source;
    if (!target.empty())
        info += "\r\nDest DB Version: " + target;
    // Lines are joined with CRLF and every CRLF, the system text's own included, becomes a plain
    // newline in the memo.
    return QString::fromStdString(info).replace("\r\n", "\n");
}
