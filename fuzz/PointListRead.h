#pragma once
// The point lists' readers: a readable file always loads, and every row counted as kept is a point.

#include "FuzzSupport.h"

template <class List>
void RequirePointListRead(List& list, bool (List::*load)(const QString&, typename List::ReadCounts*),
                          const uint8_t* data, size_t size) {
    typename List::ReadCounts counts;
    FuzzRequire((list.*load)(FuzzInputFile(data, size), &counts), "a readable file loads");
    FuzzRequire(counts.kept == list.GetSize(), "every kept row is a point");
}
