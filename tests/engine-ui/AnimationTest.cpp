/*
 * Checks how element animations advance, end and stop. Time passes only through the document's
 * Update, which takes seconds, while durations are given in milliseconds. An update hands the
 * interpolated value to the step callback, and the last step is followed by the completion. The
 * tests also stop, destroy, detach and chain animations to fix what must hold when the element or
 * the handle changes in between.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace Engine::UI {
namespace {

using Testing::AddNamed;
using Testing::MakeDocument;

constexpr float Frame = 0.02f; // 20 ms frames keep the step counts exact

TEST(Animation, StepsOncePerFrameToTheEndValue) {
    auto doc = MakeDocument();
    auto& e = AddNamed(doc->Root(), "E");
    std::vector<float> steps;
    int completions = 0;
    auto handle = e.Animate(0, 1, 150, [&](VisualElement& target, float v) {
                       EXPECT_EQ(&target, &e);
                       steps.push_back(v);
                   }).OnCompleted([&] { ++completions; });
    EXPECT_TRUE(handle.IsRunning());
    for (int i = 0; i < 20; ++i)
        doc->Update(Frame);
    // 150 / 20 is 7.5, so the eighth frame passes the end and is cut to exactly 1; the other
    // twelve frames add no step.
    ASSERT_EQ(steps.size(), 8u) << "150 ms in 20 ms frames";
    EXPECT_NEAR(steps[0], 20.0f / 150, 1e-4);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back(), 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(handle.IsRunning());
}

TEST(Animation, FadeWritesTheOpacity) {
    auto doc = MakeDocument();
    auto& e = AddNamed(doc->Root(), "E");
    e.Style().SetOpacity(0);
    e.AnimateOpacity(0, 1, 100);
    doc->Update(0.05f);
    // 50 of 100 ms gives half, seen both in the element's own style and in the resolved one.
    EXPECT_FLOAT_EQ(*e.Style().Opacity(), 0.5f);
    EXPECT_FLOAT_EQ(e.ResolvedStyle().Opacity, 0.5f);
    doc->Update(0.05f);
    EXPECT_FLOAT_EQ(e.ResolvedStyle().Opacity, 1.0f);
    e.AnimateOpacity(1, 0, 150);
    for (int i = 0; i < 10; ++i)
        doc->Update(Frame);
    EXPECT_FLOAT_EQ(e.ResolvedStyle().Opacity, 0.0f);
}

TEST(Animation, StoppedAnimationNeitherStepsNorCompletes) {
    auto doc = MakeDocument();
    auto& e = AddNamed(doc->Root(), "E");
    int steps = 0, completions = 0;
    auto handle = e.Animate(0, 1, 100, [&](VisualElement&, float) { ++steps; });
    handle.OnCompleted([&] { ++completions; });
    doc->Update(Frame);
    handle.Stop();
    for (int i = 0; i < 10; ++i)
        doc->Update(Frame);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(handle.IsRunning());
}

TEST(Animation, ZeroDurationEndsAtTheFirstFrame) {
    auto doc = MakeDocument();
    auto& e = AddNamed(doc->Root(), "E");
    float last = -1;
    e.Animate(3, 7, 0, [&](VisualElement&, float v) { last = v; });
    doc->Update(Frame);
    // The start value 3 is never the last one seen: with no duration the first frame goes straight
    // to 7.
    EXPECT_EQ(last, 7);
}

TEST(Animation, DiesWithItsElement) {
    auto doc = MakeDocument();
    auto& e = AddNamed(doc->Root(), "E");
    int steps = 0;
    auto handle = e.Animate(0, 1, 100, [&](VisualElement&, float) { ++steps; });
    doc->Update(Frame);
    // Clearing the root destroys E, so the next update must drop the animation without calling the
    // step.
    doc->Root().Clear();
    doc->Update(Frame);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(handle.IsRunning());
    handle.Stop(); // safe on a dead animation
}

TEST(Animation, StepMayDestroyTheElement) {
    auto doc = MakeDocument();
    auto& e = AddNamed(doc->Root(), "E");
    int completions = 0;
    // At 10 ms the first 20 ms frame is also the last. The pointer returned by the removal is
    // discarded, which destroys the element inside its own step, and the completion must still
    // run.
    e.Animate(0, 1, 10, [&](VisualElement& target, float) { target.RemoveFromHierarchy(); }).OnCompleted([&] {
        ++completions;
    });
    doc->Update(Frame);
    EXPECT_EQ(doc->Root().ChildCount(), 0u);
    EXPECT_EQ(completions, 1);
}

TEST(Animation, PausesOutsideTheDocument) {
    auto doc = MakeDocument();
    auto& e = AddNamed(doc->Root(), "E");
    float last = 0;
    e.Animate(0, 100, 100, [&](VisualElement&, float v) { last = v; });
    doc->Update(0.01f);
    EXPECT_FLOAT_EQ(last, 10);
    // Holding the returned pointer keeps the element and its animation alive while it is out of
    // the tree.
    std::unique_ptr<VisualElement> detached = e.RemoveFromHierarchy();
    doc->Update(0.05f);
    EXPECT_FLOAT_EQ(last, 10);
    doc->Root().Add(std::move(detached));
    doc->Update(0.01f);
    // 10 ms before and 10 ms after make 20; the 50 ms spent outside do not count.
    EXPECT_FLOAT_EQ(last, 20);
}

TEST(Animation, CompletionMayStartTheNextAnimation) {
    auto doc = MakeDocument();
    auto& e = AddNamed(doc->Root(), "E");
    std::vector<float> values;
    e.Animate(0, 1, 10, [&](VisualElement&, float v) { values.push_back(v); }).OnCompleted([&] {
        e.Animate(1, 0, 10, [&](VisualElement&, float v) { values.push_back(v); });
    });
    doc->Update(Frame);
    doc->Update(Frame);
    // Both animations are shorter than a frame, so each gives just its end value: 1, then 0.
    EXPECT_EQ(values, (std::vector<float>{1, 0}));
}

} // namespace
} // namespace Engine::UI
