#pragma once

#include <QString>

#include <functional>
#include <map>
#include <string>

class IPasswordKeyring;
class IUserDialogs;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class TLogonOption;
class TStringList;

// How a logon form is used: to test settings (fumConfig), as the whole logon dialog
// (fumSingleLogon), as one page of the combined logon (fumMultiLogon) or only to edit settings
// (fumSwitchLogon).
enum class TFormUseMode
{
    fumConfig,
    fumSingleLogon,
    fumMultiLogon,
    fumSwitchLogon
};

// The status label, connect button and help button of a logon form, which both forms show the
// same way in each use mode.
class TLogonStatus
{
public:
    TLogonStatus(QWidget &form, QLabel &status, QPushButton &connect, QPushButton &help);

    void SetMode(TFormUseMode mode);
    TFormUseMode Mode() const { return m_mode; }

    // "Connecting ..." and a busy cursor over the form until one of the next three.
    void ShowConnecting();
    // "Connected." ("Successful!" when testing settings) in green.
    void ShowConnected();
    // "Cannot Connect." in red.
    void ShowFailed();
    // "Not Connected." (empty when testing settings).
    void ShowNotConnected();
    void ShowState(bool connected);

private:
    void show(const char *text, const char *colour);

    QWidget &m_form;
    QLabel &m_status;
    QPushButton &m_connect;
    QPushButton &m_help;
    TFormUseMode m_mode = TFormUseMode::fumMultiLogon;
    int m_connectWidth = 0;
};

// The "Recent Databases" drop-down of a logon form over its options' list of recent
// connections in the registry; the role ("Source", "Dest" or empty) tells which entry was used
// last. With a keyring, a recorded password is offered to it first: the entry holds no
// password while the keyring is asked, says that the keyring has it once it has taken it, and
// gets the scrambled password only when the keyring refuses it (without a keyring, at once). A
// loaded entry whose password is in the keyring gets it when the keyring answers.
class TRecentConnections
{
public:
    // keyring: not owned, may be null.
    TRecentConnections(QComboBox &combo, TLogonOption &option, std::string role,
                       IPasswordKeyring *keyring = nullptr);

    // Called when the keyring answered with the password of the entry still chosen.
    std::function<void(const std::string &password)> OnPasswordRead;

    // Lists the stored connections and loads the one used last for the role (or the first);
    // false when none is stored or it could not be read.
    bool Fill(IUserDialogs &dialogs, QWidget *parent);
    // Loads an entry into the options; a stored entry that cannot be read is said and false.
    bool Load(int index, IUserDialogs &dialogs, QWidget *parent);
    // A connection that worked: stored under its name, the last one for the role, chosen.
    void Record(const std::string &name);

private:
    void readFromKeyring(const QString &name);
    // There is a keyring and a password that is a secret to keep.
    bool keepsInKeyring() const;
    void storeInKeyring(const std::string &name);

    QComboBox &m_combo;
    TLogonOption &m_option;
    std::string m_role;
    IPasswordKeyring *m_keyring;
    // How often each entry was recorded: only the keyring's answer to the latest counts.
    std::map<std::string, int> m_requests;
};

// Fills a database drop-down with the names in reading order: the typed name stays when it
// is listed, otherwise the first listed takes its place.
void FillDatabaseList(QComboBox &combo, const TStringList &names, const QString &typed);
