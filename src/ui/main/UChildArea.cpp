/*
 * An MDI area with a darker background that, while it holds no child window, paints the program's
 * mark and the hint text in its viewport. SetHint stores the text and repaints at once.
 */
#include "UChildArea.h"

#include <QIcon>
#include <QMdiSubWindow>
#include <QPainter>

TChildArea::TChildArea(QWidget *parent) : QMdiArea(parent)
{
    setBackground(palette().color(QPalette::Window).darker(115));
    // Repainting on each change of the active child lets the empty-area drawing appear or
    // disappear as children open and close.
    connect(this, &QMdiArea::subWindowActivated, viewport(), [this] { viewport()->update(); });
}

void TChildArea::SetHint(const QString &hint)
{
    m_hint = hint;
    viewport()->update();
}

void TChildArea::paintEvent(QPaintEvent *event)
{
    QMdiArea::paintEvent(event);
    if (!subWindowList().isEmpty())
        return;
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    // The mark is a third of the smaller side, capped at 128; in a 600 by 300 viewport it is 100
    // pixels, its bottom at the centre, with the hint's box 16 pixels below it.
    const int side = std::min(128, std::min(area.width(), area.height()) / 3);
    const QRect mark(area.center().x() - side / 2, area.center().y() - side, side, side);
    painter.setOpacity(0.35);
    QIcon(":/icons/tarvelox.svg").paint(&painter, mark);
    painter.setOpacity(1.0);
    painter.setOpacity(0.75);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect text(area.left() + 24, mark.bottom() + 16, area.width() - 48, area.height() / 3);
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_hint);
}
