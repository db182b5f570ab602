/*
 * Moves one limit of the band by mouse drag, wheel or parameter change and checks that the other
 * is pushed along once it is passed, and otherwise stays put. The limit being moved wins, so start
 * ends up at or below end. Tests that use the mouse skip without a display; those that only set
 * parameters run anywhere. After a parameter change the message loop has to run before the result
 * is read. The last tests build and destroy the panel itself, with the band in and out of order.
 */
#include "BandTestSupport.h"

#include <thread>

using namespace BandTestSupport;

//==============================================================================
class BandPanelOrder  : public BandPanelTest
{
protected:
    // The band is set before the panel exists, so the sliders are built from these values. At 400
    // by 83 the panel has the size it takes in an editor of 600 by 250, and dragTo counts on that
    // width.
    void showPanel (float start, float end)
    {
        setBand (start, end);
        buildPanel (400, 83);
        render (*panel);
    }

    /** Drags a slider's handle to where a frequency lies, a few pixels at a time, checking the order at each step. */
    void dragTo (StartEndSlider& dragged, double frequency, float otherHeld)
    {
        auto& other = &dragged == &startSlider() ? endSlider() : startSlider();
        const auto isStart = &dragged == &startSlider();
        // Turns the difference in proportion into pixels. The 368 holds for a panel 400 wide: an
        // inset of 4 percent, 16 pixels, comes off at either side. The result is negative for a
        // drag to the left.
        const auto distance = (float) ((proportionOfFrequency (frequency) - proportionOfFrequency (dragged.getValue())) * 368.0);
        // About 4 pixels a step, so a distance of 100 gives 25 steps. At least one step keeps the
        // division below from dividing by zero.
        const auto steps = juce::jmax (1, juce::roundToInt (std::abs (distance) / 4.0f));

        GuiTest::Mouse mouse (*panel);
        // A failed ASSERT only leaves dragTo; the calling test still goes on to its own checks.
        ASSERT_EQ (mouse.press (stripCentre (dragged)), &dragged);
        const auto from = stripCentre (dragged);

        for (int i = 1; i <= steps; ++i)
        {
            // Each position is counted from where the drag began, not from the previous step, so
            // rounding does not add up and the last step covers the whole distance.
            mouse.dragTo (from + juce::Point<float> (distance * (float) i / (float) steps, 0.0f));

            // Before the crossing the other slider must still be exactly where it was held; from
            // then on it must equal the dragged one. When both are equal the two branches ask for
            // the same value.
            const auto crossed = isStart ? dragged.getValue() >= otherHeld : dragged.getValue() <= otherHeld;

            if (crossed)
                EXPECT_EQ (other.getValue(), dragged.getValue()) << "step " << i;
            else
                EXPECT_EQ (other.getValue(), (double) otherHeld) << "step " << i;

            // Runs after the comparison, so the push has to show in the other slider as soon as
            // the mouse has moved, without help from the message loop.
            runMessageLoop (5);
        }

        mouse.release();
        runMessageLoop();
    }
};

//==============================================================================
TEST_F (BandPanelOrder, DraggingBandStartPastBandEndPushesItAlong)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display for the value bubble: scripts/test.sh runs the tests under xvfb-run";

    showPanel (1000.0f, 3000.0f);
    // Read back instead of written as 3000, because dragTo compares exactly and the stored value
    // may differ slightly from the one set.
    const auto end = parameter (ParameterIds::bandEnd);

    dragTo (startSlider(), 5000.0, end);

    EXPECT_NEAR (startSlider().getValue(), 5000.0, 0.5);
    EXPECT_EQ (endSlider().getValue(), startSlider().getValue());
    // The parameter holds a float, so the slider's double is narrowed before the exact comparison.
    EXPECT_EQ (parameter (ParameterIds::bandStart), (float) startSlider().getValue());
    EXPECT_EQ (parameter (ParameterIds::bandEnd), parameter (ParameterIds::bandStart));

    // Dragging back down leaves BandEnd where it was pushed.
    const auto pushed = parameter (ParameterIds::bandEnd);
    dragTo (startSlider(), 1000.0, pushed);

    EXPECT_NEAR (startSlider().getValue(), 1000.0, 0.5);
    EXPECT_EQ (parameter (ParameterIds::bandEnd), pushed);
    EXPECT_EQ (parameter (ParameterIds::bandStart), (float) startSlider().getValue());
}

TEST_F (BandPanelOrder, DraggingBandEndPastBandStartPushesItAlong)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display for the value bubble: scripts/test.sh runs the tests under xvfb-run";

    // The mirror case: end goes from 10000 down to 500 and has to take start along from 3000.
    showPanel (3000.0f, 10000.0f);
    const auto start = parameter (ParameterIds::bandStart);

    dragTo (endSlider(), 500.0, start);

    EXPECT_NEAR (endSlider().getValue(), 500.0, 0.1);
    EXPECT_EQ (startSlider().getValue(), endSlider().getValue());
    EXPECT_EQ (parameter (ParameterIds::bandEnd), (float) endSlider().getValue());
    EXPECT_EQ (parameter (ParameterIds::bandStart), parameter (ParameterIds::bandEnd));

    const auto pushed = parameter (ParameterIds::bandStart);
    dragTo (endSlider(), 10000.0, pushed);

    EXPECT_NEAR (endSlider().getValue(), 10000.0, 1.0);
    EXPECT_EQ (parameter (ParameterIds::bandStart), pushed);
}

TEST_F (BandPanelOrder, MouseWheelPastTheOtherLimitPushesItToo)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display for the value bubble: scripts/test.sh runs the tests under xvfb-run";

    // The limits lie close together so that one turn of the wheel carries start past 1600.
    showPanel (1000.0f, 1600.0f);

    // The braces clear the remaining fields, leaving a purely vertical turn.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    GuiTest::Mouse mouse (*panel);
    // Confirms that the start slider is what lies there. The button is up again before the wheel
    // turns, since a juce::Slider ignores the wheel while a mouse button is down.
    ASSERT_EQ (mouse.press (stripCentre (startSlider())), &startSlider());
    mouse.release();

    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 40.0f },
                                         juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                         &startSlider(), &startSlider(), juce::Time::getCurrentTime(),
                                         { 5.0f, 40.0f }, juce::Time::getCurrentTime(), 0, false);
    startSlider().mouseWheelMove (event, wheel);
    runMessageLoop();

    EXPECT_GT (parameter (ParameterIds::bandStart), 1600.0f);
    EXPECT_EQ (parameter (ParameterIds::bandEnd), parameter (ParameterIds::bandStart));
}

//==============================================================================
TEST_F (BandPanelOrder, HostRaisingBandStartAboveBandEndMovesBandEndsParameter)
{
    showPanel (1000.0f, 3000.0f);

    setParameter (ParameterIds::bandStart, 5000.0f);
    runMessageLoop();

    // The two parameters must match exactly, while 5000 itself gets a tolerance for the conversion
    // to and from the normalised value.
    EXPECT_EQ (parameter (ParameterIds::bandEnd), parameter (ParameterIds::bandStart));
    EXPECT_NEAR (parameter (ParameterIds::bandEnd), 5000.0f, 0.01f);

    // Lowering it again leaves BandEnd alone.
    setParameter (ParameterIds::bandStart, 200.0f);
    runMessageLoop();

    EXPECT_NEAR (parameter (ParameterIds::bandStart), 200.0f, 0.01f);
    EXPECT_NEAR (parameter (ParameterIds::bandEnd), 5000.0f, 0.01f);
}

TEST_F (BandPanelOrder, HostLoweringBandEndBelowBandStartMovesBandStartsParameter)
{
    showPanel (1000.0f, 3000.0f);

    setParameter (ParameterIds::bandEnd, 400.0f);
    runMessageLoop();

    EXPECT_EQ (parameter (ParameterIds::bandStart), parameter (ParameterIds::bandEnd));
    EXPECT_NEAR (parameter (ParameterIds::bandStart), 400.0f, 0.01f);
}

TEST_F (BandPanelOrder, AutomationFromAnotherThreadIsOrderedOnTheMessageThread)
{
    showPanel (1000.0f, 3000.0f);

    // The thread is joined first, so the change is complete before the message loop runs and
    // nothing is read while it is still being written.
    std::thread automation ([this] { setParameter (ParameterIds::bandStart, 8000.0f); });
    automation.join();
    runMessageLoop();

    EXPECT_EQ (parameter (ParameterIds::bandEnd), parameter (ParameterIds::bandStart));
    EXPECT_NEAR (parameter (ParameterIds::bandEnd), 8000.0f, 0.01f);
}

//==============================================================================
TEST_F (BandPanelOrder, PanelBuiltWhileBandStartIsAboveBandEndLowersBandStart)
{
    // Left so by automation while no editor was open.
    setParameter (ParameterIds::bandStart, 5000.0f);
    // No panel exists yet to put the two in order, so 5000 and 3000 stand as set until buildPanel.
    // With no limit being moved, end is the one that keeps its value.
    setParameter (ParameterIds::bandEnd, 3000.0f);
    const auto end = parameter (ParameterIds::bandEnd);

    buildPanel();
    runMessageLoop();

    EXPECT_EQ (parameter (ParameterIds::bandEnd), end);
    EXPECT_EQ (parameter (ParameterIds::bandStart), end);
    EXPECT_EQ (startSlider().getValue(), (double) end);
    EXPECT_EQ (endSlider().getValue(), (double) end);
}

TEST_F (BandPanelOrder, PanelBuiltWithTheBandInOrderChangesNoParameter)
{
    struct Case { float start, end; };

    const Case cases[] = {
        { 20.0f, 20000.0f },     // the defaults, BandEnd at exactly 20000
        { 1000.0f, 3000.0f },
        { 2000.0f, 2000.0f },
        { 20.0f, 20.0f },
        { 20000.0f, 20000.0f },
        { 21.0f, 19999.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " to " + juce::String (c.end));
        QuenwirthAudioProcessor fresh;
        auto& state = fresh.parameters;

        // Values equal to the defaults are not written, so the first case opens the panel on
        // untouched parameters.
        if (c.end != 20000.0f)
            setPlainValue (state, ParameterIds::bandEnd, c.end);
        if (c.start != 20.0f)
            setPlainValue (state, ParameterIds::bandStart, c.start);

        // Read back after setting, so that the exact comparison below notices even a rewrite that
        // only rounds the value.
        const auto start = plainValue (state, ParameterIds::bandStart);
        const auto end = plainValue (state, ParameterIds::bandEnd);

        {
            Filter built (fresh);
            built.setSize (400, 83);
            runMessageLoop();

            EXPECT_EQ (plainValue (state, ParameterIds::bandStart), start);
            EXPECT_EQ (plainValue (state, ParameterIds::bandEnd), end);
        }

        // The panel is gone but its processor is not; whatever is still queued is handled before
        // the next case.
        runMessageLoop (10);
    }
}

TEST_F (BandPanelOrder, PanelDestroyedWithAPushPendingLeavesTheParametersAlone)
{
    showPanel (1000.0f, 3000.0f);
    setParameter (ParameterIds::bandStart, 5000.0f);
    const auto end = parameter (ParameterIds::bandEnd);

    // No message loop has run since the change, so a push may still be waiting when the panel
    // goes. Running the loop afterwards must neither reach the panel nor move end.
    panel.reset();
    runMessageLoop();

    EXPECT_EQ (parameter (ParameterIds::bandEnd), end);
}
