/*
 * Edits the MySQL source logon's options, connects on the source worker and fills the database
 * combo from the server. controlsToOptions and optionsToControls copy between the fields and the
 * TMysqlDBLogonOption, which is reached through mysqlOption. DoConnect and fillDatabaseList follow
 * the same order: validate, write the fields into the options, go busy, post a job to
 * SourceWorker, and finish in its completion callback. m_busy keeps a second connect, a
 * recent-connection load or a keyring password from changing fields while a job may read the
 * options. m_listFilled keeps a fetched database list until an edit makes it stale.
 */
#include "UMysqlLogonForm.h"

#include "UAccessibleNames.h"

#include "ui_UMysqlLogonForm.h"

#include "UDBDictionary.h"
#include "UDBLogon.h"
#include "UDBObjectFactory.h"
#include "UExceptions.h"
#include "ULog.h"
#include "UMainContext.h"
#include "UMysqlDBLogonOption.h"
#include "UNameOrder.h"
#include "USSHConnection.h"
#include "USourceTimeZone.h"
#include "UStringUtils.h"
#include "UUniConnection.h"
#include "UUserDialogs.h"

#include <QDir>

#include <algorithm>

namespace {

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string trimmed(const QString &text)
{
    return text.trimmed().toStdString();
}

TMysqlDBLogonOption &mysqlOption(TMainContext &context)
{
    // Throws when the source logon's options are not MySQL options.
    auto *option =
        dynamic_cast<TMysqlDBLogonOption *>(&context.Source.GetLogon().GetLogonOption());
    if (!option)
        throw Exception("The source logon has no MySQL logon options.");
    return *option;
}

// Connects the logon; a failure closes what was opened (the tunnel stays open otherwise) and
// names the tunnel's own reason when it has one.
void connectLogon(TDBLogon &logon)
{
    try {
        logon.Connect();
    } catch (const std::exception &error) {
        // The relay's reason is taken before Disconnect. Without one, the original exception is
        // rethrown unchanged; with one, its text is added in parentheses after the error's own
        // message.
        const std::string tunnelError = logon.GetTunnel().TakeRelayError();
        logon.Disconnect();
        if (tunnelError.empty())
            throw;
        throw Exception(std::string(error.what()) + " (" + tunnelError + ")");
    }
}

} // namespace

// Case-insensitive via SameText. Example: {"information_schema","mysql","shop"} gives "shop". If
// every name is a server schema, the first sorted name is returned; an empty list gives an empty
// string.
std::string FirstUserDatabase(const TStringList &names)
{
    // "sys" is the server's own as well on every MySQL since 5.7 and MariaDB since 10.6.
    static const char *const ServerSchemas[] = {"information_schema", "performance_schema",
                                                "mysql", "sys"};
    const TStringList sorted = SortedNames(names);
    for (const std::string &name : sorted) {
        const bool own =
            std::any_of(std::begin(ServerSchemas), std::end(ServerSchemas),
                        [&name](const char *schema) { return SameText(name, schema); });
        if (!own)
            return name;
    }
    return sorted.IsEmpty() ? std::string() : sorted[0];
}

TMysqlLogonForm::TMysqlLogonForm(TMainContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_ui(std::make_unique<Ui::TMysqlLogonForm>())
{
    m_ui->setupUi(this);
    NameComposites(this);
    m_status = std::make_unique<TLogonStatus>(*this, *m_ui->lblConnect, *m_ui->btnConnect,
                                              *m_ui->btnHelp);
    // The recent list reads and writes the same MySQL options this form edits, with passwords kept
    // in the context's keyring.
    m_recent = std::make_unique<TRecentConnections>(*m_ui->cbbRecentDatabases,
                                                    mysqlOption(context), "", context.Keyring);
    // A password that arrives while a job runs is ignored, so it cannot change a field the job's
    // options came from.
    m_recent->OnPasswordRead = [this](const std::string &password) {
        if (!m_busy)
            m_ui->edPassword->setText(fromStd(password));
    };
    connect(m_ui->btnConnect, &QPushButton::clicked, this, &TMysqlLogonForm::DoConnect);
    connect(m_ui->btnHelp, &QPushButton::clicked, this,
            [this] { emit HelpRequested(HelpTopic()); });
    connect(m_ui->chkUseSSH, &QCheckBox::toggled, this, &TMysqlLogonForm::updateSSHControls);
    connect(m_ui->btnSSHKeyFile, &QToolButton::clicked, this, &TMysqlLogonForm::chooseKeyFile);
    connect(m_ui->cbbRecentDatabases, &QComboBox::activated, this,
            &TMysqlLogonForm::loadRecentConnection);
    // The combo asks the filler before it opens its list; a false return means the list is being
    // fetched and opens itself later.
    m_ui->cbbDatabase->SetFiller([this] { return fillDatabaseList(); });
    // The list is read again once the user typed another database or changed the server.
    const auto listIsStale = [this] { m_listFilled = false; };
    // textEdited reports only the user's typing, so setEditText calls made by this form do not
    // mark the list stale.
    connect(m_ui->cbbDatabase->lineEdit(), &QLineEdit::textEdited, this, listIsStale);
    // textChanged also fires on fields set by code, so loading a recent connection marks the list
    // stale as well.
    for (QLineEdit *edit : {m_ui->edUsername, m_ui->edPassword, m_ui->edServer, m_ui->edSSHHost,
                            m_ui->edSSHUserName, m_ui->edSSHPassword, m_ui->edSSHKeyFile})
        connect(edit, &QLineEdit::textChanged, this, listIsStale);
    connect(m_ui->edPort, &QSpinBox::valueChanged, this, listIsStale);
    connect(m_ui->chkUseSSH, &QCheckBox::toggled, this, listIsStale);
    fillRecentConnections();
    updateSSHControls();
    SetFormUseMode(TFormUseMode::fumMultiLogon);
}

TMysqlLogonForm::~TMysqlLogonForm() = default;

void TMysqlLogonForm::SetFormUseMode(TFormUseMode mode)
{
    m_status->SetMode(mode);
    RefreshStatus();
}

void TMysqlLogonForm::RefreshStatus()
{
    m_status->ShowState(IsConnected());
}

bool TMysqlLogonForm::IsConnected() const
{
    // The connection is the source worker's; while it connects, not connected yet.
    return !m_busy && m_context.SourceWorker.IsConnected();
}

QString TMysqlLogonForm::ProviderName() const
{
    return m_context.SourceProviderName();
}

QString TMysqlLogonForm::HelpTopic() const
{
    QString provider = ProviderName().toLower();
    // Example: "MySQL" gives "logon/mysql_logon", and "SQL Server" gives "logon/mssql_logon".
    if (provider == "sql server")
        provider = "mssql";
    return "logon/" + provider + "_logon";
}

void TMysqlLogonForm::showInputError(QWidget *tab, QWidget *field, const QString &message)
{
    // Shows the tab that holds the field before the message, so the focus lands on a visible
    // field.
    m_ui->pgc1->setCurrentWidget(tab);
    m_context.Dialogs.ShowMessage(this, message);
    field->setFocus();
}

bool TMysqlLogonForm::validateInput()
{
    const QString zone = m_ui->edSourceTimeZone->text().trimmed();
    if (!zone.isEmpty()) {
        try {
            // A non-empty zone is checked by building a TSourceTimeZone from it; an EConvertError
            // becomes the message shown.
            TSourceTimeZone(zone.toStdString());
        } catch (const EConvertError &error) {
            showInputError(m_ui->tsAdvanced, m_ui->edSourceTimeZone, fromStd(error.Message()));
            return false;
        }
    }
    // The SSH fields are checked only when SSH is on.
    if (!m_ui->chkUseSSH->isChecked())
        return true;
    if (m_ui->edSSHHost->text().trimmed().isEmpty()) {
        showInputError(m_ui->tsSSH, m_ui->edSSHHost, tr("Please input SSH Host Address."));
        return false;
    }
    if (m_ui->edSSHUserName->text().trimmed().isEmpty()) {
        showInputError(m_ui->tsSSH, m_ui->edSSHUserName, tr("Please input SSH Username."));
        return false;
    }
    // A key file logs on without the account's password.
    if (m_ui->edSSHKeyFile->text().trimmed().isEmpty() && m_ui->edSSHPassword->text().isEmpty()) {
        showInputError(m_ui->tsSSH, m_ui->edSSHPassword, tr("Please input SSH Password."));
        return false;
    }
    return true;
}

void TMysqlLogonForm::controlsToOptions()
{
    TMysqlDBLogonOption &option = mysqlOption(m_context);
    option.Username = trimmed(m_ui->edUsername->text());
    // Passwords keep their blanks: a leading or trailing blank may belong to one.
    option.Password = m_ui->edPassword->text().toStdString();
    option.SavePassword = m_ui->chkSavePassword->isChecked();
    option.Server = trimmed(m_ui->edServer->text());
    option.Database = trimmed(m_ui->cbbDatabase->currentText());
    // The port is kept as a decimal string, and UseUnicode as "True" or "False".
    option.Port = std::to_string(m_ui->edPort->value());
    option.UseUnicode = m_ui->chkUseUnicode->isChecked() ? "True" : "False";
    option.UseSSH = m_ui->chkUseSSH->isChecked();
    option.SourceTimeZone = trimmed(m_ui->edSourceTimeZone->text());
    // SSHOption is dereferenced, so it is expected to exist.
    TSSHConnectionOption &ssh = *option.SSHOption;
    ssh.Host = trimmed(m_ui->edSSHHost->text());
    ssh.Port = m_ui->seSSHPort->value();
    ssh.UserName = trimmed(m_ui->edSSHUserName->text());
    ssh.Password = m_ui->edSSHPassword->text().toStdString();
    ssh.SavePassword = m_ui->chkSSHSavePassword->isChecked();
    ssh.PrivateKeyFile = trimmed(m_ui->edSSHKeyFile->text());
    ssh.Passphrase = m_ui->edSSHPassphrase->text().toStdString();
}

void TMysqlLogonForm::optionsToControls()
{
    const TMysqlDBLogonOption &option = mysqlOption(m_context);
    m_ui->edUsername->setText(fromStd(option.Username));
    m_ui->edPassword->setText(fromStd(option.Password));
    m_ui->chkSavePassword->setChecked(option.SavePassword);
    m_ui->edServer->setText(fromStd(option.Server));
    m_ui->cbbDatabase->setEditText(fromStd(option.Database));
    // A port that is not a number shows as 3306, and a UseUnicode that cannot be read as a bool
    // shows unchecked.
    m_ui->edPort->setValue(StrToIntDef(option.Port, 3306));
    m_ui->chkUseUnicode->setChecked(TryStrToBool(option.UseUnicode).value_or(false));
    m_ui->chkUseSSH->setChecked(option.UseSSH);
    m_ui->edSourceTimeZone->setText(fromStd(option.SourceTimeZone));
    const TSSHConnectionOption &ssh = *option.SSHOption;
    m_ui->edSSHHost->setText(fromStd(ssh.Host));
    m_ui->seSSHPort->setValue(ssh.Port);
    m_ui->edSSHUserName->setText(fromStd(ssh.UserName));
    m_ui->edSSHPassword->setText(fromStd(ssh.Password));
    m_ui->chkSSHSavePassword->setChecked(ssh.SavePassword);
    m_ui->edSSHKeyFile->setText(fromStd(ssh.PrivateKeyFile));
    m_ui->edSSHPassphrase->setText(fromStd(ssh.Passphrase));
    // The SSH fields have just been set from the options, so their enabled state is refreshed to
    // match.
    updateSSHControls();
}

void TMysqlLogonForm::showDefaults()
{
    // Only the MySQL fields are reset; the SSH fields keep whatever they hold.
    m_ui->edUsername->setText("root");
    m_ui->edPassword->clear();
    m_ui->edServer->setText("localhost");
    m_ui->cbbDatabase->setEditText(QString());
    m_ui->edPort->setValue(3306);
    m_ui->chkUseUnicode->setChecked(true);
    m_ui->edSourceTimeZone->clear();
}

void TMysqlLogonForm::fillRecentConnections()
{
    // Fill returns true when a recent connection was loaded into the options; otherwise the
    // defaults are shown.
    if (m_recent->Fill(m_context.Dialogs, this))
        optionsToControls();
    else
        showDefaults();
}

void TMysqlLogonForm::loadRecentConnection(int index)
{
    // Ignored while a job runs, because the job reads these options.
    if (!m_busy && m_recent->Load(index, m_context.Dialogs, this))
        optionsToControls();
}

void TMysqlLogonForm::updateSSHControls()
{
    const bool on = m_ui->chkUseSSH->isChecked();
    // Turning SSH off disables the fields but keeps their values, and controlsToOptions still
    // writes them.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_ui->edSSHHost, m_ui->seSSHPort, m_ui->edSSHUserName, m_ui->edSSHPassword,
             m_ui->edSSHKeyFile, m_ui->btnSSHKeyFile, m_ui->edSSHPassphrase})
        widget->setEnabled(on);
}

void TMysqlLogonForm::chooseKeyFile()
{
    QString start = m_ui->edSSHKeyFile->text().trimmed();
    // With no key file set yet, the dialog starts in the user's ~/.ssh.
    if (start.isEmpty())
        start = QDir::homePath() + "/.ssh";
    const QString fileName =
        m_context.Dialogs.ChooseOpenFile(this, tr("Private Key File"), tr("All files (*)"), start);
    if (!fileName.isEmpty())
        m_ui->edSSHKeyFile->setText(fileName);
}

void TMysqlLogonForm::setBusy(bool busy)
{
    m_busy = busy;
    // Disables every input that could change the options while the worker reads them.
    m_ui->pgc1->setEnabled(!busy);
    m_ui->cbbRecentDatabases->setEnabled(!busy);
    m_ui->btnConnect->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TMysqlLogonForm::recordConnection()
{
    // The entry is recorded under the name the worker gave the connection, and the logon's
    // description goes to the log.
    m_recent->Record(m_context.SourceWorker.ConnectionState().Name.toStdString());
    TLog::GetLogger("Global").Info(mysqlOption(m_context).GetDescription());
}

void TMysqlLogonForm::DoConnect()
{
    if (m_busy || !validateInput())
        return;
    m_status->ShowConnecting();
    setBusy(true);
    // The job reads factory and option by reference on the worker; the form stays busy until the
    // callback, so these are not written meanwhile.
    controlsToOptions();
    TDBObjectFactory &factory = m_context.Source;
    TMysqlDBLogonOption &option = mysqlOption(m_context);
    // A database is picked only when none was typed, since controlsToOptions stores the trimmed
    // text.
    const bool pickDatabase = option.Database.empty();
    // Shared by the job, which writes it, and the callback, which reads it after the job.
    auto picked = std::make_shared<std::string>();
    m_context.SourceWorker.Post(
        this,
        [&factory, &option, pickDatabase, picked] {
            TDBLogon &logon = factory.GetLogon();
            connectLogon(logon);
            if (pickDatabase && logon.IsConnected()) {
                *picked = FirstUserDatabase(factory.GetDictionary().GetSchemas());
                if (!picked->empty()) {
                    logon.SetDatabase(*picked);
                    // Before the worker names the connection (a tunnelled one is named from
                    // the options); the form is busy and leaves the options alone meanwhile.
                    option.Database = *picked;
                }
            }
        },
        [this, picked](const TServerJobResult &result) {
            // Busy ends before the status or dialogs, so the form is usable again whatever the
            // outcome.
            setBusy(false);
            if (result.Failed) {
                m_status->ShowFailed();
                // An aborted job is marked failed, but it is neither logged nor shown in a dialog.
                if (!result.Aborted()) {
                    m_context.LogError(result.Error);
                    m_context.Dialogs.ShowError(this, result.Error);
                }
                emit ConnectFinished(false);
                return;
            }
            // A database the job picked is shown in the combo to match the options.
            if (!picked->empty())
                m_ui->cbbDatabase->setEditText(fromStd(*picked));
            recordConnection();
            m_status->ShowConnected();
            emit ConnectFinished(true);
            // In single-logon use, a successful connect also closes the window that holds the
            // form.
            if (FormUseMode() == TFormUseMode::fumSingleLogon)
                window()->close();
        });
}

bool TMysqlLogonForm::fillDatabaseList()
{
    // The text is captured before the options are cleared, so the callback can put it back.
    const QString text = m_ui->cbbDatabase->currentText();
    // Returns true only when the last fetched list is still valid; every other path returns false,
    // and the popup opens from the callback.
    if (m_listFilled)
        return true;
    if (m_busy || !validateInput())
        return false;
    controlsToOptions();
    // The list comes from the server without a database: the typed one may not exist.
    mysqlOption(m_context).Database.clear();
    setBusy(true);
    emit DatabaseListStarted();
    TDBObjectFactory &factory = m_context.Source;
    auto names = std::make_shared<TStringList>();
    m_context.SourceWorker.Post(
        this,
        [&factory, names] {
            TDBLogon &logon = factory.GetLogon();
            // An open connection stays open: its server is the one the list is for.
            if (logon.IsConnected()) {
                *names = factory.GetDictionary().GetSchemas();
                return;
            }
            // For the list alone, a connection is opened and then closed on success and on failure
            // alike.
            connectLogon(logon);
            try {
                *names = factory.GetDictionary().GetSchemas();
            } catch (...) {
                logon.Disconnect();
                throw;
            }
            logon.Disconnect();
        },
        [this, names, text](const TServerJobResult &result) {
            setBusy(false);
            // The database typed before the fetch is restored to the options, whether the fetch
            // succeeded or failed.
            mysqlOption(m_context).Database = trimmed(text);
            if (result.Failed) {
                if (!result.Aborted()) {
                    m_context.LogError(result.Error);
                    m_context.Dialogs.ShowError(this, result.Error);
                }
                return;
            }
            FillDatabaseList(*m_ui->cbbDatabase, *names, text.trimmed());
            // Stays true until an edit to the server fields or the database text marks the list
            // stale.
            m_listFilled = true;
            m_ui->cbbDatabase->ShowFilledPopup();
        });
    return false;
}
