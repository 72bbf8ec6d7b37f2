#pragma once

class QLabel;
class QPushButton;
class QWidget;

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

private:
    void show(const char *text, const char *colour);

    QWidget &m_form;
    QLabel &m_status;
    QPushButton &m_connect;
    QPushButton &m_help;
    TFormUseMode m_mode = TFormUseMode::fumMultiLogon;
    int m_connectWidth = 0;
};
