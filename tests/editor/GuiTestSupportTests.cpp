/*
 * Checks the test mouse itself on a plain panel that holds a button and a slider. The same gesture
 * test runs twice, once without a window and once with the panel in a desktop window, and the
 * second run is skipped where there is no display. The gestures are judged by the component they
 * hit or by the slider value they leave, so the steps share state and must keep their order. A
 * second test clicks a button three times in its own window.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"

// The editor tests lean on these helpers, through a window and without one alike.
class GuiTestMouse  : public testing::TestWithParam<bool>
{
protected:
    juce::Component panel;
    juce::TextButton button { "clip" };
    juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    // Declared last so that it is destroyed first, while the panel it shows still exists. It stays
    // null in the run without a window.
    std::unique_ptr<GuiTest::ScopedDesktopWindow> window;

    void SetUp() override
    {
        panel.setSize (300, 100);
        panel.addAndMakeVisible (button);
        panel.addAndMakeVisible (slider);
        button.setBounds (10, 10, 80, 30);
        slider.setBounds (100, 10, 190, 30);
        slider.setRange (0.0, 1.0);
        slider.setDoubleClickReturnValue (true, 0.25);

        if (GetParam())
        {
            if (! GuiTest::hasDisplay())
                GTEST_SKIP() << "no display: scripts/test.sh runs the tests under xvfb-run";

            window = std::make_unique<GuiTest::ScopedDesktopWindow> (panel);
        }
    }
};

TEST_P (GuiTestMouse, PressesDragsDoubleClicksAndWheelsReachTheComponentUnderThePoint)
{
    GuiTest::Mouse mouse (panel);

    EXPECT_EQ (mouse.click ({ 5.0f, 60.0f }), &panel);

    // The slider spans x 100 to 290, so 195 is its middle and matches 0.5.
    slider.setValue (0.5);
    ASSERT_EQ (mouse.press ({ 195.0f, 25.0f }), &slider);
    mouse.dragTo ({ 240.0f, 25.0f });
    mouse.release();
    EXPECT_GT (slider.getValue(), 0.6);

    mouse.doubleClick ({ 195.0f, 25.0f });
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.25);

    mouse.wheel ({ 195.0f, 25.0f }, 0.5f);
    EXPECT_GT (slider.getValue(), 0.25);
}

INSTANTIATE_TEST_SUITE_P (GuiTest, GuiTestMouse, testing::Values (false, true),
                          [] (const testing::TestParamInfo<bool>& paramInfo)
                          {
                              return std::string (paramInfo.param ? "ThroughAWindow" : "Direct");
                          });

TEST (GuiTestWindow, SeparateClicksOnAButtonStaySingleClicks)
{
    if (! GuiTest::hasDisplay())
        GTEST_SKIP() << "no display: scripts/test.sh runs the tests under xvfb-run";

    juce::TextButton button { "clip" };
    button.setSize (80, 30);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    GuiTest::ScopedDesktopWindow window (button);
    GuiTest::Mouse mouse (button);

    for (int i = 0; i < 3; ++i)
        mouse.click ({ 40.0f, 15.0f });

    EXPECT_EQ (clicks, 3);
}
