#pragma once
// The busy sign over the main window, shown while the timer works a request.
#include <QLabel>

class QPaintEvent;
class QShowEvent;

// Most requests are worked within one tick, before the window paints again:
// the sign is then taken down without ever having been on the screen, and
// repainting what lies under it would only paint the same pixels again
// (the slow-redraw button and the window behind it, on every keystroke).
// Once a paint has shown it, hiding it repaints what it covered.
class BusySign : public QLabel {
public:
    explicit BusySign(QWidget* parent) : QLabel(parent) {}
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool painted_ = false;  // painted since it was last shown
};
