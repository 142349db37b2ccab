#pragma once
// The screen the stand-ins convert twips with: a 96-dpi logical screen,
// 1440 / 96 twips per pixel, so a design measures the same on every machine
// (Qt scales to the physical screen).
struct ScreenMetrics {
    int TwipsPerPixelX = 15;
    int TwipsPerPixelY = 15;
};
extern ScreenMetrics Screen;
