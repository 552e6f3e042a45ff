#pragma once
// The camera picture inside the caller's video pane. It fills the pane, and it (or the pane) takes
// F8 (auto focus), the arrow keys (jog the aim; Shift for larger steps) and mouse clicks (aim at the
// clicked spot), so an operator can drive the beam onto a ball.

#include <QImage>
#include <QWidget>

// What the pane asks of the driver.
class RadarPaneActions {
public:
    virtual ~RadarPaneActions() = default;
    virtual void JogAim(double dAz, double dEl) = 0;
    virtual void AimAtFrameOffset(double dAz, double dEl) = 0;
    virtual void AutoFocusFromPane() = 0;
    virtual double AimElevation() const = 0;
};

class RadarVideoView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kJogDeg = 0.02, kJogShiftDeg = 0.2;

    RadarVideoView(RadarPaneActions& radar, QWidget* pane);
    void SetFrame(const QImage& image, double fovDeg);
    void ClearFrame();
    bool HasFrame() const { return !frame.isNull(); }
    QImage Frame() const { return frame; }
    // Aim change (degrees) for a click at `pos` of this widget; false outside the picture.
    bool OffsetForClick(const QPointF& pos, double& dAz, double& dEl) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(QKeyEvent* event);
    QRectF PictureRect() const;
    RadarPaneActions& radar;
    QImage frame;
    double fov = 4.0;
};
