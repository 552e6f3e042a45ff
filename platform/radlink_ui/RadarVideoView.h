#pragma once
// The camera picture inside the caller's video pane. It fills the pane, and it (or the pane) takes
// F8 (auto focus), the arrow keys (jog the aim; Shift for larger steps) and mouse clicks (aim at the
// clicked spot), so an operator can drive the beam onto a ball. A key or click the instrument does
// not take (it is still moving from the last one) is said over the picture for a few seconds.

#include <QImage>
#include <QString>
#include <QWidget>

class QTimer;

// What the pane asks of the driver.
class RadarPaneActions {
public:
    virtual ~RadarPaneActions() = default;
    // False, with the reason, when the instrument did not take the aim change.
    virtual bool JogAim(double dAz, double dEl, QString& why) = 0;
    virtual bool AimAtFrameOffset(double dAz, double dEl, QString& why) = 0;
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
    // The notice shown over the picture now ("Jog dropped: ..."); empty when none.
    QString Notice() const { return notice; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(QKeyEvent* event);
    void Jog(double dAz, double dEl);
    void ShowNotice(const QString& text);
    QRectF PictureRect() const;
    RadarPaneActions& radar;
    QImage frame;
    double fov = 4.0;
    QString notice;
    QTimer* noticeTimer;
};
