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

// Keeps what `draw` gives, or what it throws for the one who takes it.
template <class T, class Draw> void Keep(std::promise<T>& promise, Draw draw) {
    try {
        promise.set_value(draw());
    } catch (...) {
        promise.set_exception(std::current_exception());
    }
}
} // namespace

StartupWarmUp::StartupWarmUp() : banner(bannerDrawn.get_future()), emblems(emblemsDrawn.get_future()) {
    fonts = std::thread([this] {
        Keep(bannerDrawn,
             [] { return DrawBanner(JobEntryArtwork::kBannerWidth, JobEntryArtwork::kBannerHeight); });
        // Only now: libraries loaded while the font configuration is first read slow that read
        // down, and the window's texts wait for it.
        LoadImagePlugins();
    });
    pictures = std::thread([this] {
        Keep(emblemsDrawn, [] {
            return Emblems{DrawEmblem(JobEntryArtwork::kEmblemSize), DrawEmblem(JobEntryArtwork::kIconSize)};
        });
    });
}

StartupWarmUp::~StartupWarmUp() {
    fonts.join();
    pictures.join();
}

JobEntryArtwork StartupWarmUp::TakeArtwork() {
    JobEntryArtwork art;
    art.banner = banner.get();
    Emblems drawn = emblems.get();
    art.emblem = std::move(drawn.emblem);
    art.icon = std::move(drawn.icon);
    return art;
}
