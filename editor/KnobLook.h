#pragma once

#include "LookAndFeel.h"

//==============================================================================
/**
    The look of a knob: a shaded disc with the caption in its centre, a track arc
    and an amber arc for the value. Each knob owns one.
*/
class KnobLook  : public LookAndFeel
{
public:
    KnobLook();
    ~KnobLook() override;

    //==============================================================================
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    //==============================================================================
    const juce::Colour knobColour;
    const juce::Colour valueArcColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobLook)
};
