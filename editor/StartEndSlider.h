#pragma once

#include "StartEndSliderLook.h"

//==============================================================================
/**
    One limit of the band, "BandStart" or "BandEnd" by its component name: a
    horizontal slider on the log-frequency axis that takes clicks only in the
    strip under its handle and shows its frequency in a bubble.
*/
class StartEndSlider  : public juce::Slider
{
public:
    StartEndSlider();
    ~StartEndSlider() override;

    //==============================================================================
    bool hitTest (int x, int y) override;
    juce::String getTextFromValue (double value) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    double snapValue (double attemptedValue, DragMode) override;

private:
    //==============================================================================
    StartEndSliderLook look;
    double valueOnPress = 0.0;
    float pressX = 0.0f, dragX = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StartEndSlider)
};
