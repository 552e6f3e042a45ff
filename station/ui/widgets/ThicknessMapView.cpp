/*
 * Keeps a ThicknessMap built from the current analysis and delegates drawing and hit testing to
 * it. Setters store their value and request a repaint.
 */
#include "widgets/ThicknessMapView.h"

#include <QMouseEvent>
#include <QPainter>

ThicknessMapView::ThicknessMapView(QWidget* parent) : QWidget(parent) {
    // Tells Qt not to erase the background first, so paintEvent must cover the whole widget; its
    // white fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click a point to select its row"));
}

ThicknessMapView::~ThicknessMapView() = default;

// The colouring carries over to the new map, but marks and selection are dropped because they are
// indexed by the old analysis's items. Call SetNotDecidable and SetHighlighted after this, not
// before.
void ThicknessMapView::SetAnalysis(const ThicknessAnalysis* analysis) {
    map = analysis ? std::make_unique<ThicknessMap>(*analysis) : nullptr;
    if (map)
        map->Recolour(recolouring);
    notDecidable.clear();
    highlighted.clear();
    update();
}

void ThicknessMapView::Recolour(ThicknessMap::Recolouring by) {
    recolouring = std::move(by);
    if (map)
        map->Recolour(recolouring);
    update();
}

void ThicknessMapView::SetNotDecidable(std::vector<bool> items) {
    notDecidable = std::move(items);
    if (map)
        map->MarkNotDecidable(notDecidable);
    update();
}

void ThicknessMapView::SetHighlighted(std::vector<int> items) {
    highlighted = std::move(items);
    update();
}

QPointF ThicknessMapView::ItemPosition(int item) const {
    return map ? map->ItemPosition(QRectF(rect()), item) : QPointF();
}

void ThicknessMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (map)
        map->Paint(painter, QRectF(rect()), highlighted);
    painter.setPen(Qt::gray);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline is drawn one pixel past the rectangle's width and height; the adjustment
    // keeps its right and bottom edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ThicknessMapView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!map || event->button() != Qt::LeftButton)
        return;
    // Uses the same rectangle as the painting, so a click matches what is drawn; a negative result
    // means no point was hit.
    const int item = map->ItemAt(QRectF(rect()), event->position());
    if (item >= 0)
        emit ItemClicked(item);
}
