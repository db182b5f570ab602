#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "StartEndSlider.h"

class QuenwirthAudioProcessor;

//==============================================================================
/**
    The band panel: the two band-limit sliders over a tinted band area, each
    attached to its parameter, with BandStart kept at or below BandEnd.

    The parameters' log range does not map every value back onto itself (plain
    to normalised and back can move it by a step), so a push chooses a slider
    value that its attachment turns into the other parameter's value, and once
    the pushes have been delivered the panel checks the order in the
    parameters' own values and, where a step still lies wrong, sets the pushed
    parameter to the other's value itself.
*/
class Filter  : public juce::Component,
                private juce::AsyncUpdater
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
    void push (StartEndSlider&, juce::AudioParameterFloat*, double target);
    void passOnToParameter (StartEndSlider&, juce::AudioParameterFloat*);
    void handleAsyncUpdate() override;

    //==============================================================================
    juce::AudioProcessorValueTreeState* parameters;
    StartEndSlider bandStart;
    StartEndSlider bandEnd;
    juce::Rectangle<int> bandArea;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;
    juce::AudioParameterFloat* startParameter = nullptr;
    juce::AudioParameterFloat* endParameter = nullptr;
    StartEndSlider* lastPushed = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Filter)
};
