#pragma once
// A picture box: a persistent 32-bit image drawn in twips, with the drawing
// rules the program's pictures rely on.
//
// - Coordinates are twips; a twips value p becomes the pixel
//   round(p) div TwipsPerPixel (round half to even, then integer division
//   truncating toward zero). Values far outside the image are clipped
//   without overflow.
// - A line leaves out its last pixel; a box outline touches each pixel once,
//   so an XOR or invert figure drawn twice restores the image byte for byte.
// - The image is what drawing changes; MakePersistent() copies it into the
//   persistent picture, which Cls() brings back and SurfaceView shows.
// - Colours are 0x00BBGGRR; values with the top bit set name system colours.
// - Raw access: the image is Format_RGB32, i.e. 32-bit pixels whose bytes are
//   blue, green, red, 0xFF (BGRx) in memory.
// - A clip rectangle (none unless set) limits what drawing changes: figures,
//   text, erasing, block copies and SetPixel set exactly the pixels inside it
//   that they set without it, from the same coordinates, and leave every pixel
//   outside it as it was. Raw writes through Bits() are not clipped.
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/gradient_fill.h"

class SurfaceView;

// Draw modes, numbered as picture boxes number them.
enum SurfaceDrawMode : int {
    DrawModeInvert = 6,   // every pixel drawn is inverted; the colour is ignored
    DrawModeXorPen = 7,   // pixel XOR colour
    DrawModeCopyPen = 13  // pixel = colour (normal)
};

enum SurfaceDrawStyle : int {
    DrawStyleSolid = 0,
    DrawStyleDash = 1,
    DrawStyleDot = 2,
    DrawStyleDashDot = 3,
    DrawStyleDashDotDot = 4,
    DrawStyleTransparent = 5  // nothing is drawn, the position still moves
};

enum SurfaceFillStyle : int { FillStyleSolid = 0, FillStyleTransparent = 1 };

// Raster operations of the block copies.
enum class RasterOp { SrcCopy, SrcAnd, SrcPaint, NotSrcCopy, SrcInvert };

// Mouse pointers.
constexpr int MousePointerDefault = 0;
constexpr int MousePointerArrow = 1;
constexpr int MousePointerCross = 2;
constexpr int MousePointerHourglass = 11;
constexpr int MousePointerCustom = 99;

// "No colour" from GetPixel outside the image: all bits set.
constexpr uint32_t InvalidColour = 0xFFFFFFFFu;

// A system-colour value (top bit set, index in the low byte) as plain RGB;
// other values come back with their high byte cleared. Unknown system colours give black.
uint32_t TranslateColour(uint32_t colour);

// 0x00BBGGRR <-> the image's pixel value.
inline uint32_t ColourToPixel(uint32_t colour) {
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
inline uint32_t PixelToColour(uint32_t pixel) {
    return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}

// Whole pixels [Left, Right) x [Top, Bottom).
struct PixelBounds {
    int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class Surface {
public:
    // A 1 x 1 pixel (15 x 15 twips) picture with a black back colour.
    Surface();
    Surface(int pixelWidth, int pixelHeight);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The pixel rule for one coordinate.
    static int64_t TwipsToPixelX(double twips);
    static int64_t TwipsToPixelY(double twips);

    // ---- size and place (twips) ----
    float Width() const;   // pixel width x TwipsPerPixelX
    float Height() const;
    int PixelWidth() const { return image_.width(); }
    int PixelHeight() const { return image_.height(); }
    // Resizes the image (at least 1 x 1 pixel); the drawing keeps its top-left
    // part, new area takes the back colour.
    void SetSize(float width, float height);
    void SetPixelSize(int width, int height);
    // Position in the container (moves the view when there is one).
    float Left() const { return left_; }
    float Top() const { return top_; }
    void Move(float left, float top);
    void Move(float left, float top, float width, float height);

    // ---- clip (pixels) ----
    // Drawing keeps to the pixels of this rectangle (and of the image).
    void SetClip(int left, int top, int width, int height);
    void ClearClip();
    bool Clipped() const { return clipped_; }
    // The pixels drawing may change: the clip within the image, or the whole image.
    const PixelBounds& DrawBounds() const { return bounds_; }

    // ---- drawing state ----
    float CurrentX = 0;
    float CurrentY = 0;
    int DrawMode = DrawModeCopyPen;
    int DrawStyle = DrawStyleSolid;
    int DrawWidth = 1;            // pixels
    int FillStyle = FillStyleTransparent;
    uint32_t FillColor = 0;
    uint32_t ForeColor = 0;       // colour of Print, and of figures drawn without one
    QFont Font;                   // the picture's font (point sizes at 96 dpi)

    uint32_t BackColor() const { return backColour_; }
    // Setting the back colour erases the drawing (not the persistent picture).
    void SetBackColor(uint32_t colour);

    // ---- figures ----
    // From (x1, y1) to (x2, y2), leaving out the last pixel; the current position becomes (x2, y2).
    void Line(float x1, float y1, float x2, float y2, uint32_t colour);
    // From the current position to (x2, y2).
    void LineTo(float x2, float y2, uint32_t colour);
    // From the current position by (dx, dy).
    void LineStep(float dx, float dy, uint32_t colour);
    // Rectangle outline with corners (x1, y1) and (x2, y2), both included, each
    // pixel once; with FillStyle solid the inside takes FillColor. Current position (x2, y2).
    void Box(float x1, float y1, float x2, float y2, uint32_t colour);
    // Filled rectangle in colour, corners included.
    void FilledBox(float x1, float y1, float x2, float y2, uint32_t colour);
    // Circle outline of radius r (twips, measured horizontally), each pixel once;
    // with FillStyle solid the inside takes FillColor. Current position (x, y).
    void Circle(float x, float y, float radius, uint32_t colour);
    void PSet(float x, float y, uint32_t colour);

    // ---- text (Windows-1252) ----
    // Prints at the current position (top-left of the text) in ForeColor with
    // the picture's font; lines split at line breaks. Afterwards CurrentX is 0
    // and CurrentY lies below the text, as after a printed line.
    void Print(const std::string& text);
    float TextWidth(const std::string& text) const;   // twips, widest line
    float TextHeight(const std::string& text) const;  // twips, all lines

    // ---- picture ----
    // Erases the drawing: the persistent picture (when there is one) over the
    // back colour. The current position becomes (0, 0).
    void Cls();
    // Drops the persistent picture and erases the drawing.
    void ClearPicture();
    // A fresh drawing: back colour set, no persistent picture, erased once,
    // the drawing position at the origin (what setting the back colour,
    // ClearPicture and Cls give one after another).
    void ClearAll(uint32_t backColour);
    // The drawing becomes the persistent picture.
    void MakePersistent();
    bool HasPicture() const { return !picture_.isNull(); }
    const QImage& Picture() const { return picture_; }
    // The drawing (what SavePicture writes and the raw operations address).
    const QImage& Image() const { return image_; }
    QImage& Image() { return image_; }
    // Writes the drawing as a Windows bitmap; false when the file cannot be written.
    bool SavePicture(const std::string& path) const;

    // ---- screen ----
    // Switches the view's repainting off or on. While it is off the window keeps the pixels it
    // shows. Pending events run (user input and the window's repaints excepted: they wait for
    // the event loop); switching on repaints at once (as Refresh does).
    void SetRedraw(bool on);
    bool RedrawOn() const { return redrawOn_; }
    // Whether switching the redraw runs the pending events (it does unless a
    // caller outside the timer's tick draws a picture that nobody sees yet).
    void SetPumpOnRedraw(bool pump) { pumpOnRedraw_ = pump; }
    // Repaints the view now; inside a tick of the main timer, as soon as the
    // tick has returned to the event loop (once, however often it is asked).
    void Refresh();
    // Shows the image as drawn so far, also while the window redraw is off
    // (each step of the slow redraw).
    void ShowDrawing();
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int pointer);
    void SetMouseIcon(const QCursor& cursor);
    const std::string& ToolTipText() const { return toolTip_; }
    void SetToolTipText(const std::string& text);
    SurfaceView* View() const { return view_; }

    // ---- raw operations (pixels) ----
    uint32_t* Bits() { return reinterpret_cast<uint32_t*>(image_.bits()); }
    int StridePixels() const { return static_cast<int>(image_.bytesPerLine() / 4); }
    // The colour at pixel (x, y), InvalidColour outside the image.
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t colour);
    // Copies w x h pixels from src at (sx, sy) to (dx, dy) with op; src may be
    // this surface (the source is read before anything is written). Clipped.
    void BitBlt(int dx, int dy, int w, int h, const Surface& src, int sx, int sy, RasterOp op);
    // Scales src's rectangle into this one's, smoothing (halftone) or picking pixels.
    void StretchBlt(int dx, int dy, int dw, int dh, const Surface& src, int sx, int sy, int sw, int sh,
                    RasterOp op, bool halftone = true);
    // Marks the image changed (after writing through Bits()).
    void Changed();

private:
    friend class SurfaceView;
    void Plot(int64_t x, int64_t y, uint32_t pixelColour);
    void PixelLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour);
    void WideLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour);
    bool PatternOn(int64_t step) const;
    void Erase();
    void ApplyCursor();
    void UpdateBounds();
    void RepaintView();

    QImage image_;
    QImage picture_;
    uint32_t backColour_ = 0;
    bool clipped_ = false;
    PixelBounds clip_;    // as set, before meeting the image
    PixelBounds bounds_;  // what drawing may change
    float left_ = 0;
    float top_ = 0;
    bool redrawOn_ = true;
    bool pumpOnRedraw_ = true;
    bool visible_ = true;
    bool enabled_ = true;
    int mousePointer_ = MousePointerDefault;
    QCursor mouseIcon_;
    std::string toolTip_;
    SurfaceView* view_ = nullptr;
};

// The widget that shows a surface: it paints the surface's image, follows its
// place, size, visibility and pointer, and reports the mouse in twips of the
// surface (button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt).
class SurfaceView : public QWidget {
    Q_OBJECT
public:
    explicit SurfaceView(Surface* surface, QWidget* parent = nullptr);
    ~SurfaceView() override;
    Surface* surface() const { return surface_; }
    QSize sizeHint() const override;

signals:
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class Surface;
    void Follow();
    Surface* surface_;
    QImage frozen_;  // the drawing shown on purpose while repainting is off (the slow redraw's steps)
};
