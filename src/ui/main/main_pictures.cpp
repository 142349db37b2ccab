#include "ui/main/main_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "platform/qt_text.h"
#include "platform/surface.h"

namespace {

// One symbol per adjusted quantity, drawn in a 48 x 25 cell.
void DrawSymbol(QPainter& p, int k) {
    const int x0 = 0;
    QFont f("DejaVu Sans");
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    switch (k) {
        case 0:  // letter height: a letter with a vertical arrow
            p.drawText(QRect(x0 + 6, 2, 22, 21), Qt::AlignCenter, "A");
            p.drawLine(x0 + 34, 3, x0 + 34, 21);
            p.drawLine(x0 + 31, 6, x0 + 34, 3);
            p.drawLine(x0 + 37, 6, x0 + 34, 3);
            p.drawLine(x0 + 31, 18, x0 + 34, 21);
            p.drawLine(x0 + 37, 18, x0 + 34, 21);
            break;
        case 1:  // line spacing: three lines with an arrow between them
            for (int y : {5, 12, 19}) p.drawLine(x0 + 8, y, x0 + 28, y);
            p.drawLine(x0 + 35, 4, x0 + 35, 20);
            p.drawLine(x0 + 32, 7, x0 + 35, 4);
            p.drawLine(x0 + 38, 7, x0 + 35, 4);
            p.drawLine(x0 + 32, 17, x0 + 35, 20);
            p.drawLine(x0 + 38, 17, x0 + 35, 20);
            break;
        case 2:  // letter spacing: two letters pushed apart
            p.drawText(QRect(x0 + 4, 0, 16, 18), Qt::AlignCenter, "a");
            p.drawText(QRect(x0 + 28, 0, 16, 18), Qt::AlignCenter, "b");
            p.drawLine(x0 + 10, 21, x0 + 38, 21);
            p.drawLine(x0 + 13, 18, x0 + 10, 21);
            p.drawLine(x0 + 35, 18, x0 + 38, 21);
            break;
        case 3:  // word spacing: two word blocks with a gap
            p.drawRect(x0 + 5, 6, 13, 8);
            p.drawRect(x0 + 30, 6, 13, 8);
            p.drawLine(x0 + 19, 20, x0 + 29, 20);
            p.drawLine(x0 + 22, 17, x0 + 19, 20);
            p.drawLine(x0 + 26, 17, x0 + 29, 20);
            break;
        default:  // border size: a rounded frame around a letter
            p.drawRoundedRect(QRect(x0 + 9, 2, 30, 20), 6, 6);
            f.setPixelSize(11);
            p.setFont(f);
            p.drawText(QRect(x0 + 9, 2, 30, 20), Qt::AlignCenter, "A");
            break;
    }
}

}  // namespace

QImage DrawToolSheet(int sheet) {
    QImage img(ToolImageWidth * ToolImageCount, ToolSheetHeight, QImage::Format_RGB32);
    // The mask keeps the background (white) and clears the symbols (black);
    // the image sheets are black outside the symbols, so AND then OR paints them.
    img.fill(sheet == 0 ? Qt::white : Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QColor ink = sheet == 0 ? QColor(Qt::black) : sheet == 1 ? QColor(0x40, 0x40, 0x00) : QColor(0x90, 0x90, 0x90);
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    QPen pen = p.pen();
    pen.setCosmetic(true);
    p.setPen(pen);
    for (int k = 0; k < ToolImageCount; ++k) {
        // the symbol keeps the middle of its image free of the "-" and "+" buttons at the sides
        p.save();
        p.translate(k * ToolImageWidth + 14, 0);
        p.scale(20.0 / ToolImageWidth, 1.0);
        DrawSymbol(p, k);
        p.restore();
    }
    return img;
}

QImage DrawWaitStrip(int look) {
    const int frame = WaitFrameTwips / 15;
    QImage img(frame * WaitFrameCount, frame, QImage::Format_RGB32);
    const QColor back = look == 0 ? QColor(0, 0, 0) : QColor(0x2F, 0x2F, 0x2F);
    const QColor lit = look == 0 ? QColor(0xC0, 0xC0, 0xC0) : QColor(0xFF, 0xFF, 0xFF);
    img.fill(back);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    for (int f = 0; f < WaitFrameCount; ++f) {
        const double cx = f * frame + frame / 2.0, cy = frame / 2.0, r = frame * 0.32;
        for (int d = 0; d < 8; ++d) {
            // the bright dot walks one place per frame; the others fade behind it
            const int age = (f - d + 8) % 8;
            const double a = d * M_PI / 4 - M_PI / 2;
            QColor c = lit;
            c.setAlphaF(1.0 - age * 0.11);
            p.setBrush(c);
            p.drawEllipse(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)), 3.5, 3.5);
        }
    }
    return img;
}

QImage DrawBusySign() {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0xFF, 0xC0, 0x40), 2));
    p.drawEllipse(QRect(2, 2, 12, 12));
    p.drawLine(8, 8, 8, 4);
    p.drawLine(8, 8, 11, 8);
    return img;
}

void BlitSheet(QImage& target, const QImage& sheet, int x, int width, int height, bool andMode) {
    QPainter p(&target);
    p.setCompositionMode(andMode ? QPainter::RasterOp_SourceAndDestination : QPainter::RasterOp_SourceOrDestination);
    p.drawImage(QPoint(x, 0), sheet, QRect(x, 0, width, height));
}

bool LoadTexturePicture(Surface& texture, const std::string& path) {
    const QImage tile(PathToQString(path));
    if (tile.isNull()) {
        texture.SetPixelSize(1, 1);
        texture.ClearAll(0x2F2F2F);
        texture.MakePersistent();
        return false;
    }
    texture.SetPixelSize(tile.width(), tile.height());
    {
        QPainter painter(&texture.Image());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, tile.convertToFormat(QImage::Format_RGB32));
    }
    texture.Changed();
    texture.MakePersistent();
    return true;
}
