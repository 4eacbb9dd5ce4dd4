/*
 * Checks UI templates from loading to cloned elements. UIAssets loads a template and keeps it
 * shared, and CloneTree or CloneInto then builds separate elements from it. Table-driven cases
 * load broken fixtures and check which file and line the LoadError names, while the CardTemplate
 * tests clone one good fixture and inspect lookup, attributes, included templates and styles. The
 * last test parses templates from text.
 */
#include "Engine/UI/Base/LoadError.h"
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/ProgressBar.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "Engine/UI/Templates/VisualTreeAsset.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace Engine::UI {
namespace {

struct LoadErrorCase {
    const char* File;
    const char* ReportedFile; // the file the error names
    int Line;
    const char* Reason;
};

class TemplateLoadErrors : public testing::TestWithParam<LoadErrorCase> {};

TEST_P(TemplateLoadErrors, NameFileAndLine) {
    // Each case gets its own UIAssets, so nothing loaded by one case can affect another.
    UIAssets assets(TESSARY_UI_FIXTURES);
    try {
        assets.LoadTemplate(GetParam().File);
        FAIL() << "loaded without error";
    } catch (const LoadError& e) {
        EXPECT_NE(e.File().find(GetParam().ReportedFile), std::string::npos) << e.what();
        EXPECT_EQ(e.Line(), GetParam().Line) << e.what();
        EXPECT_NE(e.Reason().find(GetParam().Reason), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateLoadErrors,
    testing::Values(
        LoadErrorCase{"UnknownElement.ui.xml", "UnknownElement.ui.xml", 3, "unknown element type <Slider>"},
        LoadErrorCase{"UnknownAttribute.ui.xml", "UnknownAttribute.ui.xml", 4, "unknown attribute 'texte'"},
        LoadErrorCase{"BadInlineStyle.ui.xml", "BadInlineStyle.ui.xml", 2, "expected a number"},
        LoadErrorCase{"Malformed.ui.xml", "Malformed.ui.xml", 4, "mismatch"},
        LoadErrorCase{"SelfInclude.ui.xml", "SelfInclude.ui.xml", 0, "includes itself"},
        LoadErrorCase{"MissingSheet.ui.xml", "Nowhere.css", 0, "cannot read"},
        LoadErrorCase{"BrokenSheet.ui.xml", "Broken.css", 4, "expected a length"},
        LoadErrorCase{"NoSuchTemplate.ui.xml", "NoSuchTemplate.ui.xml", 0, "cannot read"}));

class CardTemplate : public testing::Test {
protected:
    // Must stay declared before _card, whose initialiser loads through it; members are initialised
    // in declaration order.
    UIAssets _assets{TESSARY_UI_FIXTURES};
    std::shared_ptr<const VisualTreeAsset> _card = _assets.LoadTemplate("Card.ui.xml");
};

TEST_F(CardTemplate, ClonesAreIndependentCopies) {
    auto first = _card->CloneTree();
    auto second = _card->CloneTree();
    Label* title = first->Q<Label>("Title");
    ASSERT_NE(title, nullptr);
    // Writes to one clone only; the other still reads "Hello", so the text was not shared through
    // the template.
    title->SetText("changed");
    EXPECT_EQ(second->Q<Label>("Title")->Text(), "Hello");
    EXPECT_NE(first->Q("Root"), second->Q("Root"));
    // Compares pointers: a second load gives back the same template object. Shared templates are
    // held as const, and changes belong in clones.
    EXPECT_EQ(_assets.LoadTemplate("Card.ui.xml"), _card) << "loaded templates are shared";
}

TEST_F(CardTemplate, LookupByNameAndType) {
    auto copy = _card->CloneTree();
    EXPECT_EQ(copy->TypeName(), "TemplateContainer");
    EXPECT_NE(copy->Q<Button>("Ok"), nullptr);
    // Name and type must both match, and a failed lookup gives null instead of throwing.
    EXPECT_EQ(copy->Q<Label>("Ok"), nullptr) << "a Button is not a Label";
    EXPECT_EQ(copy->Q("Missing"), nullptr);
    EXPECT_EQ(copy->Q<Button>()->Name(), "Ok");
    // An empty name leaves the name open, so this finds the button by its class alone.
    EXPECT_EQ(copy->Q({}, "big")->Name(), "Ok");
    // Title, Body, First, FooterText and the progress bar's title.
    EXPECT_EQ(copy->QueryAll<Label>().size(), 5u);
}

TEST_F(CardTemplate, AttributesBecomeElementState) {
    auto copy = _card->CloneTree();
    VisualElement* root = copy->Q("Root");
    EXPECT_EQ(root->GetPickingMode(), PickingMode::Ignore);
    EXPECT_TRUE(root->HasClass("card"));
    EXPECT_EQ(copy->Q<Label>("Body")->Text(), "Find every word");
    Button* ok = copy->Q<Button>("Ok");
    EXPECT_EQ(ok->Text(), "OK");
    EXPECT_EQ(ok->Classes(), (std::vector<std::string>{"primary", "big"}));
    // Readable before any Update, because it is the inline value itself and not the resolved
    // style.
    EXPECT_EQ(ok->Style().Opacity(), 0.5f);
    ProgressBar* bar = copy->Q<ProgressBar>("Bar");
    EXPECT_FLOAT_EQ(bar->Value(), 50);
    EXPECT_FLOAT_EQ(bar->HighValue(), 200);
    // The value relative to the upper end: 50 / 200 = 0.25.
    EXPECT_FLOAT_EQ(bar->Fraction(), 0.25f);
    EXPECT_EQ(bar->Title(), "Half");
    ScrollView* list = copy->Q<ScrollView>("List");
    // Counts only the content placed in the list, not any parts the scroll view may use
    // internally.
    ASSERT_EQ(list->ChildCount(), 1u);
    EXPECT_TRUE(list->Contains(*copy->Q("First")));
    VisualElement* footer = copy->Q("Footer");
    // An included template arrives wrapped in its own container, which takes the name and class,
    // and its content is found below that.
    EXPECT_EQ(footer->TypeName(), "TemplateContainer");
    EXPECT_TRUE(footer->HasClass("footer"));
    EXPECT_EQ(footer->Q<Label>("FooterText")->Text(), "bye");
}

TEST_F(CardTemplate, RootTakenOutKeepsTheTemplateStyles) {
    auto doc = Testing::MakeDocument();
    auto copy = _card->CloneTree();
    // RemoveFromHierarchy returns the owner, Add takes it over and returns a reference, so the
    // element moves into the document without being copied and lives as long as its new parent
    // keeps it.
    VisualElement& root = doc->Root().Add(copy->Q("Root")->RemoveFromHierarchy());
    doc->Update(0);
    // The clone's container stays behind, so the red title and the 10px padding can only come from
    // styles that travelled with the element.
    EXPECT_EQ(root.Q("Title")->ResolvedStyle().TextColor, Color::Rgb(255, 0, 0));
    EXPECT_EQ(root.ResolvedStyle().PaddingLeft, Length::Px(10));
    // The old container is left empty rather than sharing the element with the document.
    EXPECT_EQ(copy->HierarchyChildCount(), 0u);
}

TEST(Template, ParsesFromText) {
    UIAssets assets(TESSARY_UI_FIXTURES);
    auto asset = VisualTreeAsset::Parse(R"(<UI><Button name="A">Tap  me</Button><Label name="B"/></UI>)",
                                        "inline.ui.xml", assets);
    auto doc = Testing::MakeDocument();
    // Puts both elements directly under the root with no container between, hence two children.
    asset->CloneInto(doc->Root());
    EXPECT_EQ(doc->Root().ChildCount(), 2u);
    // The run of two spaces in the markup collapses to one.
    EXPECT_EQ(doc->Root().Q<Button>("A")->Text(), "Tap me");
    // The outermost element has to be UI. The checks below refuse text inside a plain
    // VisualElement and a value that isn't a number.
    EXPECT_THROW(VisualTreeAsset::Parse("<Screen/>", "x.ui.xml", assets), LoadError);
    EXPECT_THROW(
        VisualTreeAsset::Parse(R"(<UI><VisualElement>text</VisualElement></UI>)", "x.ui.xml", assets),
        LoadError);
    EXPECT_THROW(VisualTreeAsset::Parse(R"(<UI><ProgressBar value="lots"/></UI>)", "x.ui.xml", assets),
                 LoadError);
}

} // namespace
} // namespace Engine::UI
