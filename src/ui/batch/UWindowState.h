#pragma once

#include <QString>

class QHeaderView;
class QWidget;

// A form's size and place and its grid's column widths, kept in the user's settings under
// "Tarvelox/<form>": "geometry" and "<grid>/columns". Restore after setupUi, save on close; a
// stored value that does not fit is ignored and the form keeps its defaults.
void RestoreWindowState(QWidget *window, const QString &formName, QHeaderView *columns = nullptr);
void SaveWindowState(const QWidget *window, const QString &formName,
                     const QHeaderView *columns = nullptr);
