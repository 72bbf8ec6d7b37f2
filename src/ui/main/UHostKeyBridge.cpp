/*
 * Builds the question about an unknown SSH host key, maps the chosen button to an answer, and
 * carries the question from any thread to the bridge's own thread. ConfirmHostKey asks directly
 * when called on that thread. From another thread it queues a lambda onto the bridge's event loop
 * and blocks on m_answered until the lambda stores the answer or Cancel sets m_cancelled. Both
 * flags are read and written under m_mutex.
 */
#include "UHostKeyBridge.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>

#include <memory>

namespace {

// These are indices into the button list of HostKeyChoice, in the same order; HostKeyAnswerOf maps
// them back.
enum THostKeyButton
{
    AcceptOnceButton,
    AcceptAndRememberButton,
    CancelButton
};

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

TChoice HostKeyChoice(const std::string &message, const THostKeyDescription &key)
{
    TChoice choice;
    choice.Title = THostKeyBridge::tr("Unknown SSH Host Key");
    choice.Icon = QMessageBox::Warning;
    // The tunnel's CRLF line ends become plain LF before the text reaches the box.
    choice.Text = fromStd(message).replace("\r\n", "\n");
    choice.Details = THostKeyBridge::tr("Server: %1:%2\nKey type: %3\n\nAccept Once trusts the "
                                        "key for this connection only; Accept and Remember "
                                        "stores it, so that it is not asked about again.")
                         .arg(fromStd(key.Host), QString::number(key.Port), fromStd(key.Type));
    choice.Buttons = {THostKeyBridge::tr("Accept &Once"),
                      THostKeyBridge::tr("Accept and &Remember"), THostKeyBridge::tr("Cancel")};
    choice.DefaultIndex = CancelButton;
    choice.CancelIndex = CancelButton;
    return choice;
}

THostKeyAnswer HostKeyAnswerOf(int choiceIndex)
{
    switch (choiceIndex) {
    case AcceptOnceButton:
        return THostKeyAnswer::AcceptOnce;
    case AcceptAndRememberButton:
        return THostKeyAnswer::AcceptAndRemember;
    default:
        // Any other index, such as one from closing the box, counts as Reject.
        return THostKeyAnswer::Reject;
    }
}

THostKeyBridge::THostKeyBridge(IUserDialogs &dialogs, QObject *parent)
    : QObject(parent), m_dialogs(dialogs)
{}

THostKeyBridge::~THostKeyBridge()
{
    // Wakes every worker still waiting, so none waits on a bridge that no longer exists.
    Cancel();
}

void THostKeyBridge::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
    }
    m_answered.notify_all();
}

THostKeyAnswer THostKeyBridge::ask(const std::string &message, const THostKeyDescription &key)
{
    return HostKeyAnswerOf(
        m_dialogs.Choose(QApplication::activeWindow(), HostKeyChoice(message, key)));
}

THostKeyAnswer THostKeyBridge::ConfirmHostKey(const std::string &message,
                                              const THostKeyDescription &key)
{
    // On the bridge's own thread the question is asked at once. Waiting there would block the
    // event loop that the queued call needs.
    if (QThread::currentThread() == thread())
        return ask(message, key);
    struct TPending
    {
        bool Done = false;
        THostKeyAnswer Answer = THostKeyAnswer::Reject;
    };
    // TPending is shared so that the queued lambda can still write to it after a cancelled worker
    // has returned.
    const auto pending = std::make_shared<TPending>();
    QMetaObject::invokeMethod(
        this,
        [this, pending, message, key] {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // A question queued before Cancel but run after it is never shown.
                if (m_cancelled)
                    return;
            }
            const THostKeyAnswer answer = ask(message, key);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                pending->Answer = answer;
                pending->Done = true;
            }
            m_answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate guards against spurious wakeups and against a notify that came before the wait
    // began.
    m_answered.wait(lock, [this, &pending] { return pending->Done || m_cancelled; });
    // If the answer was stored before Cancel, that answer is still returned.
    return pending->Done ? pending->Answer : THostKeyAnswer::Reject;
}
