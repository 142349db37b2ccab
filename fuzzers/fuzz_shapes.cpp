// Border shape files ("_*.txt"): a damaged file is refused and changes
// nothing; a read shape holds finite points, as many as it says.
#include "fuzz_support.h"

#include <cmath>

#include "engine/border.h"
#include "engine/design_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::WriteInput("_Fuzz.txt", data, size);
    Engine.ShapeMode = 2;
    Engine.ShapeCoordCount = 1;
    Engine.ShapeCoords.Redim(0, 1);
    Engine.ShapeCoords[1] = {1, 2, 3};
    const auto before = Engine.ShapeCoords;
    const float w = 100, h = 60;
    if (ReadShapeFile(path, w, h) != 0) {
        FUZZ_CHECK(Engine.ShapeMode == 2 && Engine.ShapeCoordCount == 1 && Engine.ShapeCoords == before);
        return 0;
    }
    FUZZ_CHECK(Engine.ShapeMode >= 1 && Engine.ShapeMode <= 3);
    FUZZ_CHECK(Engine.ShapeCoordCount >= 1 && Engine.ShapeCoords.Upper() == Engine.ShapeCoordCount);
    for (int i = 1; i <= Engine.ShapeCoordCount; ++i)
        for (float v : Engine.ShapeCoords[i]) FUZZ_CHECK(std::isfinite(v));
    return 0;
}
