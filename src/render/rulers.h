#pragma once
// The two ruler pictures of the main preview: ticks and numbers counted from
// the preview's centre in millimetres, tenths or eighths of an inch. Each
// holds its drawing in a band of 30 pixels and the inverse in the next 30;
// the vertical ruler's bands are wider where its widest number needs it
// (each band is half the picture's width).
class Surface;

// Rebuilds a ruler whose preview size changed (or was zeroed to force it);
// nothing without rulers mode or without both pictures.
void DrawRulers(Surface& surface, Surface* hRuler, Surface* vRuler);
