// The layout table's own rules, which no window can check for it: parts that
// fit the window, one mnemonic a button, hints where a person points, and the
// panel's names for controls, texts and sliders landing on parts of their kind.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/panel_layout.h"

namespace vellumar::testing {
namespace {

// Labels and titles are let off the check for a positive size, so a zero width or height in their
// rows passes; their rectangles must still lie inside the window.
bool HasFixedSize(PartKind kind) { return kind != PartKind::Label && kind != PartKind::Title; }

TEST(PanelLayout, EveryPartLiesInsideTheClientArea) {
    for (const PartLayout& row : kPanelLayout) {
        EXPECT_GE(row.rect.left, 0) << row.name;
        EXPECT_GE(row.rect.top, 0) << row.name;
        // Touching the edge is allowed: a part whose left and width add up to exactly kPanelWidth
        // passes.
        EXPECT_LE(row.rect.left + row.rect.width, kPanelWidth) << row.name;
        EXPECT_LE(row.rect.top + row.rect.height, kPanelHeight) << row.name;
        if (HasFixedSize(row.kind)) {
            EXPECT_GT(row.rect.width, 0) << row.name;
            EXPECT_GT(row.rect.height, 0) << row.name;
        }
    }
}

TEST(PanelLayout, EveryButtonHasAMnemonicOfItsOwn) {
    std::set<char> seen;
    for (const PartLayout& row : kPanelLayout) {
        if (row.kind != PartKind::Button) {
            EXPECT_EQ(MnemonicOf(row), 0) << row.name;
            continue;
        }
        const char mnemonic = MnemonicOf(row);
        // The lower bound also catches a button without a mnemonic, for which MnemonicOf gives 0.
        EXPECT_GE(mnemonic, 'a') << row.name;
        EXPECT_LE(mnemonic, 'z') << row.name;
        // insert reports false in second when an earlier button already took the letter.
        EXPECT_TRUE(seen.insert(mnemonic).second) << row.name << " shares " << mnemonic;
    }
}

TEST(PanelLayout, MnemonicIsTheLetterAfterTheAmpersandInLowerCase) {
    const struct {
        const char* text;
        // In "Reset/Start(&R)" the "R" after the ampersand comes back as 'r'. An ampersand with
        // nothing after it counts as no mnemonic, as does a text without one.
        char mnemonic;
    } cases[] = {{"Reset/Start(&R)", 'r'}, {"&save", 's'}, {"Loop", 0}, {"trailing&", 0}, {"", 0}};
    for (const auto& c : cases) {
        const PartLayout row{
            .part = Part::Start, .name = "test", .kind = PartKind::Button, .rect = {}, .text = c.text};
        EXPECT_EQ(MnemonicOf(row), c.mnemonic) << c.text;
    }
}

TEST(PanelLayout, ButtonsAndSlidersCarryTheHintsAndNothingElse) {
    for (const PartLayout& row : kPanelLayout) {
        const bool hinted = row.kind == PartKind::Button || row.kind == PartKind::Slider;
        // Comparing the two booleans checks both directions: a button without a hint fails, and so
        // does a label with one.
        EXPECT_EQ(row.hint != nullptr, hinted) << row.name;
        if (row.hint != nullptr) {
            // An empty hint is not null, so the comparison above would let it through.
            EXPECT_STRNE(row.hint, "") << row.name;
        }
    }
}

TEST(PanelLayout, ThePanelsNamesLandOnPartsOfTheirKind) {
    for (Control control : {Control::Start, Control::Stop, Control::Save, Control::Auto, Control::Load,
                            Control::Loop, Control::WriteInterval, Control::ReadInterval,
                            Control::AutoPosition, Control::Offset_x, Control::Offset_y}) {
        // Controls are of more than one kind, sliders among them, so they are checked for being
        // tab stops rather than for a single kind.
        EXPECT_TRUE(IsTabStop(LayoutOf(PartOf(control)).kind)) << LayoutOf(PartOf(control)).name;
    }
    std::set<std::string> texts;
    for (Text text : {Text::Label_x, Text::Label_y, Text::Label_step, Text::Label_buttonstate,
                      Text::Write_title, Text::Read_title, Text::OffsetX_title, Text::OffsetY_title}) {
        EXPECT_EQ(LayoutOf(PartOf(text)).kind, PartKind::Label) << LayoutOf(PartOf(text)).name;
        texts.insert(LayoutOf(PartOf(text)).name);
    }
    // The set drops repeated names, so if two of the eight texts led to the same label only seven
    // would remain.
    EXPECT_EQ(texts.size(), 8U) << "two texts share a label";
    std::set<std::string> sliders;
    for (Slider slider : {Slider::ReadInterval, Slider::WriteInterval, Slider::AutoPosition, Slider::Offset_x,
                          Slider::Offset_y}) {
        EXPECT_EQ(LayoutOf(PartOf(slider)).kind, PartKind::Slider) << LayoutOf(PartOf(slider)).name;
        sliders.insert(LayoutOf(PartOf(slider)).name);
    }
    EXPECT_EQ(sliders.size(), 5U) << "two sliders share a part";
}

}  // namespace
}  // namespace vellumar::testing
