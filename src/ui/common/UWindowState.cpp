/*
 * Saves and restores window geometry, main-window state, splitter positions and grid column widths
 * in the user's native settings, each under a key built from the group, the form's name and the
 * part's name. Every call opens its own QSettings, so nothing is cached between calls. Restores
 * skip empty stored values, so a first run keeps the widgets' designed layout.
 */
#include "UWindowState.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QSettings>
#include <QSplitter>

namespace {

QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Dravenly");
}

} // namespace

TWindowStateStore::TWindowStateStore(QString group) : m_group(std::move(group)) {}

QString TWindowStateStore::key(const QString &form, const QString &name) const
{
    // Example: group "Tarvelox/Windows", form "MainForm" and name "geometry" give
    // "Tarvelox/Windows/MainForm/geometry".
    return m_group + "/" + form + "/" + name;
}

void TWindowStateStore::RestoreGeometry(QWidget &window) const
{
    const QByteArray geometry =
        userSettings().value(key(window.objectName(), "geometry")).toByteArray();
    if (!geometry.isEmpty())
        window.restoreGeometry(geometry);
}

void TWindowStateStore::SaveGeometry(const QWidget &window) const
{
    userSettings().setValue(key(window.objectName(), "geometry"), window.saveGeometry());
}

void TWindowStateStore::RestoreState(QMainWindow &window, int version) const
{
    const QByteArray state = userSettings().value(key(window.objectName(), "state")).toByteArray();
    if (!state.isEmpty())
        window.restoreState(state, version);
}

void TWindowStateStore::SaveState(const QMainWindow &window, int version) const
{
    userSettings().setValue(key(window.objectName(), "state"), window.saveState(version));
}

void TWindowStateStore::RestoreSplitter(const QString &form, QSplitter &splitter) const
{
    const QByteArray state = userSettings().value(key(form, splitter.objectName())).toByteArray();
    if (!state.isEmpty())
        splitter.restoreState(state);
}

void TWindowStateStore::SaveSplitter(const QString &form, const QSplitter &splitter) const
{
    userSettings().setValue(key(form, splitter.objectName()), splitter.saveState());
}

void TWindowStateStore::RestoreColumns(const QString &form, const QString &grid,
                                       QHeaderView &header) const
{
    const QVariantList widths = userSettings().value(key(form, grid + "/columns")).toList();
    // Only as many columns as both the stored list and the header have: a grid that gained columns
    // keeps the new ones at their width, and one that lost some ignores the extra widths.
    const int count = std::min<int>(static_cast<int>(widths.size()), header.count());
    for (int column = 0; column < count; ++column) {
        bool valid = false;
        const int width = widths[column].toInt(&valid);
        // Non-numeric entries and out-of-range widths are skipped; a stored 0 for a collapsed
        // column, for example, stays unrestored.
        if (valid && width >= MinColumnWidth && width <= MaxColumnWidth)
            header.resizeSection(column, width);
    }
}

void TWindowStateStore::SaveColumns(const QString &form, const QString &grid,
                                    const QHeaderView &header) const
{
    QVariantList widths;
    for (int column = 0; column < header.count(); ++column)
        widths.append(header.sectionSize(column));
    userSettings().setValue(key(form, grid + "/columns"), widths);
}
