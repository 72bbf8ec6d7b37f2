#include "UDropDownComboBox.h"

#include "UAccessibleNames.h"

#include <QLineEdit>

TDropDownComboBox::TDropDownComboBox(QWidget *parent) : QComboBox(parent) {}

void TDropDownComboBox::showPopup()
{
    if (m_filler && !m_filler())
        return;
    QComboBox::showPopup();
}

void TDropDownComboBox::ShowFilledPopup()
{
    // Only when the user is still at the list: a result that arrives after focus moved on fills
    // the list quietly.
    if (hasFocus() && isVisible())
        QComboBox::showPopup();
}

void TDropDownComboBox::showEvent(QShowEvent *event)
{
    if (isEditable())
        NameFocusedPart(this, lineEdit());
    QComboBox::showEvent(event);
}
