#pragma once

#include "Engine/UI/Base/Geometry.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace Engine::UI {

// How a size handed to measurement constrains the result (the three modes of flexbox sizing).
enum class SizeMode : std::uint8_t {
    Undefined, // no constraint: the content's natural (max-content) size
    Exactly,   // the size is given
    AtMost,    // the content's size, but no more than the given one
};

// What a parent hands an element to size itself: a width and a height, each with its mode, and the
// owner's content size that percentages resolve against (NaN where it is not definite).
struct Constraints {
    float Width = 0, Height = 0;
    SizeMode WidthMode = SizeMode::Undefined, HeightMode = SizeMode::Undefined;
    float OwnerWidth = 0, OwnerHeight = 0;

    // Equal as inputs: a size under Undefined does not count, and NaN equals NaN.
    bool SameAs(const Constraints& o) const {
        auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        return WidthMode == o.WidthMode && HeightMode == o.HeightMode &&
               (WidthMode == SizeMode::Undefined || same(Width, o.Width)) &&
               (HeightMode == SizeMode::Undefined || same(Height, o.Height)) &&
               same(OwnerWidth, o.OwnerWidth) && same(OwnerHeight, o.OwnerHeight);
    }
};

// Remembers recent size computations of one element so that unchanged subtrees are not laid out again.
struct LayoutCache {
    struct Entry {
        Constraints Input;
        Size Result;
    };

    std::array<Entry, 6> Measures;
    std::uint8_t MeasureCount = 0;
    std::uint8_t NextMeasure = 0;
    bool HasLayout = false; // Layout holds the input of the last full layout of the children
    Entry Layout;

    void Clear() {
        MeasureCount = 0;
        NextMeasure = 0;
        HasLayout = false;
    }
};

} // namespace Engine::UI
