#pragma once
// A list that keeps its items in ascending alphabetical order without regard
// to letter case, each item carrying a 32-bit item number. It is the program's
// scratch list for sorting (language entries, thread-map keys, font names).
// Positions count from 0.
#include <cstdint>
#include <string>
#include <vector>

// Orders two Windows-1252 texts: letters compared without regard to case,
// bytes as unsigned values; texts equal that way are then ordered by their
// exact bytes, so only identical texts compare equal. Negative, 0 or positive.
int CompareTextNoCase(const std::string& a, const std::string& b);

class SortedTextList {
public:
    void Clear() {
        items_.clear();
        pending_ = false;
    }
    // Inserts text in order (after the items equal to it) and gives its position.
    // One item at a time; a list filled in bulk takes AppendItem.
    int AddItem(const std::string& text, int32_t itemData = 0);
    // Adds text without looking for its place: the list sorts itself once,
    // when it is next read, so filling it with n items costs n log n. The
    // order is the one AddItem would give (equal items in the order added).
    void AppendItem(std::string text, int32_t itemData = 0);
    int ListCount() const { return static_cast<int>(items_.size()); }
    // Text and item number at a position; a position outside the list throws.
    const std::string& List(int pos) const { return Sorted().at(static_cast<size_t>(pos)).text; }
    int32_t ItemData(int pos) const { return Sorted().at(static_cast<size_t>(pos)).data; }

private:
    struct Item {
        std::string text;
        int32_t data;
    };
    const std::vector<Item>& Sorted() const;
    mutable std::vector<Item> items_;
    mutable bool pending_ = false;  // items were appended since the last sort
};

// The shared scratch list; whoever uses it leaves it empty afterwards.
extern SortedTextList XferList;
