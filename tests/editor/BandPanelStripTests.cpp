#include "BandTestSupport.h"

using namespace BandTestSupport;

//==============================================================================
/** The panel in a window of its own, the mouse moved across it through the window. */
class BandPanelStrips  : public BandPanelTest
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no display: scripts/test.sh runs the tests under xvfb-run";
    }

    /** The first and last column of the panel at which each slider is under the mouse. */
    std::map<juce::Component*, juce::Range<int>> columnsTaken (int y)
    {
        window = std::make_unique<GuiTest::ScopedDesktopWindow> (*panel);
        GuiTest::Mouse mouse (*panel);
        runMessageLoop (50);

        std::map<juce::Component*, juce::Range<int>> taken;

        for (int x = 0; x < panel->getWidth(); ++x)
        {
            mouse.moveTo ({ (float) x, (float) y });
            auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
            auto found = taken.find (under);

            if (found == taken.end())
                taken[under] = { x, x + 1 };
            else
                found->second = found->second.getUnionWith ({ x, x + 1 });
        }

        window.reset();
        return taken;
    }

    std::unique_ptr<GuiTest::ScopedDesktopWindow> window;
};

//==============================================================================
TEST_F (BandPanelStrips, EachTakesTheColumnsOneHandleSideWideOnTheBandSideOfItsLine)
{
    // Panel 400 x 83, sliders (16, 0, 368, 83), handle side 368 x 0.03 = 11.04. BandStart at 1000 Hz
    // lies at 0.5663 x 368 = 208.41, its strip from there to 219.45: columns 209 to 219 of the
    // slider, 225 to 235 of the panel. BandEnd at 5000 Hz lies at 0.7993 x 368 = 294.15, its strip
    // from 283.11: columns 284 to 294 of the slider, 300 to 310 of the panel.
    setBand (1000.0f, 5000.0f);
    buildPanel (400, 83);

    for (auto y : { 1, 40, 82 })
    {
        SCOPED_TRACE ("at y " + juce::String (y));
        const auto taken = columnsTaken (y);

        ASSERT_EQ (taken.count (&startSlider()), 1u);
        ASSERT_EQ (taken.count (&endSlider()), 1u);
        EXPECT_EQ (taken.at (&startSlider()), juce::Range<int> (225, 236));
        EXPECT_EQ (taken.at (&endSlider()), juce::Range<int> (300, 311));
        EXPECT_EQ (taken.at (panel.get()), juce::Range<int> (0, 400));
    }
}
