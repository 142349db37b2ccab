/*
 * Holds the one twips-per-pixel scale that drawing code shares.
 */
#include "platform/screen_metrics.h"

// Constant-initialised, so it is set before dynamic initialisers run.
ScreenMetrics Screen;
