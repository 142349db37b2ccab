#include "ui/main/pointer_feedback.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "engine/design_model.h"
#include "platform/event_pump.h"
#include "platform/pointer_platform.h"
#include "platform/qt_text.h"
#include "platform/surface.h"
#include "render/object_frames.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "ui/main/main_window.h"

namespace {

constexpr float NoMark = 100000;

std::string Padded(int16_t code, const std::string& p1 = "", const std::string& p2 = "",
                   const std::string& p3 = "") {
    return Translate(code, p1, p2, p3, "", false, true);
}

// The lengths of the vertical and horizontal marks: strokes over the ruler
// bands, or the whole client area for the crosshair.
float MarkLengthV() { return Settings.RulersMode == 2 ? Main.ClientHeightTw : RulerMarkLength; }
float MarkLengthH() { return Settings.RulersMode == 2 ? Main.ClientWidthTw : RulerMarkLength; }

// Drawn in invert mode, so drawing a mark again erases it.
void InvertMarkV(Surface& prv, float x) { prv.Line(x, 0, x, MarkLengthV(), 0xFFFFFF); }
void InvertMarkH(Surface& prv, float y) { prv.Line(0, y, MarkLengthH(), y, 0xFFFFFF); }

// The surfaces around the preview only take the feedback back.
class PointerLeaveFilter : public QObject {
public:
    explicit PointerLeaveFilter(MainWindow* window) : QObject(window), window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            if (watched == window_->imSize) {
                auto* m = static_cast<QMouseEvent*>(event);
                window_->imSize_MouseMove(0, 0, static_cast<float>(m->position().x() * App.TwipsPerPixelX),
                                          static_cast<float>(m->position().y() * App.TwipsPerPixelY));
            } else {
                window_->LeavePreview();
            }
        }
        return false;
    }

private:
    MainWindow* window_;
};

}  // namespace

std::string PreviewToolTip(const EngineState& design, bool inside, int hintCountdown) {
    if (!inside) return hintCountdown > HintShownAbove ? Padded(0x2001) : std::string();
    if (!design.Glyphs.InBounds(design.HoverObject) || design.HoverObject == 0) return {};
    const GlyphRec& g = design.Glyphs[design.HoverObject];
    if (g.PartCount[0] == 0) return {};
    const int64_t p0 = g.PartCount[0], p1 = g.PartCount[1], p2 = g.PartCount[2];
    const int16_t code = design.HoverObject == -1 ? 0x2016 : g.LineNo < 0 ? 0x2017 : 0x200F;
    std::string t = Translate(code, std::to_string(p0 + p1 + p2));
    if (p1 != 0) t += " " + Translate(0x2010, std::to_string(p0), std::to_string(p1), std::to_string(p2));
    return " " + t + " ";
}

bool MagnifierShown(int magGlassFlags, int hoverObject, bool inside) {
    switch (magGlassFlags & 3) {
        case 1: return hoverObject >= 1;
        case 2: return inside;
        case 3: return true;
        default: return false;
    }
}

MagnifierPlace MagnifierPlaceFor(int magGlassFlags, float x, float y, float frameWidth, float frameHeight) {
    MagnifierPlace p;
    p.Power = HasAllBits(magGlassFlags, 8) ? 4 : 2;
    // the frame's halves as whole twips, rounded down
    const int64_t halfW = static_cast<int64_t>(std::nearbyint(frameWidth)) / 2;
    const int64_t halfH = static_cast<int64_t>(std::nearbyint(frameHeight)) / 2;
    p.GlassLeft = static_cast<float>(-p.Power * static_cast<double>(x) + static_cast<double>(halfW));
    p.GlassTop = static_cast<float>(-p.Power * static_cast<double>(y) + static_cast<double>(halfH));
    p.CursorLeft = p.Power * x - GlassCursorHalf;
    p.CursorTop = p.Power * y - GlassCursorHalf;
    return p;
}

namespace {

// The rectangle [x0, x0 + w) x [y0, y0 + h) within [0, width) x [0, height); empty when nothing is left.
QRect WithinPicture(int64_t x0, int64_t y0, int64_t w, int64_t h, int width, int height) {
    const int64_t left = std::clamp<int64_t>(x0, 0, width), right = std::clamp<int64_t>(x0 + std::max<int64_t>(w, 0), 0, width);
    const int64_t top = std::clamp<int64_t>(y0, 0, height), bottom = std::clamp<int64_t>(y0 + std::max<int64_t>(h, 0), 0, height);
    if (left >= right || top >= bottom) return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

}  // namespace

QRect MagnifierShownArea(int glassX, int glassY, int frameWidth, int frameHeight, int glassWidth, int glassHeight) {
    return WithinPicture(-int64_t(glassX), -int64_t(glassY), frameWidth, frameHeight, glassWidth, glassHeight);
}

QRect MagnifierDrawArea(int glassX, int glassY, int frameWidth, int frameHeight, int glassWidth, int glassHeight) {
    if (frameWidth <= 0 || frameHeight <= 0) return {};
    const int64_t marginX = frameWidth / 2, marginY = frameHeight / 2;
    return WithinPicture(-int64_t(glassX) - marginX, -int64_t(glassY) - marginY, int64_t(frameWidth) + 2 * marginX,
                         int64_t(frameHeight) + 2 * marginY, glassWidth, glassHeight);
}

bool MagnifierCovers(const QRect& drawn, const QRect& shown) {
    if (shown.isEmpty()) return true;
    return !drawn.isEmpty() && drawn.contains(shown);
}

int ToolbarZone(float x, float width) {
    if (!(width > 0)) return 0;
    const double zone = std::floor(static_cast<double>(x) * 5 / width);
    // a move reported just outside the picture still names its nearest zone
    return static_cast<int>(ClampValue(zone, 0.0, 4.0));
}

void ShowMouseCursor(bool show) {
    if (show) {
        while (ShowCursor(true) < 0) {
        }
        Main.CursorHidden = false;
    } else {
        while (ShowCursor(false) >= 0) {
        }
        Main.CursorHidden = true;
    }
}

void MainWindow::InstallPointerFeedback() {
    // the marker square of the magnifier: an outline that shows on both looks
    if (auto* marker = qobject_cast<QFrame*>(GlassCsr)) {
        marker->setFrameShape(QFrame::Box);
        QPalette pal = marker->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        marker->setPalette(pal);
    }
    auto* filter = new PointerLeaveFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(Client), static_cast<QWidget*>(imEdit), static_cast<QWidget*>(imFont),
                       static_cast<QWidget*>(imGlass), static_cast<QWidget*>(imSize)}) {
        w->setMouseTracking(true);
        w->installEventFilter(filter);
    }
}

void MainWindow::Prv_MouseMove(int, int, float x, float y) {
    if (!App.MainReady || Main.WaitOn || Main.WaitStop || App.NeedleSimRunning) {
        Prv->SetToolTipText("");
        return;
    }
    // The notes of a generation open a modal box, which never happens inside a
    // tick or a generation's pump: they wait there for the next real move of
    // the mouse, after the slot that made them has been dropped.
    if (!Engine.GeneratorNotes.empty() && Pump.TickDepth == 0 && !Main.Serving && !Engine.Generating) {
        Messages.MsgCustomText = Engine.GeneratorNotes;
        Engine.GeneratorNotes.clear();
        ShowErrorMessage(99, this);
    }
    if (Main.HintCountdown == 0) Main.HintCountdown = HintCycleTicks;
    const bool inside = HitTestObject(*Prv, x, y, false);
    const std::string t = PreviewToolTip(Engine, inside, Main.HintCountdown);
    if (t != Prv->ToolTipText()) {
        Prv->SetToolTipText(t);
        Prv->Refresh();
    }

    // the magnifier
    if (MagnifierShown(Settings.MagGlassFlags, Engine.HoverObject, inside)) {
        const MagnifierPlace p = MagnifierPlaceFor(Settings.MagGlassFlags, x, y,
                                                   static_cast<float>(imGlass->width() * App.TwipsPerPixelX),
                                                   static_cast<float>(imGlass->height() * App.TwipsPerPixelY));
        Glass->Move(p.GlassLeft, p.GlassTop);
        // Drawn here, where the frame now shows, without running other events,
        // so no tick can serve a request inside this mouse move; never from a
        // half-built design or from a dialog's sample.
        if ((MagnifierPending || !MagnifierCovers(GlassDrawn, MagnifierShownNow())) && !Engine.Generating &&
            StitchesOfDesign)
            RenderMagnifier(false, true);
        Glass->SetVisible(true);
        if (HasAllBits(Settings.MagGlassFlags, 4)) {
            GlassCsr->move(TwipsToPx(p.CursorLeft), TwipsToPx(p.CursorTop));
            GlassCsr->setVisible(true);
        } else {
            GlassCsr->setVisible(false);
        }
        if (imGlass->isHidden()) {
            imGlass->setVisible(true);
            imGlass->raise();
        }
        imGlass->repaint();
    } else if (!imGlass->isHidden()) {
        imGlass->setVisible(false);
    }

    // a crosshair switched off while the pointer stayed over the preview gives the cursor back
    if (Settings.RulersMode != 2 && Main.CursorHidden) ShowMouseCursor(true);
    // the ruler marks, or the crosshair
    if (Settings.RulersMode == 0) return;
    if (Settings.RulersMode == 2 && !Main.CursorHidden) ShowMouseCursor(false);
    Prv->DrawMode = DrawModeInvert;
    if (Engine.RulerMarkX != NoMark) InvertMarkV(*Prv, Engine.RulerMarkX);
    Engine.RulerMarkX = x;
    InvertMarkV(*Prv, x);
    if (Engine.RulerMarkY != NoMark) InvertMarkH(*Prv, Engine.RulerMarkY);
    Engine.RulerMarkY = y;
    InvertMarkH(*Prv, y);
    Prv->DrawMode = DrawModeCopyPen;
    Prv->Refresh();
}

void MainWindow::LeavePreview() {
    if (Main.CursorHidden) ShowMouseCursor(true);
    if (!imGlass->isHidden()) imGlass->setVisible(false);
    if (Settings.RulersMode == 0 || (Engine.RulerMarkX == NoMark && Engine.RulerMarkY == NoMark)) return;
    Prv->DrawMode = DrawModeInvert;
    if (Engine.RulerMarkX != NoMark) {
        InvertMarkV(*Prv, Engine.RulerMarkX);
        Engine.RulerMarkX = NoMark;
    }
    if (Engine.RulerMarkY != NoMark) {
        InvertMarkH(*Prv, Engine.RulerMarkY);
        Engine.RulerMarkY = NoMark;
    }
    Prv->DrawMode = DrawModeCopyPen;
    Prv->Refresh();
}

void MainWindow::imSize_MouseMove(int, int, float x, float) {
    const int zone = ToolbarZone(x, static_cast<float>(imSize->width() * App.TwipsPerPixelX));
    imSize->setToolTip(ToQString(Padded(static_cast<int16_t>(0x2011 + zone))));
}
