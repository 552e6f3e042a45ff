// The camera beside the beam: a coarse shaded view of tool and part, the balls, the surface edges and
// a crosshair where the beam points. Drawn with primitives only (no text), so it needs no fonts.
#include "SimInstrument.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>

namespace {
// A pinhole camera: Project turns a point into a pixel, and Ray gives the unit direction through a
// pixel. Both need forward, right and up to be unit vectors at right angles. Pixel rows grow
// downwards, hence the minus before up.
struct Camera {
    Vector eye, forward, right, up;
    double focal = 1, cx = 0, cy = 0;
    bool Project(const Vector& p, QPointF& out) const {
        const Vector rel = p - eye;
        const double depth = rel.Dot(forward);
        // Points behind the eye or closer than 0.1 are refused, since dividing by such a depth
        // would mirror them or throw them far out. The output is then left unset.
        if (depth < 0.1)
            return false;
        // With focal 500 and centre (320, 240), a point 10 to the right and 5 up at depth 100
        // lands at (370, 215).
        out = QPointF(cx + focal * rel.Dot(right) / depth, cy - focal * rel.Dot(up) / depth);
        return true;
    }
    Vector Ray(double px, double py) const {
        Vector d = forward + right * ((px - cx) / focal) - up * ((py - cy) / focal);
        d.Normalize();
        return d;
    }
};
} // namespace

QImage SimInstrument::RenderFrame(int width, int height) const {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 32, 36));
    Camera cam;
    cam.eye = BeamOrigin();
    cam.forward = BeamDirection(aim);
    // Just a first guess at up, the instrument's z axis in the tool frame. It is replaced below by
    // a vector at right angles to the view.
    cam.up = scene.instrumentToTool.RotateDirection(Vector(0, 0, 1));
    cam.right = cam.forward.Cross(cam.up);
    // Looking along that axis leaves a cross product without length, so a fixed direction stands
    // in.
    if (!cam.right.Normalize())
        cam.right = Vector(1, 0, 0);
    cam.up = cam.right.Cross(cam.forward);
    cam.cx = width / 2.0;
    cam.cy = height / 2.0;
    // Dividing by 360 halves the angle and turns it into radians in one step. An angle of 90
    // degrees and a width of 640 would give 320. The angle spans the width, and rows use the same
    // focal length.
    cam.focal = (width / 2.0) / std::tan(kCameraFovDeg * M_PI / 360.0);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shading from a coarse grid of rays: part, tool or nothing.
    const int cell = 8;
    // One ray through the middle of each cell: 640 by 480 pixels take 80 * 60 = 4800 rays.
    for (int y = 0; y < height; y += cell)
        for (int x = 0; x < width; x += cell) {
            const SimHit h =
                world.CastRay(cam.eye, cam.Ray(x + cell / 2.0, y + cell / 2.0), 0.0, 5000.0, false);
            if (!h.hit)
                continue;
            // The sign of the normal does not matter. A face seen head-on keeps its full colour
            // and one seen edge-on half of it: a shade of 0.4 gives 0.5 + 0.2 = 0.7.
            const double shade = std::fabs(h.normal.Dot(cam.forward));
            const QColor base = h.onPart ? QColor(170, 135, 90) : QColor(105, 115, 128);
            painter.fillRect(x, y, cell, cell,
                             QColor::fromRgbF(base.redF() * (0.5 + 0.5 * shade),
                                              base.greenF() * (0.5 + 0.5 * shade),
                                              base.blueF() * (0.5 + 0.5 * shade)));
        }
    // Surface edges.
    auto drawOutline = [&](const SimRect& r, bool part, const QColor& colour) {
        painter.setPen(QPen(colour, 1.5));
        // Edges are drawn in 120 pieces so that they follow the surface height between the
        // corners.
        const int n = 120;
        // Corners in order around the rectangle, the fourth side leading back to the first.
        const double xs[4] = {r.x0, r.x1, r.x1, r.x0}, ys[4] = {r.y0, r.y0, r.y1, r.y1};
        for (int side = 0; side < 4; ++side) {
            QPointF prev;
            bool havePrev = false;
            for (int i = 0; i <= n; ++i) {
                const double t = static_cast<double>(i) / n;
                const double x = xs[side] + (xs[(side + 1) % 4] - xs[side]) * t;
                const double y = ys[side] + (ys[(side + 1) % 4] - ys[side]) * t;
                double z = scene.tool.Height(x, y);
                if (part)
                    z += scene.thickness.True(x, y);
                QPointF p;
                const bool ok = cam.Project(Vector(x, y, z), p);
                if (ok && havePrev)
                    painter.drawLine(prev, p);
                // After a failed projection this point is meaningless, and havePrev keeps it from
                // being used. The line resumes once two neighbouring points project.
                prev = p;
                havePrev = ok;
            }
        }
    };
    // Drawn over the shading without a depth test, so edges behind the surface show too.
    drawOutline(scene.tool.rect, false, QColor(200, 210, 220));
    if (scene.partPresent)
        drawOutline(scene.partRect, true, QColor(240, 200, 120));
    // Balls.
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    for (const SimBall& b : scene.balls) {
        QPointF c;
        if (!cam.Project(b.centre, c))
            continue;
        const double depth = (b.centre - cam.eye).Dot(cam.forward);
        // Project has made sure that the depth is at least 0.1. A radius of 0.25 at depth 50 with
        // focal 500 gives 2.5 pixels.
        const double r = cam.focal * b.radius / depth;
        // Leaves out balls under half a pixel in radius or wholly outside the image.
        if (r < 0.5 || c.x() < -r || c.y() < -r || c.x() > width + r || c.y() > height + r)
            continue;
        // The bright spot sits up and to the left, which makes the disc look round.
        QRadialGradient g(c - QPointF(r / 3, r / 3), r * 1.3);
        g.setColorAt(0, QColor(250, 250, 250));
        g.setColorAt(1, QColor(120, 125, 130));
        painter.setBrush(g);
        painter.drawEllipse(c, r, r);
    }
    // Crosshair where the beam points.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 40, 40), 1));
    // The camera looks along the beam, so the beam meets the image centre. The gap of 3 pixels
    // keeps the target visible.
    painter.drawLine(QPointF(cam.cx - 14, cam.cy), QPointF(cam.cx - 3, cam.cy));
    painter.drawLine(QPointF(cam.cx + 3, cam.cy), QPointF(cam.cx + 14, cam.cy));
    painter.drawLine(QPointF(cam.cx, cam.cy - 14), QPointF(cam.cx, cam.cy - 3));
    painter.drawLine(QPointF(cam.cx, cam.cy + 3), QPointF(cam.cx, cam.cy + 14));
    painter.drawEllipse(QPointF(cam.cx, cam.cy), 2.0, 2.0);
    painter.end();
    return image;
}
