/*
 * Stores and restores a window's geometry and, optionally, a header's column state in the per-user
 * native settings. Both functions build the same keys from the form name, so a form must pass the
 * same name to each.
 */
#include "UWindowState.h"

#include <QHeaderView>
#include <QSettings>
#include <QWidget>

namespace {

QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Dravenly");
}

QString key(const QString &formName, const QString &name)
{
    return "Tarvelox/" + formName + "/" + name;
}

QString columnsKey(const QString &formName, const QHeaderView *columns)
{
    const QWidget *grid = columns->parentWidget();
    // A grid's header has the grid as its parent, so the key names the grid; a header without a
    // parent uses its own name.
    return key(formName, (grid ? grid->objectName() : columns->objectName()) + "/columns");
}

} // namespace

void RestoreWindowState(QWidget *window, const QString &formName, QHeaderView *columns)
{
    QSettings settings = userSettings();
    // Qt's restoreGeometry ignores an empty or unreadable value, so the window keeps its size on
    // first use.
    window->restoreGeometry(settings.value(key(formName, "geometry")).toByteArray());
    if (columns)
        columns->restoreState(settings.value(columnsKey(formName, columns)).toByteArray());
}

void SaveWindowState(const QWidget *window, const QString &formName, const QHeaderView *columns)
{
    QSettings settings = userSettings();
    settings.setValue(key(formName, "geometry"), window->saveGeometry());
    if (columns)
        settings.setValue(columnsKey(formName, columns), columns->saveState());
}
