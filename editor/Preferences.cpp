/*
 * Shows the about text and four window-size buttons over the editor. The children are stacked in
 * the order they are added, text, overlay, buttons, so a press on a button reaches it while one
 * elsewhere lands on the overlay and hides the panel. One table pairs the buttons with their
 * percentages and serves the setup, the layout, the marking of the current scale and the click
 * that asks the processor for a new window size.
 */
#include "Preferences.h"
#include "QuenwirthAudioProcessor.h"

namespace
{
    constexpr int sizeRadioGroup = 101;
    constexpr int aboutPieceLimit = 100;

    const char* const makerAddress = "https://dornveld.example";
}

//==============================================================================
Preferences::Preferences (QuenwirthAudioProcessor& p)
    : audioProcessor (p)
{
    infoText.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    infoText.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    infoText.setMultiLine (true, true);
    infoText.setJustification (juce::Justification::centredTop);

    // The overlay lies above the text, so the text never takes a click.
    addAndMakeVisible (infoText);
    addAndMakeVisible (overlay);

    // Keys are the host's. The text still takes them after a click into it, but a search for a
    // component to focus that starts outside the panel never lands in it.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    overlay.setMouseClickGrabsKeyboardFocus (false);

    for (auto& size : getSizeButtons())
    {
        auto& button = *size.button;
        button.setButtonText (button.getName());
        // A click sets the toggle before onClick runs, and the shared group id switches the other
        // sizes off.
        button.setClickingTogglesState (true);
        button.setRadioGroupId (sizeRadioGroup);
        button.setWantsKeyboardFocus (false);
        button.setMouseClickGrabsKeyboardFocus (false);
        button.onClick = [this, &button] { onScaleButtonClicked (button); };
        addAndMakeVisible (button);
    }

    juce::String about;
    about.append ("Transients processor", aboutPieceLimit);
    about.append ("\n (mainly with percussive material on mind)", aboutPieceLimit);
    about.append ("\n ", aboutPieceLimit);
    about.append ("\n  version ", aboutPieceLimit);
    about.append (JucePlugin_VersionString, aboutPieceLimit);
    about.append ("\n ", aboutPieceLimit);
    about.append (juce::String ("\n  ") + makerAddress, aboutPieceLimit);
    infoText.setText (about, false);
}

Preferences::~Preferences() = default;

//==============================================================================
void Preferences::visibilityChanged()
{
    // Called on hiding too, when there is nothing to mark. A scale that matches no entry, such as
    // 110, leaves the buttons as they were.
    if (! isVisible())
        return;

    // The radio group switches the others off; no notification, so no handler runs.
    for (auto& size : getSizeButtons())
        if (size.percent == audioProcessor.editorScale)
            size.button->setToggleState (true, juce::dontSendNotification);
}

void Preferences::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.9f));
}

void Preferences::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // In a panel of 960 by 400 the font is 32 high. The button row comes from the bottom 180
    // pixels, less 120 at each side and 64 above and below: 720 by 52, or 180 across for each
    // button.
    fontSize = (float) h * 0.08f;
    overlay.setBounds (0, 0, w, h);

    // The constructor set the text before any size was known, so the font has to be applied to
    // text that is already there.
    infoText.applyFontToAllText (juce::Font (fontSize), true);
    infoText.setBounds (getLocalBounds().reduced (juce::roundToInt (h * 0.1)));

    // The row's side insets follow the height, like everything else here.
    auto row = getLocalBounds().removeFromBottom (juce::jmin (h, juce::roundToInt (h * 0.45)))
                               .reduced (juce::roundToInt (h * 0.3), juce::roundToInt (h * 0.16));
    const auto cellWidth = row.getWidth() / 4;

    for (auto& size : getSizeButtons())
        size.button->setBounds (row.removeFromLeft (cellWidth));
}

//==============================================================================
std::array<Preferences::SizeButton, 4> Preferences::getSizeButtons()
{
    return { { { &buttonS, 75 }, { &buttonM, 100 }, { &buttonL, 125 }, { &buttonXL, 150 } } };
}

void Preferences::onScaleButtonClicked (juce::TextButton& clicked)
{
    auto* editor = audioProcessor.getActiveEditor();

    // With no editor open there is nothing to resize, and the scale is not passed on to the
    // processor either.
    if (editor == nullptr)
        return;

    for (auto& size : getSizeButtons())
    {
        if (size.button == &clicked)
        {
            // The processor turns the percentage into the editor's size; a changed size then lays
            // the editor out again, this panel included.
            const auto editorSize = audioProcessor.setEditorScale (size.percent);
            editor->setSize (editorSize.x, editorSize.y);
            return;
        }
    }
}

//==============================================================================
void Preferences::OverlayComp::mouseDown (const juce::MouseEvent&)
{
    // Hides the whole panel: hiding only this layer would leave the text and buttons on screen.
    if (auto* panel = getParentComponent())
        panel->setVisible (false);
}

void Preferences::OverlayComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentBlack);
}
