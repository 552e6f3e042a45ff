/*
 * Measures whether the texts of live widgets have room to show and returns each shortfall as one
 * line of text. Problems() picks a check by widget type; the checks share one convention, in which
 * an empty string means the text fits, and append what they find to the caller's list.
 * WindowProblems() runs the same checks over a window's visible descendants and adds the window
 * title. TextFitWatch drives both from application events and drops repeats by comparing the
 * finished lines, so the wording of a line is also its identity.
 */
#include "TextFit.h"

#include "zel/ZelWindows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTreeView>
#include <cmath>

namespace {

// A side long enough to leave the text unbounded, so that the measured size comes from the text
// and not from the rectangle handed to Qt.
constexpr int kLots = 100000;

// Names a widget as [window title] Class 'objectName', for example [Setup] QLabel 'hint'. A window
// without a title goes by its class name, and a widget without an object name loses the quoted
// part.
QString Where(const QWidget& widget) {
    const QWidget* window = widget.window();
    const QString title = window->windowTitle().isEmpty()
                              ? QString::fromLatin1(window->metaObject()->className())
                              : window->windowTitle();
    const QString name =
        widget.objectName().isEmpty() ? QString() : QStringLiteral(" '%1'").arg(widget.objectName());
    // The three values go in with one arg() call, so a percent sign and digit inside a window
    // title are not taken for a placeholder.
    return QStringLiteral("[%1] %2%3")
        .arg(title, QString::fromLatin1(widget.metaObject()->className()), name);
}

QString Problem(const QWidget& widget, const QString& text, const QString& what) {
    return QStringLiteral("%1 \"%2\": %3").arg(Where(widget), text, what);
}

// The size `text` takes in `room`: wrapped at word boundaries when `wrap`, else line by line.
QSize TextSize(const QFontMetrics& fm, const QString& text, int roomWidth, bool wrap) {
    // A collapsed room can be zero or negative in width; the floor of 1 keeps the rectangle valid.
    // A single word longer than the room still comes back wider than it, which is how Fits()
    // notices words that cannot wrap.
    if (wrap)
        return fm.boundingRect(QRect(0, 0, std::max(roomWidth, 1), kLots), Qt::TextWordWrap, text).size();
    // Without flags Qt keeps the line breaks in the text, so the height grows with each line, and
    // an ampersand counts as an ordinary character.
    const QRect bounds = fm.boundingRect(QRect(0, 0, kLots, kLots), 0, text);
    return QSize(bounds.width(), bounds.height());
}

// Returns an empty string when the text fits. Width is tested first, so a text of 120x15 px in a
// room of 100x12 reports only "needs 120 px wide, has 100".
QString Fits(const QFontMetrics& fm, const QString& text, const QRect& room, bool wrap) {
    const QSize size = TextSize(fm, text, room.width(), wrap);
    if (size.width() > room.width())
        return QStringLiteral("needs %1 px wide, has %2").arg(size.width()).arg(room.width());
    if (size.height() > room.height())
        return QStringLiteral("needs %1 px high, has %2").arg(size.height()).arg(room.height());
    return {};
}

// Whether the rectangle (in the widget's coordinates) lies inside the widget's parent, which
// would otherwise cut it off.
QString InsideParent(const QWidget& widget, const QRect& rect) {
    const QWidget* parent = widget.parentWidget();
    // A top-level window is not clipped by a parent, even when it has one as its owner.
    if (!parent || widget.isWindow())
        return {};
    const QRect inParent(widget.mapToParent(rect.topLeft()), rect.size());
    if (parent->rect().contains(inParent))
        return {};
    return QStringLiteral("reaches out of its parent (%1 of %2)")
        .arg(QStringLiteral("%1,%2 %3x%4")
                 .arg(inParent.x())
                 .arg(inParent.y())
                 .arg(inParent.width())
                 .arg(inParent.height()),
             QStringLiteral("%1x%2").arg(parent->width()).arg(parent->height()));
}

QRect LabelTextRoom(const QLabel& label) {
    // As QLabel lays out its text: the contents less the margin, and a framed label indents by
    // half an x on its aligned side.
    QRect room =
        label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    // An unframed label keeps its negative indent here, which the tests for indent > 0 below treat
    // as no indent.
    const int indent = label.indent() < 0 && label.frameWidth() > 0
                           ? label.fontMetrics().horizontalAdvance(u'x') / 2
                           : label.indent();
    // Resolves the alignment to the side seen on screen: in a right-to-left layout a left-aligned
    // label is drawn at the right, and the indent must come off there. Centred text matches
    // neither test and keeps the full width.
    const Qt::Alignment align = QStyle::visualAlignment(label.layoutDirection(), label.alignment());
    if (indent > 0 && (align & Qt::AlignLeft))
        room.setLeft(room.left() + indent);
    if (indent > 0 && (align & Qt::AlignRight))
        room.setRight(room.right() - indent);
    return room;
}

void CheckLabel(const QLabel& label, QStringList& out) {
    const QString text = label.text();
    if (text.isEmpty() || !label.pixmap().isNull())
        return;
    // The text rectangle is used twice: for the size of the text and, once that passes, for
    // whether the parent cuts the rectangle off.
    const QRect room = LabelTextRoom(label);
    QString problem = Fits(label.fontMetrics(), text, room, label.wordWrap());
    // For a label that is currently elided the verdict of Fits() is replaced, since the full text
    // is expected not to fit.
    if (const auto* eliding = qobject_cast<const ElidingLabel*>(&label); eliding && eliding->Elided()) {
        // Elided on screen: fine only while the tooltip gives the whole text.
        problem = eliding->ToolTipText() == text ? QString()
                                                 : QStringLiteral("elided without the whole text as tooltip");
        // Eliding shortens the width only, so the height is still checked. The last line needs no
        // leading below it: 3 lines at a spacing of 17 px with 2 px of leading need 51 - 2 = 49
        // px. Too little height takes the place of a tooltip problem.
        const int lines = text.count(u'\n') + 1;
        if (lines * label.fontMetrics().lineSpacing() > room.height() + label.fontMetrics().leading())
            problem = QStringLiteral("%1 lines do not fit %2 px").arg(lines).arg(room.height());
    }
    if (problem.isEmpty())
        problem = InsideParent(label, room);
    if (!problem.isEmpty())
        out << Problem(label, text, problem);
}

void CheckButton(const QAbstractButton& button, QStringList& out) {
    QString text = button.text();
    // Drops the mnemonic markers, which take no width, and leaves one ampersand of each doubled
    // pair: "Save && &Close" is measured as "Save & Close".
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    if (text.isEmpty())
        return;
    QString problem;
    if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
        // The style computes the contents rectangle from this option, so it must describe the
        // button as drawn, including the default state, for which a style may reserve extra space.
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        const QRect room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        // Other buttons, such as check boxes, are compared with their size hint, which also covers
        // the indicator beside the text. Either dimension falling short is enough.
        problem = Fits(button.fontMetrics(), text, room, false);
    } else if (button.sizeHint().width() > button.width() || button.sizeHint().height() > button.height()) {
        problem = QStringLiteral("needs %1x%2 px, has %3x%4")
                      .arg(button.sizeHint().width())
                      .arg(button.sizeHint().height())
                      .arg(button.width())
                      .arg(button.height());
    }
    if (problem.isEmpty())
        problem = InsideParent(button, button.rect());
    if (!problem.isEmpty())
        out << Problem(button, text, problem);
}

void CheckGroupBox(const QGroupBox& box, QStringList& out) {
    if (box.title().isEmpty())
        return;
    // The title starts a little in from the frame's corner and must end inside it.
    const int needed =
        box.fontMetrics().horizontalAdvance(box.title()) + 2 * box.fontMetrics().horizontalAdvance(u'x');
    // With a title of 90 px and an x of 6 px, 102 px are needed, so a box 100 px wide is reported.
    // The parent is consulted only when the title fits.
    QString problem = needed > box.width()
                          ? QStringLiteral("needs %1 px, has %2").arg(needed).arg(box.width())
                          : InsideParent(box, box.rect());
    if (!problem.isEmpty())
        out << Problem(box, box.title(), problem);
}

void CheckHeader(const QHeaderView& header, QStringList& out) {
    if (header.orientation() != Qt::Horizontal || !header.model())
        return;
    for (int i = 0; i < header.count(); ++i) {
        // A section that takes no space shows no caption, so there is nothing to measure.
        if (header.isSectionHidden(i) || header.sectionSize(i) == 0)
            continue;
        QStyleOptionHeader option;
        option.initFrom(&header);
        option.rect = QRect(0, 0, header.sectionSize(i), header.height());
        option.text = header.model()->headerData(i, Qt::Horizontal).toString();
        // The wrap flag travels in the model's alignment value. A model that gives no alignment
        // yields 0, and its caption is measured unwrapped.
        const int align = header.model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        const QRect room = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
        const QString problem = Fits(header.fontMetrics(), option.text, room, align & Qt::TextWordWrap);
        if (!problem.isEmpty())
            out << Problem(header, option.text, QStringLiteral("caption %1").arg(problem));
    }
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
// weights add up to 1, so black gives 0 and white gives 1.
double Luminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// Independent of the order of the colours. Equal colours give 1, and black on white gives 1.05 /
// 0.05 = 21, the largest value.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void CheckItemView(const QAbstractItemView& view, bool allRows, QStringList& out) {
    const QAbstractItemModel* model = view.model();
    if (!model)
        return;
    // A view in an inactive window is judged by its active colours; only the disabled state
    // selects another group.
    const QPalette::ColorGroup group = view.isEnabled() ? QPalette::Active : QPalette::Disabled;
    // The cells' text on their background, and the captions' on the header's.
    const struct {
        QPalette::ColorRole text, background;
        const char* what;
    } pairs[] = {{QPalette::Text, QPalette::Base, "text"},
                 {QPalette::ButtonText, QPalette::Button, "caption"}};
    for (const auto& pair : pairs) {
        const double contrast =
            Contrast(view.palette().color(group, pair.text), view.palette().color(group, pair.background));
        // The unrounded ratio decides, so 4.46 is reported although it prints as 4.5.
        if (contrast < 4.5)
            out << Problem(view, QString(),
                           QStringLiteral("%1 of contrast %2 against its background%3")
                               .arg(QString::fromLatin1(pair.what))
                               .arg(contrast, 0, 'f', 1)
                               .arg(view.isEnabled() ? QString() : QStringLiteral(" while disabled")));
    }
    const auto* list = qobject_cast<const FancyList*>(&view);
    const auto* modelList = qobject_cast<const FancyModelList*>(&view);
    const int grid = (list && list->GridLines()) || (modelList && modelList->GridLines()) ? 1 : 0;
    // Qt's common style insets item text by this amount on both sides. With a margin of 3 and a
    // grid line, a cell of 100x20 px leaves 93x19 for the text.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const QRect shown = view.viewport()->rect();
    // Walks the rows directly under the root; children of tree items are not visited.
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QRect cell = view.visualRect(index);
            // visualRect() is in viewport coordinates, so a row scrolled out of view misses
            // `shown` and counts only with allRows. Hidden cells have an empty rectangle.
            if (cell.isEmpty() || (!allRows && !cell.intersects(shown)))
                continue;
            const QString text = index.data(Qt::DisplayRole).toString();
            // A cell may be cut off when its tooltip repeats the whole text.
            if (text.isEmpty() || index.data(Qt::ToolTipRole).toString() == text)
                continue;
            const QRect room = cell.adjusted(margin, 0, -margin - grid, -grid);
            const QString problem = Fits(view.fontMetrics(), text, room, list && list->WrapsColumn(column));
            if (!problem.isEmpty())
                out << Problem(view, text, QStringLiteral("column %1 %2").arg(column).arg(problem));
        }
    }
}

} // namespace

QStringList TextFit::Problems(const QWidget& widget, bool allRows) {
    QStringList out;
    if (!widget.isVisible())
        return out;
    // QHeaderView derives from QAbstractItemView, so it must be tested before the general view, or
    // captions would be checked as cells. A list's header is a widget of its own and is measured
    // by its own call.
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        CheckLabel(*label, out);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        CheckButton(*button, out);
    else if (const auto* box = qobject_cast<const QGroupBox*>(&widget))
        CheckGroupBox(*box, out);
    else if (const auto* header = qobject_cast<const QHeaderView*>(&widget))
        CheckHeader(*header, out);
    else if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget))
        CheckItemView(*view, allRows, out);
    return out;
}

QStringList TextFit::WindowProblems(const QWidget& window) {
    QStringList out;
    if (!window.isVisible())
        return out;
    if (window.isWindow() && !window.windowTitle().isEmpty() && WindowWidthForTitle(window) > window.width())
        out << Problem(window, window.windowTitle(),
                       QStringLiteral("title needs a window %1 px wide, has %2")
                           .arg(WindowWidthForTitle(window))
                           .arg(window.width()));
    // The search is recursive and leaves out `window` itself.
    for (const QWidget* child : window.findChildren<QWidget*>())
        if (child->isVisible())
            out << Problems(*child, true);
    return out;
}

// Needs an existing QApplication, which must also outlive the watch, because the destructor uses
// it again.
TextFitWatch::TextFitWatch(std::function<void(const QWidget&)> onPaint) : onPaint(std::move(onPaint)) {
    qApp->installEventFilter(this);
}

TextFitWatch::~TextFitWatch() {
    // Taken off here, while the members that eventFilter() uses still exist.
    qApp->removeEventFilter(this);
}

// `seen` answers the lookup, and `found` keeps the order of first appearance. The sizes are part
// of the line, so the same text short of room at two widths is kept twice.
void TextFitWatch::Add(const QStringList& problems) {
    for (const QString& problem : problems)
        if (!seen.contains(problem)) {
            seen.insert(problem);
            found << problem;
        }
}

// Runs before the widget handles the event and returns false on each path, so watching does not
// keep an event from its receiver.
bool TextFitWatch::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint) {
        if (onPaint)
            onPaint(*widget);
        // A list paints its cells on its viewport.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget->parentWidget());
            view && view->viewport() == widget)
            Add(TextFit::Problems(*view));
        else
            Add(TextFit::Problems(*widget));
    } else if (event->type() == QEvent::Show && widget->isWindow()) {
        // Unlike painting, which covers the rows in view, this measures every row of the window's
        // lists.
        Add(TextFit::WindowProblems(*widget));
    }
    return false;
}
