/*
 * Checks the program's look at three levels: colours and fonts asked for directly, a text button
 * drawn in each of its states, and the value bubble that a slider shows while it is pressed. The
 * drawing tests render a component to an image and compare single pixels, at positions worked out
 * from the geometry of outline, body and text. Components refer to a look without owning it, so
 * both fixtures keep the look as a member that outlives the components using it.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "Knob.h"
#include "LookAndFeel.h"

namespace
{
    const juce::Colour amber { 0xFFFFBF00 };
    const juce::Colour outlineGrey { 0xFF8E989B };
    const juce::Colour transparent { 0x00000000 };

    struct ColourEntry
    {
        int id;
        juce::uint32 argb;
    };

    // The expected values are plain ARGB numbers and are not taken from the look's own members, so
    // a changed palette shows up here. Alpha comes first: 0x00000000 for buttonColourId means that
    // a button which is off has no body at all.
    const ColourEntry colourTable[] {
        { juce::ResizableWindow::backgroundColourId,             0xFF242424 },
        { juce::Slider::thumbColourId,                           0xFFFFBF00 },
        { juce::TooltipWindow::textColourId,                     0xFFCCCCCC },
        { juce::BubbleComponent::backgroundColourId,             0xFF242424 },
        { juce::BubbleComponent::outlineColourId,                0xFF424242 },
        { juce::TextButton::textColourOffId,                     0xFFCCCCCC },
        { juce::TextButton::textColourOnId,                      0xFFFFBF00 },
        { juce::TextButton::buttonColourId,                      0x00000000 },
        { juce::TextButton::buttonOnColourId,                    0xFF242424 },
        { juce::ComboBox::backgroundColourId,                    0xFF242424 },
        { juce::ComboBox::buttonColourId,                        0xFF242424 },
        { juce::ComboBox::textColourId,                          0xFFCCCCCC },
        { juce::PopupMenu::backgroundColourId,                   0xFF383838 },
        { juce::PopupMenu::highlightedBackgroundColourId,        0xFF1D1D1D },
        // Left at the dark scheme's value; the button outlines rely on it.
        { juce::ComboBox::outlineColourId,                       0xFF8E989B },
    };

    void expectColourTable (juce::LookAndFeel& look, const char* which)
    {
        // Several looks go through this loop, so the message names the look as well as the colour
        // id.
        for (const auto& entry : colourTable)
            EXPECT_EQ (look.findColour (entry.id).getARGB(), entry.argb)
                << which << ", colour id 0x" << juce::String::toHexString (entry.id);
    }

    /** The pixel in an area that differs most from the given colour, as both would look over
        black: where glyphs cover a pixel fully.
    */
    juce::Colour mostDifferentPixel (const juce::Image& image, juce::Rectangle<int> area, juce::Colour from)
    {
        // Laying both colours over black makes coverage count. Grey 0xCC at half alpha becomes
        // about 0x66 and so loses to a fully covered pixel, although its stored colour channels
        // are the same.
        const auto overBlack = [] (juce::Colour c) { return juce::Colours::black.overlaidWith (c); };
        // Starting from the given colour makes the distance to beat zero. If nothing in the area
        // differs, that colour comes back, and the caller's comparison with the text colour fails.
        auto best = from;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (GuiTest::colourDistance (overBlack (image.getPixelAt (x, y)), overBlack (from))
                      > GuiTest::colourDistance (overBlack (best), overBlack (from)))
                    best = image.getPixelAt (x, y);

        return best;
    }
}

//==============================================================================
TEST (LookAndFeel, PaletteMembersHoldTheProgramsGreys)
{
    LookAndFeel look;

    // The number in each name is the grey level in decimal: 204 is 0xCC, 66 is 0x42, 29 is 0x1D.
    // All are opaque.
    EXPECT_EQ (look.grey204.getARGB(), 0xFFCCCCCCu);
    EXPECT_EQ (look.grey66.getARGB(),  0xFF424242u);
    EXPECT_EQ (look.grey56.getARGB(),  0xFF383838u);
    EXPECT_EQ (look.grey47.getARGB(),  0xFF2F2F2Fu);
    EXPECT_EQ (look.grey36.getARGB(),  0xFF242424u);
    EXPECT_EQ (look.grey29.getARGB(),  0xFF1D1D1Du);
}

TEST (LookAndFeel, ProgramLookKnobLookAndAKnobAnswerTheColourTable)
{
    LookAndFeel look;
    KnobLook knobLook;
    Knob knob ("attack");

    expectColourTable (look, "LookAndFeel");
    expectColourTable (knobLook, "KnobLook");
    // The knob has no parent here, so it cannot be inheriting these colours from a surrounding
    // component.
    expectColourTable (knob.getLookAndFeel(), "a knob's look");

    // Asking the knob itself also takes in colours set on the component, which come before those
    // of its look.
    EXPECT_EQ (knob.findColour (juce::Slider::thumbColourId).getARGB(), 0xFFFFBF00u);
}

TEST (LookAndFeel, FontsAndBubblePlacement)
{
    LookAndFeel look;

    juce::TextButton button ("clip");
    const auto buttonFont = look.getTextButtonFont (button, 37);
    // Half of the button height passed in: 37 / 2.
    EXPECT_FLOAT_EQ (buttonFont.getHeight(), 18.5f);
    EXPECT_FALSE (buttonFont.isBold());
    EXPECT_FALSE (buttonFont.isItalic());

    juce::Component parent;
    juce::Slider slider;
    // Parent and slider have different heights so that the popup font shows which one it follows:
    // 83 / 5 is 16.6, while the slider's 20 would give 4.
    parent.setSize (300, 83);
    parent.addAndMakeVisible (slider);
    slider.setBounds (0, 0, 300, 20);

    const auto popupFont = look.getSliderPopupFont (slider);
    EXPECT_FLOAT_EQ (popupFont.getHeight(), 16.6f);
    EXPECT_TRUE (popupFont.isBold());
    EXPECT_EQ (popupFont.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    EXPECT_EQ (look.getSliderPopupPlacement (slider), (int) juce::BubbleComponent::below);
}

//==============================================================================
struct TextButtonCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    bool on;
    bool enabled;
    // Bit flags of juce::Button; 0 means that the button stands alone.
    int connectedEdges;
    // The body and outline are expected in the image as they stand. The text colour may be
    // translucent, and is laid over the body before it is compared.
    juce::Colour body, outline, text;
};

class RenderedTextButton  : public testing::TestWithParam<TextButtonCase>
{
protected:
    static constexpr int width = 100, height = 40;

    // Declared before the button and therefore destroyed after it, so the button never refers to a
    // look that is gone.
    LookAndFeel look;
    juce::TextButton button { "HH" };

    void SetUp() override
    {
        const auto& c = GetParam();
        // The button has no parent to inherit a look from, so it gets this one directly.
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, width, height);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        button.setConnectedEdges (c.connectedEdges);
    }
};

TEST_P (RenderedTextButton, BodyOutlineTextAndCorners)
{
    const auto& c = GetParam();
    const auto image = GuiTest::render (button);

    // Body: inside the outline, left of the centred text.
    EXPECT_TRUE (GuiTest::pixelIs (image, 6, height / 2, c.body));
    // Columns run from 0 to 99, so 93 is as far from the right edge as 6 is from the left.
    EXPECT_TRUE (GuiTest::pixelIs (image, width - 7, height / 2, c.body));

    // The outline is a 1-pixel line on the rectangle inset by half a pixel, never faded.
    EXPECT_TRUE (GuiTest::pixelIs (image, 0, height / 2, c.outline));
    EXPECT_TRUE (GuiTest::pixelIs (image, width - 1, height / 2, c.outline));
    EXPECT_TRUE (GuiTest::pixelIs (image, width / 2, 0, c.outline));
    EXPECT_TRUE (GuiTest::pixelIs (image, width / 2, height - 1, c.outline));
    // A line centred half a pixel in covers column 0 exactly. Column 1 must already be body, which
    // rules out a thicker or blurred outline.
    EXPECT_TRUE (GuiTest::pixelIs (image, 1, height / 2, c.body));

    // Fully covered glyph pixels show the text colour over the body.
    const auto text = mostDifferentPixel (image, { 12, 6, width - 24, height - 12 }, c.body);
    // For "DisabledOn" half-transparent amber lies on a half-transparent body, which gives an
    // alpha of about 0xC0. The margin of 3 allows for rounding in the blending.
    EXPECT_LE (GuiTest::colourDistance (text, c.body.overlaidWith (c.text)), 3)
        << "text pixel 0x" << text.toDisplayString (true);

    // Corners of 3 leave the corner pixels nearly empty; a left connection squares the left ones.
    const bool squareLeft = (c.connectedEdges & juce::Button::ConnectedOnLeft) != 0;
    const auto topLeft = image.getPixelAt (0, 0), bottomLeft = image.getPixelAt (0, height - 1);
    const auto topRight = image.getPixelAt (width - 1, 0), bottomRight = image.getPixelAt (width - 1, height - 1);

    if (squareLeft)
    {
        EXPECT_TRUE (GuiTest::pixelIs (image, 0, 0, c.outline));
        EXPECT_TRUE (GuiTest::pixelIs (image, 0, height - 1, c.outline));
    }
    else
    {
        // 0x60 is 96 of 255, so the curve may cover a little over a third of the corner pixel; a
        // square corner would be filled.
        EXPECT_LT (topLeft.getAlpha(), 0x60);
        EXPECT_LT (bottomLeft.getAlpha(), 0x60);
    }

    // No case connects on the right, so these corners are round every time. "ConnectedOnTop" also
    // expects four round corners, so a connection above changes nothing.
    EXPECT_LT (topRight.getAlpha(), 0x60);
    EXPECT_LT (bottomRight.getAlpha(), 0x60);
}

TEST_P (RenderedTextButton, MouseOverAndPressedLookAsAtRest)
{
    const auto atRest = GuiTest::render (button);

    button.setState (juce::Button::buttonOver);
    // JUCE's stock button drawing shades a button under the mouse or held down. This look must
    // not, so not one pixel may differ.
    EXPECT_EQ (GuiTest::countDifferences (GuiTest::render (button), atRest), 0);

    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (GuiTest::countDifferences (GuiTest::render (button), atRest), 0);
}

// The disabled cases halve the alpha of body and text from 0xFF to 0x80 but keep the outline
// solid. The function at the end turns each case's name into a test name, so that a failure names
// the state and not an index.
INSTANTIATE_TEST_SUITE_P (LookAndFeel, RenderedTextButton, testing::Values (
    TextButtonCase { "Off",              false, true,  0, transparent, outlineGrey, juce::Colour (0xFFCCCCCC) },
    TextButtonCase { "On",               true,  true,  0, juce::Colour (0xFF242424), amber, amber },
    TextButtonCase { "DisabledOn",       true,  false, 0, juce::Colour (0x80242424), amber, amber.withAlpha ((juce::uint8) 0x80) },
    TextButtonCase { "DisabledOff",      false, false, 0, transparent, outlineGrey, juce::Colour (0x80CCCCCC) },
    TextButtonCase { "ConnectedOnLeft",  true,  true,  juce::Button::ConnectedOnLeft, juce::Colour (0xFF242424), amber, amber },
    TextButtonCase { "ConnectedOnTop",   false, true,  juce::Button::ConnectedOnTop, transparent, outlineGrey, juce::Colour (0xFFCCCCCC) }),
    [] (const testing::TestParamInfo<TextButtonCase>& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
/** A slider in a panel with its value bubble shown in the panel while it is pressed. */
class SliderBubble  : public testing::Test
{
protected:
    LookAndFeel look;
    juce::Component panel;
    juce::Slider slider;

    void SetUp() override
    {
        // Set on the panel alone; its children, the slider and the bubble, inherit it.
        panel.setLookAndFeel (&look);
        panel.setSize (300, 150);
        panel.addAndMakeVisible (slider);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // Shows the bubble on dragging but not on hovering. Naming the panel as its parent makes
        // the bubble a child component and not a desktop window, so it can be found and rendered.
        slider.setPopupDisplayEnabled (true, false, &panel);
        // The middle of a slider's default range of 0 to 10, so a press on the slider's centre
        // lands on the thumb.
        slider.setValue (5.0);
    }

    void TearDown() override
    {
        panel.setLookAndFeel (nullptr);
    }

    // Leaves the mouse pressed, because the bubble is shown for as long as the press lasts. The
    // caller releases it when finished with the bubble, which it does not own.
    juce::BubbleComponent* pressAndFindBubble (GuiTest::Mouse& mouse)
    {
        mouse.press (slider.getBounds().getCentre().toFloat());

        for (auto* child : panel.getChildren())
            if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (child))
                return bubble;

        return nullptr;
    }
};

TEST_F (SliderBubble, PlacedBelowTheSliderEvenWhenMoreRoomIsAbove)
{
    // The panel is 150 high. At y 10 there is more room below the slider; at y 100 there are 100
    // pixels above and 30 below, where a placement by free space would go up.
    for (const int sliderY : { 10, 100 })
    {
        slider.setBounds (50, sliderY, 200, 20);
        GuiTest::Mouse mouse (panel);
        auto* bubble = pressAndFindBubble (mouse);
        ASSERT_NE (bubble, nullptr);

        // The bubble component has an empty margin around its body, so its top may reach a little
        // over the slider. The middle of the bubble still has to be below it.
        EXPECT_GE (bubble->getY(), slider.getBottom() - 10) << "slider at y " << sliderY;
        EXPECT_GT (bubble->getBounds().getCentreY(), slider.getBottom()) << "slider at y " << sliderY;
        mouse.release();
    }
}

TEST_F (SliderBubble, RoundedBodyWithOutlineNoArrowAndLightBoldText)
{
    slider.setBounds (50, 10, 200, 20);
    GuiTest::Mouse mouse (panel);
    auto* bubble = pressAndFindBubble (mouse);
    ASSERT_NE (bubble, nullptr);

    // The framework's drop shadow is not part of the look's drawing.
    bubble->setComponentEffect (nullptr);
    const auto image = GuiTest::render (*bubble);

    // The framework insets the body by 15 on every side; its height follows the popup
    // font: 1.6 times one fifth of the panel's height of 150.
    const juce::Rectangle<int> body { 15, 15, bubble->getWidth() - 30, bubble->getHeight() - 30 };
    // 150 / 5 x 1.6 is 48. The pixel positions below are taken from this rectangle, so it is
    // confirmed first.
    EXPECT_EQ (body.getHeight(), 48);

    const juce::Colour bodyColour { 0xFF242424 }, outlineColour { 0xFF424242 };
    EXPECT_TRUE (GuiTest::pixelIs (image, body.getX() + 3, body.getCentreY(), bodyColour));
    EXPECT_TRUE (GuiTest::pixelIs (image, body.getRight() - 4, body.getCentreY(), bodyColour));

    // The outline straddles the body's edge: outside it, half covered in the outline grey.
    const auto outside = image.getPixelAt (body.getX() - 1, body.getCentreY());
    EXPECT_NEAR (outside.getAlpha(), 0x80, 3);
    // Made opaque so that the colour is compared without the half coverage, which the line above
    // has already checked.
    EXPECT_LE (GuiTest::colourDistance (outside.withAlpha ((juce::uint8) 0xFF), outlineColour), 3);

    // The body's corners are rounded.
    EXPECT_LT (image.getPixelAt (body.getX() - 1, body.getY() - 1).getAlpha(), 0x20);

    // No arrow between the body and the tip above it.
    for (int y = 0; y < body.getY() - 1; ++y)
        EXPECT_TRUE (GuiTest::pixelIs (image, body.getCentreX(), y, transparent)) << "row " << y;

    // Two pixels are taken off each side so that the outline is not picked up as text.
    const auto text = mostDifferentPixel (image, body.reduced (2), bodyColour);
    EXPECT_TRUE (GuiTest::pixelIs (image, 0, 0, transparent));
    EXPECT_LE (GuiTest::colourDistance (text, juce::Colour (0xFFCCCCCC)), 3)
        << "text pixel 0x" << text.toDisplayString (true);

    mouse.release();
}
