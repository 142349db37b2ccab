#pragma once
// The main window's own pictures, drawn by the program: the toolbar sheets
// (mask, enabled and disabled images of the five adjusted quantities), the
// two wait-animation strips and the busy sign.
#include <QImage>
#include <string>

class Surface;

constexpr int ToolImageWidth = 48;    // pixels per toolbar image
constexpr int ToolImageCount = 5;
constexpr int ToolSheetHeight = 25;   // pixels (375 twips)
constexpr int WaitFrameTwips = 765;   // one frame of a wait strip
constexpr int WaitFrameCount = 8;

// sheet 0 mask (white where the picture shows through), 1 enabled images, 2 disabled images
QImage DrawToolSheet(int sheet);
// look 0 light, 1 dark (background texture); 8 frames side by side
QImage DrawWaitStrip(int look);
QImage DrawBusySign();
// Copies the sheet area (x, 0, width, height) onto target at (x, 0) by AND (and = true) or OR.
void BlitSheet(QImage& target, const QImage& sheet, int x, int width, int height, bool andMode);

// The background texture's tile: the picture file at path becomes the texture
// picture's drawing and persistent picture. A file that is missing or cannot be
// read leaves a one-pixel picture in the textured look's background colour, so
// the preview shows that colour plainly. Returns whether the file was read.
bool LoadTexturePicture(Surface& texture, const std::string& path);
