// The band sliders' value bubble as the mouse shows it, hovering over a handle's strip in a
// real window: its picture, and how long it stays.

#include "BandTestSupport.h"
#include "ComponentPicture.h"

using namespace BandTestSupport;

//==============================================================================
/**
    The panel in a window of its own, far from where the other tests put theirs, and the
    display's real pointer moved onto it: a slider shows its hover bubble only while the
    pointer itself lies over it.
*/
class ValueBubble  : public BandPanelTest
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no display: scripts/test.sh runs the tests under xvfb-run";

        setBand (1000.0f, 5000.0f);
        buildPanel (400, 83);
        panel->setTopLeftPosition (700, 800);
        window = std::make_unique<GuiTest::ScopedDesktopWindow> (*panel);
        mouse = std::make_unique<GuiTest::Mouse> (*panel);
        runMessageLoop (100);
        pointerWasAt = juce::Desktop::getMousePosition();
    }

    void TearDown() override
    {
        if (window != nullptr)
            juce::Desktop::setMousePosition (pointerWasAt);

        mouse.reset();
        window.reset();
    }

    /** Moves the display's pointer onto the middle of BandStart's strip, and the mouse's move through
        the window; the slider asks the display where the pointer is before it shows its bubble.
    */
    void movePointerOntoBandStart()
    {
        const auto centre = stripCentre (startSlider());
        juce::Desktop::setMousePosition (panel->localPointToGlobal (centre.roundToInt()));
        mouse->moveTo (centre);
    }

    /** The framework shows the bubble in a window of its own. */
    static juce::BubbleComponent* findBubble()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (desktop.getComponent (i)))
                return bubble;

        return nullptr;
    }

    std::unique_ptr<GuiTest::ScopedDesktopWindow> window;
    std::unique_ptr<GuiTest::Mouse> mouse;
    juce::Point<int> pointerWasAt;
};

//==============================================================================
TEST_F (ValueBubble, OnHoverMatchesItsPictureAndGoesTwoSecondsAfterThePointerStopped)
{
    // The pointer moves once; the bubble's timer starts when its window takes that move, later than now.
    const auto moved = juce::Time::getMillisecondCounterHiRes();
    movePointerOntoBandStart();
    ASSERT_TRUE (GuiTest::pumpUntil ([] { return findBubble() != nullptr; }, 2000)) << "no bubble on hover";

    ASSERT_EQ (startSlider().getTextFromValue (startSlider().getValue()), "1000 Hz");
    EXPECT_TRUE (ComponentPicture::matchesReference (*findBubble(), "value-bubble-1000Hz"));

    // A busy machine can only make it go later, never sooner.
    ASSERT_TRUE (GuiTest::pumpUntil ([] { return findBubble() == nullptr; }, 10000)) << "the bubble never went";
    const auto shown = juce::Time::getMillisecondCounterHiRes() - moved;

    EXPECT_GE (shown, 1950.0) << "the bubble went " << shown << " ms after the pointer moved onto the strip";
}
