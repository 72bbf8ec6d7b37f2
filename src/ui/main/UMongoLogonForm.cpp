/*
 * Edits the MongoDB target's logon options and connects through the target worker. Controls and
 * the shared TMongoLogonOption are copied both ways: controlsToOptions runs before each server
 * job, and optionsToControls runs after a recent connection is loaded. Connecting and listing
 * databases both run as jobs on TargetWorker, and setBusy disables the inputs so that neither can
 * start again until the job's reply. m_listFilled keeps the database list until any connection
 * input changes, and m_connecting keeps IsConnected false while a connect job runs.
 */
#include "UMongoLogonForm.h"

#include "ui_UMongoLogonForm.h"

#include "UAccessibleNames.h"
#include "ULog.h"
#include "UMainContext.h"
#include "UMongoConnection.h"
#include "UMongoDictionary.h"
#include "UMongoObjectFactory.h"
#include "UUserDialogs.h"

#include <QDir>

namespace {

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// Drops blanks at both ends before converting; every text option goes through this except the
// password.
std::string trimmed(const QString &text)
{
    return text.trimmed().toStdString();
}

} // namespace

TMongoLogonForm::TMongoLogonForm(TMainContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_ui(std::make_unique<Ui::TMongoLogonForm>())
{
    m_ui->setupUi(this);
    NameComposites(this);
    // Must exist before SetUseMode and RefreshStatus run, since both dereference m_status.
    m_status = std::make_unique<TLogonStatus>(*this, *m_ui->lblConnect, *m_ui->btnConnect,
                                              *m_ui->btnHelp);
    // Works on the same logon option object that controlsToOptions writes, under the role "Dest".
    m_recent = std::make_unique<TRecentConnections>(*m_ui->cbbRecentDatabases,
                                                    context.Target.GetLogon().GetLogonOption(),
                                                    Role, context.Keyring);
    // A password read while a job runs is ignored, so the field does not change during a connect
    // or a database listing.
    m_recent->OnPasswordRead = [this](const std::string &password) {
        if (!m_busy)
            m_ui->edPassword->setText(fromStd(password));
    };
    connect(m_ui->btnConnect, &QPushButton::clicked, this, &TMongoLogonForm::DoConnect);
    connect(m_ui->btnHelp, &QPushButton::clicked, this,
            [this] { emit HelpRequested(HelpTopic()); });
    connect(m_ui->btnCAFile, &QToolButton::clicked, this, &TMongoLogonForm::chooseCAFile);
    connect(m_ui->cbbRecentDatabases, &QComboBox::activated, this,
            &TMongoLogonForm::loadRecentConnection);
    // listDatabases returns true only while the cached list is still valid. Otherwise it starts a
    // listing job (or reports a missing server) and returns false, and the job's reply shows the
    // popup itself.
    m_ui->cbbDatabase->SetFiller([this] { return listDatabases(); });
    // Any edit to the server, port, credentials, TLS settings, CA file or typed database marks the
    // list stale, so the next drop-down asks the server again.
    const auto listIsStale = [this] { m_listFilled = false; };
    connect(m_ui->cbbDatabase->lineEdit(), &QLineEdit::textEdited, this, listIsStale);
    for (QLineEdit *edit : {m_ui->edUsername, m_ui->edPassword, m_ui->edServer,
                            m_ui->edAuthDatabase, m_ui->edCAFile})
        connect(edit, &QLineEdit::textChanged, this, listIsStale);
    connect(m_ui->edtPort, &QSpinBox::valueChanged, this, listIsStale);
    connect(m_ui->chkUseTLS, &QCheckBox::toggled, this, listIsStale);
    // Set before fillRecentConnections, which can overwrite it through optionsToControls.
    m_ui->cbbDatabase->setEditText("test");
    fillRecentConnections();
    // SetUseMode also refreshes the status display.
    SetUseMode(TFormUseMode::fumMultiLogon);
}

TMongoLogonForm::~TMongoLogonForm() = default;

void TMongoLogonForm::SetUseMode(TFormUseMode mode)
{
    m_status->SetMode(mode);
    RefreshStatus();
}

void TMongoLogonForm::RefreshStatus()
{
    m_status->ShowState(IsConnected());
}

bool TMongoLogonForm::IsConnected() const
{
    // The connection is the target worker's; while it connects, not connected yet. (Listing
    // databases uses a connection of its own.)
    return !m_connecting && m_context.TargetWorker.IsConnected();
}

bool TMongoLogonForm::validateInput()
{
    // Only the server is required; a server of blanks alone counts as empty.
    if (!m_ui->edServer->text().trimmed().isEmpty())
        return true;
    m_context.Dialogs.ShowMessage(this, tr("Please input Server."));
    m_ui->edServer->setFocus();
    return false;
}

void TMongoLogonForm::controlsToOptions()
{
    TMongoLogonOption &option = m_context.Target.GetLogon().GetLogonOption();
    option.Username = trimmed(m_ui->edUsername->text());
    // A password keeps its blanks: a leading or trailing blank may belong to it.
    option.Password = m_ui->edPassword->text().toStdString();
    option.SavePassword = m_ui->chkSavePassword->isChecked();
    option.Host = trimmed(m_ui->edServer->text());
    option.Port = m_ui->edtPort->value();
    // Whatever the combo shows, whether typed or picked from the list.
    option.Database = trimmed(m_ui->cbbDatabase->currentText());
    option.AuthDatabase = trimmed(m_ui->edAuthDatabase->text());
    option.UseTLS = m_ui->chkUseTLS->isChecked();
    option.CAFile = trimmed(m_ui->edCAFile->text());
    option.AllowInvalidCertificates = m_ui->chkAllowInvalidCertificates->isChecked();
}

void TMongoLogonForm::optionsToControls()
{
    const TMongoLogonOption &option = m_context.Target.GetLogon().GetLogonOption();
    m_ui->edUsername->setText(fromStd(option.Username));
    m_ui->edPassword->setText(fromStd(option.Password));
    m_ui->chkSavePassword->setChecked(option.SavePassword);
    m_ui->edServer->setText(fromStd(option.Host));
    m_ui->edtPort->setValue(option.Port);
    m_ui->cbbDatabase->setEditText(fromStd(option.Database));
    m_ui->edAuthDatabase->setText(fromStd(option.AuthDatabase));
    m_ui->chkUseTLS->setChecked(option.UseTLS);
    m_ui->edCAFile->setText(fromStd(option.CAFile));
    m_ui->chkAllowInvalidCertificates->setChecked(option.AllowInvalidCertificates);
}

void TMongoLogonForm::fillRecentConnections()
{
    // If Fill reports success, the option it left is copied into the controls; otherwise only the
    // server is set, to "localhost".
    if (m_recent->Fill(m_context.Dialogs, this))
        optionsToControls();
    else
        m_ui->edServer->setText("localhost");
}

void TMongoLogonForm::loadRecentConnection(int index)
{
    // Ignored while busy: the connect job reads this same logon option on the worker.
    if (!m_busy && m_recent->Load(index, m_context.Dialogs, this))
        optionsToControls();
}

void TMongoLogonForm::chooseCAFile()
{
    // The dialog opens at the typed CA file, or at the home folder when the field is blank. A
    // cancelled dialog returns an empty name, and the field is then left as it was.
    QString start = m_ui->edCAFile->text().trimmed();
    if (start.isEmpty())
        start = QDir::homePath();
    const QString fileName = m_context.Dialogs.ChooseOpenFile(
        this, tr("CA File"), tr("Certificates (*.pem *.crt *.cer);;All files (*)"), start);
    if (!fileName.isEmpty())
        m_ui->edCAFile->setText(fileName);
}

void TMongoLogonForm::setBusy(bool busy)
{
    m_busy = busy;
    // The help button is not among these, so it stays usable during a job.
    m_ui->pnlMongo->setEnabled(!busy);
    m_ui->grpAdvanced->setEnabled(!busy);
    m_ui->cbbRecentDatabases->setEnabled(!busy);
    m_ui->btnConnect->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TMongoLogonForm::DoConnect()
{
    // A click during a running job does nothing; a missing server is reported by validateInput.
    if (m_busy || !validateInput())
        return;
    m_status->ShowConnecting();
    setBusy(true);
    // Set before posting, so IsConnected answers false until the reply clears it.
    m_connecting = true;
    controlsToOptions();
    TMongoLogon &logon = m_context.Target.GetLogon();
    // The job copies the options into the program's one connection and connects on the worker; the
    // reply runs on this form.
    m_context.TargetWorker.Post(
        this,
        [&logon] {
            logon.GetLogonOption().AssignTo(logon.Connection());
            logon.Connection().Connect();
        },
        [this](const TServerJobResult &result) {
            setBusy(false);
            m_connecting = false;
            // An aborted job only updates the status. Any other failure is logged and shown.
            // ConnectFinished(false) is emitted in both cases.
            if (result.Failed) {
                m_status->ShowFailed();
                if (!result.Aborted()) {
                    m_context.LogError(result.Error);
                    m_context.Dialogs.ShowError(this, result.Error);
                }
                emit ConnectFinished(false);
                return;
            }
            // The entry is recorded under the name the worker's connection state reports.
            m_recent->Record(m_context.TargetWorker.ConnectionState().Name.toStdString());
            m_status->ShowConnected();
            emit ConnectFinished(true);
            // The signal goes out before the window closes in single-logon mode, so listeners
            // learn the result first.
            if (UseMode() == TFormUseMode::fumSingleLogon)
                window()->close();
        });
}

bool TMongoLogonForm::listDatabases()
{
    // A true return lets the filler show the cached list without a server round trip.
    if (m_listFilled)
        return true;
    if (m_busy || !validateInput())
        return false;
    controlsToOptions();
    setBusy(true);
    emit DatabaseListStarted();
    // A connection of its own to "admin", logged on as the logon would be: the one connection
    // of the program stays as it is.
    auto listing = std::make_shared<TMongoConnection>();
    const TMongoLogonOption &option = m_context.Target.GetLogon().GetLogonOption();
    option.AssignTo(*listing);
    // The authentication database falls back to the chosen database before that is replaced. For
    // example, Database "sales" with a blank authentication database authenticates against "sales"
    // and then lists through "admin".
    if (listing->AuthDatabase.empty())
        listing->AuthDatabase = listing->Database;
    listing->Database = "admin";
    auto names = std::make_shared<TStringList>();
    // Captured now, so the reply works with the text as it was when the list was asked for.
    const QString typed = m_ui->cbbDatabase->currentText().trimmed();
    // listing and names are shared pointers, so they live until both the job and its reply are
    // done.
    m_context.TargetWorker.Post(
        this,
        [listing, names] {
            listing->Connect();
            TMongoDictionary dictionary;
            dictionary.SetConnection(listing.get());
            *names = dictionary.GetDatabaseNames();
            listing->Disconnect();
        },
        [this, names, typed](const TServerJobResult &result) {
            setBusy(false);
            if (result.Failed) {
                if (!result.Aborted()) {
                    m_context.LogError(result.Error);
                    m_context.Dialogs.ShowError(this, result.Error);
                }
                return;
            }
            FillDatabaseList(*m_ui->cbbDatabase, *names, typed);
            // Set only on success, so a failed listing is tried again at the next drop-down.
            m_listFilled = true;
            m_ui->cbbDatabase->ShowFilledPopup();
        });
    // The popup appears from the reply, not from the caller.
    return false;
}
