#pragma once
// The thickness map beside the results step's list: ThicknessMap painted into the widget, a click
// on a point reports the point's item, and the items of the list's selection are highlighted.
// The map without the highlight is kept as a picture at the widget's size and pixel ratio, drawn
// again only when the analysis, the size, the colouring or the marks change: a selection
// repaints the highlighted marks' squares alone, from the picture.

#include "ThicknessMap.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

class ThicknessMapView : public QWidget {
    Q_OBJECT
public:
    explicit ThicknessMapView(QWidget* parent = nullptr);
    ~ThicknessMapView() override;

    // Draws `analysis` from now on (it must outlive the view or be replaced); null draws nothing.
    void SetAnalysis(const ThicknessAnalysis* analysis);
    void SetHighlighted(std::vector<int> items);
    // Hatches the items whose thickness is not decidable (ThicknessMap::MarkNotDecidable).
    void SetNotDecidable(std::vector<bool> items);
    // Colours the marks by another value from now on (ThicknessMap::Recolour); an empty one gives
    // the thickness colours back.
    void Recolour(ThicknessMap::Recolouring by);
    bool Recoloured() const { return bool(recolouring.colour); }
    const std::vector<int>& Highlighted() const { return highlighted; }
    const ThicknessMap* Map() const { return map.get(); }
    // Where item `item` is drawn, in the view's coordinates.
    QPointF ItemPosition(int item) const;

signals:
    void ItemClicked(int item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void DrawPicture();
    // The parts of the view that the highlight of `items` covers.
    QRegion HighlightRegion(const std::vector<int>& items) const;
    void DrawBorder(QPainter& painter) const;

    QImage picture; // null: to be drawn
    std::unique_ptr<ThicknessMap> map;
    ThicknessMap::Recolouring recolouring;
    std::vector<bool> notDecidable;
    std::vector<int> highlighted;
};
