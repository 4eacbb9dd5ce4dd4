#pragma once
// The list of style properties that the enum, the computed style and the property tables are all made
// from, so that the three agree in order and in number.
#include "Engine/UI/Base/Color.h"
#include "Engine/UI/Style/StyleTypes.h"

// Every style property: X(Id, css-name, C++ type, value syntax, inherited, initial value).
// Properties before BackgroundColor affect layout; the others only painting.
// Value syntaxes: Keyword (the enum's keywords), LengthAuto (px | % | auto), LengthNone (px | % | none),
// LengthPercent (px | %), Pixels (px), Number, ColorValue, Angle (deg), FontWeight (keyword or 100..900).
#define TESSARY_UI_STYLE_PROPERTIES(X)                                                                       \
    X(Display, "display", DisplayMode, Keyword, false, DisplayMode::Flex)                                    \
    X(Position, "position", PositionMode, Keyword, false, PositionMode::Relative)                            \
    X(Left, "left", Length, LengthAuto, false, Length::Auto())                                               \
    X(Top, "top", Length, LengthAuto, false, Length::Auto())                                                 \
    X(Right, "right", Length, LengthAuto, false, Length::Auto())                                             \
    X(Bottom, "bottom", Length, LengthAuto, false, Length::Auto())                                           \
    X(Width, "width", Length, LengthAuto, false, Length::Auto())                                             \
    X(Height, "height", Length, LengthAuto, false, Length::Auto())                                           \
    X(MinWidth, "min-width", Length, LengthAuto, false, Length::Auto())                                      \
    X(MinHeight, "min-height", Length, LengthAuto, false, Length::Auto())                                    \
    X(MaxWidth, "max-width", Length, LengthNone, false, Length::None())                                      \
    X(MaxHeight, "max-height", Length, LengthNone, false, Length::None())                                    \
    X(MarginLeft, "margin-left", Length, LengthPercent, false, Length::Px(0))                                \
    X(MarginTop, "margin-top", Length, LengthPercent, false, Length::Px(0))                                  \
    X(MarginRight, "margin-right", Length, LengthPercent, false, Length::Px(0))                              \
    X(MarginBottom, "margin-bottom", Length, LengthPercent, false, Length::Px(0))                            \
    X(PaddingLeft, "padding-left", Length, LengthPercent, false, Length::Px(0))                              \
    X(PaddingTop, "padding-top", Length, LengthPercent, false, Length::Px(0))                                \
    X(PaddingRight, "padding-right", Length, LengthPercent, false, Length::Px(0))                            \
    X(PaddingBottom, "padding-bottom", Length, LengthPercent, false, Length::Px(0))                          \
    X(BorderLeftWidth, "border-left-width", float, Pixels, false, 0.0f)                                      \
    X(BorderTopWidth, "border-top-width", float, Pixels, false, 0.0f)                                        \
    X(BorderRightWidth, "border-right-width", float, Pixels, false, 0.0f)                                    \
    X(BorderBottomWidth, "border-bottom-width", float, Pixels, false, 0.0f)                                  \
    X(FlexDirection, "flex-direction", Direction, Keyword, false, Direction::Column)                         \
    X(FlexWrap, "flex-wrap", WrapMode, Keyword, false, WrapMode::NoWrap)                                     \
    X(FlexGrow, "flex-grow", float, Number, false, 0.0f)                                                     \
    X(FlexShrink, "flex-shrink", float, Number, false, 1.0f)                                                 \
    X(FlexBasis, "flex-basis", Length, LengthAuto, false, Length::Auto())                                    \
    X(JustifyContent, "justify-content", Justify, Keyword, false, Justify::FlexStart)                        \
    X(AlignItems, "align-items", Align, Keyword, false, Align::Stretch)                                      \
    X(AlignSelf, "align-self", Align, Keyword, false, Align::Auto)                                           \
    X(AlignContent, "align-content", Align, Keyword, false, Align::FlexStart)                                \
    X(Overflow, "overflow", OverflowMode, Keyword, false, OverflowMode::Visible)                             \
    X(WhiteSpace, "white-space", WhiteSpaceMode, Keyword, true, WhiteSpaceMode::Normal)                      \
    X(FontSize, "font-size", float, Pixels, true, 16.0f)                                                     \
    X(FontWeight, "font-weight", Weight, FontWeight, true, Weight::Normal)                                   \
    X(BackgroundColor, "background-color", Color, ColorValue, false, Color::Transparent())                   \
    X(TextColor, "color", Color, ColorValue, true, Color::Black())                                           \
    X(BorderLeftColor, "border-left-color", Color, ColorValue, false, Color::Black())                        \
    X(BorderTopColor, "border-top-color", Color, ColorValue, false, Color::Black())                          \
    X(BorderRightColor, "border-right-color", Color, ColorValue, false, Color::Black())                      \
    X(BorderBottomColor, "border-bottom-color", Color, ColorValue, false, Color::Black())                    \
    X(OutlineWidth, "outline-width", float, Pixels, false, 0.0f)                                             \
    X(OutlineColor, "outline-color", Color, ColorValue, false, Color::Black())                               \
    X(OutlineOffset, "outline-offset", float, Pixels, false, 0.0f)                                           \
    X(BorderTopLeftRadius, "border-top-left-radius", Length, LengthPercent, false, Length::Px(0))            \
    X(BorderTopRightRadius, "border-top-right-radius", Length, LengthPercent, false, Length::Px(0))          \
    X(BorderBottomRightRadius, "border-bottom-right-radius", Length, LengthPercent, false, Length::Px(0))    \
    X(BorderBottomLeftRadius, "border-bottom-left-radius", Length, LengthPercent, false, Length::Px(0))      \
    X(Opacity, "opacity", float, Number, false, 1.0f)                                                        \
    X(Visibility, "visibility", VisibilityMode, Keyword, true, VisibilityMode::Visible)                      \
    X(Rotate, "rotate", float, Angle, false, 0.0f)                                                           \
    X(Scale, "scale", float, Number, false, 1.0f)                                                            \
    X(TextAlign, "text-align", TextAlignment, Keyword, true, TextAlignment::Left)                            \
    X(VerticalAlign, "vertical-align", VerticalAlignment, Keyword, true, VerticalAlignment::Top)             \
    X(Shape, "shape", ShapeKind, Keyword, false, ShapeKind::Box)
