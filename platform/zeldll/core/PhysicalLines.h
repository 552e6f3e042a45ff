#pragma once
// Where a text's physical lines are, for the line readers of the text files.

#include <QtGlobal>

// The next physical line of `text` from `at`: its start and length without the line end (LF, and
// a CR just before it or ending the text); `at` moves past it. False at the end.
template <class View, class Char>
bool NextPhysicalLine(View text, Char lf, Char cr, qsizetype& at, qsizetype& start, qsizetype& length) {
    if (at >= text.size())
        return false;
    const qsizetype lineFeed = text.indexOf(lf, at);
    qsizetype end = lineFeed < 0 ? text.size() : lineFeed;
    if (end > at && text[end - 1] == cr)
        --end;
    start = at;
    length = end - at;
    at = lineFeed < 0 ? text.size() : lineFeed + 1;
    return true;
}

// The characters of the bytes that follow a file's first lines when those were plain ASCII: the
// whole file has no byte-order mark then, and is UTF-8 exactly when these bytes are, so they read
// as DecodeText reads the whole file (UTF-8, a U+FEFF at their start kept as a character, else
// code page 1252).
QString DecodeContinuedText(QByteArrayView bytes);
