#pragma once

#include "ULogonParts.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <string>

class TMainContext;
class TStringList;

namespace Ui {
class TMysqlLogonForm;
}

// The logon of the MySQL source, directly or through an SSH tunnel (with a password or a key
// file). It edits the source logon's options, connects the source connection on the source
// worker and records each successful connection in the options' recent list.
class TMysqlLogonForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMysqlLogonForm(TMainContext &context, QWidget *parent = nullptr);
    ~TMysqlLogonForm() override;

    void SetFormUseMode(TFormUseMode mode);
    TFormUseMode FormUseMode() const { return m_status->Mode(); }
    // Shows "connected" or "not connected" by the connection's state.
    void RefreshStatus();
    bool IsConnected() const;
    bool IsBusy() const { return m_busy; }
    // "MySQL": the provider of the source connection.
    QString ProviderName() const;
    QString HelpTopic() const;
    // The connect button: checks the input, then connects on the source worker.
    void DoConnect();

signals:
    void ConnectFinished(bool connected);
    void DatabaseListStarted();
    void HelpRequested(const QString &topic);

private:
    bool validateInput();
    void controlsToOptions();
    void optionsToControls();
    void fillRecentConnections();
    void loadRecentConnection(int index);
    void showDefaults();
    void updateSSHControls();
    bool fillDatabaseList();
    void chooseKeyFile();
    void setBusy(bool busy);
    void recordConnection();
    void showInputError(QWidget *tab, QWidget *field, const QString &message);

    TMainContext &m_context;
    std::unique_ptr<Ui::TMysqlLogonForm> m_ui;
    std::unique_ptr<TLogonStatus> m_status;
    std::unique_ptr<TRecentConnections> m_recent;
    bool m_busy = false;
    bool m_listFilled = false;
};

// The database a logon without one starts in: the first of the names (in name order) that is
// not one of the server's own schemas, or else the first name; empty for an empty list.
std::string FirstUserDatabase(const TStringList &names);
