#include "UMongoLogonForm.h"

#include "ui_UMongoLogonForm.h"

#include "ULog.h"
#include "UMainContext.h"
#include "UMongoConnection.h"
#include "UMongoDictionary.h"
#include "UMongoObjectFactory.h"
#include "UNameOrder.h"
#include "UUserDialogs.h"

#include <QDir>

namespace {

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string trimmed(const QString &text)
{
    return text.trimmed().toStdString();
}

} // namespace

TMongoLogonForm::TMongoLogonForm(TMainContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_ui(std::make_unique<Ui::TMongoLogonForm>())
{
    m_ui->setupUi(this);
    m_status = std::make_unique<TLogonStatus>(*this, *m_ui->lblConnect, *m_ui->btnConnect,
                                              *m_ui->btnHelp);
    connect(m_ui->btnConnect, &QPushButton::clicked, this, &TMongoLogonForm::DoConnect);
    connect(m_ui->btnHelp, &QPushButton::clicked, this,
            [this] { emit HelpRequested(HelpTopic()); });
    connect(m_ui->btnCAFile, &QToolButton::clicked, this, &TMongoLogonForm::chooseCAFile);
    connect(m_ui->cbbRecentDatabases, &QComboBox::activated, this,
            &TMongoLogonForm::loadRecentConnection);
    m_ui->cbbDatabase->SetFiller([this] { return listDatabases(); });
    const auto listIsStale = [this] { m_listFilled = false; };
    connect(m_ui->cbbDatabase->lineEdit(), &QLineEdit::textEdited, this, listIsStale);
    for (QLineEdit *edit : {m_ui->edUsername, m_ui->edPassword, m_ui->edServer,
                            m_ui->edAuthDatabase, m_ui->edCAFile})
        connect(edit, &QLineEdit::textChanged, this, listIsStale);
    connect(m_ui->edtPort, &QSpinBox::valueChanged, this, listIsStale);
    connect(m_ui->chkUseTLS, &QCheckBox::toggled, this, listIsStale);
    m_ui->cbbDatabase->setEditText("test");
    fillRecentConnections();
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
    if (IsConnected())
        m_status->ShowConnected();
    else
        m_status->ShowNotConnected();
}

bool TMongoLogonForm::IsConnected() const
{
    // While the worker connects, the connection is its alone: not connected yet. (Listing
    // databases uses a connection of its own.)
    return !m_connecting && m_context.Target.GetConnection().Wire() != nullptr;
}

bool TMongoLogonForm::validateInput()
{
    if (!m_ui->edServer->text().trimmed().isEmpty())
        return true;
    m_context.Dialogs.ShowMessage(this, "Please input Server.");
    m_ui->edServer->setFocus();
    return false;
}

void TMongoLogonForm::controlsToOptions()
{
    TMongoLogonOption &option = m_context.Target.GetLogon().GetLogonOption();
    option.Username = trimmed(m_ui->edUsername->text());
    option.Password = trimmed(m_ui->edPassword->text());
    option.SavePassword = m_ui->chkSavePassword->isChecked();
    option.Host = trimmed(m_ui->edServer->text());
    option.Port = m_ui->edtPort->value();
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
    const TMongoLogonOption &option = m_context.Target.GetLogon().GetLogonOption();
    TStringList names;
    option.GetRecentNames(names);
    {
        const QSignalBlocker blocker(m_ui->cbbRecentDatabases);
        m_ui->cbbRecentDatabases->clear();
        for (const std::string &name : names)
            m_ui->cbbRecentDatabases->addItem(fromStd(name));
    }
    if (names.IsEmpty()) {
        m_ui->edServer->setText("localhost");
        return;
    }
    const int last = names.IndexOf(option.GetLastName(Role));
    const int index = last >= 0 ? last : 0;
    m_ui->cbbRecentDatabases->setCurrentIndex(index);
    loadRecentConnection(index);
}

void TMongoLogonForm::loadRecentConnection(int index)
{
    if (index < 0 || m_busy)
        return;
    const QString name = m_ui->cbbRecentDatabases->itemText(index);
    try {
        m_context.Target.GetLogon().GetLogonOption().LoadFromRegistry(name.toStdString());
    } catch (const std::exception &error) {
        m_context.Dialogs.ShowError(this,
                                    "The recent connection \"" + name +
                                        "\" cannot be read: " + QString::fromUtf8(error.what()));
        return;
    }
    optionsToControls();
}

void TMongoLogonForm::chooseCAFile()
{
    QString start = m_ui->edCAFile->text().trimmed();
    if (start.isEmpty())
        start = QDir::homePath();
    const QString fileName = m_context.Dialogs.ChooseOpenFile(
        this, "CA File", "Certificates (*.pem *.crt *.cer);;All files (*)", start);
    if (!fileName.isEmpty())
        m_ui->edCAFile->setText(fileName);
}

void TMongoLogonForm::setBusy(bool busy)
{
    m_busy = busy;
    m_ui->pnlMongo->setEnabled(!busy);
    m_ui->grpAdvanced->setEnabled(!busy);
    m_ui->cbbRecentDatabases->setEnabled(!busy);
    m_ui->btnConnect->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TMongoLogonForm::recordConnection()
{
    TMongoLogon &logon = m_context.Target.GetLogon();
    const std::string name = logon.GetConnectionName();
    logon.GetLogonOption().SaveToRegistry(name);
    logon.GetLogonOption().SetLastName(name, Role);
    const QString entry = fromStd(name);
    const QSignalBlocker blocker(m_ui->cbbRecentDatabases);
    int index = m_ui->cbbRecentDatabases->findText(entry);
    if (index < 0) {
        m_ui->cbbRecentDatabases->addItem(entry);
        index = m_ui->cbbRecentDatabases->count() - 1;
    }
    m_ui->cbbRecentDatabases->setCurrentIndex(index);
}

void TMongoLogonForm::DoConnect()
{
    if (m_busy || !validateInput())
        return;
    m_status->ShowConnecting();
    setBusy(true);
    m_connecting = true;
    controlsToOptions();
    TMongoLogon &logon = m_context.Target.GetLogon();
    m_context.TargetWorker.Post(
        this,
        [&logon] {
            logon.GetLogonOption().AssignTo(logon.Connection());
            logon.Connection().Connect();
        },
        [this](const TServerJobResult &result) {
            setBusy(false);
            m_connecting = false;
            if (result.Failed) {
                m_status->ShowFailed();
                m_context.LogError(result.Error);
                m_context.Dialogs.ShowError(this, result.Error);
                emit ConnectFinished(false);
                return;
            }
            recordConnection();
            m_status->ShowConnected();
            emit ConnectFinished(true);
            if (UseMode() == TFormUseMode::fumSingleLogon)
                window()->close();
        });
}

bool TMongoLogonForm::listDatabases()
{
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
    if (listing->AuthDatabase.empty())
        listing->AuthDatabase = listing->Database;
    listing->Database = "admin";
    listing->Timeouts = m_context.Target.GetConnection().Timeouts;
    auto names = std::make_shared<TStringList>();
    const QString typed = m_ui->cbbDatabase->currentText().trimmed();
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
                m_context.LogError(result.Error);
                m_context.Dialogs.ShowError(this, result.Error);
                return;
            }
            const TStringList sorted = SortedNames(*names);
            {
                const QSignalBlocker blocker(m_ui->cbbDatabase);
                m_ui->cbbDatabase->clear();
                for (const std::string &name : sorted)
                    m_ui->cbbDatabase->addItem(fromStd(name));
                const int found = m_ui->cbbDatabase->findText(typed);
                if (found >= 0)
                    m_ui->cbbDatabase->setCurrentIndex(found);
                else if (m_ui->cbbDatabase->count() > 0)
                    m_ui->cbbDatabase->setCurrentIndex(0);
                else
                    m_ui->cbbDatabase->setEditText(typed);
            }
            m_listFilled = true;
            m_ui->cbbDatabase->ShowFilledPopup();
        });
    return false;
}
