/*
 * Defines the program-wide preview colours; shading starts off until a pair is stored.
 */
#include "render/preview_state.h"

PreviewRendererState PreviewRenderer;
