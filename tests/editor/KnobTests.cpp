/*
 * Pins down how a Knob turns, draws itself, shows its caption and takes the mouse, judged by its
 * slider settings, its properties and its rendered pixels. Drawing tests take a Geometry of
 * expected radii, render a knob of that size and sample pixels at angles around its centre.
 * Caption tests read the "knobText" property: a notified value change writes the value there, and
 * a timer later puts the name back, which shows only once messages are pumped. Tests that need a
 * quiet start therefore set the value without notification.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "Knob.h"

namespace
{
    const juce::Colour amber { 0xFFFFBF00 };
    const juce::Colour knobGrey { 0xFF2F2F2F };
    const juce::Colour captionGrey { 0xFFCCCCCC };
    const juce::Colour transparent { 0x00000000 };

    // Reads the stored text rather than the drawn one, so these tests need no rendering. An unset
    // property comes back as an empty string.
    juce::String caption (const Knob& knob)
    {
        return knob.getProperties()["knobText"].toString();
    }

    /** Where a knob of a given size draws, as the worked examples give it. */
    struct Geometry
    {
        int width, height;
        float cx, cy;
        float shadedRadius, solidRadius;
        float bandInner, bandOuter;
        juce::Rectangle<int> captionArea;
        float fontHeight;
    };

    // The radii follow the shorter side: 0.37 and 0.34 of it for the discs, 0.475 for the band's
    // outer edge and 0.85 of that for its inner edge. A side of 100 gives 37, 34, 47.5 and 40.375.
    // The caption area is centred on the knob: 19 + 62 / 2 = 50 across and 16 + 68 / 2 = 50 down.
    const Geometry square { 100, 100, 50.0f, 50.0f, 37.0f, 34.0f, 40.375f, 47.5f, { 19, 16, 62, 68 }, 25.0f };
    // The shorter side is 80, so the radii are 0.8 of the square's while the centre moves to (60,
    // 40). A knob that took its size from the width would fail here.
    const Geometry wide   { 120, 80,  60.0f, 40.0f, 29.6f, 27.2f, 32.3f,   38.0f, { 36, 13, 48, 54 }, 20.0f };

    /** A point at a radius and an angle in degrees, clockwise from twelve o'clock. */
    juce::Point<float> polar (const Geometry& g, float radius, float degrees)
    {
        // Sine for x and a subtracted cosine for y put zero at the top, with y growing downwards:
        // in the square at radius 37, 0 degrees gives (50, 13) and 90 gives (87, 50). Angles past
        // 360 wrap round, which the sweep up to 504 relies on.
        const auto a = juce::degreesToRadians (degrees);
        return { g.cx + radius * std::sin (a), g.cy - radius * std::cos (a) };
    }

    /** Of the pixels around a point, the one whose centre lies nearest the point's radius,
        so that a thin ring is sampled without touching its edges.
    */
    juce::Point<int> pixelNear (const Geometry& g, float radius, float degrees)
    {
        const auto p = polar (g, radius, degrees);
        const auto centre = juce::Point<float> (g.cx, g.cy);
        juce::Point<int> best;
        auto bestError = std::numeric_limits<float>::max();

        // Searches the three by three block around the pixel that contains the point.
        for (int y = (int) std::floor (p.y) - 1; y <= (int) std::floor (p.y) + 1; ++y)
        {
            for (int x = (int) std::floor (p.x) - 1; x <= (int) std::floor (p.x) + 1; ++x)
            {
                const auto pixelCentre = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f);
                // Being off the radius costs ten times as much as being off the point, so the
                // choice may slide along the ring but hardly across it. In the square at radius
                // 43.9375 and 90 degrees, x is 93.9375: column 93, with its centre 43.5 out, beats
                // column 94 at 44.5.
                const auto error = std::abs (pixelCentre.getDistanceFrom (centre) - radius)
                                   + 0.1f * pixelCentre.getDistanceFrom (p);

                if (error < bestError)
                {
                    bestError = error;
                    best = { x, y };
                }
            }
        }

        return best;
    }

    juce::Colour pixel (const juce::Image& image, const Geometry& g, float radius, float degrees)
    {
        const auto p = pixelNear (g, radius, degrees);
        return image.getPixelAt (p.x, p.y);
    }

    /** The brightest pixel of an area: where glyphs cover a pixel fully. */
    juce::Colour brightest (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Starts from a pixel of the area itself, so the result is a colour that occurs there even
        // if nothing is brighter.
        auto best = image.getPixelAt (area.getX(), area.getY());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                    best = image.getPixelAt (x, y);

        return best;
    }

    // The tolerance is inclusive. Negated calls pass a wide one, 60, so that they demand a clearly
    // painted pixel and not just a slight tint.
    bool near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
    {
        return GuiTest::colourDistance (actual, expected) <= tolerance;
    }

    /** A knob of range 0..1 set to a value without telling anyone. */
    struct KnobSetup
    {
        explicit KnobSetup (const Geometry& g, const char* name = "attack")
            : knob (name)
        {
            knob.setBounds (0, 0, g.width, g.height);
            knob.setRange (0.0, 1.0);
            // An unset property would make the knob draw its name, so the text is blanked to leave
            // the discs bare. Tests that want a caption set it afterwards.
            knob.getProperties().set ("knobText", juce::String());
        }

        Knob knob;
    };

    // The same track as the knob's rotary parameters: 216 degrees is 1.2 pi, and 216 + 288 = 504
    // is 2.8 pi. Twelve o'clock is 360 in this frame, not 0.
    constexpr float startDegrees = 216.0f, sweepDegrees = 288.0f;
    // Samples this close to an arc's end are not judged, since its edge may cover them only
    // partly. Four degrees is about three pixels along the square's band.
    constexpr float endMargin = 4.0f;

    /**
        Checks the arc band around the sweep: amber inside [valueFrom, valueTo] (degrees in
        the frame where the track runs from 216 to 504), the track's grey elsewhere on the
        sweep, nothing in the gap at the bottom; and nothing just inside or outside the band.
    */
    void expectArcs (const juce::Image& image, const Geometry& g, float valueFrom, float valueTo)
    {
        const auto mid = (g.bandInner + g.bandOuter) * 0.5f;

        // Covers 420 degrees, more than a full turn, so the bottom gap is sampled both before the
        // track begins and after it ends: 150 and 510 are the same direction.
        for (float a = 150.0f; a <= 570.0f; a += 6.0f)
        {
            SCOPED_TRACE (juce::String ("angle ") + juce::String (a) + ", band radius " + juce::String (mid));
            const auto actual = pixel (image, g, mid, a);
            const bool onTrack = a > startDegrees + endMargin && a < startDegrees + sweepDegrees - endMargin;
            // Not simply the opposite of onTrack: 216 and 504 themselves are neither, and fall
            // through to the skip below.
            const bool offTrack = a < startDegrees - endMargin || a > startDegrees + sweepDegrees + endMargin;

            // Both sides of the sweep meet in the gap at the bottom.
            if (offTrack)
            {
                EXPECT_TRUE (near (actual, transparent)) << actual.toDisplayString (true);
                continue;
            }

            if (! onTrack)
                continue;

            // With equal bounds this can't be true, so an empty arc asks for grey alone. For 216
            // to 360, the samples from 222 to 354 must be amber, 360 is left out, and those from
            // 366 on must be grey.
            if (a > valueFrom + endMargin && a < valueTo - endMargin)
            {
                EXPECT_TRUE (near (actual, amber)) << actual.toDisplayString (true);
            }
            else if (a < valueFrom - endMargin || a > valueTo + endMargin)
            {
                EXPECT_TRUE (near (actual, knobGrey)) << actual.toDisplayString (true);
            }
        }

        // Inside and outside the band, at the sweep's middle and at its ends.
        for (const float a : { 0.0f, 90.0f, 230.0f, 270.0f, 490.0f })
        {
            SCOPED_TRACE (juce::String ("angle ") + juce::String (a));
            EXPECT_FALSE (near (pixel (image, g, g.bandInner + 1.0f, a), transparent, 60));
            EXPECT_FALSE (near (pixel (image, g, g.bandOuter - 1.0f, a), transparent, 60));
            // In the square this samples radius 49, outside the band. The next line samples 38.69,
            // halfway across the clear ring between the shaded disc at 37 and the band at 40.375.
            EXPECT_TRUE (near (pixel (image, g, g.bandOuter + 1.5f, a), transparent));
            EXPECT_TRUE (near (pixel (image, g, (g.shadedRadius + g.bandInner) * 0.5f, a), transparent));
        }
    }

    /** The pixels where a caption changes a rendering of the same knob without one. */
    juce::Rectangle<int> captionBounds (const juce::Image& withCaption, const juce::Image& without)
    {
        return GuiTest::boundsOf (withCaption, [&] (int x, int y, juce::Colour c)
        {
            // Both renderings share discs and arcs, so what differs is the text. The threshold
            // drops faint glyph edges that would widen the bounds.
            return GuiTest::colourDistance (c, without.getPixelAt (x, y)) > 40;
        });
    }
}

//==============================================================================
TEST (Knob, IsARotaryDragSliderWithoutTextBoxWearingItsOwnLook)
{
    Knob knob ("sustain");

    EXPECT_EQ (knob.getName(), "sustain");
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.getNumChildComponents(), 0);
    EXPECT_FALSE (knob.getVelocityBasedMode());
    EXPECT_DOUBLE_EQ (knob.getVelocitySensitivity(), 0.15);
    EXPECT_EQ (knob.getVelocityThreshold(), 1);
    EXPECT_DOUBLE_EQ (knob.getVelocityOffset(), 0.05);
    // Velocity mode is off but may be switched on by a modifier key, which is what makes the shift
    // drags below fine.
    EXPECT_TRUE (knob.getVelocityModeIsSwappable());

    const auto rotary = knob.getRotaryParameters();
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, juce::MathConstants<float>::pi * 1.2f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, juce::MathConstants<float>::pi * 2.8f);
    EXPECT_TRUE (rotary.stopAtEnd);

    EXPECT_NE (dynamic_cast<KnobLook*> (&knob.getLookAndFeel()), nullptr);
    EXPECT_NE (&knob.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_FALSE (knob.getProperties().contains ("IsBidirect"));

    knob.setBidirectional();
    EXPECT_TRUE ((bool) knob.getProperties()["IsBidirect"]);
}

TEST (Knob, LetsGoOfItsLookFirstThingWhenDestroyed)
{
    // A child hears every change of its parent's look: the last one it hears must be the knob dropping its own.
    struct LookWatcher  : public juce::Component
    {
        void lookAndFeelChanged() override    { lastLook = &getLookAndFeel(); }
        juce::LookAndFeel* lastLook = nullptr;
    };

    // Lives outside the inner block so that it outlasts the knob and can still be asked
    // afterwards.
    LookWatcher watcher;
    {
        Knob knob ("dry");
        knob.addChildComponent (watcher);
        // Called by hand to record the knob's look as the starting point. Without it, the
        // assertion below would depend on whether adding a child announces the look.
        watcher.lookAndFeelChanged();
        ASSERT_NE (dynamic_cast<KnobLook*> (watcher.lastLook), nullptr);
    }

    // Only the address is compared, as the knob's own look may be gone by now. Had the knob kept
    // its look until the end, the watcher would still hold that older pointer.
    EXPECT_EQ (watcher.lastLook, &juce::LookAndFeel::getDefaultLookAndFeel());
}

//==============================================================================
struct DragCase
{
    const char* name;
    // Pixels down the screen, so a negative value is an upward drag and should raise the knob.
    float dy;
    juce::ModifierKeys mods;
    // Inclusive bounds on the signed change. A plain drag of 25 pixels out of 250 must give 0.1
    // almost exactly, while a shifted one may give at most a fifth of that but must still move.
    double minChange, maxChange;
};

class KnobDrag  : public testing::TestWithParam<DragCase> {};

TEST_P (KnobDrag, VerticalMovementTurnsTheKnobAndShiftMakesItFine)
{
    const auto& c = GetParam();
    KnobSetup setup (square);
    auto& knob = setup.knob;
    knob.setValue (0.5, juce::dontSendNotification);

    GuiTest::Mouse mouse (knob);
    // The modifiers go with the press, the drag and the release alike, so shift is held for the
    // whole gesture.
    ASSERT_EQ (mouse.press ({ 50.0f, 50.0f }, c.mods), &knob);
    mouse.dragTo ({ 50.0f, 50.0f + c.dy }, c.mods);
    mouse.release (c.mods);

    const auto change = knob.getValue() - 0.5;
    EXPECT_GE (change, c.minChange);
    EXPECT_LE (change, c.maxChange);
}

// A plain drag moves the whole range over 250 pixels; with shift the velocity mode moves it far less.
INSTANTIATE_TEST_SUITE_P (Knob, KnobDrag, testing::Values (
    DragCase { "Up",         -25.0f, {},                                  0.0999, 0.1001 },
    DragCase { "Down",        25.0f, {},                                 -0.1001, -0.0999 },
    DragCase { "ShiftUp",    -25.0f, juce::ModifierKeys::shiftModifier,   0.0001, 0.02 },
    DragCase { "ShiftDown",   25.0f, juce::ModifierKeys::shiftModifier,  -0.02, -0.0001 }),
    [] (const testing::TestParamInfo<DragCase>& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
struct CaptionCase
{
    // Doubles as the knob's name, which picks the caption format. Names repeat among the cases, so
    // the test names are built from the index to stay unique.
    const char* name;
    double minimum, maximum, value;
    // The plus sign follows the value before rounding: 0.5 and -0.5 both round to 0, yet give "+0
    // dB" and "0 dB". No minus is left on a zero, so -0.004 shows as "0".
    const char* caption;
};

class KnobCaption  : public testing::TestWithParam<CaptionCase> {};

TEST_P (KnobCaption, ShowsTheValueAfterAChange)
{
    const auto& c = GetParam();
    Knob knob (c.name);
    knob.setRange (c.minimum, c.maximum);
    // A slider stays silent when it is set to the value it already has, so the knob first goes
    // quietly to another one. The case at 0.0 would otherwise prove nothing, as a new slider
    // already stands at 0.
    knob.setValue (c.value == c.maximum ? c.minimum : c.maximum, juce::dontSendNotification);

    knob.setValue (c.value, juce::sendNotificationSync);

    EXPECT_EQ (caption (knob), juce::String (c.caption));
    EXPECT_TRUE (knob.isTimerRunning());
    EXPECT_EQ (knob.getTimerInterval(), 2000);
}

// Gain in whole decibels with halves to even; every other knob (the name must be exactly "gain")
// in hundredths, rounded the same way.
INSTANTIATE_TEST_SUITE_P (Knob, KnobCaption, testing::Values (
    CaptionCase { "gain",   -12.0, 12.0,  12.0,   "+12 dB" },
    CaptionCase { "gain",   -12.0, 12.0,  0.5,    "+0 dB" },
    CaptionCase { "gain",   -12.0, 12.0,  0.0,    "+0 dB" },
    CaptionCase { "gain",   -12.0, 12.0, -0.5,    "0 dB" },
    CaptionCase { "gain",   -12.0, 12.0, -0.6,    "-1 dB" },
    CaptionCase { "gain",   -12.0, 12.0,  1.5,    "+2 dB" },
    CaptionCase { "gain",   -12.0, 12.0,  2.5,    "+2 dB" },
    CaptionCase { "gain",   -12.0, 12.0, -12.0,   "-12 dB" },
    CaptionCase { "attack",  -1.0,  1.0,  0.5,    "50" },
    CaptionCase { "attack",  -1.0,  1.0, -1.0,    "-100" },
    CaptionCase { "speed",   -1.0,  1.0,  0.125,  "12" },
    CaptionCase { "speed",   -1.0,  1.0,  0.375,  "38" },
    CaptionCase { "sustain", -1.0,  1.0, -0.004,  "0" },
    CaptionCase { "wet",      0.0,  1.0,  0.5,    "50" },
    CaptionCase { "Gain",   -12.0, 12.0,  0.5,    "50" }),
    [] (const testing::TestParamInfo<CaptionCase>& paramInfo) { return "Case" + std::to_string (paramInfo.index); });

TEST (KnobCaption, PauseKeepsTheNameButStillStartsTheTimer)
{
    Knob knob ("gain");
    knob.setRange (-12.0, 12.0);
    knob.getProperties().set ("pause", true);

    knob.setValue (6.0, juce::sendNotificationSync);

    EXPECT_EQ (caption (knob), "gain");
    EXPECT_TRUE (knob.isTimerRunning());
    EXPECT_EQ (knob.getTimerInterval(), 2000);

    // The flag is looked up at each change, so the same knob goes back to showing values. Setting
    // the property alone is not expected to refresh the caption; the next change does that.
    knob.getProperties().set ("pause", false);
    knob.setValue (-6.0, juce::sendNotificationSync);
    EXPECT_EQ (caption (knob), "-6 dB");
}

TEST (KnobCaption, FollowsAsynchronousChanges)
{
    Knob knob ("dry");
    knob.setRange (0.0, 1.0);

    // The default notification is asynchronous, so the caption follows only when the message loop
    // runs.
    knob.setValue (0.25);

    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return caption (knob) == "25"; }, 2000));
}

//==============================================================================
class KnobCaptionTimer  : public testing::Test
{
protected:
    KnobSetup setup { square, "wet" };
    // A shorthand into setup, which must be declared first because members are initialised in
    // order.
    Knob& knob = setup.knob;

    void SetUp() override
    {
        // Puts back the name that KnobSetup blanked. The value is then set silently, so each test
        // starts with the name showing and no timer started by a change.
        knob.getProperties().set ("knobText", "wet");
        knob.setValue (0.5, juce::dontSendNotification);
    }
};

TEST_F (KnobCaptionTimer, NameReturnsTwoSecondsAfterTheLastChange)
{
    knob.setValue (0.6, juce::sendNotificationSync);
    // Lets the first timer run for a while, so that the second change has something to restart. If
    // it did not, the name would return about 1600 ms after the last change and miss the 1900 ms
    // bound below.
    GuiTest::pumpMessages (400);
    knob.setValue (0.7, juce::sendNotificationSync);
    const auto lastChange = juce::Time::getMillisecondCounterHiRes();

    // Well before the two seconds are up the value is still shown.
    GuiTest::pumpMessages (1000);
    EXPECT_EQ (caption (knob), "70");

    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return caption (knob) == "wet"; }, 3000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - lastChange, 1900.0);
    // The timer has to stop itself once the name is back, or it would go on firing every interval.
    EXPECT_FALSE (knob.isTimerRunning());
}

TEST_F (KnobCaptionTimer, NameReturnsSevenTenthsOfASecondAfterTheMouseIsReleased)
{
    GuiTest::Mouse mouse (knob);
    mouse.press ({ 50.0f, 50.0f });

    for (int step = 1; step <= 3; ++step)
    {
        mouse.dragTo ({ 50.0f, 50.0f - 10.0f * (float) step });
        // Ten pixels out of 250 are 0.04 of the range, so the captions run 54, 58, 62.
        EXPECT_EQ (caption (knob), juce::String (50 + 4 * step)) << "during the drag";
    }

    mouse.release();
    const auto released = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (knob.getTimerInterval(), 700);
    EXPECT_EQ (caption (knob), "62");

    // Less than the two seconds that the last change started.
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return caption (knob) == "wet"; }, 1800));
    // The clock is read just after the release has started the timer, so the bound sits a little
    // under 700 ms.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - released, 650.0);
    EXPECT_FALSE (knob.isTimerRunning());
}

TEST_F (KnobCaptionTimer, AClickWithoutChangeRestartsTheShortTimerAndLeavesTheCaption)
{
    knob.setValue (0.3, juce::sendNotificationSync);
    EXPECT_EQ (knob.getTimerInterval(), 2000);

    GuiTest::Mouse mouse (knob);
    mouse.click ({ 50.0f, 50.0f });

    // The press lands in the middle of the knob, but a rotary drag knob moves only with the
    // distance dragged, so the value stays.
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.3);
    EXPECT_EQ (caption (knob), "30");
    // The release alone shortens the remaining wait, even though the value did not change.
    EXPECT_EQ (knob.getTimerInterval(), 700);
    EXPECT_TRUE (knob.isTimerRunning());
}

TEST_F (KnobCaptionTimer, WhenPausedTheTimerLeavesTheName)
{
    knob.getProperties().set ("pause", true);
    knob.setValue (0.9, juce::sendNotificationSync);

    // Waits for the timer and not for the caption: the caption already holds the name while
    // paused, so waiting for that would succeed at once.
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return ! knob.isTimerRunning(); }, 3000));
    EXPECT_EQ (caption (knob), "wet");
}

//==============================================================================
struct DrawCase
{
    const char* name;
    // Points at one of the constants above, which outlive every test.
    const Geometry* geometry;
    bool bidirectional;
    double value;
    // The value's angle is 216 + 288 * value. A plain knob fills from 216, so 0.25 ends at 288. A
    // bidirectional one fills between the top and the value: 0.75 gives 360 to 432, and 0.25 gives
    // 288 to 360.
    float valueFrom, valueTo;   // degrees; empty when equal
};

class KnobDrawing  : public testing::TestWithParam<DrawCase> {};

TEST_P (KnobDrawing, DiscsTrackAndValueArcAtThePredictedRadiiAndAngles)
{
    const auto& c = GetParam();
    const auto& g = *c.geometry;
    KnobSetup setup (g);
    auto& knob = setup.knob;

    if (c.bidirectional)
        knob.setBidirectional();

    knob.setValue (c.value, juce::dontSendNotification);
    const auto image = GuiTest::render (knob);

    expectArcs (image, g, c.valueFrom, c.valueTo);

    // The solid disc inside, the shaded ring between the two discs: lighter towards the top left.
    const auto ringRadius = (g.solidRadius + g.shadedRadius) * 0.5f;
    // The two ends of the shading, with the plain grey between them, so the ring can be told from
    // the solid disc on either side.
    const auto bright = knobGrey.brighter (0.3f), dark = knobGrey.darker (1.0f);

    for (const float a : { 0.0f, 90.0f, 180.0f, 270.0f })
        EXPECT_TRUE (near (pixel (image, g, g.solidRadius - 1.5f, a), knobGrey)) << "solid disc at " << a;

    const auto ringPixel = [&] (float a)
    {
        const auto p = pixelNear (g, ringRadius, a);
        return image.getPixelAt (p.x, p.y);
    };

    // In screen terms 315 degrees is the top left and 135 the bottom right, the two ends of the
    // light's direction.
    const auto topLeft = ringPixel (315.0f), bottomRight = ringPixel (135.0f);
    EXPECT_EQ (topLeft.getAlpha(), 0xFF);
    EXPECT_EQ (bottomRight.getAlpha(), 0xFF);
    EXPECT_GT (topLeft.getBrightness(), knobGrey.getBrightness());
    EXPECT_LT (bottomRight.getBrightness(), knobGrey.getBrightness());

    // The gradient runs from the shaded disc's bounding corner at the top left to the
    // opposite one, so it stays constant across that diagonal.
    const juce::ColourGradient gradient { bright, g.cx - g.shadedRadius, g.cy - g.shadedRadius,
                                          dark, g.cx + g.shadedRadius, g.cy + g.shadedRadius, false };

    for (const float a : { 315.0f, 45.0f, 225.0f, 135.0f })
    {
        const auto p = pixelNear (g, ringRadius, a);
        // Projects the pixel's centre onto the diagonal, from 0 at the top left corner to 1 at the
        // opposite one. In the square the knob's centre gives (37 + 37) / 148 = 0.5, and so,
        // nearly, do the pixels at 45 and 225 degrees. The pixel actually read is used, not the
        // ideal point, because the colour changes quickly here.
        const auto along = ((float) p.x + 0.5f - (g.cx - g.shadedRadius) + (float) p.y + 0.5f - (g.cy - g.shadedRadius))
                           / (4.0f * g.shadedRadius);
        EXPECT_TRUE (near (ringPixel (a), gradient.getColourAtPosition (along), 4))
            << "shaded ring at " << a << ": " << ringPixel (a).toDisplayString (true);
    }
}

INSTANTIATE_TEST_SUITE_P (Knob, KnobDrawing, testing::Values (
    DrawCase { "SquareAtHalf",           &square, false, 0.5,  216.0f, 360.0f },
    DrawCase { "SquareFull",             &square, false, 1.0,  216.0f, 504.0f },
    DrawCase { "SquareAtStart",          &square, false, 0.0,  216.0f, 216.0f },
    DrawCase { "SquareBidirectUp",       &square, true,  0.75, 360.0f, 432.0f },
    DrawCase { "SquareBidirectDown",     &square, true,  0.25, 288.0f, 360.0f },
    DrawCase { "SquareBidirectMiddle",   &square, true,  0.5,  360.0f, 360.0f },
    DrawCase { "WideAtQuarter",          &wide,   false, 0.25, 216.0f, 288.0f },
    DrawCase { "WideBidirectUp",         &wide,   true,  1.0,  360.0f, 504.0f },
    DrawCase { "WideBidirectMiddle",     &wide,   true,  0.5,  360.0f, 360.0f }),
    [] (const testing::TestParamInfo<DrawCase>& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
class KnobCaptionDrawing  : public testing::TestWithParam<const Geometry*> {};

TEST_P (KnobCaptionDrawing, CaptionFillsThePredictedAreaAtAQuarterOfTheSide)
{
    const auto& g = *GetParam();

    // A short caption, and one that the fitting squeezes to the area's full width.
    juce::String squeezed;

    // Grows the text to at least 1.2 times the area's width, 74.4 pixels in the square, so it
    // can't fit unsqueezed whatever font the machine supplies.
    while (juce::Font (g.fontHeight).getStringWidthFloat (squeezed) < 1.2f * (float) g.captionArea.getWidth())
        squeezed << "m";

    for (const auto& text : { juce::String ("gain"), squeezed })
    {
        SCOPED_TRACE (text);
        KnobSetup setup (g);
        const auto without = GuiTest::render (setup.knob);
        // Set directly, since a value change would write a number instead.
        setup.knob.getProperties().set ("knobText", text);
        const auto with = GuiTest::render (setup.knob);

        // The same text drawn alone in the area and font that the sizes predict.
        juce::Image reference (juce::Image::ARGB, g.width, g.height, true, juce::SoftwareImageType());
        {
            // The inner block ends the graphics context before the image is read.
            juce::Graphics rg (reference);
            rg.setColour (captionGrey);
            rg.setFont (g.fontHeight);
            rg.drawFittedText (text, g.captionArea, juce::Justification::centred, 1);
        }

        const auto expected = GuiTest::boundsOf (reference, [] (int, int, juce::Colour c) { return c.getAlpha() > 0x40; });
        const auto actual = captionBounds (with, without);
        // Two empty rectangles would agree with each other, so a font that draws nothing must fail
        // here.
        ASSERT_FALSE (expected.isEmpty());

        if (text == squeezed)
        {
            // Shows that the long text really fills the area, which makes the comparison below a
            // test of the area's width and not just of its centre.
            EXPECT_GE (expected.getWidth(), g.captionArea.getWidth() - 4) << expected.toString();
        }

        // One pixel of slack on each edge, because the two bounds come from different thresholds:
        // alpha in the reference, colour change in the knob.
        EXPECT_LE (std::abs (actual.getX() - expected.getX()), 1) << actual.toString() << " vs " << expected.toString();
        EXPECT_LE (std::abs (actual.getY() - expected.getY()), 1) << actual.toString() << " vs " << expected.toString();
        EXPECT_LE (std::abs (actual.getRight() - expected.getRight()), 1) << actual.toString() << " vs " << expected.toString();
        EXPECT_LE (std::abs (actual.getBottom() - expected.getBottom()), 1) << actual.toString() << " vs " << expected.toString();
        EXPECT_TRUE (g.captionArea.contains (actual)) << actual.toString();

        // Glyph pixels that cover fully show the caption grey.
        EXPECT_TRUE (near (brightest (with, actual), captionGrey, 2)) << brightest (with, actual).toDisplayString (true);
    }
}

INSTANTIATE_TEST_SUITE_P (Knob, KnobCaptionDrawing, testing::Values (&square, &wide),
    [] (const testing::TestParamInfo<const Geometry*>& paramInfo) { return std::to_string (paramInfo.param->width) + "x" + std::to_string (paramInfo.param->height); });

TEST (KnobCaptionDrawing, WithoutACaptionTheNameIsDrawn)
{
    Knob knob ("speed");
    knob.setBounds (0, 0, 100, 100);
    const auto withoutProperty = GuiTest::render (knob);

    knob.getProperties().set ("knobText", "speed");
    // The property is given the knob's own name, so not a single pixel may change.
    EXPECT_EQ (GuiTest::countDifferences (GuiTest::render (knob), withoutProperty), 0);

    knob.getProperties().set ("knobText", "sustain");
    // The counterpart to the check above: another text must show, which proves that the comparison
    // notices captions at all.
    EXPECT_GT (GuiTest::countDifferences (GuiTest::render (knob), withoutProperty), 0);
}

//==============================================================================
TEST (KnobDisabled, CaptionAtHalfAlphaAndNoValueArc)
{
    const auto& g = square;

    // The brightest caption pixel is the caption grey over the solid disc.
    const auto brightestCaption = [&] (const juce::Image& image) { return brightest (image, g.captionArea); };

    for (const bool viaParent : { false, true })
    {
        SCOPED_TRACE (viaParent ? "inside a disabled parent" : "disabled itself");
        juce::Component parent;
        KnobSetup setup (g);
        auto& knob = setup.knob;
        parent.addAndMakeVisible (knob);
        knob.getProperties().set ("knobText", "attack");
        knob.setValue (1.0, juce::dontSendNotification);

        // Taken while still enabled, as a baseline. The caption area's corners reach into the arc
        // band, amber at full value, so this works only because the caption grey counts as
        // slightly brighter than amber, about 0.80 against 0.79.
        EXPECT_TRUE (near (brightestCaption (GuiTest::render (knob)), captionGrey, 2));

        if (viaParent)
            parent.setEnabled (false);
        else
            knob.setEnabled (false);

        const auto image = GuiTest::render (knob);
        // Half alpha of 0xCC over 0x2F comes to about 126 in each channel, well away from the full
        // 204.
        EXPECT_TRUE (near (brightestCaption (image), knobGrey.overlaidWith (captionGrey.withAlpha ((juce::uint8) 0x80)), 2))
            << brightestCaption (image).toDisplayString (true);

        // The track alone, all the way round.
        expectArcs (image, g, 0.0f, 0.0f);
    }
}

//==============================================================================
class KnobHitTest  : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P (KnobHitTest, OnlyTheCentredCircleTakesTheMouse)
{
    const auto [width, height] = GetParam();
    Knob knob ("gain");
    knob.setBounds (0, 0, width, height);

    const auto centre = juce::Point<float> ((float) width * 0.5f, (float) height * 0.5f);
    // The shorter side sets the circle, so in 120 by 80 the radius is 40 around (60, 40): x = 25
    // on the middle row is 35 away and hits, x = 15 is 45 away and misses.
    const auto radius = (float) juce::jmin (width, height) * 0.5f;

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto distance = centre.getDistanceFrom ({ (float) x, (float) y });

            // Points within a pixel of the rim are left open, so the test does not fix how the
            // edge is rounded.
            if (distance < radius - 1.0f)
            {
                EXPECT_TRUE (knob.hitTest (x, y)) << x << ", " << y;
            }
            else if (distance > radius + 1.0f)
            {
                EXPECT_FALSE (knob.hitTest (x, y)) << x << ", " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Knob, KnobHitTest, testing::Values (std::pair (100, 100), std::pair (120, 80), std::pair (60, 90)),
    [] (const testing::TestParamInfo<std::pair<int, int>>& paramInfo)
    {
        return std::to_string (paramInfo.param.first) + "x" + std::to_string (paramInfo.param.second);
    });

TEST (KnobHitTest, PressesBesideTheCircleReachWhatLiesBeneath)
{
    juce::Component panel;
    panel.setSize (200, 120);
    Knob knob ("wet");
    panel.addAndMakeVisible (knob);
    // The circle's centre is at (80, 60) in the panel, with radius 40. The three misses below lie
    // inside these bounds but 55 or more from the centre, so only the hit test can send them to
    // the panel.
    knob.setBounds (20, 20, 120, 80);

    GuiTest::Mouse mouse (panel);
    EXPECT_EQ (mouse.click ({ 80.0f, 60.0f }), &knob);
    EXPECT_EQ (mouse.click ({ 25.0f, 60.0f }), &panel);
    EXPECT_EQ (mouse.click ({ 22.0f, 22.0f }), &panel);
    EXPECT_EQ (mouse.click ({ 135.0f, 95.0f }), &panel);
}

//==============================================================================
TEST (KnobOnScreen, TurnsAndHitTestsThroughItsWindowLikeTheUsersMouse)
{
    if (! GuiTest::hasDisplay())
        GTEST_SKIP() << "no display: scripts/test.sh runs the tests under xvfb-run";

    juce::Component panel;
    panel.setSize (200, 120);
    Knob knob ("wet");
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5, juce::dontSendNotification);
    panel.addAndMakeVisible (knob);
    knob.setBounds (20, 20, 120, 80);

    // Declared after the panel and the knob, so the window goes first and never shows a destroyed
    // component.
    GuiTest::ScopedDesktopWindow window (panel);
    GuiTest::Mouse mouse (panel);

    EXPECT_EQ (mouse.click ({ 25.0f, 60.0f }), &panel);
    // A click in the knob's bounds but beside its circle must not turn it.
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);

    ASSERT_EQ (mouse.press ({ 80.0f, 60.0f }), &knob);
    // 25 pixels up out of 250 adds 0.1, the same rate as without a window.
    mouse.dragTo ({ 80.0f, 35.0f });
    EXPECT_NEAR (knob.getValue(), 0.6, 1.0e-9);
    EXPECT_EQ (caption (knob), "60");

    mouse.release();
    EXPECT_EQ (knob.getTimerInterval(), 700);
    // The limit is below the two seconds that the change started, so the name can be back in time
    // only if the release shortened the timer.
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return caption (knob) == "wet"; }, 1800));
}
