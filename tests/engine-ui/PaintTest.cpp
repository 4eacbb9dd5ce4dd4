/*
 * These tests paint documents in two ways: into a painter that just records the calls, and into an
 * offscreen canvas whose pixels are read back. The recorder shows what the tree asks for, such as
 * combined opacity, skipped elements, clip boxes and polygon shapes. The canvas shows what ends up
 * on the image, including rounded corners, outlines, clipping, rotation and pixel density. Each
 * test styles a small tree, paints it once, and checks positions worked out from the CSS.
 */
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "Engine/UI/Paint/OffscreenCanvas.h"
#include "TestSupport.h"

#include <SDL2/SDL_image.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace Engine::UI {
namespace {

using Testing::AddNamed;
using Testing::MakeDocument;

// Records what the tree asks for, with the colours as handed over.
class RecordingPainter : public Painter {
public:
    // The box is stored after the current transforms are applied, so tests can compare it with
    // document positions instead of element-local ones.
    struct Fill {
        Rect Box;
        Color Colour;
    };
    std::vector<Fill> Fills;
    std::vector<Color> Texts;
    // Keeps each clip in the order it was pushed. Popping removes nothing here, so the last entry
    // is the most recently pushed clip even after painting has ended.
    std::vector<Rect> Clips;
    int Polygons = 0;

    void Clear(Color) override {}
    // Each entry is already combined with those below it, so the top alone maps local coordinates
    // to document ones. Pushes and pops must balance.
    void PushTransform(const Transform2D& t) override { _transforms.push_back(_transforms.back() * t); }
    void PopTransform() override { _transforms.pop_back(); }
    void PushClip(const Rect& r) override { Clips.push_back(_transforms.back().MapBounds(r)); }
    void PopClip() override {}
    // Answering false keeps the tree from leaving out elements on account of clipping, so what is
    // missing from the record was skipped for another reason.
    bool IsClippedOut(const Rect&) const override { return false; }
    void FillRoundedRect(const Rect& r, const CornerRadii&, Color c) override {
        // Fully transparent fills are ignored, so elements without a visible background do not
        // change the counts.
        if (c.A > 0)
            Fills.push_back({_transforms.back().MapBounds(r), c});
    }
    void StrokeRoundedRect(const Rect&, const CornerRadii&, const BorderSides&) override {}
    void FillPolygon(std::span<const Point>, Color) override { ++Polygons; }
    void StrokePolygon(std::span<const Point>, float, Color) override {}
    void DrawText(std::string_view, const FontSpec&, Point, Color c) override { Texts.push_back(c); }

private:
    // Starts with one default transform, so the top can be read before anything has been pushed.
    std::vector<Transform2D> _transforms{Transform2D{}};
};

TEST(Paint, OpacityMultipliesDownTheTree) {
    auto doc = MakeDocument("#Outer { opacity: 0.5; height: 100px; } #Inner { opacity: 0.5; height: 50px; "
                            "background-color: #ff0000; color: #0000ff; }");
    auto& outer = AddNamed(doc->Root(), "Outer");
    auto& inner = AddNamed<Label>(outer, "Inner");
    inner.SetText("text");
    RecordingPainter painter;
    // No Update comes first, so Paint itself has to bring styles and layout up to date.
    doc->Paint(painter);
    ASSERT_EQ(painter.Fills.size(), 1u);
    // The opacities multiply to 0.5 * 0.5 = 0.25, and 255 * 0.25 = 63.75 rounds to an alpha of 64.
    // The text colour is scaled the same way.
    EXPECT_EQ(painter.Fills[0].Colour, Color::Rgba(255, 0, 0, 64));
    ASSERT_EQ(painter.Texts.size(), 1u);
    EXPECT_EQ(painter.Texts[0], Color::Rgba(0, 0, 255, 64));
}

TEST(Paint, SkipsWhatCannotShow) {
    auto doc = MakeDocument(".item { height: 10px; background-color: #00ff00; } "
                            "#Gone { display: none; } #Clear { opacity: 0; } #Hidden { visibility: hidden; } "
                            "#Shown { visibility: visible; }");
    AddNamed(doc->Root(), "Gone", "item");
    AddNamed(AddNamed(doc->Root(), "Clear", "item"), "UnderClear", "item");
    AddNamed(AddNamed(doc->Root(), "Hidden", "item"), "Shown", "item");
    RecordingPainter painter;
    doc->Paint(painter);
    // The root is transparent; only Shown paints: a visible child of a hidden parent.
    ASSERT_EQ(painter.Fills.size(), 1u);
    // Gone takes no space, but Clear and Hidden each still take 10. Hidden therefore starts at 10,
    // and Shown sits at its top.
    EXPECT_EQ(painter.Fills[0].Box.Y, 10);
    // Painting clears the repaint request, even though several elements were skipped.
    EXPECT_FALSE(doc->NeedsRepaint());
}

TEST(Paint, ScrollViewsClipTheirContent) {
    auto doc = MakeDocument("ScrollView { margin-top: 20px; height: 50px; }");
    doc->Root().Add(std::make_unique<ScrollView>());
    RecordingPainter painter;
    doc->Paint(painter);
    ASSERT_FALSE(painter.Clips.empty());
    // The top margin of 20 moves the clip down, and the width is the full 300 of the document.
    EXPECT_EQ(painter.Clips.back(), (Rect{0, 20, 300, 50}));
}

TEST(Paint, HexagonShapesPaintPolygons) {
    auto doc =
        MakeDocument(".key { shape: hexagon-flat; width: 40px; height: 35px; background-color: #ffcc00; }");
    AddNamed(doc->Root(), "Key", "key");
    RecordingPainter painter;
    doc->Paint(painter);
    // A hexagon background goes through FillPolygon alone; an additional rectangle fill would
    // paint the corners outside the shape.
    EXPECT_EQ(painter.Polygons, 1);
    EXPECT_TRUE(painter.Fills.empty());
}

// These must match the hex colours in the style sheets below exactly, as pixels are compared for
// equality: #f2b705 is 242, 183, 5.
constexpr Color Red = Color::Rgb(255, 0, 0);
constexpr Color Gold = Color::Rgb(242, 183, 5);

// An offscreen paint at twice the density, checked pixel by pixel and written as PNG.
TEST(Paint, OffscreenCanvasMatchesTheTree) {
    auto doc = MakeDocument(
        ".root { background-color: white; } "
        "#Box { position: absolute; left: 10px; top: 10px; width: 40px; height: 40px; border-radius: 12px; "
        "background-color: #ff0000; } "
        "#Hex { position: absolute; left: 60px; top: 10px; width: 40px; height: 46px; shape: hexagon-pointy; "
        "background-color: #f2b705; } "
        "#Text { position: absolute; left: 10px; top: 60px; font-size: 20px; color: black; } "
        "#Clip { position: absolute; left: 120px; top: 10px; width: 40px; height: 40px; overflow: hidden; } "
        "#Inside { position: absolute; left: 0; top: 50px; width: 40px; height: 40px; background-color: "
        "#ff0000; }",
        {200, 100});
    AddNamed(doc->Root(), "Box");
    AddNamed(doc->Root(), "Hex");
    AddNamed<Label>(doc->Root(), "Text").SetText("WORD");
    AddNamed(AddNamed(doc->Root(), "Clip"), "Inside");
    // The scale of 2 turns 200 x 100 units into 400 x 200 pixels. PixelAt takes pixels, so pixel
    // 60, 60 is the point 30, 30, the centre of the box.
    OffscreenCanvas canvas(doc->ViewportSize(), 2, doc->Fonts());
    ASSERT_EQ(canvas.PixelWidth(), 400);
    ASSERT_EQ(canvas.PixelHeight(), 200);
    doc->Paint(canvas.GetPainter());

    EXPECT_EQ(canvas.PixelAt(60, 60), Red) << "inside the box";
    EXPECT_EQ(canvas.PixelAt(21, 21), Color::White()) << "cut off by the rounded corner";
    EXPECT_EQ(canvas.PixelAt(21, 60), Red) << "the straight edge reaches the side";
    EXPECT_EQ(canvas.PixelAt(160, 66), Gold) << "hexagon centre";
    EXPECT_EQ(canvas.PixelAt(123, 23), Color::White()) << "outside the hexagon, inside its box";
    // Inside covers y from 60 to 100, wholly below Clip, which ends at 50. This pixel is the point
    // 140, 70 and would be red without the clip.
    EXPECT_EQ(canvas.PixelAt(280, 140), Color::White()) << "clipped away";
    // Green is 0 in the red and 255 in the white, so a value well between them marks a pixel that
    // the curved edge covers in part.
    int blended = 0; // red over white, partly covered
    for (int y = 20; y < 34; ++y)
        for (int x = 20; x < 34; ++x)
            blended += canvas.PixelAt(x, y).G > 30 && canvas.PixelAt(x, y).G < 225 ? 1 : 0;
    EXPECT_GE(blended, 8) << "the corner is anti-aliased";
    // Counts dark pixels in the text's area instead of testing single ones, because glyph
    // positions depend on the font.
    int dark = 0;
    for (int y = 120; y < 170; ++y)
        for (int x = 20; x < 140; ++x)
            dark += canvas.PixelAt(x, y).R < 100 ? 1 : 0;
    EXPECT_GT(dark, 200) << "the text was drawn";

    auto path = std::filesystem::temp_directory_path() / "tessary-ui-paint-test.png";
    canvas.SavePng(path);
    // Reading the file back through SDL_image checks that it is a valid image at pixel size, not
    // at document size.
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 400);
    EXPECT_EQ(loaded->h, 200);
    SDL_FreeSurface(loaded);
    std::filesystem::remove(path);
}

// An outline lies outside the border box, past its offset, over a neighbour, and is clipped like the
// rest of its element's paint.
TEST(Paint, OutlinesLieOutsideTheBoxAndAreClipped) {
    // The same values as #0000ff and #00c800 in the style sheet.
    constexpr Color Ring = Color::Rgb(0, 0, 255), Green = Color::Rgb(0, 200, 0);
    auto doc = MakeDocument(
        ".root { background-color: white; } "
        ".ring { outline: 3px #0000ff; outline-offset: 2px; } "
        "#Box { position: absolute; left: 20px; top: 20px; width: 20px; height: 20px; "
        "background-color: #00c800; } "
        "#Hex { position: absolute; left: 70px; top: 20px; width: 30px; height: 34px; "
        "shape: hexagon-pointy; background-color: #00c800; } "
        "#Clip { position: absolute; left: 130px; top: 20px; width: 30px; height: 30px; overflow: hidden; } "
        "#Inside { position: absolute; left: 0; top: 0; width: 30px; height: 30px; background-color: "
        "#00c800; }",
        {200, 80});
    AddNamed(doc->Root(), "Box", "ring");
    AddNamed(doc->Root(), "Hex", "ring");
    // Inside fills Clip exactly, so its whole outline falls outside the clip and none of it may
    // appear.
    AddNamed(AddNamed(doc->Root(), "Clip"), "Inside", "ring");
    OffscreenCanvas canvas(doc->ViewportSize(), 1, doc->Fonts());
    doc->Paint(canvas.GetPainter());
    // One pixel to check. At scale 1 pixels equal document units: the box starts at x 20, the
    // offset leaves 18 to 20 bare, and the ring covers 15 to 18. So 16 is blue, while 18 and 12
    // stay white.
    struct Probe {
        int X, Y;
        Color Expected;
        const char* What;
    };
    for (const Probe& p : std::initializer_list<Probe>{
             {30, 30, Green, "the box keeps its fill"},
             {20, 30, Green, "its edge is not covered"},
             {18, 30, Color::White(), "the offset leaves a gap"},
             {16, 30, Ring, "the ring, left"},
             {30, 43, Ring, "the ring, below"},
             {12, 30, Color::White(), "nothing beyond the ring"},
             {85, 37, Green, "the hexagon keeps its fill"},
             {67, 37, Ring, "the ring follows the hexagon's side"},
             {85, 15, Ring, "and its top corner"},
             {145, 35, Green, "a clipped element paints inside"},
             {127, 35, Color::White(), "its ring is clipped with it"},
         })
        EXPECT_EQ(canvas.PixelAt(p.X, p.Y), p.Expected) << p.What << " at " << p.X << ", " << p.Y;
}

TEST(Paint, PixelScaleMultipliesTheCanvas) {
    UIDocument doc({390, 844}, 2);
    OffscreenCanvas canvas(doc.ViewportSize(), doc.PixelScale(), doc.Fonts());
    EXPECT_EQ(canvas.PixelWidth(), 780);
    EXPECT_EQ(canvas.PixelHeight(), 1688);
    doc.SetClearColor(Color::Rgb(1, 2, 3));
    doc.Paint(canvas.GetPainter());
    // The last pixel in both directions, which shows that the clear colour covers the whole scaled
    // canvas and not just the first 390 x 844 pixels.
    EXPECT_EQ(canvas.PixelAt(779, 1687), Color::Rgb(1, 2, 3));
}

TEST(Paint, RotationTurnsTheShape) {
    auto doc = MakeDocument(".root { background-color: white; } "
                            "#Bar { position: absolute; left: 40px; top: 45px; width: 20px; height: 10px; "
                            "rotate: 90deg; background-color: #ff0000; }",
                            {100, 100});
    AddNamed(doc->Root(), "Bar");
    OffscreenCanvas canvas(doc->ViewportSize(), 1, doc->Fonts());
    doc->Paint(canvas.GetPainter());
    // The bar covers 40 to 60 across and 45 to 55 down, with its centre at 50, 50. Turned, it
    // covers 45 to 55 across and 40 to 60 down, so each of the two probes lies in just one of the
    // positions.
    EXPECT_EQ(canvas.PixelAt(50, 42), Red) << "turned upright about its centre";
    EXPECT_EQ(canvas.PixelAt(42, 50), Color::White()) << "where it lay before";
}

} // namespace
} // namespace Engine::UI
