#include "StartupWarmUp.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace {
// The style paints group boxes and other frames from PNG images, and a read of a PNG first asks
// every image plugin whether it reads that format, loading each: a first read here loads them.
void LoadImagePlugins() {
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    QImageWriter(&out, "png").write(dot);
    QBuffer in(&png);
    QImageReader(&in, "png").read();
}
} // namespace

StartupWarmUp::StartupWarmUp() : artwork(drawn.get_future()) {
    worker = std::thread([this] {
        try {
            drawn.set_value(DrawJobEntryArtwork());
        } catch (...) {
            drawn.set_exception(std::current_exception()); // met where the window takes the pictures
        }
        LoadImagePlugins();
    });
}

StartupWarmUp::~StartupWarmUp() {
    worker.join();
}

JobEntryArtwork StartupWarmUp::TakeArtwork() {
    return artwork.get();
}
