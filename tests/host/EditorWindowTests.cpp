// The plug-in's editor in a real X11 window of our host (quenwirth-host editor),
// driven with real X input through xdotool, and checked on the host's screenshots.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#ifdef QUENWIRTH_HOST_PATH

#include "HostEditorSupport.h"
#include "ReferencePicture.h"

namespace
{
    using namespace HostEditor;
    using Png = ReferencePicture::Picture;
    using ReferencePicture::channelDistance;

    testing::AssertionResult pixelNear (const Png& png, int x, int y, uint32_t expected, int tolerance)
    {
        const auto actual = png.at (x, y);

        if (channelDistance (actual, expected) <= tolerance)
            return testing::AssertionSuccess();

        char text[96];
        std::snprintf (text, sizeof (text), "pixel (%d, %d) is 0x%08X, expected 0x%08X", x, y, actual, expected);
        return testing::AssertionFailure() << text;
    }

    // right and bottom are exclusive, so areas that share an edge count no pixel twice.
    int countNear (const Png& png, int left, int top, int right, int bottom, uint32_t colour, int tolerance)
    {
        int count = 0;

        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += channelDistance (png.at (x, y), colour) <= tolerance ? 1 : 0;

        return count;
    }

    constexpr uint32_t background = 0xFF242424;
    constexpr uint32_t amber = 0xFFFFBF00;
    constexpr uint32_t knobTrack = 0xFF2F2F2F;

    /** A point in the middle of a knob's arc band, at an angle clockwise from twelve o'clock. */
    std::pair<int, int> arcPoint (int x, int y, int w, int h, double angle)
    {
        // For the area 506, 91, 84, 70 the half side is 35, the outer radius 33.25 and the band
        // 4.99 thick, so its middle lies 30.76 from the centre at (548, 126). Angle 0 gives (548,
        // 95).
        const auto r = std::min (w, h) * 0.5;
        const auto outer = r * 0.95, thickness = outer * 0.15;
        const auto radius = outer - thickness * 0.5;
        const auto cx = x + w * 0.5, cy = y + h * 0.5;
        // y grows downwards, so the cosine is subtracted to put angle 0 at the top.
        return { (int) std::lround (cx + radius * std::sin (angle)), (int) std::lround (cy - radius * std::cos (angle)) };
    }

    //==============================================================================
    /** Each test runs the host on an Xvfb of its own, which needs no display around the suite. */
    class EditorInOurHost  : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ (std::system ("command -v xdotool > /dev/null"), 0) << "xdotool is missing (scripts/setup.sh)";
            ASSERT_FALSE (display.getName().empty()) << "Xvfb did not start (scripts/setup.sh installs xvfb)";
        }

        void TearDown() override
        {
            std::remove (path.c_str());
        }

        /** Opens the editor for some seconds, clicks where asked and returns the screenshot. */
        std::optional<Png> openAndShoot (HostProcess& host, const std::vector<std::pair<int, int>>& clicks)
        {
            const auto opened = host.waitForLine ("editor ", std::chrono::seconds (30));

            if (! opened.has_value())
            {
                ADD_FAILURE() << "the host never opened the editor";
                return std::nullopt;
            }

            openedAs = *opened;

            if (! clicks.empty())
            {
                const auto window = findPluginWindow (display.getName(), host.getPid());

                if (window.empty())
                {
                    ADD_FAILURE() << "the plug-in's window never showed";
                    return std::nullopt;
                }

                for (auto [x, y] : clicks)
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (300));
                    EXPECT_TRUE (clickAt (display.getName(), window, x, y)) << x << ", " << y;
                }
            }

            const auto shot = host.waitForLine ("screenshot ", std::chrono::seconds (60));
            EXPECT_EQ (host.wait (std::chrono::seconds (30)), 0);

            if (! shot.has_value())
            {
                ADD_FAILURE() << "no screenshot";
                return std::nullopt;
            }

            screenshotLine = *shot;
            auto png = ReferencePicture::read (path);
            EXPECT_TRUE (png.has_value()) << path;
            return png;
        }

        // The seconds must leave time to find the window and make the clicks before the picture is
        // taken.
        std::vector<std::string> editorArguments (const char* seconds)
        {
            return { "editor", QUENWIRTH_MODULE_PATH, "--after", seconds, "--screenshot", path };
        }

        // As a member of the fixture the server outlives the HostProcess in the test body, so the
        // host is gone before its display.
        PrivateDisplay display;
        // The pid and the test's name keep tests that run side by side from writing to the same
        // picture.
        std::string path = testing::TempDir() + "quenwirth-editor-" + std::to_string (getpid()) + "-"
                           + testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
        std::string openedAs, screenshotLine;
    };
}

//==============================================================================
TEST_F (EditorInOurHost, OpensAt600By250AndDrawsTheDefaults)
{
    HostProcess host (display.getName(), editorArguments ("2"));
    const auto png = openAndShoot (host, {});
    ASSERT_TRUE (png.has_value());

    EXPECT_EQ (openedAs, "editor 600 250");
    EXPECT_EQ (screenshotLine.rfind ("screenshot 600 250 ", 0), 0u) << screenshotLine;
    // The pixel checks below rely on this size, so a different one ends the test here.
    ASSERT_EQ (png->width, 600);
    ASSERT_EQ (png->height, 250);

    for (auto [x, y] : { std::pair (2, 2), std::pair (399, 5), std::pair (5, 245), std::pair (597, 247), std::pair (500, 130) })
        EXPECT_TRUE (pixelNear (*png, x, y, background, 0));

    // Wet stands at 1.0: its value arc covers the whole sweep.
    for (auto angle : { -0.7 * M_PI, -0.5 * M_PI, 0.0, 0.5 * M_PI, 0.7 * M_PI })
    {
        // The rectangle is the wet knob's area. The outermost angles test the ends of the arc,
        // which a value below 1.0 would leave unlit.
        const auto [x, y] = arcPoint (506, 91, 84, 70, angle);
        EXPECT_TRUE (pixelNear (*png, x, y, amber, 8)) << "wet at " << angle;
    }

    // Dry at 0 and the knobs centred on zero at their middle: track only, no value arc.
    const struct { const char* name; int x, y, w, h; } unlit[] = {
        { "attack", 16, 83, 130, 167 }, { "sustain", 254, 83, 130, 167 }, { "speed", 162, 141, 76, 83 },
        { "dry", 410, 91, 84, 70 }, { "gain", 410, 171, 84, 70 },
    };

    // The angles lie on both sides of twelve o'clock, so a value arc running either way from the
    // middle would be noticed, as would one starting at the left end.
    for (const auto& k : unlit)
        for (auto angle : { -0.5 * M_PI, -0.1 * M_PI, 0.1 * M_PI, 0.5 * M_PI })
        {
            const auto [x, y] = arcPoint (k.x, k.y, k.w, k.h, angle);
            EXPECT_TRUE (pixelNear (*png, x, y, knobTrack, 8)) << k.name << " at " << angle;
        }
}

TEST_F (EditorInOurHost, AClickOnTheLogosShowsThePreferences)
{
    HostProcess host (display.getName(), editorArguments ("4"));
    const auto png = openAndShoot (host, { { 500, 40 } });
    ASSERT_TRUE (png.has_value());
    ASSERT_EQ (png->width, 600);
    ASSERT_EQ (png->height, 250);

    // The panel darkens everything to a tenth: 0x24 becomes 0x03 or 0x04.
    EXPECT_TRUE (pixelNear (*png, 2, 2, 0xFF040404, 1));

    // The about text in the look's text colour, the dark scheme's white (its glyphs' cores, over 1,300
    // pixels; light grey shows only on their anti-aliased edges), and "M" (scale 100) marked in amber
    // among the size buttons.
    EXPECT_GT (countNear (*png, 25, 25, 575, 175, 0xFFFFFFFF, 2), 1000);
    EXPECT_GT (countNear (*png, 187, 178, 299, 210, amber, 24), 100) << "M";

    for (auto [left, name] : { std::pair (75, "S"), std::pair (299, "L"), std::pair (411, "XL") })
        EXPECT_EQ (countNear (*png, left, 178, left + 112, 210, amber, 24), 0) << name;
}

TEST_F (EditorInOurHost, TheLButtonAsksTheHostFor750By312)
{
    // "L" at 600 x 250: 112 x 32 at (299, 178).
    HostProcess host (display.getName(), editorArguments ("5"));
    const auto png = openAndShoot (host, { { 500, 40 }, { 355, 194 } });
    ASSERT_TRUE (png.has_value());

    std::vector<std::string> resizes;

    for (const auto& line : host.getLines())
        if (line.rfind ("resize ", 0) == 0)
            resizes.push_back (line);

    ASSERT_FALSE (resizes.empty());
    EXPECT_EQ (resizes.back(), "resize 750 312");
    EXPECT_EQ (screenshotLine.rfind ("screenshot 750 312 ", 0), 0u) << screenshotLine;
    ASSERT_EQ (png->width, 750);
    ASSERT_EQ (png->height, 312);

    // The panel stays shown over the new size, with "L" marked now.
    EXPECT_TRUE (pixelNear (*png, 2, 2, 0xFF040404, 1));
    EXPECT_TRUE (pixelNear (*png, 747, 309, 0xFF040404, 1));
    EXPECT_GT (countNear (*png, 374, 222, 514, 262, amber, 24), 100) << "L";
    EXPECT_EQ (countNear (*png, 234, 222, 374, 262, amber, 24), 0) << "M";
}

TEST_F (EditorInOurHost, ABareServerAndALightHostSurviveOpeningResizingAndClosingTwice)
{
    // The test's own Xvfb has no window manager, and as a light host ours makes none of its atoms and
    // leaves X errors to Xlib, whose handler ends the process on the first. Each round opens the
    // preferences from the logos and picks another size: "S" at 600 x 250, then "M" at 450 x 188.
    HostProcess host (display.getName(), { "editor", QUENWIRTH_MODULE_PATH, "--light-host",
                                           "--click", "420,30", "--click", "130,194",
                                           "--reopen",
                                           "--click", "420,30", "--click", "180,145",
                                           "--screenshot", path, "--after", "1" });

    ASSERT_EQ (host.wait (std::chrono::seconds (60)), 0) << "the host did not end on its own";

    // What the host did, without the clicks, the screenshot's path or repeats: the wrapper may ask
    // for one size more than once.
    std::vector<std::string> events;

    for (const auto& line : host.getLines())
    {
        const auto event = line.substr (0, line.rfind ("screenshot ", 0) == 0 ? 18 : std::string::npos);

        if (event.rfind ("click ", 0) != 0 && (events.empty() || events.back() != event))
            events.push_back (event);
    }

    const std::vector<std::string> expected { "editor 600 250", "resize 450 188", "closed",
                                              "editor 450 188", "resize 600 250", "screenshot 600 250", "closed" };
    EXPECT_EQ (events, expected);
}

#endif
