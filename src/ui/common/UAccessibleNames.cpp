/*
 * Fills in what a screen reader lacks. AccessibleNameOf and NameFocusedPart copy a composite's
 * name onto the child that takes its focus. NameComposites applies this across a form's
 * descendants and names tool-bar overflow buttons. The last two functions give text to grid cells
 * and value labels.
 */
#include "UAccessibleNames.h"

#include "UCodeEditor.h"
#include "UFileNameEdit.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

QString AccessibleNameOf(QWidget *widget)
{
    if (!widget)
        return QString();
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    // With no accessible name set, the name comes from Qt's accessible interface; a widget without
    // one yields an empty string.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

void NameFocusedPart(QWidget *composite, QWidget *part)
{
    // A part that already has a name keeps it, so repeated calls change nothing.
    if (!part || !part->accessibleName().isEmpty())
        return;
    const QString name = AccessibleNameOf(composite);
    if (!name.isEmpty())
        part->setAccessibleName(name);
}

void NameComposites(QWidget *form)
{
    for (QTabWidget *pages : form->findChildren<QTabWidget *>())
        NameFocusedPart(pages, pages->tabBar());
    for (QComboBox *dropDown : form->findChildren<QComboBox *>()) {
        if (dropDown->isEditable())
            NameFocusedPart(dropDown, dropDown->lineEdit());
    }
    for (TCodeEditor *editor : form->findChildren<TCodeEditor *>())
        editor->NameParts();
    for (TFileNameEdit *field : form->findChildren<TFileNameEdit *>())
        field->NameParts();
    // The button a tool bar shows for the tools it has no room for.
    for (QToolBar *tools : form->findChildren<QToolBar *>()) {
        // This matches Qt's internal object name for the overflow button and overwrites any name
        // it has.
        for (QToolButton *more : tools->findChildren<QToolButton *>("qt_toolbar_ext_button"))
            more->setAccessibleName(QObject::tr("More tools"));
    }
}

QVariant AccessibleCellText(const QModelIndex &index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty())
        return text;
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid()) {
        // For example, a ticked cell under "Active" reads "Active: ticked". Any state other than
        // Qt::Checked, partly checked included, reads as not ticked.
        const QString column =
            index.model()->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
        const bool ticked = check.toInt() == Qt::Checked;
        //: A ticked or empty check box of a grid, after its column's title.
        return column + ": " + (ticked ? QObject::tr("ticked") : QObject::tr("not ticked"));
    }
    return QObject::tr("empty");
}

void SetValueText(QLabel &label, const QString &text)
{
    label.setText(text);
    // An unnamed label is read by its text, so only a named label needs the value as its
    // description.
    if (!label.accessibleName().isEmpty())
        label.setAccessibleDescription(text);
}
