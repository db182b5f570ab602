/*
 * Checks which points of the panel take the mouse and how far clicks and drags move the two
 * limits. A test sets the limits, builds and paints the panel, sends mouse events and then
 * compares handle positions or parameter values with those from before. The paint has to come
 * before a drag, because the drag scale is taken from it. Handle positions count from the slider's
 * left edge, 16 pixels inside a panel 400 wide, so 16 is added wherever a panel coordinate is
 * needed. Tests that run through several cases drop the panel after each one.
 */
#include "BandTestSupport.h"

using namespace BandTestSupport;

namespace
{
    // One identifier names both the slider and its parameter, so a case needs only a flag to find
    // the two.
    const juce::String& nameOf (bool isStart) { return isStart ? ParameterIds::bandStart : ParameterIds::bandEnd; }
}

//==============================================================================
class BandPanelMouse  : public BandPanelTest
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests need no check of
        // their own.
        if (! hasDisplay())
            GTEST_SKIP() << "no display for the value bubble: scripts/test.sh runs the tests under xvfb-run";
    }

    /** Builds the panel and paints it once, as its window does before the first click. */
    void showPanel (float start, float end, int width = 400, int height = 83)
    {
        setBand (start, end);
        buildPanel (width, height);
        render (*panel);
    }

    // JUCE asks each child's hitTest on the way down. The two sliders have the same bounds, so
    // hitTest alone decides between them, and a point both refuse comes back as the panel itself.
    juce::Component* componentAt (float x, float y) { return panel->getComponentAt (juce::Point<float> (x, y)); }
};

//==============================================================================
TEST_F (BandPanelMouse, TakesClicksOnlyInTheStripUnderEachHandle)
{
    showPanel (1000.0f, 5000.0f);

    // A handle's side is 3% of the slider's width, here 11.04. BandStart at 1000 Hz lies at 224.41
    // in the panel, so its strip runs right to 235.45; BandEnd at 5000 Hz lies at 310.15, so its
    // strip runs left to 299.11.
    const auto side = 368.0f * 0.03f;
    const auto start = 16.0f + positionOf (startSlider());
    const auto end = 16.0f + positionOf (endSlider());

    struct Case { float x, y; juce::Component* expected; const char* what; };

    // hitTest works in whole pixels, so the points outside stand 1.5 pixels off the strip, where
    // rounding cannot carry them in.
    const Case cases[] = {
        { start + 0.5f,        40.0f, &startSlider(), "just right of BandStart's line" },
        { start + side * 0.5f,  1.0f, &startSlider(), "top of BandStart's strip" },
        { start + side * 0.5f, 82.0f, &startSlider(), "bottom of BandStart's strip" },
        { start + side - 0.5f, 40.0f, &startSlider(), "right edge of BandStart's strip" },
        { start - 1.5f,        40.0f, panel.get(),    "left of BandStart's line" },
        { start + side + 1.5f, 40.0f, panel.get(),    "right of BandStart's strip" },
        { end - 0.5f,          40.0f, &endSlider(),   "just left of BandEnd's line" },
        { end - side * 0.5f,    1.0f, &endSlider(),   "top of BandEnd's strip" },
        { end - side * 0.5f,   82.0f, &endSlider(),   "bottom of BandEnd's strip" },
        { end + 1.5f,          40.0f, panel.get(),    "right of BandEnd's line" },
        { end - side - 1.5f,   40.0f, panel.get(),    "left of BandEnd's strip" },
        { 120.0f,              40.0f, panel.get(),    "in the shade" },
        { 270.0f,              40.0f, panel.get(),    "in the band" },
        { 8.0f,                40.0f, panel.get(),    "in the panel's margin" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.what) + " at x " + juce::String (c.x));
        EXPECT_EQ (componentAt (c.x, c.y), c.expected);
    }
}

TEST_F (BandPanelMouse, GivesBandEndTheClicksWhereTheStripsOverlap)
{
    // Positions 1.5 handle sides apart: the strips share half a side.
    const auto side = 368.0f * 0.03f;
    const auto startProportion = proportionOfFrequency (1000.0);
    // 1.5 sides are 0.045 of the axis, which puts BandEnd at about 1365 Hz. BandStart's strip then
    // covers 224.41 to 235.45 and BandEnd's 229.93 to 240.97. The points below fall at 227.17
    // (BandStart's alone), 232.69 (both) and 238.21 (BandEnd's alone).
    const auto endFrequency = frequencyOfProportion (startProportion + 1.5 * side / 368.0);
    showPanel (1000.0f, (float) endFrequency);

    const auto start = 16.0f + positionOf (startSlider());

    EXPECT_EQ (componentAt (start + side * 0.25f, 40.0f), &startSlider());
    EXPECT_EQ (componentAt (start + side * 0.75f, 40.0f), &endSlider());
    EXPECT_EQ (componentAt (start + side * 1.25f, 40.0f), &endSlider());
}

TEST_F (BandPanelMouse, IgnoresClicksAndDragsOutsideBothStrips)
{
    showPanel (1000.0f, 5000.0f);
    const auto start = parameter (ParameterIds::bandStart);
    const auto end = parameter (ParameterIds::bandEnd);
    GuiTest::Mouse mouse (*panel);

    for (auto x : { 8.0f, 120.0f, 270.0f, 390.0f })
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (mouse.press ({ x, 40.0f }), panel.get());
        // The drag from 270 ends at 310, inside BandEnd's strip. The press belongs to the panel,
        // so passing over a handle must not pick it up.
        dragBy (mouse, { 40.0f, 0.0f }, 4);
        mouse.release();
        // Lets queued changes arrive before the parameters are read, so that a late one is caught
        // too.
        runMessageLoop();

        EXPECT_EQ (parameter (ParameterIds::bandStart), start);
        EXPECT_EQ (parameter (ParameterIds::bandEnd), end);
    }
}

//==============================================================================
TEST_F (BandPanelMouse, PlainDragMovesTheHandleWithTheMouse)
{
    struct Case { bool isStart; float width; float distance; };

    // The distances keep clear of the axis ends and of the other limit, which would cut a move
    // short or be pushed along. At 400 wide, BandStart starts at 144.27 and ends between 84.27 and
    // 181.27; BandEnd starts at 294.15 and ends between 257.15 and 354.15.
    const Case cases[] = {
        { true,  400.0f,   1.0f }, { true,  400.0f,  37.0f }, { true,  400.0f, -60.0f },
        { false, 400.0f,  -1.0f }, { false, 400.0f, -37.0f }, { false, 400.0f,  60.0f },
        { true,  900.0f,  25.0f }, { false, 900.0f, -25.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (nameOf (c.isStart) + " by " + juce::String (c.distance) + " in " + juce::String (c.width));
        showPanel (300.0f, 5000.0f, (int) c.width, 83);
        auto& s = slider (nameOf (c.isStart));
        const auto before = positionOf (s);

        GuiTest::Mouse mouse (*panel);
        ASSERT_EQ (mouse.press (stripCentre (s)), &s);
        // The 3 pixels downwards must add nothing to the move.
        dragBy (mouse, { c.distance, 3.0f }, 5);
        mouse.release();

        EXPECT_NEAR (positionOf (s) - before, c.distance, 0.01f);

        runMessageLoop();
        EXPECT_FLOAT_EQ (parameter (nameOf (c.isStart)), (float) s.getValue());
        // Otherwise the old panel would still be there while showPanel sets the next case's
        // limits.
        panel.reset();
    }
}

TEST_F (BandPanelMouse, TakesTheDragScaleFromTheWidthAtTheLastPaint)
{
    showPanel (300.0f, 5000.0f, 400, 83);
    panel->setSize (600, 83);  // sliders 552 wide, not yet painted at that width

    GuiTest::Mouse mouse (*panel);
    auto before = positionOf (startSlider());
    mouse.press (stripCentre (startSlider()));
    dragBy (mouse, { 10.0f, 0.0f });
    mouse.release();
    // The drag still counts 10 / 368 of the axis, while positionOf already measures on 552 pixels,
    // so the handle moves 15 pixels for 10 of the mouse.
    EXPECT_NEAR (positionOf (startSlider()) - before, 10.0f * 552.0f / 368.0f, 0.01f);

    render (*panel);
    before = positionOf (startSlider());
    mouse.press (stripCentre (startSlider()));
    dragBy (mouse, { 10.0f, 0.0f });
    mouse.release();
    EXPECT_NEAR (positionOf (startSlider()) - before, 10.0f, 0.01f);
}

TEST_F (BandPanelMouse, DragWithCtrlOrAltMovesSlowlyByTheVelocityRule)
{
    // One move of 10 pixels: 0.2 x 0.15 x (1 + sin (pi x (1.5 + 0.05 + (10 - 1) / 368))) of the axis.
    const auto proportion = 0.2 * 0.15 * (1.0 + std::sin (juce::MathConstants<double>::pi * (1.5 + 0.05 + 9.0 / 368.0)));

    struct Case { bool isStart; juce::ModifierKeys modifiers; float distance; };

    const Case cases[] = {
        { true,  juce::ModifierKeys::ctrlModifier,  10.0f },
        { true,  juce::ModifierKeys::altModifier,   10.0f },
        { false, juce::ModifierKeys::ctrlModifier, -10.0f },
        { false, juce::ModifierKeys::altModifier,  -10.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (nameOf (c.isStart) + " with modifiers " + juce::String (c.modifiers.getRawFlags()));
        showPanel (300.0f, 5000.0f);
        auto& s = slider (nameOf (c.isStart));
        const auto before = positionOf (s);

        GuiTest::Mouse mouse (*panel);
        ASSERT_EQ (mouse.press (stripCentre (s), c.modifiers), &s);
        // A single step, because the rule depends on the size of each move; the same distance in
        // smaller moves would add up to something else.
        dragBy (mouse, { c.distance, 0.0f }, 1, c.modifiers);
        mouse.release (c.modifiers);

        EXPECT_NEAR (positionOf (s) - before, (c.distance > 0 ? 1.0 : -1.0) * proportion * 368.0, 0.01);
        panel.reset();
    }
}

//==============================================================================
TEST_F (BandPanelMouse, ClickAloneLeavesTheLimitWhereItWas)
{
    // Positions across the axis wherever the strip lies wholly inside the slider; the other limit stays far off.
    for (bool isStart : { true, false })
    {
        showPanel (20.0f, 20000.0f);
        auto& s = slider (nameOf (isStart));
        auto* limit = processor.parameters.getParameter (nameOf (isStart));
        GuiTest::Mouse mouse (*panel);
        int moved = 0;

        for (int i = 0; i < 500; ++i)
        {
            const auto position = isStart ? 0.9f * (float) i / 500.0f : 0.1f + 0.9f * (float) i / 500.0f;
            limit->setValueNotifyingHost (position);
            // Read back after the change and compared exactly, so that even a rounding difference
            // counts as a move.
            const auto value = s.getValue();
            const auto held = parameter (nameOf (isStart));

            // A click that missed the strip would leave the limit alone and prove nothing.
            ASSERT_EQ (mouse.click (stripCentre (s)), &s) << position;

            // Counts every move but prints the first five only; the check after the loop gives the
            // total.
            if (s.getValue() != value || parameter (nameOf (isStart)) != held)
                if (++moved <= 5)
                    ADD_FAILURE() << nameOf (isStart) << " moved from " << value << " to " << s.getValue()
                                  << " on a click at normalised " << position;
        }

        EXPECT_EQ (moved, 0) << nameOf (isStart);
        runMessageLoop();
        panel.reset();
    }
}

TEST_F (BandPanelMouse, UprightDragLeavesTheLimitWhereItWas)
{
    // At this position the value does not survive the trip onto the axis and back in single precision.
    showPanel (20.0f, 20000.0f);
    processor.parameters.getParameter (ParameterIds::bandStart)->setValueNotifyingHost (0.3006f);
    const auto value = startSlider().getValue();

    const auto held = parameter (ParameterIds::bandStart);

    GuiTest::Mouse mouse (*panel);
    ASSERT_EQ (mouse.press (stripCentre (startSlider(), 10.0f)), &startSlider());
    // With no sideways travel, a value worked out again from the handle's position would differ by
    // rounding, which the exact comparisons below would show.
    dragBy (mouse, { 0.0f, 60.0f }, 6);
    mouse.release();
    runMessageLoop();

    EXPECT_EQ (startSlider().getValue(), value);
    EXPECT_EQ (parameter (ParameterIds::bandStart), held);
}

TEST_F (BandPanelMouse, DoubleClickOrModifierClickDoesNotResetALimit)
{
    struct Case { const char* what; juce::ModifierKeys modifiers; bool doubleClick; };

    const Case cases[] = {
        { "double-click", {}, true },
        { "ctrl-click", juce::ModifierKeys::ctrlModifier, false },
        { "alt-click", juce::ModifierKeys::altModifier, false },
    };

    for (const auto& c : cases)
    {
        for (bool isStart : { true, false })
        {
            SCOPED_TRACE (juce::String (c.what) + " on " + nameOf (isStart));
            // Both limits stand away from the axis ends, where their defaults are, so a reset
            // would show.
            showPanel (1000.0f, 3000.0f);
            auto& s = slider (nameOf (isStart));
            const auto start = parameter (ParameterIds::bandStart);
            const auto end = parameter (ParameterIds::bandEnd);

            GuiTest::Mouse mouse (*panel);
            // Checked first because the results of the clicks below are not looked at, and a miss
            // would pass unnoticed.
            ASSERT_EQ (componentAt (stripCentre (s).x, stripCentre (s).y), &s);

            if (c.doubleClick)
                mouse.doubleClick (stripCentre (s));
            else
                mouse.click (stripCentre (s), c.modifiers);

            runMessageLoop();

            // Both are compared, since moving one limit can push the other along.
            EXPECT_EQ (parameter (ParameterIds::bandStart), start);
            EXPECT_EQ (parameter (ParameterIds::bandEnd), end);
            panel.reset();
        }
    }
}
