#include "engine/generator.h"

#include <memory>
#include <random>

std::function<float()> DefaultRandomSource() {
    // A fixed start: the program never seeds the colour modes' random numbers.
    auto engine = std::make_shared<std::mt19937>();
    return [engine]() {
        // 24 random bits: uniform in [0, 1), never 1.
        return static_cast<float>((*engine)() >> 8) * (1.0f / 16777216.0f);
    };
}
