/*
 * Provides small text widgets. ElidingLabel leaves painting to QLabel while its text fits and
 * otherwise draws shortened lines itself, with the full text as tooltip; NewColorStatic adds a
 * frame and a changeable background. MultiLineEdit exchanges its text as a list of lines.
 */
#include "ZelWindows.h"

#include <QFontDatabase>
#include <QHelpEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QToolTip>

ElidingLabel::ElidingLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), elideMode(mode) {}

void ElidingLabel::SetElideMode(Qt::TextElideMode mode) {
    elideMode = mode;
    update();
}

QRect ElidingLabel::TextRect() const {
    // As QLabel lays out plain text: a framed label indents by half an x on its aligned side.
    QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // A negative indent() without a frame stays negative and so moves no edge.
    const int indentation =
        indent() < 0 && frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 : indent();
    // Left and right swap in a right-to-left layout, so this must come before the side is tested.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (indentation > 0 && (align & Qt::AlignLeft))
        rect.setLeft(rect.left() + indentation);
    if (indentation > 0 && (align & Qt::AlignRight))
        rect.setRight(rect.right() - indentation);
    return rect;
}

bool ElidingLabel::Elided() const {
    const int width = TextRect().width();
    // Lines are measured singly, and one that is too wide is enough. A line exactly as wide as the
    // room still fits.
    for (const QString& line : text().split(u'\n'))
        if (fontMetrics().horizontalAdvance(line) > width)
            return true;
    return false;
}

QString ElidingLabel::ToolTipText() const {
    return Elided() ? text() : toolTip();
}

QSize ElidingLabel::minimumSizeHint() const {
    QSize size = QLabel::minimumSizeHint();
    // Caps the minimum at eight x widths, so a layout may make the label narrower than its text.
    size.setWidth(std::min(size.width(), fontMetrics().horizontalAdvance(QStringLiteral("xxxxxxxx"))));
    return size;
}

void ElidingLabel::paintEvent(QPaintEvent* event) {
    if (!Elided())
        return QLabel::paintEvent(event);
    // Draws just the frame. QLabel's own painting would put the full text under the shortened one.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect rect = TextRect();
    QStringList lines = text().split(u'\n');
    for (QString& line : lines)
        line = fontMetrics().elidedText(line, elideMode, rect.width());
    style()->drawItemText(&painter, rect, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), lines.join(u'\n'), foregroundRole());
}

bool ElidingLabel::event(QEvent* event) {
    // While the text is cut, it takes precedence over a tooltip set by the owner.
    if (event->type() == QEvent::ToolTip && Elided()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

NewColorStatic::NewColorStatic(QWidget* parent) : ElidingLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void NewColorStatic::SetBkColor(const QColor& color) {
    background = color;
    // Without this the background colour in the palette would not be painted.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void NewColorStatic::SetDefaultBkColor() {
    background = QColor();
    setAutoFillBackground(false);
    // An empty palette lets the inherited colours apply again.
    setPalette(QPalette());
}

MultiLineEdit::MultiLineEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void MultiLineEdit::SetStyles() {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void MultiLineEdit::SetText(const QStringList& lines) {
    setPlainText(lines.join(u'\n'));
}

void MultiLineEdit::GetText(QStringList& lines) const {
    lines = toPlainText().split(u'\n');
    // A trailing line end adds no element.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
}
