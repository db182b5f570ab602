/*
 * Checks that the band's two limits stay in order whichever way the order gets broken: by a drag,
 * by the host, from another thread, or before the panel is built. A limit moved past the other
 * keeps its value and the other follows it, while a panel built over a broken order keeps BandEnd
 * and lowers BandStart. A host's change reaches the other parameter only once the message loop has
 * run, so the tests change a value, run the loop and then compare. Expected values are read back
 * from the parameters, because a float can change slightly on its way through their log range, and
 * most comparisons are exact.
 */
#include "BandTestSupport.h"

#include <random>
#include <thread>

using namespace BandTestSupport;

//==============================================================================
class BandPanelOrder  : public BandPanelTest
{
protected:
    // The limits are set before the panel is built, so give them in order, or building it already
    // moves BandStart. The render is there for the drag scale, which the sliders get when they are
    // painted.
    void showPanel (float start, float end)
    {
        setBand (start, end);
        buildPanel (400, 83);
        render (*panel);
    }

    /** Drags a slider's handle to where a frequency lies, a few pixels at a time, checking the order at each step. */
    void dragTo (StartEndSlider& dragged, double frequency, float otherHeld)
    {
        // Picks the limit that is not dragged by comparing addresses, so the argument must be one
        // of the panel's own two sliders.
        auto& other = &dragged == &startSlider() ? endSlider() : startSlider();
        const auto isStart = &dragged == &startSlider();
        // Pixels to travel on the 368 pixel log axis, negative when going down. From 1000 to 5000
        // Hz is about 86 pixels, which makes 21 steps, and a BandEnd at 3000 Hz, some 59 pixels
        // away, is reached at step 15.
        const auto distance = (float) ((proportionOfFrequency (frequency) - proportionOfFrequency (dragged.getValue())) * 368.0);
        const auto steps = juce::jmax (1, juce::roundToInt (std::abs (distance) / 4.0f));

        GuiTest::Mouse mouse (*panel);
        // An ASSERT here returns from this helper only, and the calling test carries on with its
        // own checks.
        ASSERT_EQ (mouse.press (stripCentre (dragged)), &dragged);
        const auto from = stripCentre (dragged);

        for (int i = 1; i <= steps; ++i)
        {
            // Each position is counted from the start of the drag rather than from the previous
            // step, so rounding does not add up and the last step covers the whole distance.
            mouse.dragTo (from + juce::Point<float> (distance * (float) i / (float) steps, 0.0f));

            // Reaching the other limit counts as crossing, since both readings then agree on the
            // same value.
            const auto crossed = isStart ? dragged.getValue() >= otherHeld : dragged.getValue() <= otherHeld;

            // This is checked before the loop runs: during a drag the other slider has to follow
            // within the same mouse event. Until the crossing it must still hold exactly the value
            // it had.
            if (crossed)
                EXPECT_EQ (other.getValue(), dragged.getValue()) << "step " << i;
            else
                EXPECT_EQ (other.getValue(), (double) otherHeld) << "step " << i;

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
    // Read back rather than written as 3000, because dragTo compares the other slider with it
    // exactly.
    const auto end = parameter (ParameterIds::bandEnd);

    dragTo (startSlider(), 5000.0, end);

    // One pixel is nearly 2 % of the frequency, about 95 Hz at 5000, so half a hertz leaves room
    // for rounding but not for a handle that lags behind the mouse.
    EXPECT_NEAR (startSlider().getValue(), 5000.0, 0.5);
    EXPECT_EQ (endSlider().getValue(), startSlider().getValue());
    EXPECT_EQ (parameter (ParameterIds::bandStart), (float) startSlider().getValue());
    EXPECT_EQ (parameter (ParameterIds::bandEnd), parameter (ParameterIds::bandStart));

    // Dragging back down leaves BandEnd where it was pushed.
    const auto pushed = parameter (ParameterIds::bandEnd);
    // Both limits start at the same value here, so the first step down already separates them and
    // BandEnd must stay put from then on.
    dragTo (startSlider(), 1000.0, pushed);

    EXPECT_NEAR (startSlider().getValue(), 1000.0, 0.5);
    EXPECT_EQ (parameter (ParameterIds::bandEnd), pushed);
    EXPECT_EQ (parameter (ParameterIds::bandStart), (float) startSlider().getValue());
}

TEST_F (BandPanelOrder, DraggingBandEndPastBandStartPushesItAlong)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display for the value bubble: scripts/test.sh runs the tests under xvfb-run";

    showPanel (3000.0f, 10000.0f);
    const auto start = parameter (ParameterIds::bandStart);

    // The mirror case: BandEnd travels down about 160 pixels in 40 steps and takes BandStart along
    // once it gets to 3000 Hz.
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

//==============================================================================
TEST_F (BandPanelOrder, HostRaisingBandStartAboveBandEndMovesBandEndsParameter)
{
    showPanel (1000.0f, 3000.0f);

    setParameter (ParameterIds::bandStart, 5000.0f);
    runMessageLoop();

    // Equality is exact, while the distance from 5000 has a tolerance: the pushed limit must take
    // the value the other parameter really holds, not the number asked for.
    EXPECT_EQ (parameter (ParameterIds::bandEnd), parameter (ParameterIds::bandStart));
    EXPECT_NEAR (parameter (ParameterIds::bandEnd), 5000.0f, 0.01f);

    // Lowering it again leaves BandEnd alone.
    setParameter (ParameterIds::bandStart, 200.0f);
    // The push is not undone: BandEnd does not return to 3000 Hz when BandStart makes room again.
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

    // The thread is joined before the loop runs, so the change is complete and this thread has had
    // no chance to order the limits before runMessageLoop.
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
    // With no panel built, nothing orders the parameters, and BandStart stays at 5000 above
    // BandEnd at 3000.
    setParameter (ParameterIds::bandEnd, 3000.0f);
    const auto end = parameter (ParameterIds::bandEnd);

    buildPanel();
    runMessageLoop();

    // No limit was moved last from the panel's point of view, so a fixed choice applies: BandEnd
    // keeps its value and BandStart comes down to it.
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
        // A processor of its own for each case, so that a limit the case does not set is still at
        // its untouched default.
        QuenwirthAudioProcessor fresh;
        auto& state = fresh.parameters;

        // Defaults are not written, as a trip through the log range could replace the exact 20000
        // or 20 by a neighbouring value.
        if (c.end != 20000.0f)
            setPlainValue (state, ParameterIds::bandEnd, c.end);
        if (c.start != 20.0f)
            setPlainValue (state, ParameterIds::bandStart, c.start);

        const auto start = plainValue (state, ParameterIds::bandStart);
        const auto end = plainValue (state, ParameterIds::bandEnd);

        {
            // The inner scope destroys the editor before its processor, and the loop after it
            // delivers what is still queued while the processor exists.
            Filter built (fresh);
            built.setSize (400, 83);
            runMessageLoop();

            EXPECT_EQ (plainValue (state, ParameterIds::bandStart), start);
            EXPECT_EQ (plainValue (state, ParameterIds::bandEnd), end);
        }

        runMessageLoop (10);
    }
}

TEST_F (BandPanelOrder, PanelDestroyedWithAPushPendingLeavesTheParametersAlone)
{
    showPanel (1000.0f, 3000.0f);
    setParameter (ParameterIds::bandStart, 5000.0f);
    const auto end = parameter (ParameterIds::bandEnd);

    // The loop has not run since BandStart was raised, so the push is still waiting when the panel
    // goes. Running the loop afterwards shows that it is dropped and BandEnd keeps its value.
    panel.reset();
    runMessageLoop();

    EXPECT_EQ (parameter (ParameterIds::bandEnd), end);
}

//==============================================================================
/**
    Seeded sweeps over random pairs of limits, for each way the order can be broken. A float
    plain value does not always survive the trip through the parameters' log range and back, so
    the limits meet only if the panel works in the parameters' own values.
*/
class BandPanelOrderSweep  : public BandPanelOrder
{
protected:
    // Shared by the sweeps' loops and the failure message, which quotes it as the total.
    static constexpr int numPairs = 300;

    juce::AudioParameterFloat& floatParameter (const juce::String& id)
    {
        // The id must name an AudioParameterFloat, as both limits do. Its get() returns the plain
        // value the parameter holds, with no conversion that could hide a small difference.
        return *dynamic_cast<juce::AudioParameterFloat*> (processor.parameters.getParameter (id));
    }

    /** Sets a parameter from a normalised value, as host automation does. */
    void setNormalised (const juce::String& id, float normalised)
    {
        processor.parameters.getParameter (id)->setValueNotifyingHost (normalised);
    }

    /** A normalised value for the moved limit: half the time one to a few float steps of the
        plain value past the other limit, where rounding decides, otherwise anywhere past it.
    */
    float pastTheOther (std::mt19937& random, const juce::String& movedId, float other, bool below)
    {
        auto& p = floatParameter (movedId);

        if (std::uniform_int_distribution<int> (0, 1) (random) == 0)
        {
            // Near 1000 Hz a float step is about 0.00006 Hz, but a step of the normalised value is
            // about 0.0004 Hz. One to four plain steps can therefore round back onto the other
            // limit, so callers decide from the stored values whether the order was broken.
            auto value = other;

            // The 0 and 30000 only give nextafter its direction; both lie outside the 20 to 20000
            // axis.
            for (int i = std::uniform_int_distribution<int> (1, 4) (random); --i >= 0;)
                value = std::nextafter (value, below ? 0.0f : 30000.0f);

            return p.convertTo0to1 (value);
        }

        const auto n = p.convertTo0to1 (other);
        return below ? std::uniform_real_distribution<float> (0.0f, n) (random)
                     : std::uniform_real_distribution<float> (n, 1.0f) (random);
    }

    /** What should hold once the panel has settled: the limits in order, each slider showing its
        parameter's value, and where the order was broken, the pushed limit at the other's value.
    */
    void expectSettled (std::vector<std::string>& failures, const juce::String& what, bool pushed)
    {
        // Problems are collected as text instead of failing at once, so that one sweep reports all
        // its bad pairs together. Equal limits count as in order, and the sliders are compared
        // exactly.
        const auto start = floatParameter (ParameterIds::bandStart).get();
        const auto end = floatParameter (ParameterIds::bandEnd).get();
        juce::String problem;

        if (start > end)                                          problem << " out of order;";
        if (pushed && start != end)                               problem << " not met;";
        if (startSlider().getValue() != (double) start)          problem << " BandStart's slider at " << juce::String (startSlider().getValue(), 9) << ";";
        if (endSlider().getValue() != (double) end)              problem << " BandEnd's slider at " << juce::String (endSlider().getValue(), 9) << ";";

        if (problem.isNotEmpty())
            failures.push_back ((what + ": BandStart " + juce::String (start, 9) + ", BandEnd " + juce::String (end, 9) + problem).toStdString());
    }

    static void expectNoFailures (const std::vector<std::string>& failures)
    {
        std::string firstFew;

        // Prints at most five failures, since one mistake may break hundreds of pairs.
        for (size_t i = 0; i < std::min<size_t> (failures.size(), 5); ++i)
            firstFew += "\n  " + failures[i];

        EXPECT_TRUE (failures.empty()) << failures.size() << " of " << numPairs << " pairs:" << firstFew;
    }

    /** Puts the limits in order as a host would: the upper first, so that no push is needed. */
    void setBandNormalised (float start, float end)
    {
        // Raising BandEnd to the top first gives BandStart room wherever both stood before: going
        // from 0.6 / 0.7 to 0.1 / 0.2, a direct move of BandEnd to 0.2 would cross BandStart. The
        // start given must not be above the end.
        setNormalised (ParameterIds::bandEnd, 1.0f);
        setNormalised (ParameterIds::bandStart, start);
        setNormalised (ParameterIds::bandEnd, end);
        runMessageLoop (5);
    }
};

TEST_F (BandPanelOrderSweep, HostLoweringBandEndBelowBandStart)
{
    // A fixed seed repeats the same pairs on each run, so a reported failure can be reproduced.
    std::mt19937 random (1401);
    std::vector<std::string> failures;
    showPanel (1000.0f, 3000.0f);

    for (int i = 0; i < numPairs; ++i)
    {
        // BandStart stays at 0.02 or higher, which leaves room below it for BandEnd.
        setBandNormalised (std::uniform_real_distribution<float> (0.02f, 1.0f) (random), 1.0f);
        const auto start = parameter (ParameterIds::bandStart);

        setNormalised (ParameterIds::bandEnd, pastTheOther (random, ParameterIds::bandEnd, start, true));
        const auto end = parameter (ParameterIds::bandEnd);
        // Decided from the stored values, as rounding may have put BandEnd exactly on BandStart,
        // and then no push is due.
        const auto broken = end < start;

        // The pushed parameter follows when the framework delivers the push.
        if (broken && parameter (ParameterIds::bandStart) != start)
            failures.push_back ("BandEnd " + std::to_string (end) + ": the push is not asynchronous");

        runMessageLoop (5);
        expectSettled (failures, "BandEnd lowered to " + juce::String (end, 9) + " under " + juce::String (start, 9), broken);

        // The limit the host moved must not be rewritten, not even by a rounding step; only the
        // other one gives way.
        if (parameter (ParameterIds::bandEnd) != end)
            failures.push_back ("BandEnd " + std::to_string (end) + " did not keep the host's value");
    }

    expectNoFailures (failures);
}

TEST_F (BandPanelOrderSweep, HostRaisingBandStartAboveBandEnd)
{
    std::mt19937 random (1402);
    std::vector<std::string> failures;
    showPanel (1000.0f, 3000.0f);

    for (int i = 0; i < numPairs; ++i)
    {
        // The mirror of the sweep above: BandEnd stays at 0.98 or lower to leave room above it for
        // BandStart.
        setBandNormalised (0.0f, std::uniform_real_distribution<float> (0.0f, 0.98f) (random));
        const auto end = parameter (ParameterIds::bandEnd);

        setNormalised (ParameterIds::bandStart, pastTheOther (random, ParameterIds::bandStart, end, false));
        const auto start = parameter (ParameterIds::bandStart);
        const auto broken = start > end;

        if (broken && parameter (ParameterIds::bandEnd) != end)
            failures.push_back ("BandStart " + std::to_string (start) + ": the push is not asynchronous");

        runMessageLoop (5);
        expectSettled (failures, "BandStart raised to " + juce::String (start, 9) + " over " + juce::String (end, 9), broken);

        if (parameter (ParameterIds::bandStart) != start)
            failures.push_back ("BandStart " + std::to_string (start) + " did not keep the host's value");
    }

    expectNoFailures (failures);
}

TEST_F (BandPanelOrderSweep, PanelOpenedWithBandStartAboveBandEnd)
{
    std::mt19937 random (1403);
    std::vector<std::string> failures;

    for (int i = 0; i < numPairs; ++i)
    {
        // Left so by automation while no editor was open.
        panel.reset();
        // The old panel has to be gone before the limits change, or it would order them itself.
        runMessageLoop (1);
        setNormalised (ParameterIds::bandStart, std::uniform_real_distribution<float> (0.02f, 1.0f) (random));
        const auto start = parameter (ParameterIds::bandStart);
        setNormalised (ParameterIds::bandEnd, pastTheOther (random, ParameterIds::bandEnd, start, true));
        const auto end = parameter (ParameterIds::bandEnd);

        buildPanel();
        runMessageLoop (5);
        expectSettled (failures, "opened at " + juce::String (start, 9) + " over " + juce::String (end, 9), end < start);

        if (parameter (ParameterIds::bandEnd) != end)
            failures.push_back ("BandEnd " + std::to_string (end) + " did not keep its value");
    }

    expectNoFailures (failures);
}

TEST_F (BandPanelOrderSweep, DragPastTheOtherLimit)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display for the value bubble: scripts/test.sh runs the tests under xvfb-run";

    std::mt19937 random (1404);
    std::vector<std::string> failures;
    showPanel (1000.0f, 3000.0f);
    const auto axis = (float) startSlider().getWidth();

    for (int i = 0; i < numPairs; ++i)
    {
        // Far enough apart that each press lands in its own strip; a drag of BandStart up past
        // BandEnd, or of BandEnd down past BandStart, by a random distance in a few steps.
        const auto lower = std::uniform_real_distribution<float> (0.02f, 0.7f) (random);
        // The gap is at least 0.08 of the axis, about 29 of 368 pixels, and the upper limit stays
        // at 0.95 or below.
        const auto upper = lower + std::uniform_real_distribution<float> (0.08f, 0.25f) (random);
        setBandNormalised (lower, upper);

        const auto dragStart = i % 2 == 0;
        auto& dragged = dragStart ? startSlider() : endSlider();
        // The gap plus a little more, in pixels. With limits at 0.3 and 0.4 and 0.05 extra, the
        // drag is 0.15 * 368, about 55 pixels, and BandStart ends near 0.45.
        const auto beyond = (upper - lower + std::uniform_real_distribution<float> (0.001f, 0.2f) (random)) * axis;

        GuiTest::Mouse mouse (*panel);

        if (mouse.press (stripCentre (dragged)) != &dragged)
        {
            // A missed press is recorded and the button released, so that the next pair starts
            // with a fresh press.
            failures.push_back ("a press missed the strip");
            mouse.release();
            continue;
        }

        // With a single step the handle jumps over the other limit in one event; with more it may
        // stop on the way.
        dragBy (mouse, { dragStart ? beyond : -beyond, 0.0f }, std::uniform_int_distribution<int> (1, 6) (random));
        mouse.release();
        runMessageLoop (5);

        // The push is always expected here, because every drag goes further than the gap.
        expectSettled (failures, juce::String (dragStart ? "BandStart" : "BandEnd") + " dragged from "
                                   + juce::String (lower, 6) + " / " + juce::String (upper, 6), true);
    }

    expectNoFailures (failures);
}
