#pragma once
// Copying an owning list of points: each copy keeps its source's own class.

#include "zel/ZelObArray.h"

template <class Point> void CopyPoints(const ZELObArray<Point>& from, ZELObArray<Point>& to) {
    if (&from == &to)
        return;
    to.DeleteAll();
    for (const Point* source : from) {
        Point* copy = source->CreateSameClass();
        copy->copyFrom(*source);
        to.Add(copy);
    }
}
