#pragma once
// The station's pictures, drawn at run time: the emblem, the banner and the window icon. They are
// drawn into images, which any thread may paint, so that the start-up can draw them on a worker
// while the job entry window is built.

#include <QIcon>
#include <QImage>

QImage DrawEmblem(int size);
QImage DrawBanner(int width, int height);

// The job entry window's pictures, at the sizes it shows them.
struct JobEntryArtwork {
    static constexpr int kEmblemSize = 280;
    static constexpr int kBannerWidth = 300, kBannerHeight = 74;
    static constexpr int kIconSize = 64;
    QImage emblem, banner, icon;
};
JobEntryArtwork DrawJobEntryArtwork();

// The window icon (the emblem at kIconSize). Only on the program's main thread, as every QIcon.
QIcon StationIcon(const QImage& emblem);
