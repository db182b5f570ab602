// The band sliders' value bubble as the mouse shows it in a real window, against its picture.

#include "BandTestSupport.h"
#include "ComponentPicture.h"

using namespace BandTestSupport;

//==============================================================================
/** The panel in a window of its own, pressed through the window on a handle's strip. */
class ValueBubble  : public BandPanelTest
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no display: scripts/test.sh runs the tests under xvfb-run";

        setBand (1000.0f, 5000.0f);
        buildPanel (400, 83);
        panel->setTopLeftPosition (100, 300);
        window = std::make_unique<GuiTest::ScopedDesktopWindow> (*panel);
        mouse = std::make_unique<GuiTest::Mouse> (*panel);
        runMessageLoop (100);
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
TEST_F (ValueBubble, MatchesItsReferencePictureWhileAHandleIsHeld)
{
    // Hovering shows the same bubble, but only while the display's one pointer lies over the strip,
    // which tests running side by side cannot share; a press shows it without the pointer.
    mouse->press (stripCentre (startSlider()));
    auto* bubble = BandTestSupport::findBubble();
    ASSERT_NE (bubble, nullptr);
    ASSERT_EQ (startSlider().getTextFromValue (startSlider().getValue()), "1000 Hz");

    EXPECT_TRUE (ComponentPicture::matchesReference (*bubble, "value-bubble-1000Hz"));
    mouse->release();
}
