// The desktop runtime's parts that need no window: fitting the game into the window, the view that
// paints and feeds a document, SDL keys, and the system browser.
#include "Engine/Runtime/DocumentView.h"
#include "Engine/Runtime/SdlKeys.h"
#include "Engine/Runtime/SystemBrowser.h"
#include "Engine/Runtime/ViewportFit.h"
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Paint/OffscreenCanvas.h"
#include "Engine/UI/Paint/SdlPainter.h"
#include "tests/support/TestRuntime.h"

#include <SDL.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using Engine::FitViewport;
using Engine::ViewportFit;
using Engine::UI::Point;
using Engine::UI::Size;

// The logical size that every fit in these tests starts from; the expected bars and scales follow
// from it.
constexpr Size Game{390, 844};

// Window is in window coordinates and Drawable in device pixels, which differ on dense displays.
// Scale is device pixels per logical pixel, and the last four are the game's rectangle in device
// pixels.
struct FitCase {
    const char* Name;
    Size Window, Drawable;
    float Scale;
    int X, Y, Width, Height;
};

class Fitting : public testing::TestWithParam<FitCase> {};

TEST_P(Fitting, KeepsTheGamesShapeCentredAtTheDrawablesDensity) {
    const FitCase& c = GetParam();
    ViewportFit fit = FitViewport(Game, c.Window, c.Drawable);
    EXPECT_NEAR(fit.Scale, c.Scale, 1e-4);
    EXPECT_EQ(fit.X, c.X);
    EXPECT_EQ(fit.Y, c.Y);
    EXPECT_EQ(fit.Width, c.Width);
    EXPECT_EQ(fit.Height, c.Height);
    // The game's corners, pointed at in window coordinates, are its logical corners.
    Point topLeft{static_cast<float>(fit.X) / fit.DeviceX, static_cast<float>(fit.Y) / fit.DeviceY};
    // The fit's rectangle is in device pixels while pointers arrive in window coordinates, hence
    // the division by DeviceX and DeviceY.
    Point bottomRight{static_cast<float>(fit.X + fit.Width) / fit.DeviceX,
                      static_cast<float>(fit.Y + fit.Height) / fit.DeviceY};
    EXPECT_NEAR(fit.ToLogical(topLeft).X, 0, 1e-3);
    EXPECT_NEAR(fit.ToLogical(topLeft).Y, 0, 1e-3);
    // Off by up to one pixel because the size is rounded to whole device pixels: in the 360 x 640
    // window 390 * 640 / 844 = 295.7 becomes 296, which maps back to about 390.3.
    EXPECT_NEAR(fit.ToLogical(bottomRight).X, Game.Width, 1.0);
    EXPECT_NEAR(fit.ToLogical(bottomRight).Y, Game.Height, 1.0);
}

// The smaller of the two ratios sets the scale and the rest is split into equal bars. Wide leaves
// (1200 - 390) / 2 = 405 each side. For NearlyDoubled, 1700 / 844 = 2.014 is below 800 / 390 =
// 2.051, so the width is 785.5, rounded to 786, and the bars are 7.
INSTANTIATE_TEST_SUITE_P(
    Windows, Fitting,
    testing::Values(FitCase{"GameSize", {390, 844}, {390, 844}, 1, 0, 0, 390, 844},
                    FitCase{"HighDpi", {390, 844}, {780, 1688}, 2, 0, 0, 780, 1688},
                    FitCase{"Wide", {1200, 844}, {1200, 844}, 1, 405, 0, 390, 844},
                    FitCase{"WideHighDpi", {1000, 844}, {2000, 1688}, 2, 610, 0, 780, 1688},
                    FitCase{"Tall", {390, 1000}, {390, 1000}, 1, 0, 78, 390, 844},
                    FitCase{"SmallDesktopWindow", {360, 640}, {360, 640}, 640.0f / 844, 32, 0, 296, 640},
                    FitCase{"NearlyDoubled", {800, 1700}, {800, 1700}, 1700.0f / 844, 7, 0, 786, 1700}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST(Fitting, PointerPositionsMapBackToLogicalPixels) {
    ViewportFit wide = FitViewport(Game, {1200, 844}, {1200, 844});
    // The bar is 405 wide, so 600 in the window is 600 - 405 = 195 in the game, its middle.
    EXPECT_EQ(wide.ToLogical({600, 422}), (Point{195, 422}));
    EXPECT_LT(wide.ToLogical({100, 422}).X, 0); // on the bar: outside the game
    ViewportFit retina = FitViewport(Game, {1000, 844}, {2000, 1688});
    // 500 in the window is device pixel 1000; less the bar of 610 that leaves 390, and at scale 2
    // this is logical 195.
    EXPECT_EQ(retina.ToLogical({500, 422}), (Point{195, 422}));
    ViewportFit small = FitViewport(Game, {360, 640}, {360, 640});
    Point centre = small.ToLogical({180, 320});
    EXPECT_NEAR(centre.X, 195, 0.5);
    EXPECT_NEAR(centre.Y, 422, 0.5);
}

// A window of size zero must still give a positive scale and a rectangle of at least one pixel, so
// that mapping a pointer divides by no zero.
TEST(Fitting, AMinimisedWindowDividesByNothing) {
    ViewportFit fit = FitViewport(Game, {0, 0}, {0, 0});
    EXPECT_GT(fit.Scale, 0);
    EXPECT_GE(fit.Width, 1);
    EXPECT_GE(fit.Height, 1);
    Point p = fit.ToLogical({0, 0});
    EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
}

// A game screen: a blue panel over the whole logical size, a label and a button at its top left.
class ViewTest : public testing::Test {
protected:
    // A software renderer on a surface of the given pixel size: the window's drawing path without a window.
    Engine::UI::OffscreenCanvas Target(float width, float height) {
        // Uses the document's own fonts, so text drawn here and by the document comes from the
        // same set.
        return Engine::UI::OffscreenCanvas({width, height}, 1.0f, Document.Fonts());
    }

    void SetUp() override {
        Document.AddStyleSheet(
            Engine::UI::StyleSheet::Parse("#Panel { position: absolute; left: 0; top: 0; width: 100%; "
                                          "height: 100%; background-color: #0000ff; } "
                                          "#Go { width: 100px; height: 50px; } Label { font-size: 20px; }",
                                          "view.css"));
        // Red for the bars against the blue panel: one pixel is enough to tell whether it belongs
        // to the game.
        Document.SetClearColor({255, 0, 0, 255});
        auto& panel = Document.Root().Add(std::make_unique<Engine::UI::VisualElement>("Panel"));
        panel.Add(std::make_unique<Engine::UI::Label>("Newbie"));
        auto& go = panel.Add(std::make_unique<Engine::UI::Button>("Go"));
        // The stylesheet's #Go rule and the tests' lookup both find the button by this name.
        go.SetName("Go");
        go.Clicked.Add([this] { ++Clicks; });
    }
    Engine::UI::UIDocument Document{{100, 100}}; // the view gives it the game's size
    int Clicks = 0;
};

TEST_F(ViewTest, KeepsRenderedTextAndMasksFromFrameToFrame) {
    auto target = Target(390, 844);
    Engine::DocumentView view(Document, Game);
    view.Paint(target.Renderer());
    // The count is taken after the first frame, which has to create textures; any growth later
    // means that something was rendered anew.
    std::uint64_t afterFirst = Engine::UI::SdlPainter::TexturesCreated();
    const Engine::UI::SdlPainter* painter = view.Painter();
    ASSERT_NE(painter, nullptr);
    EXPECT_GT(painter->CachedTextCount(), 0u);
    for (int frame = 0; frame < 3; ++frame) {
        // Without a request nothing would have changed, and the frames must really be painted for
        // the test to mean anything. The ASSERT on Frame confirms there is something to paint.
        Document.RequestRepaint();
        ASSERT_TRUE(view.Frame(1.0f / 60));
        view.Paint(target.Renderer());
    }
    EXPECT_EQ(Engine::UI::SdlPainter::TexturesCreated(), afterFirst);
    // The view must also keep the same painter, since the cached text is held by it.
    EXPECT_EQ(view.Painter(), painter);
}

TEST_F(ViewTest, AWideWindowShowsTheGameCentredAndTheRestInTheClearColour) {
    auto target = Target(1200, 844);
    Engine::DocumentView view(Document, Game);
    view.Resize({1200, 844}, {1200, 844});
    // The document is laid out at the game's size however wide the window is; the extra width goes
    // to the bars.
    EXPECT_EQ(Document.ViewportSize(), Game);
    view.Paint(target.Renderer());
    Engine::UI::Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_EQ(target.PixelAt(10, 400), red);
    // The pixels on both sides of each edge: the game covers columns 405 to 794, so 404 and 795
    // are the nearest bar pixels.
    EXPECT_EQ(target.PixelAt(404, 400), red);
    EXPECT_EQ(target.PixelAt(405, 400), blue);
    EXPECT_EQ(target.PixelAt(794, 843), blue);
    EXPECT_EQ(target.PixelAt(795, 400), red);
    EXPECT_EQ(target.PixelAt(1199, 0), red);
}

TEST_F(ViewTest, AHighDpiWindowPaintsAtItsDensityAndTakesPointsBack) {
    Engine::DocumentView view(Document, Game);
    view.Resize({500, 844}, {1000, 1688}); // 2 device pixels per point, 55 points of bar each side
    EXPECT_FLOAT_EQ(Document.PixelScale(), 2);
    auto target = Target(1000, 1688);
    view.Paint(target.Renderer());
    // A bar of 55 points is 110 device pixels, so 109 is still bar and 111 is game.
    EXPECT_EQ(target.PixelAt(109, 800), (Engine::UI::Color{255, 0, 0, 255}));
    EXPECT_EQ(target.PixelAt(111, 800), (Engine::UI::Color{0, 0, 255, 255}));

    Engine::UI::Rect go = Document.Root().Q("Go")->WorldBound();
    // The scale of 2 comes from the display's density alone, so one point is one logical pixel and
    // only the bar's 55 has to be added.
    Point centre{55 + go.X + go.Width / 2, go.Y + go.Height / 2}; // in points
    view.Pointer(Engine::PointerAction::Down, centre);
    view.Pointer(Engine::PointerAction::Up, centre);
    EXPECT_EQ(Clicks, 1);
    // The button is 100 wide, so its left edge is 50 from the centre. A point 55 further left
    // misses it, and the click count stays at 1.
    view.Pointer(Engine::PointerAction::Down, {centre.X - 55, centre.Y}); // the same spot without the bar
    view.Pointer(Engine::PointerAction::Up, {centre.X - 55, centre.Y});
    EXPECT_EQ(Clicks, 1);
}

// Painting in place into a window's surface: a screen that receives only the rectangles the view says
// changed shows, after every change, what a full paint shows (the game centred, the bars in the clear
// colour), and a small change sends a small part of the window.
TEST_F(ViewTest, PaintingInPlaceSendsEveryChangedPixelAndLittleElse) {
    constexpr int W = 1200, H = 844; // the game at 405..795, bars either side
    // Makes a window-sized surface with 32 bits per pixel that frees itself. The pixel reader
    // below depends on that format.
    auto surface = [] {
        return std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>(
            SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888), &SDL_FreeSurface);
    };
    // The view paints into window, while screen gets only the rectangles it reports. A changed
    // pixel that isn't reported therefore stays wrong on screen.
    auto window = surface(), screen = surface();
    ASSERT_TRUE(window && screen);
    SDL_FillRect(screen.get(), nullptr, SDL_MapRGB(screen->format, 0, 255, 0)); // what no paint leaves
    Engine::DocumentView view(Document, Game);
    view.Resize({W, H}, {W, H});
    // The panel is the root's first child and the label the panel's first, in the order SetUp
    // added them.
    auto* label = static_cast<Engine::UI::Label*>(&Document.Root().ChildAt(0).ChildAt(0));
    auto* go = Document.Root().Q("Go");

    // One change to the document. The steps run in order on the same surfaces, so each builds on
    // what the earlier ones left on screen.
    struct Step {
        const char* What;
        std::function<void()> Change;
        bool Small; // sends under a tenth of the window
    };
    const std::vector<Step> steps = {
        {"the first frame", [] {}, false},
        {"the label's text", [&] { label->SetText("Back again"); }, true},
        {"the button restyled", [&] { go->Style().SetOpacity(0.5f); }, true},
        {"nothing", [] {}, true},
        {"a new clear colour (a theme switch)",
         [&] {
             Document.SetClearColor({0, 0, 0, 255});
         },
         false},
        {"the text shorter", [&] { label->SetText("Hi"); }, true},
    };
    for (const Step& step : steps) {
        step.Change();
        // The result is ignored because a step may change nothing; PaintInPlace is called either
        // way and may then report little or nothing.
        view.Frame(1.0f / 60);
        long long sent = 0;
        for (const Engine::UI::PixelRect& r : view.PaintInPlace(window.get())) {
            SDL_Rect rect{r.X, r.Y, r.Width, r.Height};
            // Source and target rectangle are the same, which copies each reported area to its own
            // place.
            ASSERT_EQ(SDL_BlitSurface(window.get(), &rect, screen.get(), &rect), 0);
            sent += r.Area();
        }
        if (step.Small) {
            // A tenth of the 1200 x 844 window is 101,280 pixels. Multiplying the sum by 10 keeps
            // the comparison in whole numbers.
            EXPECT_LT(sent * 10, static_cast<long long>(W) * H) << step.What;
        }

        // The reference: the same document painted from scratch at the game's size, without a
        // window or bars.
        Engine::UI::OffscreenCanvas full(Game, 1.0f, Document.Fonts());
        Document.Paint(full.GetPainter());
        Engine::UI::Color clear = Document.ClearColor();
        auto at = [&](int x, int y) {
            Uint8 r, g, b;
            // The pitch is in bytes and a pixel takes 4, so dividing by 4 gives the row's offset
            // in pixels. The format has no alpha, so the colour is returned as opaque.
            SDL_GetRGB(static_cast<const Uint32*>(screen->pixels)[y * screen->pitch / 4 + x], screen->format,
                       &r, &g, &b);
            return Engine::UI::Color{r, g, b, 255};
        };
        // Samples the outermost and innermost column of each bar at the top, middle and bottom.
        // The theme switch recolours the bars too, so they are compared with the current clear
        // colour.
        for (int y : {0, H / 2, H - 1})
            for (int x : {0, 404, 795, W - 1})
                ASSERT_EQ(at(x, y), clear) << "bar at (" << x << ", " << y << ") after " << step.What;
        // Every game pixel is compared, shifted by the bar's 405 columns. ASSERT stops at the
        // first difference, which avoids hundreds of thousands of messages.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < 390; ++x)
                ASSERT_EQ(at(405 + x, y), full.PixelAt(x, y))
                    << "game pixel (" << x << ", " << y << ") after " << step.What;
    }

    // A new surface (the window resized) is painted and sent whole.
    auto resized = surface();
    // The view can't count on earlier frames being in this surface, so it must repaint it whole
    // even though the document hasn't changed.
    auto changed = view.PaintInPlace(resized.get());
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].Area(), static_cast<long long>(W) * H);
}

TEST_F(ViewTest, KeysGoToTheDocumentsListeners) {
    Engine::DocumentView view(Document, Game);
    std::string heard;
    Document.AddKeyListener([&](const Engine::UI::KeyEvent& k) {
        heard += k.Key + (k.Repeat ? "+" : "") + " ";
        return true;
    });
    view.Key({"a"});
    // The second field marks a held key, which the listener records with a plus sign.
    view.Key({"Backspace", true});
    EXPECT_EQ(heard, "a Backspace+ ");
}

// An SDL key with its modifiers and the name the UI should get. An empty Expected means that the
// combination gives no key event.
struct KeyCase {
    const char* Name;
    SDL_Keycode Code;
    Uint16 Modifiers;
    const char* Expected; // "" for none
};

class SdlKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeys, NameTheKeyAsTheUiKnowsIt) {
    // The result is optional; a missing one is turned into an empty string below so it can be
    // compared with Expected.
    auto key = Engine::KeyEventFromSdl(GetParam().Code, GetParam().Modifiers, false);
    EXPECT_EQ(key ? key->Key : std::string(), GetParam().Expected);
}

// Shift and Caps Lock leave letters in lower case, and only Tab shows Shift in its name. Both
// Enter keys become one name. With Control, Alt or the system key held there is no event, so
// shortcuts don't type into the game.
INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeys,
    testing::Values(
        KeyCase{"Letter", SDLK_a, KMOD_NONE, "a"}, KeyCase{"LastLetter", SDLK_z, KMOD_NONE, "z"},
        KeyCase{"Shifted", SDLK_q, KMOD_LSHIFT, "q"}, KeyCase{"CapsLock", SDLK_e, KMOD_CAPS, "e"},
        KeyCase{"ShiftAndCapsLock", SDLK_e, KMOD_RSHIFT | KMOD_CAPS | KMOD_NUM, "e"},
        KeyCase{"Backspace", SDLK_BACKSPACE, KMOD_NONE, "Backspace"},
        KeyCase{"Return", SDLK_RETURN, KMOD_NONE, "Enter"},
        KeyCase{"KeypadEnter", SDLK_KP_ENTER, KMOD_NUM, "Enter"},
        KeyCase{"Space", SDLK_SPACE, KMOD_NONE, "Space"}, KeyCase{"Escape", SDLK_ESCAPE, KMOD_NONE, "Escape"},
        KeyCase{"Tab", SDLK_TAB, KMOD_NONE, "Tab"}, KeyCase{"ShiftTab", SDLK_TAB, KMOD_RSHIFT, "Shift+Tab"},
        KeyCase{"OtherKeysByName", SDLK_LEFT, KMOD_NONE, "Left"}, KeyCase{"Digit", SDLK_1, KMOD_NONE, "1"},
        KeyCase{"ControlShortcut", SDLK_c, KMOD_LCTRL, ""}, KeyCase{"AltShortcut", SDLK_F4, KMOD_LALT, ""},
        KeyCase{"SystemShortcut", SDLK_l, KMOD_LGUI, ""}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST(SdlKeys, HeldKeysRepeat) {
    EXPECT_TRUE(Engine::KeyEventFromSdl(SDLK_BACKSPACE, KMOD_NONE, true)->Repeat);
    EXPECT_FALSE(Engine::KeyEventFromSdl(SDLK_BACKSPACE, KMOD_NONE, false)->Repeat);
}

// A stand-in for xdg-open that writes how many arguments it got and each on its own line.
class Browser : public testing::Test {
protected:
    void SetUp() override {
        _dir = Tests::MakeTempDir("tessary-browser");
        Program = _dir + "/fake-xdg-open";
        Record = _dir + "/arguments";
        // The script writes its argument count and then each argument on a line of its own,
        // replacing the record each time. For one address it exits with 4 to play a failing
        // browser. The stream is a temporary, so the file is written and closed when the statement
        // ends, before anything runs it.
        std::ofstream(Program) << "#!/bin/sh\n"
                                  "printf '%s\\n' \"$#\" \"$@\" > '"
                               << Record
                               << "'\n"
                                  "[ \"$1\" = https://fails.test/ ] && exit 4\n"
                                  "exit 0\n";
        // A newly written file isn't executable, and without that permission the program couldn't
        // be started.
        std::filesystem::permissions(Program, std::filesystem::perms::owner_all);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }
    // Gives an empty string if the program never ran and so left no record.
    std::string Recorded() const {
        std::ifstream in(Record);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Tests::TestRuntime rt; // captures the log
    std::string Program, Record;

private:
    std::string _dir;
};

TEST_F(Browser, GetsTheAddressAsOneArgumentThatNoShellReads) {
    Engine::SystemBrowser browser(Program);
    // Full of characters a shell would act on: an ampersand, quotes, a command substitution, a
    // semicolon and backticks. Passed straight to the program they are plain text.
    const std::string url = "https://tessary.test/terms?a=1&b='2' $(touch pwned);echo `id` \"x\"";
    ASSERT_TRUE(browser.Open(url));
    // Open returns while the program may still be running, so the record is complete only after
    // the wait.
    browser.WaitAll();
    EXPECT_EQ(browser.RunningCount(), 0u);
    // The leading 1 is the argument count: the spaces in the address didn't split it.
    EXPECT_EQ(Recorded(), "1\n" + url + "\n");
    // If a shell had run the substitution, touch would have left this file in the working
    // directory.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_TRUE(rt.Log().Lines(Engine::LogLevel::Error).empty());
}

TEST_F(Browser, OpensOnlyWebAddresses) {
    Engine::SystemBrowser browser(Program);
    // Refused before any program starts: a local file, a text that would be taken for an option, a
    // path, another scheme, and a web scheme with no host after it.
    for (const char* address :
         {"file:///etc/passwd", "--help", "/usr/bin/xterm", "javascript:alert(1)", "https://"}) {
        EXPECT_FALSE(browser.Open(address)) << address;
        EXPECT_TRUE(rt.Log().Contains(std::string("can't open \"") + address +
                                      "\": only http and https addresses open in the browser"))
            << address;
    }
    // The scheme is matched without regard to case, and the address is passed on as it was
    // written.
    EXPECT_TRUE(browser.Open("HTTP://tessary.test/"));
    browser.WaitAll();
    EXPECT_EQ(Recorded(), "1\nHTTP://tessary.test/\n");
}

TEST_F(Browser, SaysSoWhenTheProgramCannotStartOrFails) {
    Engine::SystemBrowser missing(Program + "-missing");
    // A program that can't be started is known at once, so Open itself returns false and nothing
    // is left running.
    EXPECT_FALSE(missing.Open("https://tessary.test/"));
    EXPECT_TRUE(rt.Log().Contains("can't open https://tessary.test/: " + Program +
                                  "-missing could not be started (No such file or directory)"));
    EXPECT_EQ(missing.RunningCount(), 0u);

    Engine::SystemBrowser browser(Program);
    // Here the program does start, so Open returns true. The exit status is known only once the
    // program has ended, so the failure appears in the log after WaitAll.
    EXPECT_TRUE(browser.Open("https://fails.test/"));
    browser.WaitAll();
    EXPECT_TRUE(rt.Log().Contains(Program + " could not open https://fails.test/ (exit status 4)"));
}

} // namespace
