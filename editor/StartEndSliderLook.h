#pragma once

#include "LookAndFeel.h"

//==============================================================================
/**
    Draws one band-limit slider on the log-frequency axis: a thin amber line at
    the limit, a small pentagon handle pointing into the band, and the background
    grey over the part beyond the line, so that only the band keeps its tint.
*/
class StartEndSliderLook  : public LookAndFeel
{
public:
    StartEndSliderLook();
    ~StartEndSliderLook() override;

    //==============================================================================
    /** Where a frequency lies on an axis of the given width running from 20 Hz to 20000 Hz. */
    static float getPositionOfFrequency (double frequency, float width);

    /** The side of a band handle for a slider of the given width. */
    static float getHandleSide (float width);

    //==============================================================================
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           const juce::Slider::SliderStyle, juce::Slider&) override;

    int getSliderThumbRadius (juce::Slider&) override;

private:
    //==============================================================================
    void drawHandle (juce::Graphics&, float left, float top, float side,
                     const juce::Colour& colour, int quarterTurns);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StartEndSliderLook)
};
