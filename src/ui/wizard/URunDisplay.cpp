/*
 * Collects what a run reports from any thread into one pending state under a mutex, and shows it
 * on the window's thread. Each Show call and AddLine records its value and calls schedule, which
 * posts one queued call to scheduled until a Flush runs. scheduled waits out the rest of
 * IntervalMilliseconds since the last flush. Flush then swaps the pending state out under the lock
 * and applies it to the widgets outside the lock.
 */
#include "URunDisplay.h"

#include "UWindowTexts.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

TQueuedRunDisplay::TQueuedRunDisplay(QProgressBar *bar, QLabel *message, QPlainTextEdit *memo,
                                     QLabel *percent, QLabel *notify)
    : m_bar(bar), m_message(message), m_memo(memo), m_percent(percent), m_notify(notify)
{
    // Started here so that the first report is measured from construction: one arriving within 50
    // ms of it waits for the remainder.
    m_sinceFlush.start();
}

void TQueuedRunDisplay::ShowBar(int maximum, int position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.Bar = true;
    m_pending.Maximum = maximum;
    m_pending.Position = position;
    schedule();
}

void TQueuedRunDisplay::ShowMessageText(const std::string &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.Message = true;
    m_pending.MessageText = QString::fromStdString(text);
    schedule();
}

void TQueuedRunDisplay::ShowPercentText(const std::string &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.Percent = true;
    m_pending.PercentText = QString::fromStdString(text);
    schedule();
}

void TQueuedRunDisplay::ShowNotifyText(const std::string &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.Notify = true;
    m_pending.NotifyText = QString::fromStdString(text);
    schedule();
}

void TQueuedRunDisplay::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Clear drops everything pending, including lines not yet shown, because the memo is about to
    // be emptied; reports made after it join the same batch.
    m_pending = TState();
    m_pending.Clear = true;
    schedule();
}

void TQueuedRunDisplay::AddLine(const std::string &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.Lines.append(QString::fromStdString(text).replace("\r\n", "\n"));
    schedule();
}

void TQueuedRunDisplay::schedule()
{
    // m_scheduled is read and set under the caller's lock, so any number of reports between two
    // flushes post only one queued call.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &TQueuedRunDisplay::scheduled, Qt::QueuedConnection);
}

void TQueuedRunDisplay::scheduled()
{
    // Example: a report 20 ms after the last flush waits 30 ms; one 80 ms after gets a negative
    // wait and flushes at once.
    const qint64 wait = IntervalMilliseconds - m_sinceFlush.elapsed();
    if (wait > 0)
        QTimer::singleShot(int(wait), this, &TQueuedRunDisplay::Flush);
    else
        Flush();
}

void TQueuedRunDisplay::Flush()
{
    TState state;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The state is taken and the lock released before any widget is touched, so a worker
        // reporting meanwhile fills a fresh state and schedules a new flush.
        state = std::move(m_pending);
        m_pending = TState();
        m_scheduled = false;
    }
    m_sinceFlush.restart();
    // Clear is applied first so that values and lines reported after it in the same batch show
    // over the emptied widgets.
    if (state.Clear) {
        if (m_memo)
            m_memo->clear();
        if (m_bar) {
            m_bar->setMaximum(100);
            m_bar->setValue(0);
        }
        for (QLabel *label : {m_message.data(), m_percent.data(), m_notify.data()})
            if (label) {
                label->clear();
                label->setToolTip(QString());
            }
    }
    if (state.Bar && m_bar) {
        m_bar->setMaximum(state.Maximum);
        m_bar->setValue(state.Position);
    }
    // The engine reports in English; the window shows its texts translated.
    if (state.Message && m_message) {
        const QString text = EngineText(state.MessageText);
        m_message->setText(text);
        m_message->setToolTip(text);
    }
    if (state.Percent && m_percent)
        m_percent->setText(EngineText(state.PercentText));
    if (state.Notify && m_notify) {
        const QString text = EngineText(state.NotifyText);
        m_notify->setText(text);
        m_notify->setToolTip(text);
    }
    if (!state.Lines.isEmpty() && m_memo) {
        for (QString &line : state.Lines)
            line = EngineText(line);
        m_memo->appendPlainText(state.Lines.join('\n'));
    }
}
