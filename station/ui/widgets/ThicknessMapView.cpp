/*
 * Paints a thickness map in two layers: a cached image of the map on white, and the highlight,
 * which each paint event draws over it. Setters that change the map's look drop the image and
 * request a full repaint; the next paint event rebuilds it. Changing the highlight leaves the
 * image alone and repaints just the affected areas. Clicks are resolved by the map against the
 * same widget rectangle it is painted into, so hits match what is shown.
 */
#include "widgets/ThicknessMapView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

ThicknessMapView::ThicknessMapView(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background, so painting must cover every exposed pixel; the
    // picture's white fill does, even without a map.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click a point to select its row"));
}

ThicknessMapView::~ThicknessMapView() = default;

void ThicknessMapView::SetAnalysis(const ThicknessAnalysis* analysis) {
    map = analysis ? std::make_unique<ThicknessMap>(*analysis) : nullptr;
    if (map)
        map->Recolour(recolouring);
    // Marks and highlight belong to the previous analysis, so set them again after this call; the
    // recolouring carries over.
    notDecidable.clear();
    highlighted.clear();
    picture = QImage();
    update();
}

void ThicknessMapView::Recolour(ThicknessMap::Recolouring by) {
    recolouring = std::move(by);
    if (map)
        map->Recolour(recolouring);
    picture = QImage();
    update();
}

void ThicknessMapView::SetNotDecidable(std::vector<bool> items) {
    notDecidable = std::move(items);
    if (map)
        map->MarkNotDecidable(notDecidable);
    picture = QImage();
    update();
}

void ThicknessMapView::SetHighlighted(std::vector<int> items) {
    if (items == highlighted)
        return;
    const QRegion before = HighlightRegion(highlighted);
    highlighted = std::move(items);
    // The old squares are included so that the picture wipes them.
    update(before | HighlightRegion(highlighted));
}

QRegion ThicknessMapView::HighlightRegion(const std::vector<int>& items) const {
    if (!map)
        return QRegion();
    // Many squares as one rectangle: a region of thousands of rectangles costs more than it saves.
    constexpr size_t kMostSquares = 64;
    const QRectF area(rect());
    QRegion region;
    QRectF all;
    for (int item : items) {
        const QRectF square = map->HighlightBounds(area, item);
        if (items.size() <= kMostSquares)
            region += square.toAlignedRect();
        else
            all |= square;
    }
    // 64 items give up to 64 rectangles, 65 give one bounding rectangle.
    return items.size() <= kMostSquares ? region : QRegion(all.toAlignedRect());
}

QPointF ThicknessMapView::ItemPosition(int item) const {
    return map ? map->ItemPosition(QRectF(rect()), item) : QPointF();
}

void ThicknessMapView::DrawBorder(QPainter& painter) const {
    painter.setPen(Qt::gray);
    painter.setBrush(Qt::NoBrush);
    // The outline's right and bottom edges would otherwise fall one pixel outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ThicknessMapView::DrawPicture() {
    const qreal ratio = devicePixelRatioF();
    picture = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    QPainter painter(&picture);
    painter.setFont(font()); // as a painter on the widget would have it
    painter.fillRect(rect(), Qt::white);
    if (map)
        map->Paint(painter, QRectF(rect()));
    DrawBorder(painter);
}

void ThicknessMapView::paintEvent(QPaintEvent* event) {
    if (picture.isNull() || picture.deviceIndependentSize() != QSizeF(size()) ||
        picture.devicePixelRatio() != devicePixelRatioF())
        DrawPicture();
    QPainter painter(this);
    const qreal ratio = picture.devicePixelRatio();
    // Source rectangles are in image pixels: at ratio 1.5, x 10 and width 20 read from x 15, width
    // 30.
    for (const QRect& part : event->region())
        painter.drawImage(
            QRectF(part), picture,
            QRectF(part.x() * ratio, part.y() * ratio, part.width() * ratio, part.height() * ratio));
    if (map)
        map->PaintHighlight(painter, QRectF(rect()), highlighted);
    DrawBorder(painter); // over a square at the edge, as on the picture
}

void ThicknessMapView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!map || event->button() != Qt::LeftButton)
        return;
    const int item = map->ItemAt(QRectF(rect()), event->position());
    if (item >= 0)
        emit ItemClicked(item);
}
