#include "StartEndSlider.h"

#include "ParameterIds.h"

//==============================================================================
StartEndSlider::StartEndSlider()
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    // A plain drag follows the mouse; ctrl, alt or command gives a slow drag for fine settings.
    setVelocityModeParameters (0.15, 1, 0.05, true, juce::ModifierKeys::ctrlAltCommandModifiers);
    setSliderSnapsToMousePosition (false);
    setPopupDisplayEnabled (true, true, getParentComponent(), 2000);
    setMouseClickGrabsKeyboardFocus (false);  // keys are the host's
    setLookAndFeel (&look);
}

StartEndSlider::~StartEndSlider()
{
    setLookAndFeel (nullptr);
}

//==============================================================================
bool StartEndSlider::hitTest (int x, int y)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto t = StartEndSliderLook::getPositionOfFrequency (getValue(), w);
    const auto s = StartEndSliderLook::getHandleSide (w);

    juce::Rectangle<float> strip;

    if (getName() == ParameterIds::bandStart)
        strip = { t, 0.0f, s, h };
    else if (getName() == ParameterIds::bandEnd)
        strip = { t - s, 0.0f, s, h };

    juce::Path path;
    path.addRectangle (strip);
    return path.contains ((float) x, (float) y, 1.0f);
}

juce::String StartEndSlider::getTextFromValue (double value)
{
    if (getName() == ParameterIds::bandStart && value < 21.0)
        return "hp bypassed";

    if (getName() == ParameterIds::bandEnd && value > 19999.0)
        return "lp bypassed";

    return juce::String (juce::roundToInt (value)) + " Hz";
}

//==============================================================================
void StartEndSlider::mouseDown (const juce::MouseEvent& e)
{
    valueOnPress = getValue();
    pressX = dragX = e.position.x;
    juce::Slider::mouseDown (e);
}

void StartEndSlider::mouseDrag (const juce::MouseEvent& e)
{
    dragX = e.position.x;
    juce::Slider::mouseDrag (e);
}

double StartEndSlider::snapValue (double attemptedValue, DragMode dragMode)
{
    // A plain drag maps the value onto the axis and back in single precision, which can shift it by a
    // hair even where the mouse has not moved across; in the pressed column the value stays as it was.
    if (dragMode == absoluteDrag && dragX == pressX)
        return valueOnPress;

    return attemptedValue;
}
