#pragma once

#include "KnobLook.h"

//==============================================================================
/**
    A rotary control without a text box. It shows its name in its centre and, for
    a short while after each change, its value.

    The editor and the knob share three component properties: "knobText" (the
    caption), "IsBidirect" (draw the value arc from twelve o'clock) and "pause"
    (keep the name as caption while the parameters are attached).
*/
class Knob  : public juce::Slider,
              public juce::Timer
{
public:
    explicit Knob (const juce::String& name);
    ~Knob() override;

    //==============================================================================
    /** Makes the value arc start at twelve o'clock, for ranges centred on zero. */
    void setBidirectional();

    /** Shows the new value as caption for a while; called on every value change. */
    void updateKnobText();

    //==============================================================================
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void timerCallback() override;

private:
    //==============================================================================
    KnobLook knobLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
