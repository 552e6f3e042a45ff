/*
 * Draws the latest camera frame scaled into the pane, and turns keys and clicks into aim changes
 * requested through RadarPaneActions. A refused request comes back with a reason, which is painted
 * over the picture until the timer runs out or a later request is accepted. Painting and click
 * mapping share PictureRect, so a click is measured against the picture as drawn.
 */
#include "RadarVideoView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {
// Long enough to be read after the key is let go; real time, as the operator reads it.
constexpr int kNoticeMs = 4000;
} // namespace

// The pane must not be null: it becomes the parent, gives the size, and is watched by eventFilter
// for its resizes and keys.
RadarVideoView::RadarVideoView(RadarPaneActions& radar, QWidget* pane)
    : QWidget(pane), radar(radar), noticeTimer(new QTimer(this)) {
    setObjectName("radlinkVideo");
    noticeTimer->setSingleShot(true);
    connect(noticeTimer, &QTimer::timeout, this, [this] { ShowNotice(QString()); });
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(pane->rect());
    pane->installEventFilter(this);
}

void RadarVideoView::SetFrame(const QImage& image, double fovDeg) {
    frame = image;
    fov = fovDeg;
    update();
}

void RadarVideoView::ClearFrame() {
    frame = QImage();
    update();
}

// Keeps the frame's proportions and centres it: a 640x480 frame in an 800x480 widget gets scale
// min(1.25, 1) = 1 and starts at x = 80, with a black bar on each side.
QRectF RadarVideoView::PictureRect() const {
    if (frame.isNull() || width() < 1 || height() < 1)
        return QRectF();
    const double scale = std::min(width() / double(frame.width()), height() / double(frame.height()));
    const QSizeF size(frame.width() * scale, frame.height() * scale);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void RadarVideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!frame.isNull())
        painter.drawImage(PictureRect(), frame);
    if (notice.isEmpty())
        return;
    // Over the bottom of the picture, on a dark band, where the operator watching the crosshair
    // sees it.
    const int pad = 4;
    // Room for two lines of text and three pads: a font height of 15 gives a band of 30 + 12 = 42
    // pixels.
    const QRect band(0, height() - fontMetrics().height() * 2 - 3 * pad, width(),
                     fontMetrics().height() * 2 + 3 * pad);
    painter.fillRect(band, QColor(0, 0, 0, 190));
    painter.setPen(Qt::yellow);
    painter.drawText(band.adjusted(pad, pad, -pad, -pad), Qt::AlignCenter | Qt::TextWordWrap, notice);
}

// Starting a running timer restarts it, so a new notice gets its full time even when it replaces
// an older one.
void RadarVideoView::ShowNotice(const QString& text) {
    notice = text;
    if (notice.isEmpty())
        noticeTimer->stop();
    else
        noticeTimer->start(kNoticeMs);
    update();
}

void RadarVideoView::Jog(double dAz, double dEl) {
    QString why;
    if (radar.JogAim(dAz, dEl, why))
        ShowNotice(QString());
    else
        ShowNotice(QStringLiteral("Jog dropped: %1").arg(why));
}

// On false, dAz and dEl are left untouched. At elevation 60 the cosine is 0.5, so a spot 1 degree
// right of centre gives dAz = -2; the floor of 0.05 limits this stretch to 20 times.
bool RadarVideoView::OffsetForClick(const QPointF& pos, double& dAz, double& dEl) const {
    const QRectF picture = PictureRect();
    if (picture.isEmpty() || !picture.contains(pos))
        return false;
    // Pixel offsets from the centre become angles through the camera's focal length.
    const double focal = (picture.width() / 2.0) / std::tan(fov * M_PI / 360.0);
    // fov is the angle across the whole picture width. With 640 pixels and 4 degrees, focal is 320
    // / tan(2 degrees), about 9164 pixels, and a click 160 pixels right of centre is about 1
    // degree. The same focal serves the vertical, which takes pixels as square.
    const double right = std::atan((pos.x() - picture.center().x()) / focal) * 180.0 / M_PI;
    const double up = std::atan((picture.center().y() - pos.y()) / focal) * 180.0 / M_PI;
    // Azimuth grows to the left as seen by the camera; near the zenith a step across the picture is
    // a larger azimuth change.
    dAz = -right / std::max(0.05, std::cos(radar.AimElevation() * M_PI / 180.0));
    dEl = up;
    return true;
}

// True means the key belongs to this view, even if the jog was refused, so it is not passed on.
bool RadarVideoView::HandleKey(QKeyEvent* event) {
    const double step = (event->modifiers() & Qt::ShiftModifier) ? kJogShiftDeg : kJogDeg;
    switch (event->key()) {
    case Qt::Key_F8:
        radar.AutoFocusFromPane();
        return true;
    // Left is the positive step, the same sign OffsetForClick gives a spot left of centre.
    case Qt::Key_Left:
        Jog(step, 0);
        return true;
    case Qt::Key_Right:
        Jog(-step, 0);
        return true;
    case Qt::Key_Up:
        Jog(0, step);
        return true;
    case Qt::Key_Down:
        Jog(0, -step);
        return true;
    default:
        return false;
    }
}

void RadarVideoView::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event))
        QWidget::keyPressEvent(event);
}

void RadarVideoView::mousePressEvent(QMouseEvent* event) {
    // Any mouse button, even over the black bars, takes the focus, so the arrow keys work
    // afterwards.
    setFocus();
    double dAz = 0, dEl = 0;
    if (event->button() != Qt::LeftButton || !OffsetForClick(event->position(), dAz, dEl))
        return;
    QString why;
    if (radar.AimAtFrameOffset(dAz, dEl, why))
        ShowNotice(QString());
    else
        ShowNotice(QStringLiteral("Click not taken: %1").arg(why));
}

bool RadarVideoView::eventFilter(QObject* watched, QEvent* event) {
    // A key used here is kept from the pane, while a resize goes on to it after the view has taken
    // the new size.
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
