#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Filter.h"
#include "Knob.h"
#include "Logos.h"
#include "LookAndFeel.h"
#include "Preferences.h"

class QuenwirthAudioProcessor;

//==============================================================================
/**
    The plug-in's window: the band panel with its label, the logos, six knobs,
    the clip button and the preferences panel, which a click on the logos opens.

    The look-and-feel is one instance shared by every open editor of the module
    and made the framework's default: the framework only keeps a weak reference
    to its default, so an editor owning its own would take the look away from
    every other open editor when it closed.
*/
class QuenwirthAudioProcessorEditor  : public juce::AudioProcessorEditor
{
public:
    explicit QuenwirthAudioProcessorEditor (QuenwirthAudioProcessor&);
    ~QuenwirthAudioProcessorEditor() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    /** The "filter" label across the lower edge of the band panel; clicks pass through it. */
    class TextOverlay  : public juce::Component
    {
    public:
        TextOverlay();

        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextOverlay)
    };

private:
    //==============================================================================
    void createAttachments();
    std::array<Knob*, 6> getKnobs();

    //==============================================================================
    QuenwirthAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& parameters;
    juce::SharedResourcePointer<LookAndFeel> lookAndFeel;
    TextOverlay textOverlay;
    Filter filter;
    Logos logos;
    Preferences preferences;
    Knob attackKnob  { "attack" };
    Knob sustainKnob { "sustain" };
    Knob speedKnob   { "speed" };
    Knob dryKnob     { "dry" };
    Knob wetKnob     { "wet" };
    Knob gainKnob    { "gain" };
    juce::TextButton clipButton;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenwirthAudioProcessorEditor)
};
