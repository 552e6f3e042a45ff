#pragma once
// Window helpers of the utility library (zeldll_ui): list with paint-time row colours (and its
// look over a model the owner keeps), coloured status text, multi-line edit, modeless window
// tracking, remembered window rectangles, the modal runner through which every modal dialog and
// message box goes, and field data exchange.

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QTreeWidget>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLineEdit;

// Makes every ZELProgress show a window; programs with widgets call it once at start-up.
void InstallProgressWindows();
// Progress windows block every other window by default. A program whose own window must stay
// usable during the work (a STOP! button beside a measuring loop) turns that off; its windows then
// disable their own inputs while they work.
void SetProgressWindowsModal(bool modal);
// The width a top-level window needs for its title to show whole in its title bar.
int WindowWidthForTitle(const QWidget& window);

class FancyCellWidths; // how wide a list's cells are, measured cheaply

// A list view whose row colours are asked for when each row is painted, so colours follow the
// data after every refill. Every text it holds stays whole on screen: a column is never narrower
// than its caption's longest word or the text of any of its cells, a caption wider than its column
// wraps onto more header lines, and rows leave room below the descenders for the grid line. A
// wrapping column instead takes the room the other columns leave and wraps its cells onto taller
// rows. Read-only text keeps its contrast while the list is disabled. Filling it costs the same
// per row however many it holds: a cell of plain text is measured from its characters' widths, not
// laid out.
class FancyList : public QTreeWidget {
    Q_OBJECT
public:
    // Returns true to paint `row` with the given colours.
    using RowColorCallback = std::function<bool(int row, QColor& text, QColor& background)>;

    explicit FancyList(QWidget* parent = nullptr);
    ~FancyList() override;
    void SetRowColorCallback(RowColorCallback callback) { rowColor = std::move(callback); }
    // Grid lines between rows and columns (off by default), drawn in kGridColor.
    static constexpr QColor kGridColor = QColor(0xd0, 0xd0, 0xd0);
    void SetGridLines(bool on) {
        gridLines = on;
        viewport()->update();
    }
    bool GridLines() const { return gridLines; }
    bool RowColors(int row, QColor& text, QColor& background) const;

    // Columns: caption, alignment (0 left, 1 right, 2 centred), the least width in pixels (the
    // column grows to fit its texts). A cell takes its column's alignment unless its item has one.
    void AddColumn(const QString& caption, int format, int width);
    Qt::Alignment ColumnAlignment(int column) const {
        return alignments.value(column, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Cells of `column` wrap at word boundaries onto taller rows instead of widening the column.
    void SetWrappingColumn(int column);
    bool WrapsColumn(int column) const { return column >= 0 && column == wrappingColumn; }
    void DeleteAllColumns();
    int AddRow(const QStringList& cells); // its row, the last
    // The rows at once, the first at row `GetItemCount()`, each with `data` (Qt::UserRole of its
    // first column) from its index in `rows` onwards by one: the list measures them in one pass,
    // where a row at a time costs it a pass over the list for every row.
    void AddRows(const QList<QStringList>& rows, int firstData);
    void DeleteAllItems() { clear(); }
    int GetItemCount() const { return topLevelItemCount(); }
    QString GetItemText(int row, int column) const;
    void SetRedraw(bool on) { setUpdatesEnabled(on); }
    int GetSelectedRow() const; // -1 when none
    void SelectRow(int row);    // -1 clears the selection
    void EnsureVisible(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class TextRow; // the rows AddRow and AddRows make
    void FitRows(int first, int last);
    void FitColumnsToCaptions();
    void Widen(int column, int width);
    void FitWrappingColumn();

    RowColorCallback rowColor;
    bool gridLines = false;
    QList<int> leastWidths;          // per column, as AddColumn gave them
    QList<Qt::Alignment> alignments; // per column, as AddColumn gave them
    int wrappingColumn = -1;
    std::unique_ptr<FancyCellWidths> cellWidths;
};

// FancyList's look over a model its owner keeps, for a list too long to copy into items (a log of
// 100,000 rows): the same grid lines, captions, row height and columns that widen to every text
// the model holds, with rows that cost no memory of their own. Its columns and captions are the
// model's (with their alignment from the model's header data); the rows are one line each.
class FancyModelList : public QTableView {
    Q_OBJECT
public:
    explicit FancyModelList(QWidget* parent = nullptr);
    ~FancyModelList() override;
    void SetGridLines(bool on) {
        gridLines = on;
        viewport()->update();
    }
    bool GridLines() const { return gridLines; }
    // Shows `rows` (not owned; it must outlive the list or be replaced first) with each column at
    // least as wide as `leastWidths` gives (pixels).
    void SetModel(QAbstractItemModel* rows, const QList<int>& leastWidths);
    int GetItemCount() const;
    QString GetItemText(int row, int column) const;
    int GetSelectedRow() const; // -1 when none
    // Scrolls `row` into view, keeping the columns where they are.
    void EnsureVisible(int row);

protected:
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    void FitRows(int first, int last);
    void FitColumnsToCaptions();
    void FitRowHeight();
    void ShowTopRowWhole();

    bool gridLines = false;
    QList<int> leastWidths;
    QList<QMetaObject::Connection> modelConnections;
    std::unique_ptr<FancyCellWidths> cellWidths;
};

// A text that shows as much of itself as fits: a line wider than the label is elided (at the end
// unless told otherwise) and the text is then shown whole in the label's tooltip. The label never
// asks a layout for more than a little room, so a long path cannot widen its window.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);
    void SetElideMode(Qt::TextElideMode mode);
    // The room the text has (the label's contents less its margin and indent).
    QRect TextRect() const;
    // The text does not fit, so it shows elided and whole in the tooltip.
    bool Elided() const;
    // What the tooltip shows: the whole text while elided, else the tooltip set, if any.
    QString ToolTipText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    Qt::TextElideMode elideMode;
};

// A text whose background colour can be set and reset; elided with its tooltip when too long.
class NewColorStatic : public ElidingLabel {
    Q_OBJECT
public:
    explicit NewColorStatic(QWidget* parent = nullptr);
    void SetBkColor(const QColor& color);
    void SetDefaultBkColor();
    QColor BkColor() const { return background; } // invalid when default
private:
    QColor background;
};

// A multi-line edit exchanging its text as one element per line.
class MultiLineEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineEdit(QWidget* parent = nullptr);
    void SetStyles(); // no wrapping, fixed-pitch font, both scroll bars as needed
    void SetText(const QStringList& lines);
    void GetText(QStringList& lines) const;
};

// Keeps at most one modeless window per kind; a destroyed window is forgotten by itself.
class ModelessDialogTracker {
public:
    QWidget* Find(const QString& kind) const;
    void Track(const QString& kind, QWidget* window);
    void CloseAll();

private:
    std::map<QString, QPointer<QWidget>> windows;
};

// Base for modeless dialogs: the window deletes itself when closed.
class ModelessDialogHelper {
public:
    explicit ModelessDialogHelper(QWidget* self);
};

// Remembers a window's rectangle in the profile (QSettings "Corvane", section "windows", the given
// key): restored on first show, saved when the window closes or hides.
class PersistentWnd : public QObject {
    Q_OBJECT
public:
    PersistentWnd(QWidget* window, const QString& key);
    static void Save(QWidget* window, const QString& key);
    static bool Restore(QWidget* window, const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString key;
    bool restored = false;
};

// A file-open choice as the class library's file dialog takes it.
struct FileOpenChoice {
    QString title;
    QString initialName;   // in the name field when the dialog opens ("*.csv")
    QString defaultSuffix; // added to a typed name that has no extension ("csv")
    QString filter;        // "CSV File (*.csv);;All Files (*)"
};

// Every modal dialog and message box goes through the installed runner. The default runs them
// for real; tests install a scripted one.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // QDialog::Accepted or QDialog::Rejected. A dialog with a parent is modal to its parent's
    // windows only (unless it chose its modality); one without blocks every window.
    virtual int RunModal(QDialog& dialog);
    virtual QMessageBox::StandardButton MessageBox(const QString& text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::Icon icon = QMessageBox::Information,
                                                   const QString& title = QString());
    // The existing file chosen; empty when cancelled.
    virtual QString GetOpenFileName(QWidget* parent, const FileOpenChoice& choice);

    static ModalRunner& Instance();
    // Installs `runner` (not owned); null restores the default.
    static void Install(ModalRunner* runner);
};

// A runner for tests: dialogs and message boxes are answered from queues in order; every message
// text is recorded. With an empty queue a dialog is rejected and a message box gets its first
// offered button among Ok, Yes, Cancel, No.
class ScriptedModalRunner : public ModalRunner {
public:
    using DialogScript = std::function<int(QDialog&)>;
    ScriptedModalRunner() { Install(this); }
    ~ScriptedModalRunner() override { Install(nullptr); }

    void QueueDialog(DialogScript script) { dialogs.push_back(std::move(script)); }
    void QueueAnswer(QMessageBox::StandardButton answer) { answers.push_back(answer); }
    void QueueFileName(const QString& path) { fileNames.push_back(path); }

    int RunModal(QDialog& dialog) override;
    QMessageBox::StandardButton MessageBox(const QString& text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::Icon icon, const QString& title) override;
    QString GetOpenFileName(QWidget* parent, const FileOpenChoice& choice) override;

    QStringList messages;              // every message box text, in order
    QStringList dialogTitles;          // every dialog run, by window title
    QList<FileOpenChoice> fileChoices; // every file choice offered, in order
    int pendingDialogs() const { return static_cast<int>(dialogs.size()); }

private:
    std::deque<DialogScript> dialogs;
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QString> fileNames;
};

// Field data exchange: moves a value between a member and its edit. Reading (`saveAndValidate`)
// checks the text; a bad value shows the class library's message through the modal runner
// ("Please enter a number.", "Please enter an integer between 1 and 65535.", ...), puts the focus
// on the edit and marks the exchange failed; later exchanges of the same pass then do nothing.
// "nan" and "inf" are bad numbers.
class DataExchange {
public:
    explicit DataExchange(bool saveAndValidate) : saveAndValidate(saveAndValidate) {}
    bool saveAndValidate;
    bool Failed() const { return failed; }
    void Fail() { failed = true; }

private:
    bool failed = false;
};

namespace ZELDDXFunctions {
bool DDX_TextZEL(DataExchange& dx, QLineEdit* edit, QString& value);
bool DDX_TextZEL(DataExchange& dx, QLineEdit* edit, double& value, std::optional<double> min = std::nullopt,
                 std::optional<double> max = std::nullopt);
bool DDX_TextZEL(DataExchange& dx, QLineEdit* edit, int& value, std::optional<int> min = std::nullopt,
                 std::optional<int> max = std::nullopt);
bool DDX_TextZEL(DataExchange& dx, QLineEdit* edit, unsigned int& value,
                 std::optional<unsigned int> min = std::nullopt,
                 std::optional<unsigned int> max = std::nullopt);
} // namespace ZELDDXFunctions
