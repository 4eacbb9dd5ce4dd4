#pragma once

#include <cstdint>

namespace Engine::UI {

// Keyword values of the style properties. Each enum lists the CSS keywords it accepts, in order.

enum class DisplayMode : std::uint8_t { Flex, None };          // flex | none
enum class PositionMode : std::uint8_t { Relative, Absolute }; // relative | absolute
enum class Direction : std::uint8_t { Row, RowReverse, Column, ColumnReverse };
enum class WrapMode : std::uint8_t { NoWrap, Wrap }; // nowrap | wrap
enum class Justify : std::uint8_t { FlexStart, Center, FlexEnd, SpaceBetween, SpaceAround, SpaceEvenly };
enum class Align : std::uint8_t { Auto, FlexStart, Center, FlexEnd, Stretch, SpaceBetween };
enum class OverflowMode : std::uint8_t { Visible, Hidden };          // visible | hidden
enum class VisibilityMode : std::uint8_t { Visible, Hidden };        // visible | hidden
enum class WhiteSpaceMode : std::uint8_t { Normal, NoWrap };         // normal | nowrap
enum class TextAlignment : std::uint8_t { Left, Center, Right };     // left | center | right
enum class VerticalAlignment : std::uint8_t { Top, Middle, Bottom }; // top | middle | bottom
enum class Weight : std::uint8_t { Normal, Bold };                   // normal | bold | 100..900
enum class ShapeKind : std::uint8_t { Box, HexagonPointy, HexagonFlat };

// Whether an element itself can be the target of pointer input. Not a style property: it is set on the
// element (or by the template attribute picking-mode) and never inherited.
enum class PickingMode : std::uint8_t { Position, Ignore };

// A CSS length: pixels, a percentage of the containing block, or one of the keywords auto / none.
struct Length {
    enum class Unit : std::uint8_t { Px, Percent, Auto, None };

    float Value = 0;
    Unit Kind = Unit::Px;

    static constexpr Length Px(float v) { return {v, Unit::Px}; }
    static constexpr Length Percent(float v) { return {v, Unit::Percent}; }
    static constexpr Length Auto() { return {0, Unit::Auto}; }
    static constexpr Length None() { return {0, Unit::None}; }

    bool IsAuto() const { return Kind == Unit::Auto; }
    bool IsNone() const { return Kind == Unit::None; }
    bool IsPercent() const { return Kind == Unit::Percent; }
    bool IsPx() const { return Kind == Unit::Px; }
    // Pixels for px; a share of `base` for percentages (NaN when base is NaN); NaN for auto and none.
    float Resolve(float base) const;

    bool operator==(const Length&) const = default;
};

} // namespace Engine::UI
