#pragma once

#include "UReplicationRun.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TReplicationPanel;
}

// The convert page's live view of a replication run: its state, the place of the source's log
// the target holds, the lag, the inserts, updates and deletes applied, the last error, and a
// Stop of its own. It only shows what it is given; TReplicationRunController feeds it.
class TReplicationPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TReplicationPanel(QWidget *parent = nullptr);
    ~TReplicationPanel() override;

    // stopping: a stop was asked and the run has not returned yet, whatever phase it reports.
    void ShowStatus(const TReplicationStatus &status, bool stopping);
    // Stop is usable while a run lasts and has not been asked to stop.
    void SetStopAvailable(bool available);
    // The phase as the panel names it: "streaming", "ended", ... (translated).
    static QString PhaseText(TReplicationPhase phase);

    // Stop was clicked.
    std::function<void()> OnStop;

private:
    std::unique_ptr<Ui::TReplicationPanel> m_ui;
};
