/*
 * Orders Windows-1252 texts without regard to case and keeps a list in that order. AppendItem
 * merely notes that a text came out of order; Sorted() does the sorting when the list is next read
 * or AddItem needs it. Since items_ and pending_ are mutable, even a const read may reorder the
 * vector.
 */
#include "services/sorted_list.h"

#include <algorithm>

SortedTextList XferList;

namespace {
// Windows-1252 upper-case letters to lower case; everything else unchanged.
unsigned char FoldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // 0xD7 is the multiplication sign; adding 32 would make it the division sign 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
        case 0x8A: return 0x9A;  // S caron
        case 0x8C: return 0x9C;  // OE
        case 0x8E: return 0x9E;  // Z caron
        case 0x9F: return 0xFF;  // Y diaeresis
        default: return c;
    }
}
}  // namespace

int CompareTextNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = FoldCase(static_cast<unsigned char>(a[i]));
        const unsigned char y = FoldCase(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Reached only by texts that differ at most in case: "Ab" comes before "ab", as 65 is less
    // than 97.
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

const std::vector<SortedTextList::Item>& SortedTextList::Sorted() const {
    if (pending_) {
        // Stable: equal texts keep the order they were added in.
        std::stable_sort(items_.begin(), items_.end(),
                         [](const Item& a, const Item& b) { return CompareTextNoCase(a.text, b.text) < 0; });
        pending_ = false;
    }
    return items_;
}

// While pending_ is false the list is sorted, so comparing with the last item is enough.
void SortedTextList::AppendItem(std::string text, int32_t itemData) {
    // Text arriving in order (as most lists do) leaves the list sorted.
    if (!pending_ && !items_.empty() && CompareTextNoCase(text, items_.back().text) < 0) pending_ = true;
    items_.push_back(Item{std::move(text), itemData});
}

int SortedTextList::AddItem(const std::string& text, int32_t itemData) {
    // The binary search below needs sorted items.
    Sorted();
    auto it = std::upper_bound(items_.begin(), items_.end(), text,
                               [](const std::string& t, const Item& item) { return CompareTextNoCase(t, item.text) < 0; });
    it = items_.insert(it, Item{text, itemData});
    return static_cast<int>(it - items_.begin());
}
