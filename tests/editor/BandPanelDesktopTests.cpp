#include "BandTestSupport.h"

using namespace BandTestSupport;

//==============================================================================
/**
    The panel in a window of its own, driven through its window's peer: the
    desktop's mouse source finds the component under the mouse, counts the
    clicks and sends enter, move, exit, press, drag and release as it does
    for a user.
*/
class BandPanelOnDesktop  : public BandPanelTest
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no display: scripts/test.sh runs the tests under xvfb-run";
    }

    /** Shows the panel in a window away from the real pointer, so that only the events sent here reach it. */
    void showPanel (float start, float end, juce::Point<int> position = { 100, 100 })
    {
        setBand (start, end);
        buildPanel (400, 83);
        panel->setTopLeftPosition (position);
        showWindow();
    }

    void showWindow()
    {
        window = std::make_unique<GuiTest::ScopedDesktopWindow> (*panel);
        mouse = std::make_unique<GuiTest::Mouse> (*panel);
        runMessageLoop (100);
        render (*panel);  // in case the window has not painted yet, for the drag scale
    }

    juce::Component* underMouse() const
    {
        return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    }


    /** The width of a bubble showing a text: the text in the slider's popup font, its margins and the bubble's border. */
    static int bubbleWidthFor (StartEndSlider& s, const juce::String& text)
    {
        return s.getLookAndFeel().getSliderPopupFont (s).getStringWidth (text) + 18 + 2 * 15;
    }

    void TearDown() override
    {
        mouse.reset();
        window.reset();
    }

    std::unique_ptr<GuiTest::ScopedDesktopWindow> window;
    std::unique_ptr<GuiTest::Mouse> mouse;
};

//==============================================================================
TEST_F (BandPanelOnDesktop, SendsEachClickToTheStripUnderItsHandleOrToThePanel)
{
    showPanel (1000.0f, 5000.0f);

    struct Case { juce::Point<float> at; StartEndSlider* expected; const char* what; };

    const Case cases[] = {
        { stripCentre (startSlider()), &startSlider(), "BandStart's strip" },
        { stripCentre (endSlider()),   &endSlider(),   "BandEnd's strip" },
        { { 120.0f, 40.0f },           nullptr,        "the shade" },
        { { 270.0f, 40.0f },           nullptr,        "the band" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        mouse->moveTo (c.at);
        EXPECT_EQ (underMouse(), c.expected != nullptr ? static_cast<juce::Component*> (c.expected) : panel.get());
    }
}

TEST_F (BandPanelOnDesktop, DragFollowsTheMouseAndTheBubbleShowsTheValueBelowTheSlider)
{
    showPanel (20.0f, 20000.0f);
    auto& s = startSlider();
    const auto from = stripCentre (s);

    mouse->press (from);
    auto* bubble = BandTestSupport::findBubble();
    ASSERT_NE (bubble, nullptr);

    // A window of its own that takes neither clicks nor keys, drawn by the slider's look, below the slider.
    const auto flags = bubble->getPeer()->getStyleFlags();
    EXPECT_NE (flags & juce::ComponentPeer::windowIsTemporary, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowIgnoresMouseClicks, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowIgnoresKeyPresses, 0);
    EXPECT_EQ (&bubble->getLookAndFeel(), &s.getLookAndFeel());
    EXPECT_GT (bubble->getScreenBounds().getCentreY(), s.getScreenBounds().getBottom());
    EXPECT_EQ (bubble->getWidth(), bubbleWidthFor (s, "hp bypassed"));

    const auto distance = (float) (proportionOfFrequency (1000.0) * 368.0);

    for (int i = 1; i <= 10; ++i)
        mouse->dragTo (from + juce::Point<float> (distance * (float) i / 10.0f, 0.0f));

    EXPECT_NEAR (s.getValue(), 1000.0, 0.1);
    EXPECT_EQ (BandTestSupport::findBubble(), bubble);
    EXPECT_EQ (bubble->getWidth(), bubbleWidthFor (s, s.getTextFromValue (s.getValue())));

    mouse->release();
    EXPECT_EQ (BandTestSupport::findBubble(), nullptr);

    runMessageLoop();
    EXPECT_NEAR (parameter (ParameterIds::bandStart), 1000.0f, 0.1f);
}

TEST_F (BandPanelOnDesktop, HoveringOverAStripShowsTheBubbleUntilTheMouseLeavesOrRests)
{
    // Whether the mouse is over a component the framework asks the real pointer, and now and then it moves
    // the mouse to where the pointer is. So the pointer waits over BandStart's strip, put there before the
    // window opens there (where no other test puts a window), and the moves are sent around it.
    setBand (1000.0f, 20000.0f);
    buildPanel (400, 83);
    panel->setTopLeftPosition (700, 850);
    auto& s = startSlider();
    const auto overStrip = stripCentre (s).roundToInt().toFloat();

    juce::Desktop::setMousePosition (panel->localPointToGlobal (overStrip).roundToInt());
    juce::Desktop::getMousePosition();  // a round trip, so that the pointer is there before the window
    showWindow();

    mouse->moveTo (overStrip);
    ASSERT_NE (BandTestSupport::findBubble(), nullptr);
    EXPECT_EQ (BandTestSupport::findBubble()->getWidth(), bubbleWidthFor (s, s.getTextFromValue (s.getValue())));

    // Leaving the strip for the band takes the bubble away at once.
    mouse->moveTo ({ 300.0f, 40.0f });
    EXPECT_EQ (BandTestSupport::findBubble(), nullptr);

    // Back over the strip, it shows again, and goes 2000 ms after the last move. (For a quarter of a second
    // after a bubble goes, the framework shows no new one on hovering, against flicker.)
    runMessageLoop (300);
    const auto lastMove = juce::Time::getMillisecondCounterHiRes();
    mouse->moveTo (overStrip + juce::Point<float> (0.0f, 2.0f));
    ASSERT_NE (BandTestSupport::findBubble(), nullptr);
    runMessageLoop (300);
    EXPECT_NE (BandTestSupport::findBubble(), nullptr);
    ASSERT_TRUE (GuiTest::pumpUntil ([] { return BandTestSupport::findBubble() == nullptr; }, 4000));

    // A busy machine can only make it go later, never sooner.
    const auto shown = juce::Time::getMillisecondCounterHiRes() - lastMove;
    EXPECT_GE (shown, 1950.0) << "the bubble went " << shown << " ms after the last move";
}

TEST_F (BandPanelOnDesktop, DoubleClickOnAStripLeavesTheLimit)
{
    showPanel (1000.0f, 3000.0f);

    for (auto* s : { &startSlider(), &endSlider() })
    {
        SCOPED_TRACE (s->getName());
        const auto start = parameter (ParameterIds::bandStart);
        const auto end = parameter (ParameterIds::bandEnd);
        const auto at = stripCentre (*s);

        int doubleClicks = 0;
        struct Counter  : juce::MouseListener
        {
            explicit Counter (int& c) : count (c) {}
            void mouseDoubleClick (const juce::MouseEvent&) override { ++count; }
            int& count;
        } counter { doubleClicks };

        s->addMouseListener (&counter, false);
        mouse->doubleClick (at);
        s->removeMouseListener (&counter);
        runMessageLoop();

        EXPECT_EQ (doubleClicks, 1);
        EXPECT_EQ (parameter (ParameterIds::bandStart), start);
        EXPECT_EQ (parameter (ParameterIds::bandEnd), end);
    }
}

TEST_F (BandPanelOnDesktop, TheWheelOverAStripMovesItsLimitPastTheOtherAndPushesItAlong)
{
    struct Case { bool start; float deltaY; };

    for (const auto c : { Case { true, 1.0f }, Case { false, -1.0f } })
    {
        SCOPED_TRACE (c.start ? "BandStart" : "BandEnd");
        showPanel (1000.0f, 1600.0f);
        auto& turned = c.start ? startSlider() : endSlider();

        // Under the handle, on the band's side of the line, through the window.
        const auto at = stripCentre (turned);
        ASSERT_EQ (panel->getComponentAt (at), &turned);
        ASSERT_GT (at.x, (float) startSlider().getX() + positionOf (startSlider()));
        ASSERT_LT (at.x, (float) endSlider().getX() + positionOf (endSlider()));

        mouse->wheel (at, c.deltaY);
        runMessageLoop();

        if (c.start)
            EXPECT_GT (parameter (ParameterIds::bandStart), 1600.0f);
        else
            EXPECT_LT (parameter (ParameterIds::bandEnd), 1000.0f);

        EXPECT_EQ (parameter (ParameterIds::bandEnd), parameter (ParameterIds::bandStart));
        EXPECT_EQ (startSlider().getValue(), (double) parameter (ParameterIds::bandStart));
        EXPECT_EQ (endSlider().getValue(), (double) parameter (ParameterIds::bandEnd));

        TearDown();
    }
}
