/*
 * Turns a frequency into a horizontal position on a logarithmic axis and paints one band limit
 * there. drawLinearSlider compares the slider's component name with the two band ids to choose on
 * which side of that position the handle and the shade go; a slider with another name gets
 * neither. StartEndSlider::hitTest calls the same two static functions, so a change to the
 * geometry moves the clickable strip along with the drawn handle.
 */
#include "StartEndSliderLook.h"

#include "ParameterIds.h"

//==============================================================================
StartEndSliderLook::StartEndSliderLook() = default;
StartEndSliderLook::~StartEndSliderLook() = default;

//==============================================================================
float StartEndSliderLook::getPositionOfFrequency (double frequency, float width)
{
    // Equal frequency ratios take equal distances: 200 Hz gives (2.301 - 1.301) / 3, a third, so x
    // is 200 on a width of 600. The frequency must be above zero for the logarithm to be finite.
    const auto proportion = (std::log10 (frequency) - std::log10 (20.0)) / (std::log10 (20000.0) - std::log10 (20.0));
    return (float) proportion * width;
}

float StartEndSliderLook::getHandleSide (float width)
{
    return width * 0.03f;
}

//==============================================================================
void StartEndSliderLook::drawLinearSlider (juce::Graphics& g, int, int y, int width, int height,
                                           float, float, float, const juce::Slider::SliderStyle,
                                           juce::Slider& slider)
{
    // Sweeping the whole width sweeps the whole range, so a plain drag keeps the handle under the mouse.
    slider.setMouseDragSensitivity (width);

    const auto colour = isColourSpecified (juce::Slider::thumbColourId) ? findColour (juce::Slider::thumbColourId)
                                                                        : juce::Colours::black;
    const auto w = (float) width;
    const auto h = (float) height;
    const auto t = getPositionOfFrequency (slider.getValue(), w);
    const auto m = h * 0.095f;
    const auto o = getHandleSide (w);
    const auto twoM = m + m;
    const auto fourM = m * 4.0f;

    juce::Rectangle<float> line, shade;

    if (slider.getName() == ParameterIds::bandStart)
    {
        // One quarter turn points the tip right, with the handle's left edge on the limit.
        drawHandle (g, t, (float) y + h * 0.05f, o, colour, 1);
        line  = { t, twoM, 2.0f, h - fourM };
        shade = { 1.0f, twoM + 1.0f, t - 1.0f, h - fourM - 2.0f };
    }
    else if (slider.getName() == ParameterIds::bandEnd)
    {
        // Three quarter turns point the tip left, and the handle ends at the limit instead of
        // starting there.
        drawHandle (g, t - o, (float) y + h * 0.82f, o, colour, 3);
        line  = { t - 2.0f, twoM, 2.0f, h - fourM };
        shade = { t, twoM + 1.0f, (w - t) - 1.0f, h - fourM - 2.0f };
    }

    g.setColour (colour);
    g.fillRect (line);

    // A limit at the far edge leaves no shade; a negative width must not reach the renderer.
    if (! shade.isEmpty())
    {
        g.setColour (grey36);
        g.fillRect (shade);
    }
}

int StartEndSliderLook::getSliderThumbRadius (juce::Slider&)
{
    return 0;
}

//==============================================================================
void StartEndSliderLook::drawHandle (juce::Graphics& g, float left, float top, float side,
                                     const juce::Colour& colour, int quarterTurns)
{
    juce::Path path;
    path.startNewSubPath (left + side * 0.5f, top);
    path.lineTo (left + side, top + side * 0.6f);
    path.lineTo (left + side, top + side);
    path.lineTo (left, top + side);
    path.lineTo (left, top + side * 0.6f);
    path.closeSubPath();

    // Turning about the square's centre keeps the handle inside the same square whatever the
    // number of quarter turns.
    path.applyTransform (juce::AffineTransform::rotation ((float) quarterTurns * 1.5707964f,
                                                          left + side * 0.5f, top + side * 0.5f));
    g.setColour (colour);
    g.fillPath (path);
}
