#include "ZelWindows.h"

#include <QFontDatabase>
#include <QPalette>

NewColorStatic::NewColorStatic(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void NewColorStatic::SetBkColor(const QColor& color) {
    background = color;
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void NewColorStatic::SetDefaultBkColor() {
    background = QColor();
    setAutoFillBackground(false);
    setPalette(QPalette());
}

MultiLineEdit::MultiLineEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void MultiLineEdit::SetStyles() {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void MultiLineEdit::SetText(const QStringList& lines) { setPlainText(lines.join(u'\n')); }

void MultiLineEdit::GetText(QStringList& lines) const {
    lines = toPlainText().split(u'\n');
    // A trailing line end adds no element.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
}
