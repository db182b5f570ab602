/*
 * Builds the plug-in window from the band panel, six knobs, a clip button, the logos, a text label
 * and a hidden preferences panel. The constructor adds them from back to front, attaches the knobs
 * and the button to their parameters, and sets the size last, which lays everything out through
 * resized(). From then on the attachments carry changes both ways between controls and parameters.
 * A press on the logos shows the preferences, whose size buttons resize this window.
 */
#include "QuenwirthAudioProcessorEditor.h"
#include "ParameterIds.h"
#include "QuenwirthAudioProcessor.h"
#include "WindowManagerAtoms.h"

//==============================================================================
QuenwirthAudioProcessorEditor::TextOverlay::TextOverlay()
{
    // The label overlaps the band panel and the knobs, so presses have to pass through it.
    setInterceptsMouseClicks (false, false);
}

void QuenwirthAudioProcessorEditor::TextOverlay::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont ((float) getHeight() * 0.4f);
    g.drawText ("filter", getLocalBounds().toFloat(), juce::Justification::centredTop, true);
}

//==============================================================================
QuenwirthAudioProcessorEditor::QuenwirthAudioProcessorEditor (QuenwirthAudioProcessor& p)
    : AudioProcessorEditor (p),
      audioProcessor (p),
      parameters (p.parameters),
      filter (p),
      preferences (p)
{
    // Before the wrapper puts the window on the desktop: on a server without a window manager
    // the framework would otherwise name atom 0 in its requests.
    WindowManagerAtoms::createMissing();

    // Keys are the host's (transport, shortcuts): a click anywhere here takes no keyboard focus,
    // which would otherwise pass to the first control that wants it.
    setMouseClickGrabsKeyboardFocus (false);

    // Never reset: the shared instance stays the default while any editor holds it.
    juce::Desktop::getInstance().setDefaultLookAndFeel (lookAndFeel);

    addAndMakeVisible (filter);
    addAndMakeVisible (logos);

    for (auto* knob : getKnobs())
    {
        knob->getProperties().set ("knobText", knob->getName());

        if (knob != &dryKnob && knob != &wetKnob)
            knob->setBidirectional();

        addAndMakeVisible (knob);
    }

    clipButton.setButtonText ("clip");
    clipButton.setClickingTogglesState (true);
    clipButton.setWantsKeyboardFocus (false);   // or Return and space would switch it out of sight
    clipButton.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (clipButton);

    // Added after the controls, so it is drawn over them; the preferences come last and cover
    // everything once shown. addChildComponent() leaves them hidden until mouseDown().
    addAndMakeVisible (textOverlay);
    addChildComponent (preferences);

    createAttachments();

    setResizable (false, false);
    getConstrainer()->setFixedAspectRatio (2.4);

    // Passing the stored scale back in yields the matching size. setSize() leads to resized(), so
    // the children have to be in place by now.
    const auto size = audioProcessor.setEditorScale (audioProcessor.editorScale);
    setSize (size.x, size.y);
}

QuenwirthAudioProcessorEditor::~QuenwirthAudioProcessorEditor() = default;

//==============================================================================
void QuenwirthAudioProcessorEditor::createAttachments()
{
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // Attaching moves each knob to its parameter; "pause" keeps the names as captions meanwhile.
    for (auto* knob : getKnobs())
        knob->getProperties().set ("pause", true);

    // An attachment also installs a range and a reset value on its knob, so the resets at the end
    // of this method have to come after it.
    sliderAttachments.push_back (std::make_unique<SliderAttachment> (parameters, ParameterIds::attack,  attackKnob));
    sliderAttachments.push_back (std::make_unique<SliderAttachment> (parameters, ParameterIds::sustain, sustainKnob));
    sliderAttachments.push_back (std::make_unique<SliderAttachment> (parameters, ParameterIds::speed,   speedKnob));
    sliderAttachments.push_back (std::make_unique<SliderAttachment> (parameters, ParameterIds::dry,     dryKnob));
    sliderAttachments.push_back (std::make_unique<SliderAttachment> (parameters, ParameterIds::wet,     wetKnob));
    sliderAttachments.push_back (std::make_unique<SliderAttachment> (parameters, ParameterIds::gain,    gainKnob));

    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (parameters, ParameterIds::clipper, clipButton));

    for (auto* knob : getKnobs())
        knob->getProperties().set ("pause", false);

    // The attachments reset on alt-click; ctrl-click is this editor's reset, as is a double-click.
    for (auto* knob : getKnobs())
        knob->setDoubleClickReturnValue (true, knob == &wetKnob ? 1.0 : 0.0, juce::ModifierKeys::ctrlModifier);
}

// The setup, the captions and the resets go through this list, so a new knob belongs here as well
// as in createAttachments() and resized().
std::array<Knob*, 6> QuenwirthAudioProcessorEditor::getKnobs()
{
    return { &attackKnob, &sustainKnob, &speedKnob, &dryKnob, &wetKnob, &gainKnob };
}

//==============================================================================
void QuenwirthAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // The logos let the press through to the editor, so it is recognised by position, with both
    // sides in the editor's coordinates.
    if (logos.getBounds().contains (e.getPosition()))
        preferences.setVisible (true);
}

void QuenwirthAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void QuenwirthAudioProcessorEditor::resized()
{
    using Item = juce::FlexItem;

    auto area = getLocalBounds();
    preferences.setBounds (area);

    // A window of 600 by 250 splits into 400 and 200 across. The top strip takes 83 and leaves 167
    // for the knobs; the band panel then moves down to y = 10 and ends at 93, ten pixels into the
    // knob row.
    auto left = area.removeFromLeft (juce::roundToInt (getWidth() * 0.666));
    auto right = area;

    auto topLeft = left.removeFromTop (juce::roundToInt (getHeight() * 0.333));
    auto topRight = right.removeFromTop (topLeft.getHeight());

    // The band panel sits a little lower than its strip and reaches into the knob row.
    filter.setBounds (topLeft.withY (juce::roundToInt (topLeft.getCentreY() * 1.25) - topLeft.getHeight() / 2));

    // The weights add up to 2, so the knob gets half the height, with its centre 0.6 of the way
    // down.
    juce::FlexBox speedColumn;
    speedColumn.flexDirection = juce::FlexBox::Direction::column;
    speedColumn.items = { Item().withFlex (0.7f),
                          Item (speedKnob).withFlex (1.0f),
                          Item().withFlex (0.3f) };

    // The weights add up to 20: in a row 400 wide, attack and sustain get 130 each and speed 76.
    // The item for speedColumn refers to that box itself, which has to live until performLayout().
    juce::FlexBox leftRow;
    leftRow.items = { Item().withFlex (0.8f),
                      Item (attackKnob).withFlex (6.5f),
                      Item().withFlex (0.8f),
                      Item (speedColumn).withFlex (3.8f),
                      Item().withFlex (0.8f),
                      Item (sustainKnob).withFlex (6.5f),
                      Item().withFlex (0.8f) };
    // Has to come before the label takes its strip off left, because the knobs use the full
    // height.
    leftRow.performLayout (left.toFloat());

    // The label straddles the band panel's lower edge and the tops of the knobs.
    const auto labelBand = left.removeFromTop (juce::roundToInt (getHeight() * 0.2));
    // In the 600 by 250 window the strip starts at 83 and is 50 high. Its centre of 108 becomes
    // 103, so the label runs from 78 to 128, across the panel's edge at 93.
    textOverlay.setBounds (labelBand.withY (juce::roundToInt (labelBand.getCentreY() * 0.95) - labelBand.getHeight() / 2));

    logos.setBounds (topRight);

    juce::FlexBox dryGainColumn;
    dryGainColumn.flexDirection = juce::FlexBox::Direction::column;
    dryGainColumn.items = { Item().withFlex (0.5f),
                            Item (dryKnob).withFlex (4.2f),
                            Item().withFlex (0.6f),
                            Item (gainKnob).withFlex (4.2f),
                            Item().withFlex (0.5f) };

    // Both columns add up to 10 and start with the same weights, which puts wet level with dry.
    // The clip button's centre falls at 7.35, close to gain's at 7.4.
    juce::FlexBox wetClipColumn;
    wetClipColumn.flexDirection = juce::FlexBox::Direction::column;
    wetClipColumn.items = { Item().withFlex (0.5f),
                            Item (wetKnob).withFlex (4.2f),
                            Item().withFlex (1.65f),
                            Item (clipButton).withFlex (2.0f)
                                             .withWidth ((float) getWidth() * 0.1f)
                                             .withAlignSelf (Item::AlignSelf::center),
                            Item().withFlex (1.65f) };

    juce::FlexBox rightRow;
    rightRow.items = { Item().withFlex (0.5f),
                       Item (dryGainColumn).withFlex (4.2f),
                       Item().withFlex (0.6f),
                       Item (wetClipColumn).withFlex (4.2f),
                       Item().withFlex (0.5f) };
    rightRow.performLayout (right.toFloat());
}
