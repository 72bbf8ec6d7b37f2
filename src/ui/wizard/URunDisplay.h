#pragma once

#include "UProgressConvertOutputer.h"
#include "UProgressMonitor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <mutex>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

// The convert page's progress bar, labels and memo as the outputers of a run see them. A run
// reports from its worker thread; what it reports is kept here and shown on the window's
// thread, at most IntervalMilliseconds apart, so that a fast run neither floods the window nor
// waits for it. The latest bar and label values win; every memo line is shown, in order.
class TQueuedRunDisplay : public QObject, public IProgressDisplay, public IMemoDisplay
{
    Q_OBJECT
public:
    TQueuedRunDisplay(QProgressBar *bar, QLabel *message, QPlainTextEdit *memo, QLabel *percent,
                      QLabel *notify);

    // From any thread.
    void ShowBar(int maximum, int position) override;
    void ShowMessageText(const std::string &text) override;
    void ShowPercentText(const std::string &text) override;
    void ShowNotifyText(const std::string &text) override;
    void Clear() override;
    void AddLine(const std::string &text) override;

    // Shows at once what is waiting (the window's thread).
    void Flush();

    static constexpr int IntervalMilliseconds = 50;

private:
    struct TState
    {
        bool Clear = false;
        bool Bar = false;
        int Maximum = 0;
        int Position = 0;
        bool Message = false;
        QString MessageText;
        bool Percent = false;
        QString PercentText;
        bool Notify = false;
        QString NotifyText;
        QStringList Lines;
    };

    // Called with the lock held.
    void schedule();
    void scheduled();

    QPointer<QProgressBar> m_bar;
    QPointer<QLabel> m_message;
    QPointer<QPlainTextEdit> m_memo;
    QPointer<QLabel> m_percent;
    QPointer<QLabel> m_notify;
    std::mutex m_mutex;
    TState m_pending;
    bool m_scheduled = false;
    QElapsedTimer m_sinceFlush;
};
