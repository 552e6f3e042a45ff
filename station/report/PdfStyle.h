#pragma once
// What every PDF the station writes shares: its font and its page. The font is used without
// shaping: a ligature ("fl" in "floor") is one glyph that a reader extracts or searches as a
// character of its own, so the PDF's text would not say what it shows.

#include <QFont>
#include <QString>

class QPdfWriter;

QFont PdfFont(double pointSize, bool bold = false);

// Letter, portrait, `margin` points on every side, 72 dots an inch (a unit is a point), the title
// and the station as creator.
void SetUpPdfPage(QPdfWriter& writer, const QString& title, double margin);
