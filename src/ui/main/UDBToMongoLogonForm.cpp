/*
 * Builds the two-page logon dialog. A MySQL logon form goes on the source tab and a MongoDB logon
 * form on the destination tab, and their help and connect-finished signals feed this dialog. Ok
 * checks both sides and brings the first unconnected side's page to the front. The default button
 * follows the page in front and its connection state. It is recomputed on showing, after each
 * connect result and on each tab change.
 */
#include "UDBToMongoLogonForm.h"

#include "UAccessibleNames.h"

#include "ui_UDBToMongoLogonForm.h"

#include "UMainContext.h"
#include "UMongoLogonForm.h"
#include "UMysqlLogonForm.h"
#include "UUserDialogs.h"
#include "UWindowState.h"

TDBToMongoLogonForm::TDBToMongoLogonForm(TMainContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::TDBToMongoLogonForm>())
{
    m_ui->setupUi(this);
    // Each form goes into its tab page's layout. The page must already have a layout from the .ui
    // file, because layout() is used without a check.
    m_source = new TMysqlLogonForm(context, m_ui->tsSource);
    m_ui->tsSource->layout()->addWidget(m_source);
    m_target = new TMongoLogonForm(context, m_ui->tsDest);
    m_ui->tsDest->layout()->addWidget(m_target);
    NameComposites(this);
    // Tabs are addressed by index: 0 is the source and 1 the target. okClicked, helpClicked and
    // updateDefaultButton rely on the same order.
    m_ui->pgcDB->setTabText(0, tr("%1 (Source)").arg(m_source->ProviderName()));
    m_ui->pgcDB->setTabText(1, tr("Mongo (Target)"));
    setWindowTitle(tr("Tarvelox Logon"));
    connect(m_ui->btConnect, &QPushButton::clicked, this, &TDBToMongoLogonForm::okClicked);
    connect(m_ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnHelp, &QPushButton::clicked, this, &TDBToMongoLogonForm::helpClicked);
    // Help asked for inside either form is passed on unchanged through this dialog's own
    // HelpRequested.
    connect(m_source, &TMysqlLogonForm::HelpRequested, this, &TDBToMongoLogonForm::HelpRequested);
    connect(m_target, &TMongoLogonForm::HelpRequested, this, &TDBToMongoLogonForm::HelpRequested);
    connect(m_source, &TMysqlLogonForm::ConnectFinished, this,
            &TDBToMongoLogonForm::updateDefaultButton);
    connect(m_target, &TMongoLogonForm::ConnectFinished, this,
            &TDBToMongoLogonForm::updateDefaultButton);
    connect(m_ui->pgcDB, &QTabWidget::currentChanged, this,
            &TDBToMongoLogonForm::updateDefaultButton);
    // Geometry is restored before the first show. It is saved on finished, which fires for accept
    // and reject alike.
    m_context.WindowState.RestoreGeometry(*this);
    connect(this, &QDialog::finished, this, [this] { m_context.WindowState.SaveGeometry(*this); });
}

TDBToMongoLogonForm::~TDBToMongoLogonForm() = default;

bool TDBToMongoLogonForm::BothConnected() const
{
    return m_source->IsConnected() && m_target->IsConnected();
}

void TDBToMongoLogonForm::ShowLogon()
{
    open();
}

void TDBToMongoLogonForm::showEvent(QShowEvent *event)
{
    // Connections stay open across closes, so each showing refreshes both sides. A dialog opened
    // again then shows each side's current state, not the state from its last showing.
    m_source->RefreshStatus();
    m_target->RefreshStatus();
    updateDefaultButton();
    QDialog::showEvent(event);
}

void TDBToMongoLogonForm::okClicked()
{
    // The source is checked first. When neither side is connected, only the source page and its
    // message are shown.
    if (!m_source->IsConnected()) {
        m_ui->pgcDB->setCurrentIndex(0);
        m_context.Dialogs.ShowMessage(
            this, tr("Please log on to source %1").arg(m_source->ProviderName()));
        return;
    }
    if (!m_target->IsConnected()) {
        m_ui->pgcDB->setCurrentIndex(1);
        m_context.Dialogs.ShowMessage(this, tr("Please log on to MongoDB"));
        return;
    }
    accept();
}

void TDBToMongoLogonForm::helpClicked()
{
    // Index 0 gives the source form's topic, and any other index gives the target form's topic.
    emit HelpRequested(m_ui->pgcDB->currentIndex() == 0 ? m_source->HelpTopic()
                                                        : m_target->HelpTopic());
}

// Enter connects the page in front until its side is connected, then means Ok.
void TDBToMongoLogonForm::updateDefaultButton()
{
    const bool sourcePage = m_ui->pgcDB->currentIndex() == 0;
    // The forms' buttons are found by the object name "btnConnect". If none is found on the page
    // in front while that side is unconnected, the default button stays as it was.
    QPushButton *connectButton = sourcePage ? m_source->findChild<QPushButton *>("btnConnect")
                                            : m_target->findChild<QPushButton *>("btnConnect");
    const bool connected = sourcePage ? m_source->IsConnected() : m_target->IsConnected();
    if (connected)
        m_ui->btConnect->setDefault(true);
    else if (connectButton)
        connectButton->setDefault(true);
}
