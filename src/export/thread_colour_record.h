#pragma once
// The thread colour as the export colour table and the pattern file hold it.
#include <array>
#include <cstdint>
#include <string>

#include "services/bounded_array.h"

// One thread colour. Pairs are indexed 1 (first thread) and 2 (second thread
// of a blend); this program fills only the first. The family's pattern file
// holds the record whole, field by field in this order, so the order and the
// widths are fixed.
struct ThreadColourRecord {
    uint8_t Reserved1 = 0;
    BoundedArray<std::string> BrandCode{1, 2};   // e.g. "BRP"
    BoundedArray<std::string> Reserved2{1, 2};
    std::array<uint8_t, 4> Reserved3{};
    BoundedArray<std::string> BrandName{1, 2};   // e.g. "Brother Polyester"
    BoundedArray<int32_t> RGB{1, 2};             // 0x00BBGGRR; [2] is -1 without a second thread
    BoundedArray<std::string> Code{1, 2};        // thread code within its range, e.g. "007"
    BoundedArray<std::string> ColourName{1, 2};  // e.g. "Prussian Blue"
    std::array<uint8_t, 9> Reserved4{};
    BoundedArray<int16_t> SymbolCode{1, 2};      // chart symbol character codes ([1] used)
    std::string SymbolFont;
    std::array<uint8_t, 2> Reserved5{};
    uint8_t Marker = 0;                          // 16 in every exported colour
    BoundedArray<int32_t> DisplayColour{1, 6};   // 1 base, 5 lighter, 6 darker tone; 3 and 4 contrast greys

    bool operator==(const ThreadColourRecord&) const = default;
};
