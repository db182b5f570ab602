#include "Filter.h"

#include "ParameterIds.h"
#include "QuenwirthAudioProcessor.h"

//==============================================================================
Filter::Filter (QuenwirthAudioProcessor& processor)
    : parameters (&processor.parameters)
{
    setMouseClickGrabsKeyboardFocus (false);

    bandStart.setName (ParameterIds::bandStart);
    bandStart.onValueChange = [this] { onBandStartChanged(); };
    addAndMakeVisible (bandStart);

    bandEnd.setName (ParameterIds::bandEnd);
    bandEnd.onValueChange = [this] { onBandEndChanged(); };
    addAndMakeVisible (bandEnd);

    createAttachments();
}

Filter::~Filter() = default;

//==============================================================================
void Filter::paint (juce::Graphics& g)
{
    auto& look = getLookAndFeel();
    g.fillAll (look.isColourSpecified (juce::ResizableWindow::backgroundColourId)
                   ? look.findColour (juce::ResizableWindow::backgroundColourId)
                   : juce::Colours::black);

    g.setColour (findColour (juce::Slider::thumbColourId).withAlpha (0.4f));
    g.fillRect (bandArea);
}

void Filter::resized()
{
    const auto c = juce::roundToInt (getWidth() * 0.04);

    bandArea = getLocalBounds().reduced (c);
    bandStart.setBounds (getLocalBounds().reduced (c, 0));
    bandEnd.setBounds (getLocalBounds().reduced (c, 0));
}

//==============================================================================
void Filter::createAttachments()
{
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    attachments.clear();
    attachments.push_back (std::make_unique<SliderAttachment> (*parameters, ParameterIds::bandStart, bandStart));
    attachments.push_back (std::make_unique<SliderAttachment> (*parameters, ParameterIds::bandEnd, bandEnd));

    // 0 Hz lies outside the range, so neither a double-click nor a modifier click resets a limit.
    bandStart.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
    bandEnd.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
}

// The pushed slider notifies later, so its own handler finds the two equal and stops there.
void Filter::onBandStartChanged()
{
    if (bandStart.getValue() >= bandEnd.getValue())
        bandEnd.setValue (bandStart.getValue(), juce::sendNotificationAsync);
}

void Filter::onBandEndChanged()
{
    if (bandStart.getValue() >= bandEnd.getValue())
        bandStart.setValue (bandEnd.getValue(), juce::sendNotificationAsync);
}
