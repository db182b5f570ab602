/*
 * Switches the knob's caption between its name and its value: a value change writes the value into
 * the "knobText" property and starts a timer, and the timer puts the name back.
 */
#include <juce_audio_basics/juce_audio_basics.h>

#include "Knob.h"

//==============================================================================
Knob::Knob (const juce::String& name)
{
    setName (name);
    setVelocityModeParameters (0.15, 1, 0.05, true, juce::ModifierKeys::shiftModifier);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setMouseClickGrabsKeyboardFocus (false);  // keys are the host's
    setLookAndFeel (&knobLook);
    onValueChange = [this] { updateKnobText(); };
}

Knob::~Knob()
{
    // The slider must let go of the look before the look goes.
    setLookAndFeel (nullptr);
}

//==============================================================================
void Knob::setBidirectional()
{
    getProperties().set ("IsBidirect", true);
}

void Knob::updateKnobText()
{
    // Gain reads as whole decibels, the others as a hundredfold: 0.256 shows as 26. While paused
    // the name stays.
    auto text = getName();

    if (! (bool) getProperties().getWithDefault ("pause", false))
    {
        if (getName() == "gain")
            text = juce::Decibels::toString (getValue(), 0);
        else
            text = juce::String (juce::roundToInt (getValue() * 100.0));
    }

    getProperties().set ("knobText", text);
    startTimer (2000);
}

//==============================================================================
void Knob::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    // Restarts the countdown, so the caption falls back to the name 0.7 s after release, not after
    // the remainder of the 2 s.
    startTimer (700);
    repaint();
}

bool Knob::hitTest (int x, int y)
{
    // In a 100 by 60 knob only a circle 60 wide around (50, 30) takes the mouse; clicks outside it
    // go to what lies beneath.
    const auto d = (float) juce::jmin (getWidth(), getHeight());

    juce::Path circle;
    circle.addEllipse ((float) getWidth() * 0.5f - d * 0.5f, (float) getHeight() * 0.5f - d * 0.5f, d, d);
    return circle.contains ((float) x, (float) y, 1.0f);
}

void Knob::timerCallback()
{
    // Makes the timer a one-shot; it would otherwise fire again at the same interval.
    stopTimer();
    getProperties().set ("knobText", getName());
    repaint();
}
