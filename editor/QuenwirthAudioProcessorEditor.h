#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "LookAndFeel.h"

class QuenwirthAudioProcessor;

//==============================================================================
/** The plug-in's window. */
class QuenwirthAudioProcessorEditor  : public juce::AudioProcessorEditor
{
public:
    explicit QuenwirthAudioProcessorEditor (QuenwirthAudioProcessor&);
    ~QuenwirthAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    //==============================================================================
    QuenwirthAudioProcessor& audioProcessor;
    LookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenwirthAudioProcessorEditor)
};
