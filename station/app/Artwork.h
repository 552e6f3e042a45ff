#pragma once
// The station's pictures, drawn at run time: the emblem, the banner and the window icon.

#include <QIcon>
#include <QPixmap>

QPixmap DrawEmblem(int size);
QPixmap DrawBanner(int width, int height);
QIcon StationIcon();
