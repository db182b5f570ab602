#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "StartEndSlider.h"

class QuenwirthAudioProcessor;

//==============================================================================
/**
    The band panel: the two band-limit sliders over a tinted band area, each
    attached to its parameter, with BandStart kept at or below BandEnd.
*/
class Filter  : public juce::Component
{
public:
    explicit Filter (QuenwirthAudioProcessor&);
    ~Filter() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    //==============================================================================
    void createAttachments();
    void onBandStartChanged();
    void onBandEndChanged();

    //==============================================================================
    juce::AudioProcessorValueTreeState* parameters;
    StartEndSlider bandStart;
    StartEndSlider bandEnd;
    juce::Rectangle<int> bandArea;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Filter)
};
