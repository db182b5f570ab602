// Keys pressed in the plug-in's editor, in our host's X11 window on a display of the test's own:
// whatever the user clicked before, no key may change a parameter or the window's size, with the
// preferences panel shown or hidden. Clicks and keys are real X input (XTest).

#include "EditorWindow.h"
#include "LoadedPlugin.h"
#include "PrivateDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    // Points of the editor at 600 x 250, in window coordinates.
    const std::pair<int, int> attackKnob { 81, 166 };
    const std::pair<int, int> band { 200, 40 };
    const std::pair<int, int> bandStartStrip { 21, 40 };   // BandStart at 20 Hz, its strip at the panel's left
    const std::pair<int, int> clipButton { 548, 205 };
    const std::pair<int, int> background { 8, 200 };
    const std::pair<int, int> productLogo { 500, 25 };
    const std::pair<int, int> makerLogo { 500, 58 };
    const std::pair<int, int> aboutText { 300, 60 };       // on the panel, which hides it
    const std::pair<int, int> sizeS { 131, 194 };
    const std::pair<int, int> sizeM { 243, 194 };

    // Return and space work a focused button, Tab moves the focus on, a letter goes to a text.
    const char* const keys[] = { "Return", "space", "Tab", "Return", "space", "a", "Tab", "Tab", "Return", "space" };

    struct ClickCase
    {
        const char* name;
        std::vector<std::pair<int, int>> clicks;
        bool panelShown;
        int width, height;
    };

    void PrintTo (const ClickCase& c, std::ostream* os)  { *os << c.name; }

    const ClickCase clickCases[] = {
        { "Knob",                    { attackKnob },               false, 600, 250 },
        { "Band",                    { band },                     false, 600, 250 },
        { "BandStrip",               { bandStartStrip },           false, 600, 250 },
        { "ClipButton",              { clipButton },               false, 600, 250 },
        { "Background",              { background },               false, 600, 250 },
        { "ProductLogo",             { productLogo },              true,  600, 250 },
        { "MakerLogo",               { makerLogo },                true,  600, 250 },
        { "KnobThenLogos",           { attackKnob, productLogo },  true,  600, 250 },
        { "BandThenLogos",           { band, makerLogo },          true,  600, 250 },
        { "BandStripThenLogos",      { bandStartStrip, makerLogo }, true, 600, 250 },
        { "ClipButtonThenLogos",     { clipButton, productLogo },  true,  600, 250 },
        { "BackgroundThenLogos",     { background, productLogo },  true,  600, 250 },
        { "MarkedSizeButton",        { productLogo, sizeM },       true,  600, 250 },
        { "OtherSizeButton",         { productLogo, sizeS },       true,  450, 188 },
        { "AboutTextClosesThePanel", { productLogo, aboutText },   false, 600, 250 },
    };

    //==============================================================================
    class KeysInTheEditor  : public testing::TestWithParam<ClickCase>
    {
    protected:
        void SetUp() override
        {
            ASSERT_FALSE (display.getName().empty()) << "Xvfb did not start (scripts/setup.sh installs xvfb)";

            // The plug-in opens its own connection to $DISPLAY.
            setenv ("DISPLAY", display.getName().c_str(), 1);

            std::string error;
            ASSERT_TRUE (window.connect (display.getName(), error)) << error;

            plugin = std::make_unique<LoadedPlugin>();
            ASSERT_NE (plugin->effect, nullptr);
            ASSERT_TRUE (window.open (*plugin->effect, "Quenwirth", error)) << error;
            idleFor (std::chrono::milliseconds (500));
        }

        void TearDown() override
        {
            window.close();
            plugin.reset();
        }

        void idleFor (std::chrono::milliseconds duration)
        {
            const auto end = std::chrono::steady_clock::now() + duration;

            while (std::chrono::steady_clock::now() < end && window.dispatchEvents())
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        /** Idles until the condition holds or the time is up; whether it held. */
        template <typename Condition>
        bool idleUntil (Condition&& condition, std::chrono::seconds timeout)
        {
            const auto end = std::chrono::steady_clock::now() + timeout;

            while (! condition())
            {
                if (std::chrono::steady_clock::now() > end)
                    return false;

                idleFor (std::chrono::milliseconds (50));
            }

            return true;
        }

        std::vector<float> parameters() const
        {
            std::vector<float> values;

            for (int i = 0; i < plugin->effect->getNumParameters(); ++i)
                values.push_back (plugin->effect->getParameter (i));

            return values;
        }

        /** The preferences panel darkens the whole editor, its top-left corner included. */
        bool isPanelShown() const
        {
            const auto image = window.capture();
            return ! image.argb.empty() && (image.argb[(size_t) 2 * (size_t) image.width + 2] & 0xffu) < 0x10u;
        }

        PrivateDisplay display;
        EditorWindow window;    // before the plug-in: the display outlives its editor
        std::unique_ptr<LoadedPlugin> plugin;
    };
}

//==============================================================================
TEST_P (KeysInTheEditor, ChangeNoParameterAndNotTheWindowsSize)
{
    const auto& c = GetParam();
    auto& effect = *plugin->effect;

    for (auto [x, y] : c.clicks)
    {
        ASSERT_TRUE (window.click (x, y));
        idleFor (std::chrono::milliseconds (600));   // apart, so that no two clicks make a double-click
    }

    // The clicks did what the case says: a size button resized, the logos showed the panel.
    idleUntil ([&] { return window.getWidth() == c.width && isPanelShown() == c.panelShown; }, std::chrono::seconds (10));
    idleFor (std::chrono::milliseconds (300));
    ASSERT_EQ (window.getWidth(), c.width);
    ASSERT_EQ (window.getHeight(), c.height);
    ASSERT_EQ (isPanelShown(), c.panelShown);

    const auto before = parameters();
    const auto sizeRequests = effect.getSizeRequests().size();
    effect.clearAutomationEvents();

    for (const auto* key : keys)
    {
        ASSERT_TRUE (window.pressKey (key)) << key;
        idleFor (std::chrono::milliseconds (80));
    }

    idleFor (std::chrono::milliseconds (500));

    EXPECT_EQ (parameters(), before);
    EXPECT_TRUE (effect.getAutomationEvents().empty()) << effect.getAutomationEvents().size() << " automation calls";
    EXPECT_EQ (effect.getSizeRequests().size(), sizeRequests);
    EXPECT_EQ (window.getWidth(), c.width);
    EXPECT_EQ (window.getHeight(), c.height);
    EXPECT_EQ (isPanelShown(), c.panelShown);
}

INSTANTIATE_TEST_SUITE_P (AfterEachKindOfClick, KeysInTheEditor, testing::ValuesIn (clickCases),
                          [] (const testing::TestParamInfo<ClickCase>& param) { return std::string (param.param.name); });
