/*
 * Sets the palette for standard JUCE components and replaces how buttons, bubbles and slider
 * popups look. The constructor registers the colours; the drawing methods then ask the component
 * for its outline and bubble colours, so a colour set on one component overrides the palette
 * there.
 */
#include "LookAndFeel.h"

//==============================================================================
LookAndFeel::LookAndFeel()
{
    const juce::Colour amber { 0xFFFFBF00 };

    // The grey members have initialisers in the class, so they are ready here. The base class has
    // already registered its own colours, which stay in force for ids not set below.
    setColour (juce::ResizableWindow::backgroundColourId, grey36);
    setColour (juce::Slider::thumbColourId, amber);
    setColour (juce::TooltipWindow::textColourId, grey204);
    setColour (juce::BubbleComponent::backgroundColourId, grey36);
    setColour (juce::BubbleComponent::outlineColourId, grey66);
    setColour (juce::TextButton::textColourOffId, grey204);
    setColour (juce::TextButton::textColourOnId, amber);
    // Fully transparent, so a button that is off shows what lies behind it and only its outline
    // and text stand out.
    setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    setColour (juce::TextButton::buttonOnColourId, grey36);
    setColour (juce::ComboBox::backgroundColourId, grey36);
    setColour (juce::ComboBox::buttonColourId, grey36);
    setColour (juce::ComboBox::textColourId, grey204);
    setColour (juce::PopupMenu::backgroundColourId, grey56);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, grey29);
}

LookAndFeel::~LookAndFeel() = default;

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                        bool, bool)
{
    // Half a pixel of inset keeps the one-pixel outline inside the button's bounds, where it would
    // otherwise be cut in half.
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f, 0.5f);
    const auto fill = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    const auto outline = button.getToggleState() ? button.findColour (juce::TextButton::textColourOnId)
                                                 : button.findColour (juce::ComboBox::outlineColourId);
    const auto cornerSize = 3.0f;

    g.setColour (fill);

    // Sides joined to a neighbour keep square corners so that the buttons meet flush. A button
    // connected only on its right has its two left corners rounded.
    if (button.isConnectedOnLeft() || button.isConnectedOnRight())
    {
        juce::Path path;
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                  cornerSize, cornerSize,
                                  ! button.isConnectedOnLeft(), ! button.isConnectedOnRight(),
                                  ! button.isConnectedOnLeft(), ! button.isConnectedOnRight());
        g.fillPath (path);
        g.setColour (outline);
        g.strokePath (path, juce::PathStrokeType (1.0f));
        return;
    }

    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (outline);
    g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return juce::Font ((float) buttonHeight * 0.5f);
}

void LookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>&,
                              const juce::Rectangle<float>& body)
{
    // The tip position is ignored, so the bubble is a plain rounded box without an arrow.
    juce::Path path;
    path.addRoundedRectangle (body.getX(), body.getY(), body.getWidth(), body.getHeight(), 3.0f, 3.0f,
                              true, true, true, true);

    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (path);
    g.setColour (bubble.findColour (juce::BubbleComponent::outlineColourId));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

juce::Font LookAndFeel::getSliderPopupFont (juce::Slider& slider)
{
    // The size follows the parent so that popups scale with the window: a parent 150 high gives a
    // font of 30. A slider without a parent uses its own height.
    const auto* parent = slider.getParentComponent();
    const auto parentHeight = parent != nullptr ? parent->getHeight() : slider.getHeight();

    return { juce::Font::getDefaultSansSerifFontName(), 0.2f * (float) parentHeight, juce::Font::bold };
}

int LookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    return juce::BubbleComponent::below;
}
