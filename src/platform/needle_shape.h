#pragma once
// The needle of the slow redraw: a small filled shape laid over the main
// preview, placed in the preview's twips. Without a parent it is a shape
// that only keeps its state (position, colour, visibility).
#include <QPointer>
#include <cstdint>

class QWidget;
class NeedleView;

class NeedleShape {
public:
    NeedleShape();                        // keeps its state only
    explicit NeedleShape(QWidget* parent);  // shown on parent, in its coordinates
    ~NeedleShape();
    NeedleShape(const NeedleShape&) = delete;
    NeedleShape& operator=(const NeedleShape&) = delete;

    // Top-left corner in twips of the parent; the size stays 180 x 180 twips.
    void Move(float left, float top);
    float Left() const { return left_; }
    float Top() const { return top_; }
    static constexpr float SizeTwips = 180;

    // 0x00BBGGRR
    void SetFillColor(uint32_t colour);
    uint32_t FillColor() const { return fill_; }

    void SetVisible(bool visible);
    bool Visible() const { return visible_; }

    QWidget* Widget() const;  // the control, or none

private:
    QPointer<NeedleView> view_;  // the parent deletes the control
    float left_ = 0;
    float top_ = 0;
    uint32_t fill_ = 0;
    bool visible_ = false;
};
