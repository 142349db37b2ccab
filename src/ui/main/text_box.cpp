#include "ui/main/text_box.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

#include "engine/generator.h"
#include "platform/qt_text.h"
#include "services/core_helpers.h"

namespace {
// The viewport keeps clear of the frame where the corners round it off.
constexpr int FrameMargin = 4;
// The corners' radius, as the window rounds them.
constexpr double FrameRadius = 10;

// A key held with Ctrl or Alt is a command (a menu, a shortcut), never a
// character of the design, whatever text the keyboard gives it.
bool IsCommandKey(const QKeyEvent* event) {
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    const QString text = event->text();
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isPrint()) return false;  // Ctrl+C and the like: the box's own edit keys
    return true;
}

// What a key adds to the text: its characters, a line break for Return.
QString InsertedText(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return QStringLiteral("\n");
    const QString text = event->text();
    for (QChar c : text)
        if (!c.isPrint()) return {};
    return text;
}

// A scroll bar that repaints only what an edit of the text changed on it. An
// edit re-sizes the document and moves the view to the caret, so its range
// and position change several times over before they settle; repainting the
// whole bar (and the box's frame beneath it) for that would cost more than
// the rest of a keystroke's paint, while a letter typed into a line wider
// than the box moves the end of the slider by a few pixels or none.
class QuietScrollBar : public QScrollBar {
public:
    QuietScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

    // While an edit runs, changes are only noted; when the last edit ends,
    // what differs from the bar as painted is repainted.
    void BeginEdit() { ++edits_; }
    void EndEdit() {
        if (--edits_ > 0 || !changed_) return;
        changed_ = false;
        const Look now = LookNow();
        if (!painted_ || now.ends != shown_.ends) {
            update();
        } else if (now.slider != shown_.slider) {
            // Along the bar, groove and slider look the same everywhere but at
            // the slider's two ends and, in styles that draw one, the grip in
            // its middle: only there does the moved or re-sized slider change
            // the picture.
            update(ChangedAlong(shown_.slider, now.slider));
        }
    }

protected:
    void sliderChange(SliderChange change) override {
        if (edits_ > 0 && change != SliderOrientationChange &&
            !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
            changed_ = true;
            return;
        }
        QScrollBar::sliderChange(change);
    }
    bool event(QEvent* event) override {
        const bool handled = QScrollBar::event(event);
        // The fusion style (the toolkit's own, and the usual one here) fills
        // every pixel of a bar that is not transient, yet polishing takes the
        // bar's opaque flag away: given back, a repaint of the bar does not
        // paint the box and its frame beneath it first. Other styles may
        // leave pixels to what lies beneath.
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
            setAttribute(Qt::WA_OpaquePaintEvent,
                         style()->name() == QStringLiteral("fusion") &&
                             !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this));
        return handled;
    }
    void paintEvent(QPaintEvent* event) override {
        QScrollBar::paintEvent(event);
        shown_ = LookNow();
        painted_ = true;
    }
    void resizeEvent(QResizeEvent* event) override {
        painted_ = false;  // a bar of another size is painted whole
        QScrollBar::resizeEvent(event);
    }

private:
    struct Look {
        QRect slider;
        int ends = 0;  // at either end of the range, or no range: the arrows look otherwise
    };
    Look LookNow() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        Look look;
        look.slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        look.ends = (value() <= minimum() ? 1 : 0) | (value() >= maximum() ? 2 : 0) | (minimum() == maximum() ? 4 : 0);
        return look;
    }
    QRegion ChangedAlong(const QRect& was, const QRect& now) const {
        const bool across = orientation() == Qt::Horizontal;
        auto band = [&](int from, int to) {
            return across ? QRect(from, 0, to - from + 1, height()) : QRect(0, from, width(), to - from + 1);
        };
        auto first = [&](const QRect& r) { return across ? r.left() : r.top(); };
        auto last = [&](const QRect& r) { return across ? r.right() : r.bottom(); };
        auto middle = [&](const QRect& r) { return across ? r.center().x() : r.center().y(); };
        constexpr int EdgeReach = 3, GripReach = 10;
        QRegion changed;
        for (const QRect& r : {was, now}) {
            changed += band(first(r) - EdgeReach, first(r) + EdgeReach);
            changed += band(last(r) - EdgeReach, last(r) + EdgeReach);
        }
        changed += band(std::min(middle(was), middle(now)) - GripReach, std::max(middle(was), middle(now)) + GripReach);
        return changed & rect();
    }
    Look shown_;
    bool painted_ = false;
    bool changed_ = false;
    int edits_ = 0;
};

// An edit of the box's text, for the quiet scroll bar.
class EditScope {
public:
    explicit EditScope(QTextEdit* box) : bar_(dynamic_cast<QuietScrollBar*>(box->horizontalScrollBar())) {
        if (bar_) bar_->BeginEdit();
    }
    ~EditScope() {
        if (bar_) bar_->EndEdit();
    }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    QuietScrollBar* bar_;
};
}  // namespace

int CrLfLength(const QString& text) {
    int n = 0;
    for (QChar c : text) n += (c == QChar('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) ? 2 : 1;
    return n;
}

QString FittingPart(const QString& text, int room) {
    int used = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const int width = CrLfLength(text.mid(i, 1));
        if (used + width > room) break;
        used += width;
    }
    return text.left(i);
}

TextBox::TextBox(int alignment, QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setTabChangesFocus(true);
    setHorizontalScrollBar(new QuietScrollBar(Qt::Horizontal, this));
    // The frame is our own, drawn inside the rounded corners; the style's
    // square one would be cut into four lines by them.
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(FrameMargin, FrameMargin, FrameMargin, FrameMargin);
    Qt::Alignment a = Qt::AlignLeft;
    if (alignment == 1) a = Qt::AlignHCenter;
    if (alignment == 2) a = Qt::AlignRight;
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(a);
    document()->setDefaultTextOption(option);
    connect(this, &QTextEdit::textChanged, this, &TextBox::OnTextChanged);
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] { undoStepAdded_ = true; });
    // The lines keep their shaped glyphs once laid out: by default each paint
    // and each placing of the caret shapes its line anew, which costs more
    // than the rest of a keystroke's work in the box. The signal comes before
    // the changed lines are laid out again; a line break makes a new one.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            if (b.layout() != nullptr) b.layout()->setCacheEnabled(true);
    });
}

std::string TextBox::Text() const { return ReplaceAll("\n", "\r\n", FromQString(shown_)); }

void TextBox::SetText(const std::string& text) {
    std::string lf = ReplaceAll("\r\n", "\n", text);
    const QString q = ToQString(lf);
    if (q == (copyHeld_ ? shown_ : toPlainText())) return;  // same text: no change event
    // The whole text is put in: a copy held back goes, whatever the
    // document still shows.
    copyHeld_ = false;
    // The program's own text (a project, the welcome text) is shown whole,
    // whatever its length: only typing stops at the limit.
    const bool wasByCode = byCode_;
    byCode_ = true;
    const EditScope edit(this);
    setPlainText(q);                 // raises OnTextChanged
    byCode_ = wasByCode;
}

int TextBox::Room() const {
    const QTextCursor c = textCursor();
    return MaxTextLength - CrLfLength(toPlainText()) + CrLfLength(c.selectedText());
}

namespace {
// The part of old that differs from now: [head, old size - tail) is replaced
// by [head, now size - tail) of now, head and tail as long as they go
// without overlapping.
struct Difference {
    qsizetype head = 0, tail = 0;
};

Difference DifferenceOf(const QString& old, const QString& now) {
    Difference d;
    const qsizetype shortest = std::min(now.size(), old.size());
    while (d.head < shortest && now[d.head] == old[d.head]) ++d.head;
    while (d.tail < shortest - d.head && now[now.size() - 1 - d.tail] == old[old.size() - 1 - d.tail]) ++d.tail;
    return d;
}

// Where a cursor position of old goes when the difference is replaced, as the
// document moves its cursors: one inside the removed part goes to its start,
// and one at the start of the inserted text goes after it.
int MovedPosition(int position, const QString& old, const QString& now, const Difference& d) {
    const auto removedEnd = static_cast<int>(old.size() - d.tail);
    const auto head = static_cast<int>(d.head);
    const auto inserted = static_cast<int>(now.size() - d.tail - d.head);
    if (position >= removedEnd) return position - (removedEnd - head) + inserted;
    if (position >= head) return head + inserted;
    return position;
}
}  // namespace

void TextBox::CopyText(const std::string& text) {
    const QString q = ToQString(ReplaceAll("\r\n", "\n", text));
    const QString current = copyHeld_ ? shown_ : toPlainText();
    if (q == current) return;
    if (isHidden() && FitsCodePage(q)) {
        // Held back until the box is shown: what its change handler would
        // do for a copy is done here, the signal included, and the caret
        // moves with the text as the document would move it.
        if (!copyHeld_) {
            heldOver_ = current;
            const QTextCursor c = textCursor();
            heldAnchor_ = c.anchor();
            heldPosition_ = c.position();
        }
        const Difference d = DifferenceOf(current, q);
        heldAnchor_ = MovedPosition(heldAnchor_, current, q, d);
        heldPosition_ = MovedPosition(heldPosition_, current, q, d);
        copyHeld_ = true;
        shown_ = q;
        addedNoUndoStep_ = false;
        undoStepAdded_ = false;
        emit Change();
        return;
    }
    ShowCopiedText();
    ReplaceDiffering(q);
}

void TextBox::ReplaceDiffering(const QString& q) {
    const QString old = toPlainText();
    if (q == old) return;
    const Difference d = DifferenceOf(old, q);
    const bool undo = isUndoRedoEnabled();
    const bool wasByCode = byCode_;
    byCode_ = true;
    const EditScope edit(this);
    setUndoRedoEnabled(false);
    QTextCursor c(document());
    c.beginEditBlock();  // one change signal, for the whole new text
    c.setPosition(static_cast<int>(d.head));
    c.setPosition(static_cast<int>(old.size() - d.tail), QTextCursor::KeepAnchor);
    c.insertText(q.mid(d.head, q.size() - d.tail - d.head));
    c.endEditBlock();
    setUndoRedoEnabled(undo);
    byCode_ = wasByCode;
}

void TextBox::ShowCopiedText() {
    if (!copyHeld_) return;
    copyHeld_ = false;
    showingCopy_ = true;
    ReplaceDiffering(shown_);  // its change handler finds the text it already has
    showingCopy_ = false;
    // One replacement for several copies can move the caret elsewhere than
    // the copies one by one did: it goes where they left it.
    QTextCursor c = textCursor();
    if (c.anchor() == heldAnchor_ && c.position() == heldPosition_) return;
    c.setPosition(heldAnchor_);
    c.setPosition(heldPosition_, QTextCursor::KeepAnchor);
    const EditScope edit(this);
    setTextCursor(c);
}

void TextBox::setVisible(bool visible) {
    if (visible) ShowCopiedText();  // laid out before it is first painted
    QTextEdit::setVisible(visible);
}

int TextBox::SelStart() const {
    if (copyHeld_) return LfPositionToCrLf(shown_, heldPosition_);
    return LfPositionToCrLf(toPlainText(), textCursor().position());
}

void TextBox::SetSelStart(int position) {
    if (copyHeld_) {
        heldAnchor_ = heldPosition_ = CrLfPositionToLf(shown_, position);
        return;
    }
    PlaceCaret(position);
}

void TextBox::PlaceCaret(int position) {
    const QString shown = toPlainText();
    QTextCursor c = textCursor();
    const int lf = CrLfPositionToLf(shown, position);
    // The caret already there with nothing selected: placing it again would
    // only lay the text out anew (every keystroke places it in all three boxes).
    if (c.position() == lf && !c.hasSelection()) return;
    c.setPosition(lf);
    const EditScope edit(this);
    setTextCursor(c);
}

namespace {
// The pixels the frame's line can touch: a band along each side (the line's
// width and its smoothing around the inset) and the corners it rounds off.
QRegion FrameArea(const QSize& size) {
    constexpr int Band = 3;
    constexpr int Corner = static_cast<int>(FrameRadius) + 2;
    const QRect all(QPoint(0, 0), size);
    QRegion inside(all.adjusted(Band, Band, -Band, -Band));
    inside -= QRect(all.topLeft(), QSize(Corner, Corner));
    inside -= QRect(QPoint(all.right() - Corner + 1, 0), QSize(Corner, Corner));
    inside -= QRect(QPoint(0, all.bottom() - Corner + 1), QSize(Corner, Corner));
    inside -= QRect(QPoint(all.right() - Corner + 1, all.bottom() - Corner + 1), QSize(Corner, Corner));
    return QRegion(all) - inside;
}
}  // namespace

bool TextBox::viewportEvent(QEvent* event) {
    // A hidden box painted all the same (a picture taken of it) shows its text.
    if (event->type() == QEvent::Paint) ShowCopiedText();
    return QTextEdit::viewportEvent(event);
}

bool TextBox::event(QEvent* event) {
    const bool handled = QTextEdit::event(event);
    // A paint that keeps clear of the frame (the scroll bar's changed part on
    // a keystroke) leaves its pixels as they are; one that reaches it copies
    // the frame's part there from the frame drawn once for this size and
    // colour: stroking the whole rounded outline for a few pixels of it costs
    // more than the rest of a keystroke's paint of the box.
    if (event->type() != QEvent::Paint) return handled;
    const QRegion reached = static_cast<QPaintEvent*>(event)->region() & FrameArea(size());
    if (reached.isEmpty()) return handled;
    const QColor colour = palette().color(QPalette::Text);
    const qreal ratio = devicePixelRatioF();
    if (frame_.isNull() || frame_.deviceIndependentSize() != QSizeF(size()) || frame_.devicePixelRatio() != ratio ||
        frameColour_ != colour) {
        frame_ = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        frame_.setDevicePixelRatio(ratio);
        frame_.fill(Qt::transparent);
        QPainter f(&frame_);
        f.setRenderHint(QPainter::Antialiasing);
        f.setPen(QPen(colour, 1));
        f.setBrush(Qt::NoBrush);
        const double inset = 1.5;
        f.drawRoundedRect(QRectF(inset, inset, width() - 2 * inset, height() - 2 * inset), FrameRadius - inset,
                          FrameRadius - inset);
        frameColour_ = colour;
    }
    QPainter p(this);
    for (const QRect& r : reached)
        p.drawImage(QRectF(r), frame_, QRectF(QRectF(r).topLeft() * ratio, QSizeF(r.size()) * ratio));
    return handled;
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    ShowCopiedText();  // an edit works on the text the box holds
    if (IsCommandKey(event)) {
        event->accept();  // Alt+F with no menu behind it types no "f"
        return;
    }
    if (!event->text().isEmpty() && !FitsCodePage(event->text())) {
        event->accept();  // refused: the design text cannot hold it
        return;
    }
    const QString inserted = InsertedText(event);
    if (!inserted.isEmpty() && CrLfLength(inserted) > Room()) {
        event->accept();  // the generator would not stitch it: the box is full
        return;
    }
    const EditScope edit(this);
    QTextEdit::keyPressEvent(event);
}

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    ShowCopiedText();  // an edit works on the text the box holds
    const EditScope edit(this);
    const QString commit = event->commitString();
    if (!commit.isEmpty()) {
        const QString fitting = FittingPart(CodePageCharacters(commit), Room());
        if (fitting != commit) {
            QInputMethodEvent kept(event->preeditString(), event->attributes());
            kept.setCommitString(fitting, event->replacementStart(), event->replacementLength());
            QTextEdit::inputMethodEvent(&kept);
            return;
        }
    }
    QTextEdit::inputMethodEvent(event);
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    ShowCopiedText();  // an edit works on the text the box holds
    if (source && source->hasText()) {
        // as much of the text as the box has room for
        const EditScope edit(this);
        insertPlainText(FittingPart(CodePageCharacters(source->text()), Room()));
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

void TextBox::OnTextChanged() {
    const QString now = toPlainText();
    if (copyHeld_ && !showingCopy_) {
        // Only its formats changed: the copy still waits for the box to show.
        if (now == heldOver_) return;
        // The toolkit's own setters put a text in: the copy held back is
        // older than that.
        copyHeld_ = false;
    }
    if (now == shown_) return;       // formatting or a rewrite to the same text
    const bool tooLong = !byCode_ && CrLfLength(now) > MaxTextLength && CrLfLength(now) > CrLfLength(shown_);
    if (!FitsCodePage(now) || tooLong) {
        // Whatever way it came in, a character the design cannot hold goes
        // again, and so does text past what the generator stitches; the caret
        // stays where it was.
        const int caret = textCursor().position() - static_cast<int>(now.size() - shown_.size());
        const QSignalBlocker quiet(this);
        undoStepAdded_ = false;
        setPlainText(shown_);
        QTextCursor c = textCursor();
        c.setPosition(std::clamp(caret, 0, static_cast<int>(shown_.size())));
        setTextCursor(c);
        return;
    }
    shown_ = now;
    addedNoUndoStep_ = !byCode_ && !undoStepAdded_;
    undoStepAdded_ = false;
    emit Change();
}

int LfPositionToCrLf(const QString& shown, int position) {
    position = std::clamp(position, 0, static_cast<int>(shown.size()));
    int result = position;
    for (int i = 0; i < position; ++i)
        if (shown[i] == QChar('\n')) ++result;
    return result;
}

int CrLfPositionToLf(const QString& shown, int position) {
    int crlf = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const int width = shown[i] == QChar('\n') ? 2 : 1;
        if (crlf + width > position) return i;
        crlf += width;
    }
    return static_cast<int>(shown.size());
}
