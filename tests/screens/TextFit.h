#pragma once
// Whether the texts of the station's windows show whole, measured as Qt lays them out with the
// application's font and style: a label's text within its contents (less margin and indent), a
// button's caption within its contents, a group box's title within the box, a header's captions
// within their sections (wrapped where the header wraps), a list cell's text within its cell (less
// the style's text margins and a grid line; wrapped in a wrapping column), a row no lower than a
// line of text, a top-level window wide enough for its title, and a list's text in contrast with
// its background in the state the list is in. A text shown elided passes only when its tooltip
// holds the whole of it. Each problem is one line naming the window, the widget and the text.

#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>

class QWidget;

namespace TextFit {
// The problems of one widget as it is now; for a list, of its header and of the rows in view
// (`allRows`: of every row).
QStringList Problems(const QWidget& widget, bool allRows = false);
// The problems of every visible widget of `window` (every row of its lists) and of its title.
QStringList WindowProblems(const QWidget& window);
} // namespace TextFit

// Watches the whole application while it lives: every label, button, group box, header and list
// as it is painted and every window as it shows, keeping each distinct problem once.
class TextFitWatch : public QObject {
public:
    // `onPaint` (may be empty) sees every widget measured as it is painted.
    explicit TextFitWatch(std::function<void(const QWidget& painted)> onPaint = {});
    ~TextFitWatch() override;
    void Add(const QStringList& found);
    QStringList Found() const { return found; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QWidget&)> onPaint;
    QStringList found;
    QSet<QString> seen;
};
