#pragma once

#include <QString>
#include <QVariant>

class QLabel;
class QModelIndex;
class QWidget;

// What a screen reader needs beyond what the forms set: names for the parts of composite
// widgets that take the focus, and texts for grid cells that show none.

// The name a screen reader gives the widget: its accessible name, or its buddy label's text.
QString AccessibleNameOf(QWidget *widget);
// Gives the part of a composite that takes the focus for it (the editor inside a code editor,
// the line of an editable drop-down, the line of a file-name field) the composite's name, where
// the part has none of its own.
void NameFocusedPart(QWidget *composite, QWidget *part);
// The same for the composites inside a form, shown or not (pages and tabs behind others too):
// the tab bar of each page control takes the page control's name, the line of each editable
// drop-down the drop-down's, the text area of each code editor and the line of each file-name
// field theirs, a tool bar's button for the tools it has no room for "More tools". Called once
// the form's labels know their buddies.
void NameComposites(QWidget *form);
// For a model's Qt::AccessibleTextRole: the cell's text; for a check cell without one, its
// column's title and whether it is ticked; "empty" for a cell that shows nothing.
QVariant AccessibleCellText(const QModelIndex &index);
// Shows a value (a count, a status, a notice) on a label so that a screen reader reads it: a
// label without an accessible name of its own is read by its text; one that has a name (which
// says what the value is) carries the value as its accessible description.
void SetValueText(QLabel &label, const QString &text);
