/*
 * Sets a logon form's status label, Connect button and Help button for its use mode, and shows
 * connection progress in the label with a text colour and a busy cursor. SetMode records the mode
 * that later Show calls read. It ends by showing the not-connected state.
 */
#include "ULogonStatus.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

// Readable on light and dark window backgrounds alike.
constexpr const char *ConnectedColour = "#1e8e3e";
constexpr const char *FailedColour = "#d93025";

} // namespace

TLogonStatus::TLogonStatus(QWidget &form, QLabel &status, QPushButton &connect, QPushButton &help)
    : m_form(form), m_status(status), m_connect(connect), m_help(help)
{
    // Taken once, before any SetMode can widen the button, so fumConfig always adds 16 to the
    // original width.
    m_connectWidth = m_connect.minimumWidth();
}

void TLogonStatus::SetMode(TFormUseMode mode)
{
    m_mode = mode;
    const bool hidden = mode == TFormUseMode::fumSwitchLogon;
    m_connect.setVisible(!hidden);
    // Inside the combined dialog, whose own Help opens the page of the side in front.
    m_help.setVisible(!hidden && mode != TFormUseMode::fumMultiLogon);
    m_status.setVisible(!hidden);
    m_connect.setText(mode == TFormUseMode::fumConfig ? "Test Connection" : "Connect");
    m_connect.setMinimumWidth(mode == TFormUseMode::fumConfig ? m_connectWidth + 16
                                                              : m_connectWidth);
    if (mode == TFormUseMode::fumSingleLogon)
        m_form.setWindowTitle("Logon - Tarvelox");
    ShowNotConnected();
}

void TLogonStatus::show(const char *text, const char *colour)
{
    m_status.setText(text);
    // A null colour clears the style sheet.
    m_status.setStyleSheet(colour ? QString("color: %1;").arg(colour) : QString());
}

void TLogonStatus::ShowConnecting()
{
    show("Connecting ...", nullptr);
    // The busy cursor stays until one of the other Show methods unsets it.
    m_form.setCursor(Qt::BusyCursor);
}

void TLogonStatus::ShowConnected()
{
    m_form.unsetCursor();
    show(m_mode == TFormUseMode::fumConfig ? "Successful!" : "Connected.", ConnectedColour);
}

void TLogonStatus::ShowFailed()
{
    m_form.unsetCursor();
    show("Cannot Connect.", FailedColour);
}

void TLogonStatus::ShowNotConnected()
{
    m_form.unsetCursor();
    // In fumConfig the label is emptied rather than saying "Not Connected.".
    show(m_mode == TFormUseMode::fumConfig ? "" : "Not Connected.", nullptr);
}
