#include "platform/needle_shape.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

#include "platform/screen_metrics.h"

// The control: a filled disc with a light rim, so it stays visible over dark
// threads and the black preview alike; it lets the mouse through.
class NeedleView : public QWidget {
public:
    explicit NeedleView(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    QColor fill = Qt::black;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xF0, 0xF0, 0xF0), 1.5));
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

namespace {
int ToPixels(float twips, int perPixel) {
    return static_cast<int>(static_cast<int64_t>(std::nearbyint(twips)) / perPixel);
}
}  // namespace

NeedleShape::NeedleShape() = default;

NeedleShape::NeedleShape(QWidget* parent) : view_(new NeedleView(parent)) {
    view_->setGeometry(0, 0, ToPixels(SizeTwips, Screen.TwipsPerPixelX), ToPixels(SizeTwips, Screen.TwipsPerPixelY));
    view_->setVisible(false);
}

// The control belongs to its parent, which deletes it.
NeedleShape::~NeedleShape() = default;

void NeedleShape::Move(float left, float top) {
    left_ = left;
    top_ = top;
    if (view_) view_->move(ToPixels(left, Screen.TwipsPerPixelX), ToPixels(top, Screen.TwipsPerPixelY));
}

void NeedleShape::SetFillColor(uint32_t colour) {
    fill_ = colour & 0xFFFFFFu;
    if (!view_) return;
    view_->fill = QColor(fill_ & 0xFF, (fill_ >> 8) & 0xFF, (fill_ >> 16) & 0xFF);
    view_->update();
}

void NeedleShape::SetVisible(bool visible) {
    visible_ = visible;
    if (!view_) return;
    view_->setVisible(visible);
    if (visible) view_->raise();
}

QWidget* NeedleShape::Widget() const { return view_.data(); }
