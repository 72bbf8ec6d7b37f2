/*
 * Holds helpers shared by the logon forms. TLogonStatus sets a form's status label, Connect and
 * Help buttons for its use mode and shows connection progress. TRecentConnections fills the
 * recent-connections drop-down from TLogonOption, loads a chosen entry and records one that
 * worked. It moves that entry's password between the settings and an optional keyring whose
 * answers come later through callbacks. Those late answers are checked against the entry still
 * chosen for reads, and against the latest record of the entry, counted in m_requests, for stores.
 */
#include "ULogonParts.h"

#include "ULogonOption.h"
#include "UNameOrder.h"
#include "UPasswordKeyring.h"
#include "URegistryUtils.h"
#include "USystemUtils.h"
#include "UUserDialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <utility>

namespace {

// The context of the logon status's texts for translators.
struct TLogonStatusTexts
{
    // This gives a static tr with the context "TLogonStatus", the same context the
    // QT_TRANSLATE_NOOP marks below use.
    Q_DECLARE_TR_FUNCTIONS(TLogonStatus)
};

// Readable on light and dark window backgrounds alike.
constexpr const char *ConnectedColour = "#1e8e3e";
constexpr const char *FailedColour = "#d93025";

} // namespace

TLogonStatus::TLogonStatus(QWidget &form, QLabel &status, QPushButton &connect, QPushButton &help)
    : m_form(form), m_status(status), m_connect(connect), m_help(help)
{
    // The .ui minimum width is kept so that fumConfig always adds 16 to it, and leaving fumConfig
    // restores it instead of widening again.
    m_connectWidth = m_connect.minimumWidth();
}

void TLogonStatus::SetMode(TFormUseMode mode)
{
    m_mode = mode;
    // fumSwitchLogon hides the button, help and status together, while fumMultiLogon hides only
    // help.
    const bool hidden = mode == TFormUseMode::fumSwitchLogon;
    m_connect.setVisible(!hidden);
    // Inside the combined dialog, whose own Help opens the page of the side in front.
    m_help.setVisible(!hidden && mode != TFormUseMode::fumMultiLogon);
    m_status.setVisible(!hidden);
    m_connect.setText(mode == TFormUseMode::fumConfig ? TLogonStatusTexts::tr("Test Connection")
                                                      : TLogonStatusTexts::tr("Connect"));
    m_connect.setMinimumWidth(mode == TFormUseMode::fumConfig ? m_connectWidth + 16
                                                              : m_connectWidth);
    if (mode == TFormUseMode::fumSingleLogon)
        m_form.setWindowTitle(TLogonStatusTexts::tr("Logon - Tarvelox"));
    // Every mode change resets the status text, colour and cursor.
    ShowNotConnected();
}

void TLogonStatus::show(const char *text, const char *colour)
{
    // text arrives untranslated, as marked by QT_TRANSLATE_NOOP, and is translated only here.
    m_status.setText(TLogonStatusTexts::tr(text));
    // A null colour clears the style sheet, so the label returns to its default colour.
    m_status.setStyleSheet(colour ? QString("color: %1;").arg(colour) : QString());
}

void TLogonStatus::ShowConnecting()
{
    show(QT_TRANSLATE_NOOP("TLogonStatus", "Connecting ..."), nullptr);
    // The busy cursor stays until ShowConnected, ShowFailed or ShowNotConnected unsets it.
    m_form.setCursor(Qt::BusyCursor);
}

void TLogonStatus::ShowConnected()
{
    m_form.unsetCursor();
    show(m_mode == TFormUseMode::fumConfig ? QT_TRANSLATE_NOOP("TLogonStatus", "Successful!")
                                           : QT_TRANSLATE_NOOP("TLogonStatus", "Connected."),
         ConnectedColour);
}

void TLogonStatus::ShowFailed()
{
    m_form.unsetCursor();
    show(QT_TRANSLATE_NOOP("TLogonStatus", "Cannot Connect."), FailedColour);
}

void TLogonStatus::ShowState(bool connected)
{
    if (connected)
        ShowConnected();
    else
        ShowNotConnected();
}

void TLogonStatus::ShowNotConnected()
{
    m_form.unsetCursor();
    show(m_mode == TFormUseMode::fumConfig ? ""
                                           : QT_TRANSLATE_NOOP("TLogonStatus", "Not Connected."),
         nullptr);
}

TRecentConnections::TRecentConnections(QComboBox &combo, TLogonOption &option, std::string role,
                                       IPasswordKeyring *keyring)
    : m_combo(combo), m_option(option), m_role(std::move(role)), m_keyring(keyring)
{}

bool TRecentConnections::Fill(IUserDialogs &dialogs, QWidget *parent)
{
    TStringList names;
    m_option.GetRecentNames(names);
    {
        // Listeners of the drop-down see no change while it is rebuilt.
        const QSignalBlocker blocker(m_combo);
        m_combo.clear();
        for (const std::string &name : names)
            m_combo.addItem(QString::fromStdString(name));
    }
    if (names.IsEmpty())
        return false;
    // The name used last for this role is chosen. When it is not listed (a negative index), the
    // first name is chosen.
    const int last = names.IndexOf(m_option.GetLastName(m_role));
    const int index = last >= 0 ? last : 0;
    m_combo.setCurrentIndex(index);
    return Load(index, dialogs, parent);
}

bool TRecentConnections::Load(int index, IUserDialogs &dialogs, QWidget *parent)
{
    // A drop-down with nothing chosen gives -1 here.
    if (index < 0)
        return false;
    const QString name = m_combo.itemText(index);
    try {
        // A read error is reported and returned as false; the exception does not leave this
        // method.
        m_option.LoadFromRegistry(name.toStdString());
    } catch (const std::exception &error) {
        dialogs.ShowError(parent,
                          QCoreApplication::translate("TRecentConnections",
                                                      "The recent connection \"%1\" cannot be "
                                                      "read: %2")
                              .arg(name, QString::fromUtf8(error.what())));
        return false;
    }
    // A keyring password arrives later through the callback, after Load has already returned true.
    if (m_option.PasswordInKeyring)
        readFromKeyring(name);
    return true;
}

void TRecentConnections::readFromKeyring(const QString &name)
{
    if (!m_keyring)
        return;
    const QString key = QString::fromStdString(m_option.GetEntryKey(name.toStdString()));
    m_keyring->Read(key, m_combo, [this, name](std::optional<QString> password) {
        // Another entry chosen meanwhile has its own password.
        if (!password || m_combo.currentText() != name)
            return;
        m_option.Password = password->toStdString();
        if (OnPasswordRead)
            OnPasswordRead(m_option.Password);
    });
}

bool TRecentConnections::keepsInKeyring() const
{
    // A reference names a variable and is no secret: it stays in the entry.
    return m_keyring && m_option.SavePassword && !m_option.Password.empty() &&
           !IsPasswordReference(m_option.Password);
}

void TRecentConnections::storeInKeyring(const std::string &name)
{
    const std::string key = m_option.GetEntryKey(name);
    // Taken now: the options may hold another entry by the time the keyring answers.
    const std::string scrambled = PasswordToStore(m_option.Password);
    // Example: recording "A" twice gives requests 1 and 2. When the first store is answered,
    // m_requests["A"] is 2, so that answer is ignored.
    const int request = ++m_requests[name];
    m_keyring->Store(QString::fromStdString(key), QString::fromStdString(m_option.Password),
                     m_combo, [this, name, key, scrambled, request](bool stored) {
                         // A later Record of the entry has asked again: its answer decides.
                         if (m_requests[name] != request)
                             return;
                         if (stored)
                             m_option.MarkPasswordInKeyring(name);
                         else
                             TRegistry::WriteString(key, "Password", scrambled);
                     });
}

void TRecentConnections::Record(const std::string &name)
{
    const std::string key = m_option.GetEntryKey(name);
    // This reads whether the entry pointed at the keyring before this record, before anything is
    // saved over it.
    const bool wasInKeyring = ReadRegistryBool(key, "PasswordInKeyring", false);
    if (keepsInKeyring()) {
        // The entry is written without the password while the keyring is asked: the password
        // reaches the settings file only when the keyring does not take it.
        const std::string password = std::exchange(m_option.Password, std::string());
        try {
            m_option.SaveToRegistry(name);
        } catch (...) {
            m_option.Password = password;
            throw;
        }
        m_option.Password = password;
        storeInKeyring(name);
    } else {
        // Bumping the count makes any store still pending from an earlier record ignore its
        // answer. That answer can then no longer overwrite this entry.
        ++m_requests[name];
        m_option.SaveToRegistry(name);
        // The entry no longer points there; a keyring that cannot remove it leaves an item
        // nothing reads.
        if (m_keyring && wasInKeyring)
            m_keyring->Remove(QString::fromStdString(key));
    }
    m_option.SetLastName(name, m_role);
    const QString entry = QString::fromStdString(name);
    const QSignalBlocker blocker(m_combo);
    int index = m_combo.findText(entry);
    // A name not yet listed is appended. Signals are blocked, so choosing it does not load it
    // again.
    if (index < 0) {
        m_combo.addItem(entry);
        index = m_combo.count() - 1;
    }
    m_combo.setCurrentIndex(index);
}

void FillDatabaseList(QComboBox &combo, const TStringList &names, const QString &typed)
{
    const QSignalBlocker blocker(combo);
    combo.clear();
    // SortedNames decides the order, and the previous items are dropped.
    for (const std::string &name : SortedNames(names))
        combo.addItem(QString::fromStdString(name));
    const int found = combo.findText(typed);
    // Without a match the first listed name is chosen. An empty list keeps the typed text as the
    // edit text.
    if (found >= 0)
        combo.setCurrentIndex(found);
    else if (combo.count() > 0)
        combo.setCurrentIndex(0);
    else
        combo.setEditText(typed);
}
