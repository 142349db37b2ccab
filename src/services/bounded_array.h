#pragma once
// An array with an explicit lower bound (the design keeps lists from -1, 0 or 1)
// that is resized as it grows. Access outside the bounds throws, so a damaged
// index is an error the caller sees, never a stray read.
#include <stdexcept>
#include <vector>

template <typename T>
class BoundedArray {
public:
    BoundedArray() = default;
    BoundedArray(int lower, int upper) { Redim(lower, upper); }

    int Lower() const { return lower_; }
    int Upper() const { return lower_ + static_cast<int>(items_.size()) - 1; }
    int Size() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    bool InBounds(int i) const { return i >= lower_ && i <= Upper(); }

    // New bounds, every element a fresh value.
    void Redim(int lower, int upper) {
        lower_ = lower;
        items_.assign(upper >= lower ? static_cast<size_t>(upper - lower + 1) : 0, T{});
    }
    // New upper bound, the contents kept.
    void RedimPreserve(int upper) {
        items_.resize(upper >= lower_ - 1 ? static_cast<size_t>(upper - lower_ + 1) : 0);
    }
    // Empties to no elements at all (Upper() is Lower() - 1).
    void Erase() { items_.clear(); }

    T& operator[](int i) { return items_.at(Index(i)); }
    const T& operator[](int i) const { return items_.at(Index(i)); }

    std::vector<T>& Items() { return items_; }
    const std::vector<T>& Items() const { return items_; }

    bool operator==(const BoundedArray& o) const { return lower_ == o.lower_ && items_ == o.items_; }

private:
    size_t Index(int i) const {
        if (i < lower_) throw std::out_of_range("index below the lower bound");
        return static_cast<size_t>(i - lower_);
    }
    int lower_ = 0;
    std::vector<T> items_;
};
