#pragma once
// The generation driver: builds the design from the typed text, then draws it
// with its rulers and makes the status line. It sits above the engine and the
// renderer, which know nothing of each other's steps.
#include <string>

class NeedleShape;  // the needle of the slow redraw
class Surface;

// Generates the design from text and draws it into surface. needle and the
// rulers may be null (dialog samples); report, when given, receives the
// status line made from language text textCode.
void GenerateDesign(Surface* surface, const std::string& text, NeedleShape* needle, std::string* report,
                    bool keep, int textCode, Surface* rulerH, Surface* rulerV);
