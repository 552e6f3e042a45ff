#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

QImage DrawEmblem(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(size / 2.0, size / 2.0, size / 2.0);
    glow.setColorAt(0, QColor(40, 70, 110));
    glow.setColorAt(1, QColor(12, 24, 44));
    p.setBrush(glow);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    // A tool surface with a laid-up part and the beam sweeping across it.
    p.setPen(QPen(QColor(170, 180, 190), size / 40.0));
    p.drawArc(QRectF(size * 0.15, size * 0.45, size * 0.7, size * 0.5), 20 * 16, 140 * 16);
    p.setPen(QPen(QColor(220, 160, 60), size / 30.0));
    p.drawArc(QRectF(size * 0.17, size * 0.40, size * 0.66, size * 0.5), 25 * 16, 130 * 16);
    p.setPen(QPen(QColor(255, 60, 60), size / 90.0));
    const QPointF source(size * 0.5, size * 0.18);
    for (double x : {0.3, 0.42, 0.58, 0.7})
        p.drawLine(source, QPointF(size * x, size * 0.47));
    p.setBrush(QColor(230, 230, 235));
    p.setPen(Qt::NoPen);
    p.drawEllipse(source, size * 0.05, size * 0.05);
    return image;
}

QImage DrawBanner(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, QColor(12, 24, 44));
    g.setColorAt(1, QColor(40, 70, 110));
    p.fillRect(image.rect(), g);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(height * 45 / 100);
    p.setFont(font);
    p.setPen(QColor(235, 240, 245));
    p.drawText(image.rect().adjusted(0, 0, 0, -height / 4), Qt::AlignCenter, QStringLiteral("QUELT"));
    font.setBold(false);
    font.setPixelSize(height / 5);
    p.setFont(font);
    p.setPen(QColor(220, 160, 60));
    p.drawText(image.rect().adjusted(0, height / 2, 0, 0), Qt::AlignCenter,
               QStringLiteral("Laser Radar Thickness Measurement"));
    return image;
}

JobEntryArtwork DrawJobEntryArtwork() {
    JobEntryArtwork art;
    art.banner = DrawBanner(JobEntryArtwork::kBannerWidth, JobEntryArtwork::kBannerHeight);
    art.emblem = DrawEmblem(JobEntryArtwork::kEmblemSize);
    art.icon = DrawEmblem(JobEntryArtwork::kIconSize);
    return art;
}

QIcon StationIcon(const QImage& emblem) {
    return QIcon(QPixmap::fromImage(emblem));
}
