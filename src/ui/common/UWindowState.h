#pragma once

#include <QString>

class QHeaderView;
class QMainWindow;
class QSplitter;
class QWidget;

// Remembers where each window was and how its tool bars, splitters and grid columns were set,
// in the user's settings (organisation "Dravenly") under one group. A form's keys are
// "<form>/geometry", "<form>/state", "<form>/<splitter>" and "<form>/<grid>/columns", where
// form, splitter and grid are the widgets' objectNames. Restore after the form is built, save
// when it closes.
class TWindowStateStore
{
public:
    explicit TWindowStateStore(QString group = QStringLiteral("Tarvelox/Windows"));

    void RestoreGeometry(QWidget &window) const;
    void SaveGeometry(const QWidget &window) const;
    // The version belongs to the layout of tool bars and docks: a state saved under another
    // version is ignored, so that a changed layout starts from its design.
    void RestoreState(QMainWindow &window, int version) const;
    void SaveState(const QMainWindow &window, int version) const;
    void RestoreSplitter(const QString &form, QSplitter &splitter) const;
    void SaveSplitter(const QString &form, const QSplitter &splitter) const;
    // Widths outside MinColumnWidth..MaxColumnWidth are not restored; columns the stored list
    // does not reach keep theirs.
    void RestoreColumns(const QString &form, const QString &grid, QHeaderView &header) const;
    void SaveColumns(const QString &form, const QString &grid, const QHeaderView &header) const;

    static constexpr int MinColumnWidth = 8;
    static constexpr int MaxColumnWidth = 4000;

private:
    QString key(const QString &form, const QString &name) const;

    QString m_group;
};
