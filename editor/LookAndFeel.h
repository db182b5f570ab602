/*
 * Holds the grey palette and declares the drawing overrides built on it. The greys are public
 * const members initialised in the class, so derived looks can use them even in their own
 * constructors' initialiser lists, as KnobLook does with grey47.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The program's base look: dark greys with amber for values and for buttons
    that are on, its own button bodies and value bubbles.
*/
class LookAndFeel  : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    // The body rectangle alone sets the shape; the tip is not used.
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;

    //==============================================================================
    const juce::Colour grey204 { 0xFFCCCCCC };
    // The number in each name is the decimal level of its three equal channels: 0x42 is 66.
    const juce::Colour grey66  { 0xFF424242 };
    const juce::Colour grey56  { 0xFF383838 };
    const juce::Colour grey47  { 0xFF2F2F2F };
    const juce::Colour grey36  { 0xFF242424 };
    const juce::Colour grey29  { 0xFF1D1D1D };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
