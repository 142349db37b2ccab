/*
 * Works out tag texts, list scrolling, pixel geometry and colours from plain arguments; only the
 * twip conversions read shared state, the App scale.
 */
#include "services/form_look.h"

#include "services/app_globals.h"
#include "services/core_helpers.h"

#include <cmath>

FormLookState FormLook;

bool TagCaptionCode(const std::string& tag, int16_t& code) {
    std::string t = ReplaceAll("+", "", tag);
    const size_t star = t.find('*');
    if (star != std::string::npos) t.resize(star);
    if (t.empty()) return false;
    // Read as "&H" + tag would be: the hexadecimal digits at the start.
    uint32_t v = 0;
    for (char c : t) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else break;
        // The mask keeps the last four digits: "12345" gives 0x2345. A text with no leading digit
        // still succeeds, with code 0.
        v = (v << 4 | static_cast<uint32_t>(d)) & 0xFFFFu;
    }
    code = static_cast<int16_t>(static_cast<uint16_t>(v));
    return true;
}

std::string MarkedTag(const std::string& tag, bool normal) {
    std::string t = tag;
    const size_t star = t.find('*');
    if (star != std::string::npos) t.resize(star);
    if (!normal) t += "*";
    return t;
}

int NewTopRow(int s, int t, int rows, int count) {
    if (s >= count) return -1;
    // With 5 rows from row 2, selecting row 6, the last one visible, gives 3.
    if (t == s - rows + 1 && s >= rows - 1) return t + 1;
    if (s == t && t > 0) return t - 1;
    return -1;
}

PixelRect FocusFrameRect(float leftTw, float topTw, float widthTw, float heightTw) {
    auto whole = [](double v) { return static_cast<int32_t>(std::floor(v + 0.5)); };
    PixelRect r;
    r.Left = whole(leftTw / App.TwipsPerPixelX) - 2;
    // Left is already 2 pixels out, so 4 more are needed to pass the right edge by 2.
    r.Right = r.Left + whole(widthTw / App.TwipsPerPixelX) + 4;
    r.Top = whole(topTw / App.TwipsPerPixelY) - 2;
    r.Bottom = r.Top + whole(heightTw / App.TwipsPerPixelY) + 4;
    return r;
}

float ExtraCaptionHeightFor(int captionPixels) { return static_cast<float>((captionPixels - 18) * App.TwipsPerPixelY); }

uint32_t QtRgbOf(int32_t colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    // Red and blue change places and alpha is set to opaque: 0xFFC0C0 gives 0xFFC0C0FF.
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
