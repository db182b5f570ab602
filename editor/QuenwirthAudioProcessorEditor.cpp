#include "QuenwirthAudioProcessorEditor.h"
#include "QuenwirthAudioProcessor.h"

//==============================================================================
QuenwirthAudioProcessorEditor::QuenwirthAudioProcessorEditor (QuenwirthAudioProcessor& p)
    : AudioProcessorEditor (p),
      audioProcessor (p)
{
    setResizable (false, false);
    const auto size = audioProcessor.setEditorScale (audioProcessor.editorScale);
    setSize (size.x, size.y);
}

QuenwirthAudioProcessorEditor::~QuenwirthAudioProcessorEditor() = default;

//==============================================================================
void QuenwirthAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));
}

void QuenwirthAudioProcessorEditor::resized()
{
}
