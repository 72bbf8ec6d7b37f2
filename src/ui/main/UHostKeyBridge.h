#pragma once

#include "USSHConnection.h"
#include "UUserDialogs.h"

#include <QObject>

#include <condition_variable>
#include <mutex>

// Answers the tunnel's host-key question, which comes from a worker thread while it connects:
// the question is shown on the GUI thread and the worker waits for the answer. Cancel (when the
// program closes) answers every waiting and every later question with Reject, so that no worker
// waits for a window that is gone.
class THostKeyBridge : public QObject, public IHostKeyConfirmation
{
    Q_OBJECT
public:
    explicit THostKeyBridge(IUserDialogs &dialogs, QObject *parent = nullptr);
    ~THostKeyBridge() override;

    THostKeyAnswer ConfirmHostKey(const std::string &message,
                                  const THostKeyDescription &key) override;
    void Cancel();

private:
    THostKeyAnswer ask(const std::string &message, const THostKeyDescription &key);

    IUserDialogs &m_dialogs;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    bool m_cancelled = false;
};

// The question about an unknown host key: the tunnel's text, the server and the key, and the
// buttons "Accept Once", "Accept and Remember" and "Cancel" (the default: Enter never trusts a
// key by accident).
TChoice HostKeyChoice(const std::string &message, const THostKeyDescription &key);
THostKeyAnswer HostKeyAnswerOf(int choiceIndex);
