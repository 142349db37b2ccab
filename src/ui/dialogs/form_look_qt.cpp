// The form look over Qt Widgets: palettes for the theme colours, captions from
// the tags, the focus-follow list, the pointer and focus helpers, the focus
// rectangle as a small overlay, and rounded corners as a window mask.
#include "ui/dialogs/form_look_qt.h"

#include "platform/event_pump.h"
#include "platform/qt_text.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/language_table.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>

namespace {

QColor ColourOf(int32_t c) { return QColor::fromRgb(QtRgbOf(c)); }

// The Disabled group is left alone, so a disabled control keeps its grey text. Three roles are set
// because labels, text fields and buttons each take their text colour from a different one.
void SetTextColour(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::WindowText, c);
        pal.setColor(g, QPalette::Text, c);
        pal.setColor(g, QPalette::ButtonText, c);
    }
    w->setPalette(pal);
}

// Backgrounds cover the Disabled group as well, so a disabled control does not stand out as a
// patch. The text colour comes last because SetTextColour starts from the palette just set.
void SetColours(QWidget* w, const QColor& back, const QColor& fore) {
    QPalette pal = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Window, back);
        pal.setColor(g, QPalette::Base, back);
        pal.setColor(g, QPalette::Button, back);
    }
    w->setPalette(pal);
    SetTextColour(w, fore);
}

// A caption's access key ("&x") as a label shows it: underlined; "&&", or an
// "&" before a blank or at the end, is the character itself. A label without a
// buddy would show the "&" of the key.
QString AccessKeyMarkup(const QString& text) {
    // "&Zoom <x>" becomes "<u>Z</u>oom &lt;x&gt;", and "A && B" becomes "A &amp; B".
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QChar('&') && i + 1 < text.size() && !text[i + 1].isSpace()) {
            ++i;
            out += text[i] == QChar('&') ? QStringLiteral("&amp;") : "<u>" + QString(text[i]).toHtmlEscaped() + "</u>";
        } else {
            out += QString(text[i]).toHtmlEscaped();
        }
    }
    // Rich text would show a line feed as a blank. The replacement follows the escaping, which
    // would otherwise turn the break tag into visible text.
    return out.replace(QChar('\n'), QStringLiteral("<br>"));
}

void SetLabelCaption(QLabel* l, const QString& text) {
    // With a buddy, QLabel handles the "&" itself, so the text goes in unchanged.
    if (!l->buddy() && text.contains(QChar('&'))) {
        l->setTextFormat(Qt::RichText);
        l->setText(AccessKeyMarkup(text));
    } else {
        l->setText(text);
    }
}

// The controls of a window are its own widgets, not the parts Qt builds inside
// a compound control (a text box's viewport, a list's scroll bars, a combo
// box's popup): those take the control's colours from the control.
bool IsOwnControl(const QWidget* window, const QWidget* w) {
    if (w->objectName().startsWith(QLatin1String("qt_"))) return false;
    // The walk starts at the parent, so a list or combo box is itself an own control while
    // everything inside it is not.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p))
            return false;
    return true;
}

bool SetCaption(QObject* o, const QString& text) {
    if (auto* l = qobject_cast<QLabel*>(o)) SetLabelCaption(l, text);
    else if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(o)) g->setTitle(text);
    else if (auto* m = qobject_cast<QMenu*>(o)) m->setTitle(text);
    else if (auto* a = qobject_cast<QAction*>(o)) a->setText(text);
    else return false;
    return true;
}

// The program's focus rectangle: a dotted frame drawn over the surface.
class FocusFrameOverlay : public QWidget {
public:
    explicit FocusFrameOverlay(QWidget* surface) : QWidget(surface) {
        setObjectName("FocusFrame");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        p.setPen(pen);
        // A one pixel pen draws one column and row beyond the rectangle's size, so it is shrunk by
        // one to keep the right and bottom edges inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The overlay is a child of its surface and is deleted with it; QPointer then becomes null by
// itself, so EraseFocusFrame never touches a dead overlay.
QPointer<FocusFrameOverlay> focusOverlay;

// The form wins over the picture; null when neither is set, which callers must allow for.
QWidget* FocusSurface() {
    return FormLook.FocusFrameForm ? FormLook.FocusFrameForm : FormLook.FocusFramePicture;
}

}  // namespace

std::string ControlTag(const QObject* control) {
    return control ? FromQString(control->property(TagProperty).toString()) : std::string();
}

void SetControlTag(QObject* control, const std::string& tag) {
    if (control) control->setProperty(TagProperty, ToQString(tag));
}

int32_t ThemeBackColour() { return FormLook.ThemeColour2; }
int32_t ThemeForeColour() { return FormLook.ThemeColour1; }

// Packs red into the lowest byte: (255, 128, 0) gives 255 + 128 * 256 = 33023. The colour comes
// from the application's palette, so the palettes set on single windows do not alter it.
int32_t ThemeGreyColour() {
    const QColor c = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// Can be run again on the same window: colours and captions are set anew, while focus registration
// happens only the first time.
void ApplyFormLook(QWidget* window) {
    if (!window) return;
    const QColor back = ColourOf(ThemeBackColour());
    const QColor fore = ColourOf(ThemeForeColour());
    const QColor grey = ColourOf(ThemeGreyColour());
    // The window's own background too, so the controls do not stand out as patches.
    SetColours(window, back, fore);
    // Searches all objects, not just widgets, so that tagged actions get their captions too; they
    // skip the colour steps.
    for (QObject* o : window->findChildren<QObject*>()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !IsOwnControl(window, w)) continue;
        if (w) {
            SetColours(w, back, fore);
            // Must follow SetColours, which would paint a label marked "*" in the normal text
            // colour again.
            if (qobject_cast<QLabel*>(w) && IsTagMarked(w)) SetTextColour(w, grey);
            // A line control is drawn in its line colour, the text colour.
            if (auto* f = qobject_cast<QFrame*>(w);
                f && (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine))
                f->setFrameShadow(QFrame::Plain);
        }
        std::string tag = ControlTag(o);
        if (tag.find('+') != std::string::npos) {
            // Registered once: the "+" goes from the tag.
            if (w) {
                // The list counts from 1: the count is raised first, the array grown to it, and
                // the new last element filled.
                ++FormLook.FocusWindowCount;
                FormLook.FocusWindows.RedimPreserve(FormLook.FocusWindowCount);
                FormLook.FocusWindows[FormLook.FocusWindowCount] = w;
            }
            tag = ReplaceAll("+", "", tag);
            SetControlTag(o, tag);
        }
        int16_t code = 0;
        // A tag without a caption code leaves the caption the control was built with.
        if (TagCaptionCode(tag, code)) SetCaption(o, ToQString(Translate(code)));
    }
}

bool IsTagMarked(const QObject* control) { return ControlTag(control).find('*') != std::string::npos; }

// Changes only the look: a greyed control stays enabled. The mark is kept in the tag, so
// ApplyFormLook can grey a label again after recolouring.
void SetTagMark(QObject* control, bool normal) {
    if (!control) return;
    if (auto* w = qobject_cast<QWidget*>(control))
        SetTextColour(w, ColourOf(normal ? ThemeForeColour() : ThemeGreyColour()));
    SetControlTag(control, MarkedTag(ControlTag(control), normal));
}

void PointAtControl(QWidget* control, float x, float y) {
    if (!control) return;
    const bool canFocus = control->isEnabled() && control->isVisible() && control->focusPolicy() != Qt::NoFocus;
    if (canFocus) {
        control->setFocus(Qt::OtherFocusReason);
        // x and y are twips within the control, and -1 in either one means the middle of that
        // side: 80 pixels at 15 twips give 600 twips, so pixel 40.
        const double tx = x == -1 ? control->width() * App.TwipsPerPixelX * 0.5 : x;
        const double ty = y == -1 ? control->height() * App.TwipsPerPixelY * 0.5 : y;
        const QPoint p(static_cast<int>(std::nearbyint(tx / App.TwipsPerPixelX)),
                       static_cast<int>(std::nearbyint(ty / App.TwipsPerPixelY)));
        QCursor::setPos(control->mapToGlobal(p));
        return;
    }
    // A control that cannot take the focus: the pointer goes to its middle
    // within its form.
    QWidget* form = control->parentWidget() ? control->parentWidget() : control;
    // Geometry is in the parent's coordinates, and x and y are not used on this path.
    const QRect g = control->geometry();
    const QPoint p(static_cast<int>(std::nearbyint(g.x() + g.width() * 0.5)),
                   static_cast<int>(std::nearbyint(g.y() + g.height() * 0.5)));
    // A control without a parent has its geometry in screen coordinates, so its corner is taken
    // off before mapping.
    QCursor::setPos(form == control ? control->mapToGlobal(p - g.topLeft()) : form->mapToGlobal(p));
}

// rowHeight is in twips; zero or less returns early, which also keeps the division below from
// failing.
void KeepListSelectionVisible(QAbstractItemView* list, float rowHeight) {
    if (!list || !list->model() || rowHeight <= 0) return;
    const int count = list->model()->rowCount();
    const int s = list->currentIndex().isValid() ? list->currentIndex().row() : -1;
    // The item under the pixel just inside the top left corner is the first row shown; with
    // nothing there, row 0 is assumed.
    const QModelIndex first = list->indexAt(QPoint(1, 1));
    const int t = first.isValid() ? first.row() : 0;
    // Only whole rows count: 200 pixels at 15 twips are 3000 twips, and at 255 twips a row that
    // makes 11.
    const int rows = static_cast<int>(std::floor(list->height() * App.TwipsPerPixelY / rowHeight));
    const int top = NewTopRow(s, t, rows, count);
    // A top row outside the list, which includes any result for an empty list, leaves the scroll
    // position alone.
    if (top < 0 || top >= count) return;
    list->scrollTo(list->model()->index(top, 0), QAbstractItemView::PositionAtTop);
}

void SetRedraw(QWidget* control, bool on) {
    if (!control) return;
    // Remembered because the messages pumped below may show or hide the control; the earlier state
    // is then put back.
    const bool visible = control->isVisible();
    control->setUpdatesEnabled(on);
    PumpMessages();
    if (control->isVisible() != visible) control->setVisible(visible);
    // Paints at once instead of waiting for the next paint event.
    if (on) control->repaint();
}

// Gives one pixel more than Qt's width: 400 pixels count as 401, or 6015 twips at 15 per pixel.
// PropertyDialog::PlaceButtons centres with this value.
int32_t ClientWidth(QWidget* window, bool inTwips) {
    if (!window) return 0;
    const int32_t px = window->width() + 1;
    return inTwips ? px * App.TwipsPerPixelX : px;
}

int32_t ClientHeight(QWidget* window, bool inTwips) {
    if (!window) return 0;
    const int32_t px = window->height() + 1;
    return inTwips ? px * App.TwipsPerPixelY : px;
}

void DrawFocusFrame(QWidget* control) {
    // Erasing first keeps at most one frame on screen. A null control therefore just removes the
    // current frame.
    if (FormLook.FocusFrameControl) EraseFocusFrame(FormLook.FocusFrameControl);
    QWidget* surface = FocusSurface();
    if (!control || !surface) return;
    QPoint at = control->pos();
    // pos() is relative to the direct parent, so a control nested deeper in the surface needs its
    // position mapped.
    if (surface->isAncestorOf(control)) at = control->mapTo(surface, QPoint(0, 0));
    const PixelRect r = FocusFrameRect(static_cast<float>(at.x() * App.TwipsPerPixelX),
                                       static_cast<float>(at.y() * App.TwipsPerPixelY),
                                       static_cast<float>(control->width() * App.TwipsPerPixelX),
                                       static_cast<float>(control->height() * App.TwipsPerPixelY));
    auto* overlay = new FocusFrameOverlay(surface);
    overlay->setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    overlay->show();
    overlay->raise();
    focusOverlay = overlay;
    surface->update();
    // Recorded last, since the erase at the top clears it; PropertyDialog::cBtn_Click reads it to
    // decide whether there is a frame to erase.
    FormLook.FocusFrameControl = control;
}

// The argument is ignored, as there is only one overlay. Call this before changing FocusFrameForm
// or FocusFramePicture, or the wrong surface is repainted.
void EraseFocusFrame(QWidget*) {
    if (focusOverlay) {
        focusOverlay->hide();
        // hide() acts at once while the deletion waits for the event loop; the pointer is cleared
        // so that the dying overlay is not used meanwhile.
        focusOverlay->deleteLater();
        focusOverlay = nullptr;
    }
    if (QWidget* surface = FocusSurface()) surface->update();
    FormLook.FocusFrameControl = nullptr;
}

// Taken from the application style's title bar height, not measured from a real window.
float ExtraCaptionHeight() {
    const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return ExtraCaptionHeightFor(caption);
}

void MakeDialogWindow(QWidget* window) {
    // Customised, so that the system adds none of its default buttons.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
}

// The mask fits the size the widget has now, so a later resize needs another call.
void RoundWindowCorners(QWidget* window) {
    if (!window) return;
    const int w = window->width() * App.TwipsPerPixelX / App.TwipsPerPixelX;
    const int h = window->height() * App.TwipsPerPixelY / App.TwipsPerPixelY;
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w, h), 10, 10);
    // A mask either shows or hides a whole pixel, so the corners are not smoothed.
    window->setMask(QRegion(path.toFillPolygon().toPolygon()));
    window->update();
}
