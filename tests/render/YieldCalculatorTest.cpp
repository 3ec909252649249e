// The size and yield calculator on smallest-square.asc (L/W 1, C/W 0.124682, P/W 0.390643,
// girdle/W 0.050410, Volume/W³ 0.232138, no table): the material table and its pick by
// refractive index, the weight and its solve, every edit from a first show, the clamps, the edits
// a zero ratio or a zero width would turn into inf, sizes typed key by key (the girdle kept, an
// emptied field kept) and the layout at 1024 x 768.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "core/files/LpzFile.h"
#include "core/settings/ConfigFile.h"
#include "render/GemMaterial.h"
#include "render/UIYieldCalculatorDialog.h"
#include "tests/render/RenderViewTestSupport.h"
#include "tests/support/FakeRenderPanel.h"
#include "tests/support/TestPaths.h"
#include "ui/KeyCode.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPropertyList.h"

namespace {

// An edit's value as its two-decimal format shows it.
std::string shown(const UINumericEdit* edit)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.02f", double(edit->value));
    return text;
}

class YieldCalculatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadDesignFile(stone, testing_support::fixturePath("smallest-square.asc").c_str(), true));
        currentDesign = &stone;
        dialog = std::make_unique<UIYieldCalculatorDialog>(nullptr, renderPanel);
        setInputRoot(&root);
    }
    void TearDown() override
    {
        if (dialog)
            dialog->close();
        dialog.reset();
    }
    // What the edit reports when the user has typed `v` and left the field.
    void enter(UINumericEdit* edit, float v)
    {
        edit->value = v;
        edit->valid = true;
        edit->editing = false;
        dialog->onEvent(edit, EVENT_CHANGED);
    }
    // The user's keys: a press on the field (its text all selected), `keys` one by one ('<' is
    // Backspace), then `end`: Enter, or '>' for a press elsewhere that takes the focus.
    void type(UINumericEdit* edit, const char* keys, char end = '>')
    {
        ASSERT_NE(focusManager, nullptr);
        focusManager->setFocus(edit);
        for (const char* k = keys; *k; ++k)
            edit->onKey(*k == '<' ? KEY_BACKSPACE : KeyCode(*k));
        if (end == '>')
            focusManager->killFocus(edit);
        else
            edit->onKey(KEY_ENTER);
    }
    void choose(UIPropertyList* list, int entry)
    {
        list->selectedIndex = entry;
        dialog->onEvent(list, EVENT_CHANGED);
    }
    void expectShown(const char* lengthMm, const char* widthMm, const char* crownMm, const char* pavilionMm,
                     const char* heightMm, const char* weightCt)
    {
        const UIYieldCalculatorDialog& d = *dialog;
        EXPECT_EQ(shown(d.lengthEdit), lengthMm);
        EXPECT_EQ(shown(d.widthEdit), widthMm);
        EXPECT_EQ(shown(d.crownEdit), crownMm);
        EXPECT_EQ(shown(d.pavilionEdit), pavilionMm);
        EXPECT_EQ(shown(d.heightEdit), heightMm);
        EXPECT_EQ(shown(d.weightEdit), weightCt);
    }

    // Settings, input managers and the 1024 x 768 canvas; the current design is put back.
    render_test::PanelFixture surroundings;
    Design stone;
    testing_support::FakeRenderPanel renderPanel;
    UIControlCollection root;
    std::unique_ptr<UIYieldCalculatorDialog> dialog;
};

TEST(GemMaterialTest, TheTableHoldsTwentyThreeRowsInOrder)
{
    EXPECT_STREQ(GEM_MATERIALS[0].name, "Fluorite");
    EXPECT_STREQ(GEM_MATERIALS[2].name, "Quartz");
    EXPECT_FLOAT_EQ(GEM_MATERIALS[2].specificGravity, 2.65f);
    EXPECT_STREQ(GEM_MATERIALS[17].name, "Spessartine");
    EXPECT_FLOAT_EQ(GEM_MATERIALS[17].refractiveIndex, 1.80f);
    EXPECT_STREQ(GEM_MATERIALS[20].name, "Diamond");
    EXPECT_FLOAT_EQ(GEM_MATERIALS[20].specificGravity, 3.52f);
    EXPECT_STREQ(GEM_MATERIALS[GEM_MATERIAL_COUNT - 1].name, "Rutile");
    EXPECT_FLOAT_EQ(GEM_MATERIALS[GEM_MATERIAL_COUNT - 1].refractiveIndex, 2.85f);
}

TEST(GemMaterialTest, ARefractiveIndexPicksTheFirstCloseRowThenTheFirstNearOne)
{
    const struct {
        float refractiveIndex;
        const char* material; // null: none
    } cases[] = {
        {1.54f, "Quartz"}, {1.65f, "Peridot"}, {1.66f, "Peridot"}, {2.42f, "Diamond"}, {1.99f, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refractiveIndex);
        const int row = findGemMaterial(c.refractiveIndex);
        if (!c.material)
            EXPECT_EQ(row, -1);
        else
            EXPECT_STREQ(row >= 0 ? GEM_MATERIALS[row].name : "", c.material);
    }
}

TEST(YieldWeightTest, TheWeightIsFiveTimesSgTimesTheVolumeInCubicCentimetres)
{
    EXPECT_NEAR(yieldWeightCarats(10, 2.65, 1), 13.25, 1e-12);
    EXPECT_NEAR(yieldWidthCmForWeight(13.25, 2.65, 1), 1.0, 1e-6);
}

TEST_F(YieldCalculatorTest, ShowTakesTheDesignsRatiosTheLengthAndTheMaterial)
{
    const DesignMetrics& m = stone.metrics;
    EXPECT_NEAR(m.lOverW, 1, 1e-6);
    EXPECT_NEAR(m.cOverW, 0.124682, 1e-6);
    EXPECT_NEAR(m.pOverW, 0.390643, 1e-6);
    EXPECT_NEAR(m.girdleOverW, 0.050410, 1e-6);
    EXPECT_NEAR(m.volumeOverW3, 0.232138, 1e-6);
    dialog->show();
    EXPECT_EQ(dialog->open, 1);
    EXPECT_STREQ(dialog->materialList->entries[size_t(dialog->materialList->selectedIndex)].text, "Quartz");
    EXPECT_EQ(shown(dialog->sgEdit), "2.65");
    EXPECT_EQ(dialog->girdleUnitList->selectedIndex, YIELD_GIRDLE_PERCENT);
    EXPECT_EQ(shown(dialog->girdleEdit), "5.04");
    expectShown("10.00", "10.00", "1.25", "3.91", "5.66", "3.08");
    EXPECT_NEAR(dialog->metrics.hOverW, 0.566, 0.0005);
    EXPECT_NEAR(dialog->metrics.tOverW, 0, 1e-12);
    EXPECT_NEAR(dialog->metrics.pOverW / dialog->metrics.cOverW, 3.133, 0.0005);
}

// Each case on a new dialog, shown once.
struct EditCase {
    const char* what;
    std::function<void(UIYieldCalculatorDialog&)> edit;
    std::function<void(UIYieldCalculatorDialog&)> check;
};

TEST_F(YieldCalculatorTest, EachEditFromAFirstShowSetsTheOthers)
{
    const EditCase cases[] = {
        {"Length 8", [&](UIYieldCalculatorDialog& d) { enter(d.lengthEdit, 8); },
         [&](UIYieldCalculatorDialog& d) {
             expectShown("8.00", "8.00", "1.00", "3.13", "4.53", "1.57");
             EXPECT_NEAR(d.weightCarats, 1.574822, 1e-5);
         }},
        {"Length 8, then Diamond",
         [&](UIYieldCalculatorDialog& d) {
             enter(d.lengthEdit, 8);
             choose(d.materialList, 20);
         },
         [&](UIYieldCalculatorDialog& d) {
             EXPECT_EQ(shown(d.sgEdit), "3.52");
             EXPECT_EQ(shown(d.weightEdit), "2.09");
         }},
        {"Weight 1", [&](UIYieldCalculatorDialog& d) { enter(d.weightEdit, 1); },
         [&](UIYieldCalculatorDialog& d) {
             EXPECT_NEAR(d.widthEdit->value, 6.8762, 5e-4);
             EXPECT_EQ(shown(d.lengthEdit), "6.88");
             EXPECT_EQ(shown(d.widthEdit), "6.88");
             EXPECT_EQ(shown(d.weightEdit), "1.00");
         }},
        {"Length 8, mm, Length 10",
         [&](UIYieldCalculatorDialog& d) {
             enter(d.lengthEdit, 8);
             choose(d.girdleUnitList, YIELD_GIRDLE_MM);
             EXPECT_EQ(shown(d.girdleEdit), "0.40");
             enter(d.lengthEdit, 10);
         },
         [&](UIYieldCalculatorDialog& d) {
             EXPECT_EQ(shown(d.girdleEdit), "0.40");
             EXPECT_NEAR(d.metrics.girdleOverW, 0.040328, 2e-6);
             EXPECT_NEAR(d.metrics.volumeOverW3, 0.222056, 2e-6);
             EXPECT_EQ(shown(d.heightEdit), "5.56");
             EXPECT_EQ(shown(d.weightEdit), "2.94");
             // The current design keeps its girdle.
             EXPECT_NEAR(stone.metrics.girdleOverW, 0.050410, 1e-6);
         }},
        {"Width 5", [&](UIYieldCalculatorDialog& d) { enter(d.widthEdit, 5); },
         [&](UIYieldCalculatorDialog&) { expectShown("5.00", "5.00", "0.62", "1.95", "2.83", "0.38"); }},
        {"Crown 2", [&](UIYieldCalculatorDialog& d) { enter(d.crownEdit, 2); },
         [&](UIYieldCalculatorDialog& d) { EXPECT_NEAR(d.widthEdit->value, 2 / 0.124682, 1e-3); }},
        {"Pavilion 2", [&](UIYieldCalculatorDialog& d) { enter(d.pavilionEdit, 2); },
         [&](UIYieldCalculatorDialog& d) { EXPECT_NEAR(d.widthEdit->value, 2 / 0.390643, 1e-3); }},
        {"Height 4.5 keeps the typed height", [&](UIYieldCalculatorDialog& d) { enter(d.heightEdit, 4.5f); },
         [&](UIYieldCalculatorDialog& d) {
             EXPECT_NEAR(d.widthEdit->value, 4.5 / 0.565735, 1e-3);
             EXPECT_EQ(shown(d.heightEdit), "4.50");
         }},
        {"Girdle 50 %W is stored as 20 %", [&](UIYieldCalculatorDialog& d) { enter(d.girdleEdit, 50); },
         [&](UIYieldCalculatorDialog& d) {
             EXPECT_EQ(shown(d.girdleEdit), "20.00");
             EXPECT_NEAR(d.metrics.girdleOverW, 0.2, 1e-6);
             EXPECT_EQ(shown(d.heightEdit), "7.15");
         }},
        {"a mm girdle over 0.2 W is stored as 0.2 W",
         [&](UIYieldCalculatorDialog& d) {
             choose(d.girdleUnitList, YIELD_GIRDLE_MM);
             enter(d.girdleEdit, 5);
         },
         [&](UIYieldCalculatorDialog& d) {
             EXPECT_EQ(shown(d.girdleEdit), "2.00");
             EXPECT_NEAR(d.metrics.girdleOverW, 0.2, 1e-6);
         }},
        {"SG 0.05 becomes 0.1", [&](UIYieldCalculatorDialog& d) { enter(d.sgEdit, 0.05f); },
         [&](UIYieldCalculatorDialog& d) {
             EXPECT_EQ(shown(d.sgEdit), "0.10");
             EXPECT_NEAR(d.weightCarats, 5 * 0.1 * 0.232138, 1e-5);
         }},
        {"Length -5 gives W 0", [&](UIYieldCalculatorDialog& d) { enter(d.lengthEdit, -5); },
         [&](UIYieldCalculatorDialog&) { expectShown("0.00", "0.00", "0.00", "0.00", "0.00", "0.00"); }},
        {"a weight of 0 solves for 0.01 ct", [&](UIYieldCalculatorDialog& d) { enter(d.weightEdit, 0); },
         [&](UIYieldCalculatorDialog& d) { EXPECT_NEAR(d.weightCarats, 0.01, 1e-6); }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        dialog->close();
        dialog = std::make_unique<UIYieldCalculatorDialog>(nullptr, renderPanel);
        dialog->show();
        c.edit(*dialog);
        c.check(*dialog);
    }
}

// Typed key by key, a new length or width passes through other widths on its way ("2" before
// "20"): a girdle in millimetres keeps the thickness the user gave, one in %W its share; a field
// emptied and left keeps its value, and so does every other field.
TEST_F(YieldCalculatorTest, TypedSizesKeepTheGirdleAndAnEmptiedFieldKeepsItsValue)
{
    struct Case {
        const char* what;
        int unit;
        const char* girdle; // typed into Girdle, null: as shown
        UINumericEdit* UIYieldCalculatorDialog::*edit;
        const char* keys;
        char end;
        const char* girdleShown;
        const char* widthShown;
        const char* weightShown;
    };
    const Case cases[] = {
        {"mm, Length 20", YIELD_GIRDLE_MM, "1", &UIYieldCalculatorDialog::lengthEdit, "20", '>', "1.00", "20.00",
         "24.56"},
        {"mm, Length emptied then 20", YIELD_GIRDLE_MM, "1", &UIYieldCalculatorDialog::lengthEdit, "<20", '>', "1.00",
         "20.00", "24.56"},
        {"mm, Width 20", YIELD_GIRDLE_MM, "1", &UIYieldCalculatorDialog::widthEdit, "20", '\n', "1.00", "20.00",
         "24.56"},
        {"%W 8, Length 20", YIELD_GIRDLE_PERCENT, "8", &UIYieldCalculatorDialog::lengthEdit, "20", '>', "8.00", "20.00",
         "27.74"},
        {"%W 8, Width emptied then 2", YIELD_GIRDLE_PERCENT, "8", &UIYieldCalculatorDialog::widthEdit, "<2", '>',
         "8.00", "2.00", "0.03"},
        {"Width emptied and left", YIELD_GIRDLE_PERCENT, nullptr, &UIYieldCalculatorDialog::widthEdit, "<", '>', "5.04",
         "10.00", "3.08"},
        {"Width emptied, then Enter", YIELD_GIRDLE_PERCENT, nullptr, &UIYieldCalculatorDialog::widthEdit, "<", '\n',
         "5.04", "10.00", "3.08"},
        {"mm, Weight emptied, then Enter", YIELD_GIRDLE_MM, nullptr, &UIYieldCalculatorDialog::weightEdit, "<", '\n',
         "0.50", "10.00", "3.08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog->close();
        dialog = std::make_unique<UIYieldCalculatorDialog>(nullptr, renderPanel);
        dialog->show();
        choose(dialog->girdleUnitList, c.unit);
        if (c.girdle)
            type(dialog->girdleEdit, c.girdle);
        UINumericEdit* edit = (*dialog).*c.edit;
        focusManager->setFocus(edit);
        for (const char* k = c.keys; *k; ++k) {
            edit->onKey(*k == '<' ? KEY_BACKSPACE : KeyCode(*k));
            // While the field is blank the others show the stone as it was.
            if (!edit->valid) {
                EXPECT_EQ(shown(edit == dialog->widthEdit ? dialog->lengthEdit : dialog->widthEdit), "10.00");
            }
        }
        if (c.end == '>')
            focusManager->killFocus(edit);
        else
            edit->onKey(KEY_ENTER);
        EXPECT_EQ(shown(dialog->girdleEdit), c.girdleShown);
        EXPECT_EQ(shown(dialog->widthEdit), c.widthShown);
        EXPECT_EQ(shown(dialog->lengthEdit), c.widthShown) << "L/W 1";
        EXPECT_EQ(shown(dialog->weightEdit), c.weightShown);
        EXPECT_TRUE(edit->valid);
    }
}

// A cutter's check: a round brilliant in diamond with a girdle of 0.30 mm, its width typed anew
// (emptied first), weighs about a carat at 6.5 mm, the same as with that girdle given in %W.
TEST_F(YieldCalculatorTest, ASixAndAHalfMillimetreRoundDiamondWithAThreeTenthsGirdleWeighsACarat)
{
    ASSERT_TRUE(loadDesignFile(stone, testing_support::fixturePath("round-brilliant-73.asc").c_str(), true));
    renderPanel.refractiveIndex = 2.42f;
    double caratsByUnit[2] = {};
    for (int unit : {YIELD_GIRDLE_MM, YIELD_GIRDLE_PERCENT}) {
        SCOPED_TRACE(unit);
        dialog->close();
        dialog = std::make_unique<UIYieldCalculatorDialog>(nullptr, renderPanel);
        dialog->show();
        EXPECT_EQ(shown(dialog->sgEdit), "3.52");
        choose(dialog->girdleUnitList, unit);
        type(dialog->girdleEdit, unit == YIELD_GIRDLE_MM ? "0.30" : "4.6154");
        type(dialog->widthEdit, "<6.5");
        EXPECT_EQ(shown(dialog->widthEdit), "6.50");
        EXPECT_EQ(shown(dialog->girdleEdit), unit == YIELD_GIRDLE_MM ? "0.30" : "4.62");
        caratsByUnit[unit] = dialog->weightCarats;
    }
    EXPECT_NEAR(caratsByUnit[YIELD_GIRDLE_MM], caratsByUnit[YIELD_GIRDLE_PERCENT], 0.001);
    EXPECT_NEAR(caratsByUnit[YIELD_GIRDLE_MM], 1.0, 0.1);
}

TEST_F(YieldCalculatorTest, AWeightInMillimetresOfGirdleIsSteppedToWithinAThousandthOfACarat)
{
    dialog->show();
    choose(dialog->girdleUnitList, YIELD_GIRDLE_MM);
    enter(dialog->weightEdit, 1);
    EXPECT_NEAR(dialog->weightCarats, 1, 0.001);
    EXPECT_EQ(shown(dialog->girdleEdit), "0.50");
}

TEST_F(YieldCalculatorTest, TheRefractiveIndexPicksTheMaterialAtEachShow)
{
    const struct {
        float refractiveIndex;
        const char* material;
        const char* sg;
    } cases[] = {
        {1.54f, "Quartz", "2.65"},  {1.65f, "Peridot", "3.30"},  {1.66f, "Peridot", "3.30"},
        {2.42f, "Diamond", "3.52"}, {1.99f, "Fluorite", "4.00"}, // none: list and SG as they were
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refractiveIndex);
        dialog->close();
        dialog->materialList->selectedIndex = 0;
        dialog->sgEdit->value = 4;
        renderPanel.refractiveIndex = c.refractiveIndex;
        dialog->show();
        EXPECT_STREQ(dialog->materialList->entries[size_t(dialog->materialList->selectedIndex)].text, c.material);
        EXPECT_EQ(shown(dialog->sgEdit), c.sg);
    }
    // The length typed stays for the next show.
    enter(dialog->lengthEdit, 7);
    dialog->close();
    dialog->show();
    EXPECT_EQ(shown(dialog->widthEdit), "7.00");
    EXPECT_EQ(dialog->girdleUnitList->selectedIndex, YIELD_GIRDLE_PERCENT);
}

// Ctrl+C in a number field re-reads its rounded text and reports it as typed: the stone must not
// be re-sized from Crown 1.25 (W 10.0255) when the user only copies the field.
TEST_F(YieldCalculatorTest, CopyingAFieldLeavesTheStoneAsItWas)
{
    dialog->show();
    for (UINumericEdit* edit : {dialog->crownEdit, dialog->weightEdit, dialog->pavilionEdit}) {
        edit->editing = true;
        std::snprintf(edit->typedText, sizeof edit->typedText, "%.02f", double(edit->value));
        edit->value = std::strtof(edit->typedText, nullptr);
        dialog->onEvent(edit, EVENT_CHANGED);
        edit->editing = false;
        dialog->onEvent(edit, EVENT_CHANGED);
    }
    EXPECT_FLOAT_EQ(dialog->widthEdit->value, 10);
    EXPECT_NEAR(dialog->crownEdit->value, 1.24682, 1e-5);
    expectShown("10.00", "10.00", "1.25", "3.91", "5.66", "3.08");
    // A new text is an edit.
    enter(dialog->crownEdit, 2.5f);
    EXPECT_NEAR(dialog->widthEdit->value, 2.5 / 0.124682, 1e-3);
    // The Height edit keeps what was typed into it: typing the height of the show again is an
    // edit too.
    enter(dialog->heightEdit, 4.5f);
    enter(dialog->heightEdit, 5.66f);
    EXPECT_NEAR(dialog->widthEdit->value, 5.66 / 0.565735, 1e-3);
}

// A ratio of 0 would give every value inf or NaN: the edit is ignored and W kept.
TEST_F(YieldCalculatorTest, AnEditWhoseRatioIsZeroKeepsTheWidth)
{
    const struct {
        const char* what;
        double DesignMetrics::*ratio; // set to 0 (every one of them for Height)
        UINumericEdit* UIYieldCalculatorDialog::*edit;
    } cases[] = {
        {"Length with L/W 0", &DesignMetrics::lOverW, &UIYieldCalculatorDialog::lengthEdit},
        {"Crown with C/W 0", &DesignMetrics::cOverW, &UIYieldCalculatorDialog::crownEdit},
        {"Pavilion with P/W 0", &DesignMetrics::pOverW, &UIYieldCalculatorDialog::pavilionEdit},
        {"Height with (C+G+P)/W 0", nullptr, &UIYieldCalculatorDialog::heightEdit},
        {"Weight with Volume/W3 0", &DesignMetrics::volumeOverW3, &UIYieldCalculatorDialog::weightEdit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialog->show();
        enter(dialog->lengthEdit, 10);
        if (c.ratio) {
            dialog->metrics.*c.ratio = 0;
        } else {
            dialog->metrics.cOverW = dialog->metrics.pOverW = dialog->metrics.girdleOverW = 0;
        }
        enter((*dialog).*c.edit, 3);
        EXPECT_EQ(shown(dialog->widthEdit), "10.00");
        EXPECT_TRUE(std::isfinite(dialog->weightCarats));
        EXPECT_TRUE(std::isfinite(dialog->widthEdit->value));
        dialog->close();
    }
}

TEST_F(YieldCalculatorTest, POverCReadsZeroForAStoneWithoutCrown)
{
    DesignMetrics m;
    m.pOverW = 0.4;
    EXPECT_DOUBLE_EQ(yieldPOverC(m), 0);
    m.cOverW = 0.1;
    EXPECT_DOUBLE_EQ(yieldPOverC(m), 4);
}

// In "mm" the girdle's share is the edit's millimetres over W: a width of 0 would make it
// infinite, a tiny one huge, and the private design would be rebuilt with that girdle.
TEST_F(YieldCalculatorTest, AGirdleInMillimetresIsClampedAndKeptAtWidthZero)
{
    dialog->show();
    enter(dialog->lengthEdit, 8);
    choose(dialog->girdleUnitList, YIELD_GIRDLE_MM);
    enter(dialog->widthEdit, 0);
    EXPECT_NEAR(dialog->metrics.girdleOverW, 0.050410, 1e-6);
    EXPECT_EQ(shown(dialog->weightEdit), "0.00");
    dialog->close();
    dialog->show();
    enter(dialog->lengthEdit, 8);
    choose(dialog->girdleUnitList, YIELD_GIRDLE_MM);
    enter(dialog->widthEdit, 1e-6f);
    EXPECT_NEAR(dialog->metrics.girdleOverW, 0.2, 1e-6);
    EXPECT_NEAR(dialog->privateDesign.metrics.girdleOverW, 0.2, 1e-6);
    EXPECT_TRUE(std::isfinite(dialog->privateDesign.metrics.hOverW));
    // A huge width: the share is held at its least.
    enter(dialog->widthEdit, 1000);
    EXPECT_NEAR(dialog->metrics.girdleOverW, 0.002, 1e-6);
}

// The window at 1024 x 768, UI scale 1, first shown at the canvas centre (400, 300).
TEST_F(YieldCalculatorTest, TheLayoutAtUiScaleOne)
{
    dialog->show();
    dialog->layout();
    const UIRect& d = dialog->frame.window;
    EXPECT_FLOAT_EQ(d.x1, 230);
    EXPECT_FLOAT_EQ(d.y1, 100);
    EXPECT_FLOAT_EQ(d.x2, 570);
    EXPECT_FLOAT_EQ(d.y2, 500);
    EXPECT_FLOAT_EQ(dialog->frame.titleBar.y2, 132);
    for (int row = 0; row < 8; ++row)
        EXPECT_NEAR(dialog->rowTops[row], 220 + 288 / 8.5 * row, 0.001) << row; // 33.882 apart
    const UIRect& length = dialog->lengthEdit->rect;
    EXPECT_NEAR(length.x1, 343.22, 0.005);
    EXPECT_NEAR(length.x2, 403.22, 0.005);
    EXPECT_FLOAT_EQ(length.height(), 20);
    EXPECT_NEAR(dialog->sgEdit->rect.x1, 459.22, 0.005);
    EXPECT_NEAR(dialog->sgEdit->rect.x2, 503.22, 0.005);
    EXPECT_NEAR(dialog->materialList->boxRect.y1, dialog->rowTops[6], 1e-4);
    EXPECT_NEAR(dialog->girdleUnitList->boxRect.x1, 403.22 + 4 + 4, 0.005);
}

} // namespace
