// The window operations of the main-window services over Qt: translucency
// through the window opacity, the minimum and maximum size, snapping applied
// when the window has moved or been resized, and the screen's work area.
#include "platform/screen_metrics.h"
#include "platform/window_services.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

// Applies the minimum and maximum size and the snapping rule to one window,
// and gives the previous limits back when it is taken off.
class FrameRules : public QObject {
public:
    // The window is this object's parent, so Qt deletes the rules together with it. The old limits
    // are read before the new ones overwrite them, and the filter goes in last, so a resize sent
    // by these size changes is not snapped.
    FrameRules(QWidget* window, QSize minimum) : QObject(window), window_(window) {
        oldMin_ = window->minimumSize();
        oldMax_ = window->maximumSize();
        window->setMinimumSize(minimum);
        // The limit is the whole screen, not the work area, and is taken once here; without a
        // screen the previous maximum stays.
        if (QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
            window->setMaximumSize(s->geometry().size());
        window->installEventFilter(this);
    }
    // The filter comes off before the limits go back, so a resize they cause is not snapped.
    // window_ is null if the window has already gone. deleteLater keeps the object alive through
    // an event still being delivered to it.
    void Remove() {
        if (window_) {
            window_->removeEventFilter(this);
            window_->setMinimumSize(oldMin_);
            window_->setMaximumSize(oldMax_);
        }
        deleteLater();
    }

protected:
    // Snaps only a visible top-level window in its normal state. The event is only observed and
    // goes on to the window whatever happens here.
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj == window_ && !busy_ && window_->isWindow() && window_->isVisible() &&
            !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) &&
            (e->type() == QEvent::Move || e->type() == QEvent::Resize)) {
            QScreen* s = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
            if (s) {
                const QRect wa = s->availableGeometry();
                const QRect fg = window_->frameGeometry();
                // QRect::right() is left + width - 1, so the far edges are computed: left 0 and
                // width 1920 give 1920, not 1919.
                const PixelRect work{wa.left(), wa.top(), wa.left() + wa.width(), wa.top() + wa.height()};
                // Frame geometry includes title bar and borders, and move() on a top-level window
                // also takes the frame's corner, so the snapped position can be passed on
                // unchanged.
                const WindowPos was{fg.x(), fg.y(), fg.width(), fg.height()};
                const WindowPos now = SnapWindowPosition(was, work);
                if (!(now == was)) {
                    // move() can send a Move event straight back into this filter; busy_ stops it
                    // from snapping again inside its own move.
                    busy_ = true;
                    window_->move(now.X, now.Y);
                    busy_ = false;
                }
            }
        }
        return QObject::eventFilter(obj, e);
    }

private:
    QPointer<QWidget> window_;
    QSize oldMin_, oldMax_;
    bool busy_ = false;
};

// Only watches the rules, which the window owns; it turns null by itself when the window takes
// them down with it.
QPointer<FrameRules> installedRules;

QScreen* PrimaryScreen() { return QGuiApplication::primaryScreen(); }

}  // namespace

// The first answer holds for the whole run: a first call before the application object exists
// makes every later fade call return false.
bool LayeredWindowsSupported() {
    // Asked once: opacity needs a window system behind the application.
    static const bool supported = QGuiApplication::instance() != nullptr;
    return supported;
}

// Null gives null. A dialog's owner counts as its parent, so the climb can leave the dialog and
// end at a main window.
QWidget* TopVisibleAncestor(QWidget* window) {
    if (!window) return nullptr;
    QWidget* w = window;
    while (w->parentWidget() && w->parentWidget()->isVisible()) w = w->parentWidget();
    return w;
}

// Alpha outside 0-255 is clamped, so 300 gives full opacity and 128 about 0.5. True means the
// opacity was requested.
bool SetWindowAlpha(QWidget* window, int alpha) {
    if (!LayeredWindowsSupported() || !window) return false;
    QWidget* w = TopVisibleAncestor(window);
    w->setWindowOpacity((alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) / 255.0);
    return true;
}

bool MakeOpaque(QWidget* window) {
    if (!LayeredWindowsSupported() || !window) return false;
    TopVisibleAncestor(window)->setWindowOpacity(1.0);
    return true;
}

// The first call counts even with a null window: it stores the sizes and sets the flag, so the
// next call already takes the removal path.
void SubclassWindow(QWidget* window, float minWidth, float minHeight) {
    WindowServicesState& w = WindowServices;
    if (!w.WindowProcEverInstalled) {
        w.MinTrackWidth = minWidth;
        w.MinTrackHeight = minHeight;
        w.WindowProcEverInstalled = true;
        if (!window) return;
        w.WindowProcInstalled = true;
        installedRules = new FrameRules(window, QSize(TwipsToPixelsTrack(minWidth, Screen.TwipsPerPixelX),
                                                      TwipsToPixelsTrack(minHeight, Screen.TwipsPerPixelY)));
        return;
    }
    // Every later call takes the rules off and never puts them back.
    w.WindowProcInstalled = false;
    // Remove only schedules the deletion, so the pointer is cleared at once and a further call
    // cannot remove the same rules twice.
    if (installedRules) installedRules->Remove();
    installedRules = nullptr;
}

// All four values are 0 without a screen. At 15 twips per pixel, a 1920 x 1040 area at (0, 0)
// gives 0, 0, 28800, 15600.
void GetWorkAreaTwips(int32_t rect[4]) {
    QRect wa(0, 0, 0, 0);
    if (QScreen* s = PrimaryScreen()) wa = s->availableGeometry();
    rect[0] = wa.left() * Screen.TwipsPerPixelX;
    rect[1] = wa.top() * Screen.TwipsPerPixelY;
    rect[2] = (wa.left() + wa.width()) * Screen.TwipsPerPixelX;
    rect[3] = (wa.top() + wa.height()) * Screen.TwipsPerPixelY;
}

void GetScreenSizeTwips(int32_t& width, int32_t& height) {
    QSize sz(0, 0);
    if (QScreen* s = PrimaryScreen()) sz = s->geometry().size();
    width = sz.width() * Screen.TwipsPerPixelX;
    height = sz.height() * Screen.TwipsPerPixelY;
}

// On false the outputs are left untouched. Here rect holds left, top, width and height, unlike
// GetWorkAreaTwips, which gives right and bottom.
bool GetMainWindowPlacement(bool& maximized, int32_t rect[4]) {
    QWidget* w = WindowServices.MainWindow;
    if (!w) return false;
    const Qt::WindowStates st = w->windowState();
    maximized = (st & Qt::WindowMaximized) != 0;
    QRect r(w->pos(), w->size());
    // A maximised or minimised window keeps the rectangle it had as a normal window.
    if ((st & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) && w->normalGeometry().isValid())
        r = w->normalGeometry();
    rect[0] = r.x() * Screen.TwipsPerPixelX;
    rect[1] = r.y() * Screen.TwipsPerPixelY;
    rect[2] = r.width() * Screen.TwipsPerPixelX;
    rect[3] = r.height() * Screen.TwipsPerPixelY;
    return true;
}
