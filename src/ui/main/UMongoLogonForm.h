#pragma once

#include "ULogonParts.h"

#include <QString>
#include <QWidget>

#include <memory>

class TMainContext;

namespace Ui {
class TMongoLogonForm;
}

// The logon of the MongoDB target. It edits the target logon's options (with the
// authentication database and TLS settings), connects the one MongoDB connection on the target
// worker and records each successful connection in the recent list under the role "Dest".
class TMongoLogonForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMongoLogonForm(TMainContext &context, QWidget *parent = nullptr);
    ~TMongoLogonForm() override;

    void SetUseMode(TFormUseMode mode);
    TFormUseMode UseMode() const { return m_status->Mode(); }
    void RefreshStatus();
    // Whether the connection has a wire (known without asking the server).
    bool IsConnected() const;
    bool IsBusy() const { return m_busy; }
    QString HelpTopic() const { return "logon/mongo_logon"; }
    void DoConnect();

    static constexpr const char *Role = "Dest";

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
    bool listDatabases();
    void chooseCAFile();
    void setBusy(bool busy);

    TMainContext &m_context;
    std::unique_ptr<Ui::TMongoLogonForm> m_ui;
    std::unique_ptr<TLogonStatus> m_status;
    std::unique_ptr<TRecentConnections> m_recent;
    bool m_busy = false;
    bool m_connecting = false;
    bool m_listFilled = false;
};
