#include "BandTestSupport.h"

using namespace BandTestSupport;

namespace
{
    const juce::Colour amber { 0xFFFFBF00 };
    const juce::Colour grey36 { 0xFF242424 };
    const juce::Colour tint = grey36.overlaidWith (amber.withAlpha ((juce::uint8) 0x66));

    const juce::String& nameOf (bool isStart) { return isStart ? ParameterIds::bandStart : ParameterIds::bandEnd; }

    /** Checks the colour of one pixel, saying where it is and what it is meant to show. */
    void expectPixel (const juce::Image& image, int x, int y, juce::Colour expected, const char* what)
    {
        const auto actual = image.getPixelAt (x, y);
        EXPECT_LE (colourDistance (actual, expected), 3)
            << what << " at (" << x << ", " << y << "): 0x" << actual.toDisplayString (true)
            << ", expected 0x" << expected.toDisplayString (true);
    }
}

//==============================================================================
TEST (BandAxis, PlacesFrequenciesOnTheLogAxisTheParametersUse)
{
    EXPECT_EQ (StartEndSliderLook::getPositionOfFrequency (20.0, 368.0f), 0.0f);
    EXPECT_EQ (StartEndSliderLook::getPositionOfFrequency (20000.0, 368.0f), 368.0f);
    EXPECT_NEAR (StartEndSliderLook::getPositionOfFrequency (1000.0, 368.0f), 208.41f, 0.005f);

    // The drawn position is the proportion the parameter's range gives, so a handle stays under the mouse.
    QuenwirthAudioProcessor processor;
    auto* parameter = processor.parameters.getParameter (ParameterIds::bandStart);

    for (auto frequency : { 20.0f, 21.0f, 112.468f, 632.455f, 1000.0f, 3556.56f, 19999.0f })
    {
        SCOPED_TRACE (frequency);
        EXPECT_NEAR (StartEndSliderLook::getPositionOfFrequency (frequency, 368.0f),
                     parameter->convertTo0to1 (frequency) * 368.0f, 0.001f);
    }
}

//==============================================================================
TEST_F (BandPanelTest, LaysOutTheWorkedExample)
{
    buildPanel (400, 83);

    EXPECT_EQ (startSlider().getBounds(), juce::Rectangle<int> (16, 0, 368, 83));
    EXPECT_EQ (endSlider().getBounds(), juce::Rectangle<int> (16, 0, 368, 83));

    // At the defaults both lines sit at the slider's edges; the tint fills the band area (16, 16, 368, 51).
    const auto image = render (*panel);

    for (int x : { 30, 200, 370 })
    {
        expectPixel (image, x, 15, grey36, "above the band area");
        expectPixel (image, x, 16, tint, "top row of the band area");
        expectPixel (image, x, 66, tint, "bottom row of the band area");
        expectPixel (image, x, 67, grey36, "below the band area");
    }

    expectPixel (image, 15, 40, grey36, "left of the sliders");
    expectPixel (image, 16, 40, amber, "BandStart's line at 20 Hz");
    expectPixel (image, 17, 40, amber, "BandStart's line at 20 Hz");
    expectPixel (image, 382, 40, amber, "BandEnd's line at 20000 Hz");
    expectPixel (image, 383, 40, amber, "BandEnd's line at 20000 Hz");
    expectPixel (image, 384, 40, grey36, "right of the sliders");
}

TEST_F (BandPanelTest, InsetsTheSlidersByFourPercentOfTheWidth)
{
    struct Case { int width, height; juce::Rectangle<int> sliders; };

    const Case cases[] = {
        { 400,  83, { 16, 0, 368,  83 } },
        { 600, 250, { 24, 0, 552, 250 } },
        { 300,  62, { 12, 0, 276,  62 } },
        {  20,  10, {  1, 0,  18,  10 } },  // 0.8 rounds up to 1
        {  10,  10, {  0, 0,  10,  10 } },  // 0.4 rounds down to 0
    };

    buildPanel();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " by " + juce::String (c.height));
        panel->setSize (c.width, c.height);
        EXPECT_EQ (startSlider().getBounds(), c.sliders);
        EXPECT_EQ (endSlider().getBounds(), c.sliders);
    }
}

//==============================================================================
TEST_F (BandPanelTest, DrawsEachLimitsLineHandleAndShadeWhereItsFrequencyLies)
{
    struct Case { bool isStart; float frequency; };

    const Case cases[] = {
        { true, 20.0f }, { true, 1000.0f }, { true, 20000.0f },
        { false, 20.0f }, { false, 1000.0f }, { false, 20000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (nameOf (c.isStart) + " at " + juce::String (c.frequency) + " Hz");

        // The other limit stays at its end of the axis, unless this one pushes it along.
        setBand (c.isStart ? c.frequency : 20.0f, c.isStart ? 20000.0f : c.frequency);
        buildPanel (400, 83);
        auto& s = slider (nameOf (c.isStart));
        const auto image = render (*panel);

        const auto w = 368.0f, left = 16.0f;
        const auto side = w * 0.03f;
        const auto x = left + StartEndSliderLook::getPositionOfFrequency (c.frequency, w);
        const auto inSlider = [] (int px) { return px >= 16 && px < 384; };

        EXPECT_NEAR (positionOf (s) + left, x, 0.01f);

        // The line: 2 pixels right of the position for BandStart, left of it for BandEnd, from y 15.77 to 67.23.
        const auto lineColumn = c.isStart ? (int) std::ceil (x) : (int) std::floor (x) - 1;

        if (inSlider (lineColumn))
            for (int y : { 16, 40, 66 })
                expectPixel (image, lineColumn, y, amber, "line");

        // The handle's square: at the top for BandStart with its apex to the right, at the bottom for BandEnd
        // with its apex to the left; the two corners beside the apex stay empty.
        const auto handleLeft = c.isStart ? x : x - side;
        const auto handleTop = c.isStart ? 83.0f * 0.05f : 83.0f * 0.82f;
        const auto near = 0.15f, far = 0.85f;

        struct Point { float x, y; bool filled; const char* what; };
        const Point handlePoints[] = {
            { c.isStart ? near : far,  near,  true,  "handle base, top corner" },
            { c.isStart ? near : far,  far,   true,  "handle base, bottom corner" },
            { c.isStart ? 0.75f : 0.25f, 0.5f, true,  "handle point" },
            { c.isStart ? far : near,  near,  false, "beside the handle's apex, top" },
            { c.isStart ? far : near,  far,   false, "beside the handle's apex, bottom" },
        };

        for (const auto& p : handlePoints)
        {
            const auto px = (int) std::floor (handleLeft + p.x * side);
            const auto py = (int) std::floor (handleTop + p.y * side);

            if (inSlider (px))
                expectPixel (image, px, py, p.filled ? amber : grey36, p.what);
        }

        // The shade covers the band area beyond the line, one pixel short of the slider's far edge.
        const auto shadeFrom = c.isStart ? 17.0f : x;
        const auto shadeTo = c.isStart ? x : 383.0f;

        if (shadeTo - shadeFrom >= 3.0f)
            for (int y : { 17, 40, 65 })
                expectPixel (image, (int) ((shadeFrom + shadeTo) * 0.5f), y, grey36, "shade");

        // The tint shows on the band side of the line.
        const auto bandColumn = c.isStart ? (int) std::ceil (x) + 2 : (int) std::floor (x) - 3;

        if (bandColumn >= 18 && bandColumn < 382)
            expectPixel (image, bandColumn, 40, tint, "band");

        // Whatever lies beyond the slider's own bounds stays hidden.
        expectPixel (image, c.isStart ? 388 : 11, c.isStart ? 9 : 73, grey36, "beyond the slider");

        panel.reset();
    }
}

TEST_F (BandPanelTest, EqualLimitsShowBandEndsLineAndBandStartsLineEndsOnly)
{
    setBand (1000.0f, 1000.0f);
    buildPanel (400, 83);
    const auto image = render (*panel);
    const auto x = 16.0f + positionOf (startSlider());

    expectPixel (image, (int) std::floor (x) - 1, 40, amber, "BandEnd's line, left of the shared position");
    expectPixel (image, (int) std::ceil (x), 40, grey36, "BandStart's line under BandEnd's shade");

    // The shade is one pixel shorter than the line at either end, so BandStart's line peeks out there.
    for (int y : { 16, 66 })
        EXPECT_LE (colourDistance (image.getPixelAt ((int) std::ceil (x), y), amber), 0x60) << "row " << y;
}

TEST_F (BandPanelTest, KeepsTheLinesOfLimitsAtTheEdgesWhenDrawnScaled)
{
    // At either end of the axis the shade has a negative width; scaled drawing must not turn it over the line.
    buildPanel (400, 83);

    for (auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = render (*panel, scale);
        const auto at = [scale] (float panelCoordinate) { return (int) (panelCoordinate * scale); };

        expectPixel (image, at (16.5f), at (40.0f), amber, "BandStart's line at 20 Hz");
        expectPixel (image, at (383.5f), at (40.0f), amber, "BandEnd's line at 20000 Hz");
    }
}

//==============================================================================
TEST_F (BandPanelTest, BubbleReadsTheFrequencyOrThatTheFilterIsBypassed)
{
    struct Case { bool isStart; double value; const char* text; };

    const Case cases[] = {
        { true,  20.0,    "hp bypassed" },
        { true,  20.9,    "hp bypassed" },
        { true,  21.0,    "21 Hz" },
        { true,  20000.0, "20000 Hz" },
        { false, 20.0,    "20 Hz" },
        { false, 19999.0, "19999 Hz" },
        { false, 19999.5, "lp bypassed" },
        { true,  1000.5,  "1000 Hz" },
        { true,  1001.5,  "1002 Hz" },
        { false, 1000.5,  "1000 Hz" },
        { false, 1001.5,  "1002 Hz" },
    };

    buildPanel();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (nameOf (c.isStart) + " " + juce::String (c.value));
        EXPECT_EQ (slider (nameOf (c.isStart)).getTextFromValue (c.value), juce::String (c.text));
    }
}

TEST (StartEndSlider, WithAnotherNameDrawsNothingTakesNoClickAndShowsHertz)
{
    StartEndSlider other;
    other.setName ("Other");
    other.setNormalisableRange ({ 20.0, 20000.0 });
    other.setValue (1000.0);
    other.setBounds (0, 0, 368, 83);
    other.setVisible (true);

    const auto image = render (other);

    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "(" << x << ", " << y << ")";

    for (int y = 0; y < 83; y += 10)
        for (int x = 0; x < 368; x += 2)
            ASSERT_FALSE (other.hitTest (x, y)) << "(" << x << ", " << y << ")";

    EXPECT_EQ (other.getTextFromValue (20.0), "20 Hz");
    EXPECT_EQ (other.getTextFromValue (19999.5), "20000 Hz");
}

TEST (StartEndSlider, LetsGoOfItsLookBeforeTheLookGoes)
{
    // A child hears every change of its parent's look: the last one it hears must be the slider dropping
    // its own, while that look still exists, for the framework's default.
    struct LookWatcher  : public juce::Component
    {
        void lookAndFeelChanged() override    { lastLook = &getLookAndFeel(); }
        juce::LookAndFeel* lastLook = nullptr;
    };

    LookWatcher watcher;
    {
        StartEndSlider slider;
        slider.addChildComponent (watcher);
        watcher.lookAndFeelChanged();
        ASSERT_NE (dynamic_cast<StartEndSliderLook*> (watcher.lastLook), nullptr);
    }

    EXPECT_EQ (watcher.lastLook, &juce::LookAndFeel::getDefaultLookAndFeel());
}
