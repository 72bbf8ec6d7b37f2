/*
 * Builds the replication panel from its designer form, connects its Stop button to OnStop, and
 * writes a given status into its value labels. ShowStatus formats the phase, snapshot progress,
 * log position, lag, counters and last error, with numbers in the user's locale. SetStopAvailable
 * only enables or disables the button.
 */
#include "UReplicationPanel.h"

#include "ui_UReplicationPanel.h"

#include "UAccessibleNames.h"
#include "UWindowTexts.h"

#include <QLocale>
#include <QPushButton>

TReplicationPanel::TReplicationPanel(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TReplicationPanel>())
{
    setObjectName("ReplicationPanel");
    m_ui->setupUi(this);
    connect(m_ui->btnStopReplication, &QPushButton::clicked, this, [this] {
        // With OnStop unset, a click does nothing.
        if (OnStop)
            OnStop();
    });
    // The panel starts with the labels a default status gives, and Stop stays disabled until
    // SetStopAvailable(true).
    ShowStatus(TReplicationStatus(), false);
    SetStopAvailable(false);
}

TReplicationPanel::~TReplicationPanel() = default;

QString TReplicationPanel::PhaseText(TReplicationPhase phase)
{
    switch (phase) {
    case TReplicationPhase::Idle:
        return tr("idle");
    case TReplicationPhase::Starting:
        return tr("starting");
    case TReplicationPhase::Snapshot:
        return tr("snapshot");
    case TReplicationPhase::Streaming:
        return tr("streaming");
    case TReplicationPhase::Stopping:
        return tr("stopping");
    case TReplicationPhase::Ended:
        return tr("ended");
    case TReplicationPhase::Failed:
        return tr("failed");
    }
    // Reached only for a value outside the listed phases.
    return tr("idle");
}

void TReplicationPanel::ShowStatus(const TReplicationStatus &status, bool stopping)
{
    // A stop request overrides the phase only while the run has not ended or failed: stopping with
    // Failed still shows "failed".
    const bool running =
        status.Phase != TReplicationPhase::Ended && status.Phase != TReplicationPhase::Failed;
    const TReplicationPhase shown =
        stopping && running ? TReplicationPhase::Stopping : status.Phase;
    QString state = PhaseText(shown);
    // Snapshot detail needs a table name, and a negative total means the total is unknown. Table
    // t, 1200 rows of an estimated 5000 shows "snapshot of t: 1,200 of about 5,000 rows" in an
    // English locale.
    if (shown == TReplicationPhase::Snapshot && !status.SnapshotTable.empty())
        state = status.SnapshotTotal >= 0
                    ? (status.SnapshotTotalEstimated ? tr("snapshot of %1: %2 of about %3 rows")
                                                     : tr("snapshot of %1: %2 of %3 rows"))
                          .arg(QString::fromStdString(status.SnapshotTable),
                               QLocale().toString(qlonglong(status.SnapshotRows)),
                               QLocale().toString(qlonglong(status.SnapshotTotal)))
                    : tr("snapshot of %1: %2 rows")
                          .arg(QString::fromStdString(status.SnapshotTable),
                               QLocale().toString(qlonglong(status.SnapshotRows)));
    SetValueText(*m_ui->lblReplicationState, state);
    QString position = QString::fromStdString(status.Position);
    // The GTID set is appended to the position when there is one; an empty result shows "none
    // yet".
    if (!status.Gtids.empty())
        position = tr("%1 (GTID %2)").arg(position, QString::fromStdString(status.Gtids));
    SetValueText(*m_ui->lblReplicationPosition, position.isEmpty() ? tr("none yet") : position);
    // A negative lag reads as unknown; otherwise one decimal is kept, so 12.34 shows "12.3 s".
    SetValueText(*m_ui->lblReplicationLag,
                 status.LagSeconds < 0
                     ? tr("unknown")
                     : tr("%1 s").arg(QLocale().toString(status.LagSeconds, 'f', 1)));
    SetValueText(*m_ui->lblReplicationInserts, QLocale().toString(qlonglong(status.Inserts)));
    SetValueText(*m_ui->lblReplicationUpdates, QLocale().toString(qlonglong(status.Updates)));
    SetValueText(*m_ui->lblReplicationDeletes, QLocale().toString(qlonglong(status.Deletes)));
    // A non-empty last error is passed through EngineText before it is shown.
    SetValueText(*m_ui->lblReplicationError,
                 status.LastError.empty() ? tr("none") : EngineText(status.LastError));
}

void TReplicationPanel::SetStopAvailable(bool available)
{
    m_ui->btnStopReplication->setEnabled(available);
}
