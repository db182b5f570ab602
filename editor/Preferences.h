#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class QuenwirthAudioProcessor;

//==============================================================================
/**
    The panel that covers the editor while it is shown: the about text and the
    four window-size buttons. A size button resizes the open editor and keeps
    the chosen scale in the processor; a mouse-down anywhere else hides the panel.
*/
class Preferences  : public juce::Component
{
public:
    explicit Preferences (QuenwirthAudioProcessor&);
    ~Preferences() override;

    //==============================================================================
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    /** A transparent layer over the about text, under the buttons: it takes the
        mouse-downs that should hide the panel.
    */
    struct OverlayComp  : public juce::Component
    {
        OverlayComp() = default;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayComp)
    };

private:
    //==============================================================================
    struct SizeButton
    {
        juce::TextButton* button;
        int percent;
    };

    std::array<SizeButton, 4> getSizeButtons();
    void onScaleButtonClicked (juce::TextButton&);

    //==============================================================================
    QuenwirthAudioProcessor& audioProcessor;
    juce::TextEditor infoText;
    juce::TextButton buttonS  { "S" };
    juce::TextButton buttonM  { "M" };
    juce::TextButton buttonL  { "L" };
    juce::TextButton buttonXL { "XL" };
    OverlayComp overlay;
    float fontSize = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preferences)
};
