/*
 * Paints each plan icon with antialiasing on a fresh transparent square, so the row's background
 * shows around the shape.
 */
#include "widgets/PlanIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {
// A new pixmap's contents are undefined until it is filled, so the transparent fill must come
// before the painting.
QPixmap Blank() {
    QPixmap pixmap(PlanIcons::kSize, PlanIcons::kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}
} // namespace

namespace PlanIcons {

QPixmap Pending() {
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 128, 128));
    // A radius of 4 around the centre (10, 10) gives a dot from 6 to 14 in both directions.
    painter.drawEllipse(QPointF(kSize / 2.0, kSize / 2.0), 4.0, 4.0);
    return pixmap;
}

QPixmap Current() {
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 100, 0), 1.0));
    painter.setBrush(QColor(0, 176, 0));
    // A shaft and a head, pointing right.
    const QPolygonF arrow({QPointF(2, 7), QPointF(10, 7), QPointF(10, 2), QPointF(18, 10), QPointF(10, 18),
                           QPointF(10, 13), QPointF(2, 13)});
    painter.drawPolygon(arrow);
    return pixmap;
}

QPixmap Done() {
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 3 wide and reaches 1.5 beyond the path: x runs from 1.5 to 18.5, which still fits
    // the 20 pixels.
    painter.setPen(QPen(QColor(0, 0, 208), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath check;
    check.moveTo(3, 10);
    check.lineTo(8, 16);
    check.lineTo(17, 4);
    painter.drawPath(check);
    return pixmap;
}

} // namespace PlanIcons
