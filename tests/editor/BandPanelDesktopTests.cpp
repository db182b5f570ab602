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
        panel->addToDesktop (0);
        runMessageLoop (100);
        render (*panel);  // in case the window has not painted yet, for the drag scale
    }

    void mouseTo (juce::Point<float> inPanel, juce::ModifierKeys buttons = {})
    {
        time += 20;
        panel->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPanel, buttons,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time);
    }

    /** Moves the real pointer too: whether the mouse is over a component, the framework asks the pointer itself. */
    void hoverTo (juce::Point<float> inPanel)
    {
        juce::Desktop::setMousePosition (panel->localPointToGlobal (inPanel).roundToInt());
        mouseTo (inPanel);
    }

    void press (juce::Point<float> inPanel)    { mouseTo (inPanel, juce::ModifierKeys::leftButtonModifier); }
    void dragTo (juce::Point<float> inPanel)   { mouseTo (inPanel, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<float> inPanel)  { mouseTo (inPanel); }

    juce::Component* underMouse() const
    {
        return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    }

    /** The slider's value bubble, which the framework shows in a window of its own. */
    static juce::BubbleComponent* findBubble()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (desktop.getComponent (i)))
                return bubble;

        return nullptr;
    }

    /** The width of a bubble showing a text: the text in the slider's popup font, its margins and the bubble's border. */
    static int bubbleWidthFor (StartEndSlider& s, const juce::String& text)
    {
        return s.getLookAndFeel().getSliderPopupFont (s).getStringWidth (text) + 18 + 2 * 15;
    }

    void TearDown() override
    {
        if (panel != nullptr)
        {
            release ({ 390.0f, 80.0f });
            mouseTo ({ 390.0f, 80.0f });
        }
    }

    juce::int64 time = juce::Time::currentTimeMillis();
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
        mouseTo (c.at);
        EXPECT_EQ (underMouse(), c.expected != nullptr ? static_cast<juce::Component*> (c.expected) : panel.get());
    }
}

TEST_F (BandPanelOnDesktop, DragFollowsTheMouseAndTheBubbleShowsTheValueBelowTheSlider)
{
    showPanel (20.0f, 20000.0f);
    auto& s = startSlider();
    const auto from = stripCentre (s);

    press (from);
    auto* bubble = findBubble();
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
        dragTo (from + juce::Point<float> (distance * (float) i / 10.0f, 0.0f));

    EXPECT_NEAR (s.getValue(), 1000.0, 0.1);
    EXPECT_EQ (findBubble(), bubble);
    EXPECT_EQ (bubble->getWidth(), bubbleWidthFor (s, s.getTextFromValue (s.getValue())));

    release (from + juce::Point<float> (distance, 0.0f));
    EXPECT_EQ (findBubble(), nullptr);

    runMessageLoop();
    EXPECT_NEAR (parameter (ParameterIds::bandStart), 1000.0f, 0.1f);
}

TEST_F (BandPanelOnDesktop, HoveringOverAStripShowsTheBubbleUntilTheMouseLeavesOrRests)
{
    // Where no other test puts a window, as the real pointer moves here.
    showPanel (1000.0f, 20000.0f, { 700, 850 });
    auto& s = startSlider();

    hoverTo (stripCentre (s, 30.0f));
    hoverTo (stripCentre (s, 35.0f));
    ASSERT_NE (findBubble(), nullptr);
    EXPECT_EQ (findBubble()->getWidth(), bubbleWidthFor (s, s.getTextFromValue (s.getValue())));

    // Leaving the strip for the band takes the bubble away at once.
    hoverTo ({ 300.0f, 35.0f });
    EXPECT_EQ (findBubble(), nullptr);

    // Resting over the strip, it goes 2000 ms after the last move. (For a quarter of a second after a bubble
    // goes, the framework shows no new one on hovering, against flicker.)
    runMessageLoop (300);
    hoverTo (stripCentre (s, 40.0f));
    runMessageLoop (300);
    EXPECT_NE (findBubble(), nullptr);
    runMessageLoop (2500);
    EXPECT_EQ (findBubble(), nullptr);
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
        mouseTo (at);
        press (at);
        release (at);
        press (at);
        release (at);
        s->removeMouseListener (&counter);
        runMessageLoop();

        EXPECT_EQ (doubleClicks, 1);
        EXPECT_EQ (parameter (ParameterIds::bandStart), start);
        EXPECT_EQ (parameter (ParameterIds::bandEnd), end);

        time += 1000;  // no third click
    }
}
