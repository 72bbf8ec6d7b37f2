/*
 * Builds one field from a line edit and a browse button and reports the line's text changes as
 * FileNameChanged. The button asks the owner's Browse callback for a file, starting from the
 * current name, and a non-empty answer is written back into the line, which then emits
 * FileNameChanged through the same connection. The parts get accessible names when the field is
 * shown.
 */
#include "UFileNameEdit.h"

#include "UAccessibleNames.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TFileNameEdit::TFileNameEdit(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_browse(new QToolButton(this))
{
    m_edit->setObjectName("edtFileName");
    m_browse->setObjectName("btnBrowse");
    m_browse->setText("...");
    m_browse->setToolTip(tr("Choose a file"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Stretch 1 gives the line all the extra width; the button keeps its own size.
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_browse);
    // A label's buddy and the tab order reach the name itself.
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &TFileNameEdit::FileNameChanged);
    connect(m_browse, &QToolButton::clicked, this, &TFileNameEdit::browse);
}

QString TFileNameEdit::FileName() const
{
    return m_edit->text();
}

void TFileNameEdit::SetFileName(const QString &fileName)
{
    m_edit->setText(fileName);
}

void TFileNameEdit::SetTypingAllowed(bool allowed)
{
    m_edit->setReadOnly(!allowed);
}

void TFileNameEdit::browse()
{
    if (!Browse)
        return;
    const QString chosen = Browse(FileName());
    if (!chosen.isEmpty())
        SetFileName(chosen);
}

void TFileNameEdit::showEvent(QShowEvent *event)
{
    NameParts();
    QWidget::showEvent(event);
}

void TFileNameEdit::NameParts()
{
    NameFocusedPart(this, m_edit);
    // Only a missing name is filled, so a name the owner set on the button survives each show.
    if (m_browse->accessibleName().isEmpty()) {
        const QString name = AccessibleNameOf(this);
        //: The browse button beside a file name field, e.g. "Choose Log File".
        m_browse->setAccessibleName(name.isEmpty() ? tr("Choose a file")
                                                   : tr("Choose %1").arg(name));
    }
}
