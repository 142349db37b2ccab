// The message box's pictures, drawn by the program: the program's picture (a
// hoop with a satin-stitched letter and a needle) and the About animation (a
// needle sewing a row of running stitches into the fabric).
#include "ui/dialogs/warning_window.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

const QColor kFabric(250, 244, 228);
const QColor kFabricShade(226, 214, 190);
const QColor kWood(176, 120, 64);
const QColor kWoodLight(222, 176, 116);
const QColor kThread(196, 30, 58);
const QColor kThreadLight(240, 112, 128);
const QColor kSteel(150, 156, 166);
const QColor kSteelLight(236, 240, 246);

// A needle from its eye end (top) to the point (bottom).
void DrawNeedle(QPainter& p, QPointF top, QPointF point, double width) {
    const QPointF d = point - top;
    const double len = std::hypot(d.x(), d.y());
    if (len <= 0) return;
    const QPointF n(-d.y() / len * width / 2, d.x() / len * width / 2);
    QPainterPath body;
    body.moveTo(top + n);
    body.lineTo(top + d * 0.8 + n);
    body.lineTo(point);
    body.lineTo(top + d * 0.8 - n);
    body.lineTo(top - n);
    body.closeSubpath();
    QLinearGradient g(top - n, top + n);
    g.setColorAt(0, kSteel);
    g.setColorAt(0.5, kSteelLight);
    g.setColorAt(1, kSteel);
    p.setPen(QPen(kSteel.darker(140), 0.8));
    p.setBrush(g);
    p.drawPath(body);
    // The eye.
    p.setPen(QPen(kSteel.darker(160), 0.8));
    p.setBrush(kFabric);
    const QPointF eye = top + d * 0.1;
    p.drawEllipse(eye, width * 0.18, width * 0.18 + len * 0.03);
}

}  // namespace

QPixmap ProgramPicture(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QRectF hoop(s * 0.06, s * 0.08, s * 0.86, s * 0.86);

    // Fabric inside the hoop.
    QRadialGradient fabric(hoop.center(), s * 0.45);
    fabric.setColorAt(0, kFabric);
    fabric.setColorAt(1, kFabricShade);
    p.setPen(Qt::NoPen);
    p.setBrush(fabric);
    p.drawEllipse(hoop);
    // A light weave.
    p.setPen(QPen(QColor(0, 0, 0, 14), 1));
    for (double x = hoop.left(); x < hoop.right(); x += s / 32) p.drawLine(QPointF(x, hoop.top()), QPointF(x, hoop.bottom()));

    // The letter "A" in satin stitches: short slanted stitches along its three strokes.
    auto satin = [&](QPointF a, QPointF b, double halfWidth) {
        const QPointF d = b - a;
        const double len = std::hypot(d.x(), d.y());
        const QPointF n(-d.y() / len * halfWidth, d.x() / len * halfWidth);
        const int count = static_cast<int>(len / (s / 60.0));
        for (int i = 0; i <= count; ++i) {
            const QPointF c = a + d * (static_cast<double>(i) / count);
            p.setPen(QPen(i % 2 ? kThread : kThread.darker(115), s / 70.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c - n + d / len * (s / 140.0), c + n - d / len * (s / 140.0));
        }
        p.setPen(QPen(kThreadLight, s / 200.0));
        p.drawLine(a - n * 0.2, b - n * 0.2);
    };
    const QPointF apex(s * 0.48, s * 0.24), left(s * 0.28, s * 0.76), right(s * 0.68, s * 0.76);
    satin(apex, left, s * 0.055);
    satin(apex, right, s * 0.055);
    satin(QPointF(s * 0.355, s * 0.57), QPointF(s * 0.605, s * 0.57), s * 0.04);

    // The wooden hoop: an outer and an inner ring with a screw at the top.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kWood, s * 0.05));
    p.drawEllipse(hoop);
    p.setPen(QPen(kWoodLight, s * 0.018));
    p.drawEllipse(hoop.adjusted(-s * 0.012, -s * 0.012, s * 0.012, s * 0.012));
    p.setPen(QPen(kWood.darker(130), s * 0.012));
    p.drawEllipse(hoop.adjusted(s * 0.03, s * 0.03, -s * 0.03, -s * 0.03));
    p.setPen(QPen(kWood.darker(150), 1));
    p.setBrush(kSteel);
    p.drawRoundedRect(QRectF(s * 0.43, s * 0.01, s * 0.14, s * 0.08), s * 0.02, s * 0.02);

    // The needle with its thread, resting across the hoop.
    QPainterPath thread;
    thread.moveTo(s * 0.68, s * 0.76);
    thread.cubicTo(s * 0.86, s * 0.86, s * 0.98, s * 0.5, s * 0.86, s * 0.2);
    p.setPen(QPen(kThread, s / 90.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(thread);
    DrawNeedle(p, QPointF(s * 0.86, s * 0.16), QPointF(s * 0.64, s * 0.52), s * 0.05);
    return pm;
}

QPixmap AnimationStrip(int f) {
    constexpr int frames = 17;
    QPixmap pm(f * frames, f);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double fabricTop = f * 0.62;
    const double stitch = f / 9.0;
    const double x0 = f * 0.12;
    for (int n = 1; n <= frames; ++n) {
        p.save();
        p.translate((n - 1) * f, 0);
        p.setClipRect(0, 0, f, f);
        // Fabric seen from the side, with the stitches already sewn.
        QLinearGradient g(0, fabricTop, 0, f);
        g.setColorAt(0, kFabric);
        g.setColorAt(1, kFabricShade);
        p.setPen(QPen(kFabricShade.darker(120), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(f * 0.04, fabricTop, f * 0.92, f * 0.3), 3, 3);

        // Frames 1-4: at rest, a glint on the needle, then the needle lowers;
        // frames 5-17: one stitch every two frames, the needle going down and up.
        const int sewn = n <= 4 ? 0 : (n - 5) / 2 + 1;
        const bool down = n == 4 || (n >= 5 && (n - 5) % 2 == 0);
        p.setPen(QPen(kThread, f / 28.0, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < sewn && i < 7; ++i) {
            const double a = x0 + i * stitch;
            p.drawLine(QPointF(a, fabricTop), QPointF(a + stitch * 0.7, fabricTop));
        }
        const double nx = x0 + std::min(sewn, 7) * stitch;
        const double tip = down ? fabricTop + f * 0.12 : fabricTop - f * 0.08;
        // Thread from the last stitch up to the needle's eye.
        p.setPen(QPen(kThread, f / 40.0));
        p.drawLine(QPointF(nx - stitch * 0.3, fabricTop), QPointF(nx, tip - f * 0.46));
        DrawNeedle(p, QPointF(nx, tip - f * 0.52), QPointF(nx, tip), f * 0.08);
        if (n == 2 || n == 3) {
            // The glint.
            p.setPen(QPen(Qt::white, f / 40.0));
            const QPointF c(nx + f * 0.06, tip - f * (n == 2 ? 0.3 : 0.18));
            p.drawLine(c - QPointF(f * 0.05, 0), c + QPointF(f * 0.05, 0));
            p.drawLine(c - QPointF(0, f * 0.05), c + QPointF(0, f * 0.05));
        }
        p.restore();
    }
    return pm;
}
