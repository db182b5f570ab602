// The editor's components in states that the default screenshots do not show, against the
// pictures in tests/reference: values moved by the host (captions showing values, arcs in both
// directions, the clip button on, a band between the limits) and two equal limits.

#include "ComponentPicture.h"
#include "EditorTestSupport.h"
#include "GuiTestSupport.h"
#include "ParameterIds.h"

using namespace EditorTest;

namespace
{
    struct Scale
    {
        int percent;
        const char* name;

        friend void PrintTo (const Scale& scale, std::ostream* os)    { *os << scale.name; }
    };

    class EditorWithValues  : public testing::TestWithParam<Scale>
    {
    };

    /** The host moves every parameter away from its default; the knobs show the new values. */
    void setValuesFromHost (QuenwirthAudioProcessor& processor)
    {
        const std::pair<const juce::String&, float> values[] = {
            { ParameterIds::attack, 0.5f }, { ParameterIds::sustain, -1.0f }, { ParameterIds::speed, 0.25f },
            { ParameterIds::dry, 0.5f }, { ParameterIds::wet, 0.3f }, { ParameterIds::gain, -12.0f },
            { ParameterIds::clipper, 1.0f }, { ParameterIds::bandEnd, 5000.0f }, { ParameterIds::bandStart, 200.0f },
        };

        for (const auto& [id, value] : values)
            setFromHost (processor, id, value);
    }
}

//==============================================================================
TEST_P (EditorWithValues, MatchesItsReferencePicture)
{
    QuenwirthAudioProcessor processor;

    // As when the window is opened again after a size was chosen.
    processor.setEditorScale (GetParam().percent);
    OpenEditor open (processor);
    setValuesFromHost (processor);

    // At once, while the captions show the values.
    EXPECT_TRUE (ComponentPicture::matchesReference (*open.editor, std::string ("editor-values-") + GetParam().name));
}

INSTANTIATE_TEST_SUITE_P (SmallestAndLargest, EditorWithValues,
                          testing::Values (Scale { 75, "450x188" }, Scale { 150, "900x375" }),
                          [] (const auto& test) { return std::string ("At") + test.param.name; });

TEST (BandPanelPicture, TwoEqualLimitsMatchTheirReferencePicture)
{
    QuenwirthAudioProcessor processor;
    OpenEditor open (processor);
    setFromHost (processor, ParameterIds::bandStart, 1000.0f);
    setFromHost (processor, ParameterIds::bandEnd, 1000.0f);
    GuiTest::pumpMessages (50);

    EXPECT_TRUE (ComponentPicture::matchesReference (open.filter(), "band-equal-limits-1000Hz"));
}

//==============================================================================
namespace
{
    /** Knobs side by side in states the editor's sizes do not all reach, with the editor's look as the default. */
    struct KnobSheet  : public juce::Component
    {
        KnobSheet()
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&look);

            // A value shown, from twelve o'clock and from the start; a caption too wide for one line;
            // a disabled knob; the name, on a knob wider than it is tall.
            place (attack, { 0, 0, 100, 100 }, -1.0, 1.0, 0.5, true);
            place (wet, { 100, 10, 120, 80 }, 0.0, 1.0, 0.3, false);
            place (gain, { 222, 35, 30, 30 }, -12.0, 12.0, -12.0, true);
            place (dry, { 256, 0, 100, 100 }, 0.0, 1.0, 0.5, false);
            dry.setEnabled (false);
            place (sustain, { 356, 20, 90, 60 }, -1.0, 1.0, -0.5, true);
            sustain.getProperties().set ("knobText", sustain.getName());

            setSize (446, 100);
        }

        ~KnobSheet() override
        {
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (look.findColour (juce::ResizableWindow::backgroundColourId));
        }

        void place (Knob& knob, juce::Rectangle<int> bounds, double minimum, double maximum, double value, bool bidirectional)
        {
            if (bidirectional)
                knob.setBidirectional();

            knob.setRange (minimum, maximum);
            knob.setValue (value, juce::sendNotificationSync);
            knob.setBounds (bounds);
            addAndMakeVisible (knob);
        }

        LookAndFeel look;
        Knob attack { "attack" }, wet { "wet" }, gain { "gain" }, dry { "dry" }, sustain { "sustain" };
    };
}

TEST (KnobPicture, FiveStatesMatchTheirReferencePicture)
{
    KnobSheet sheet;
    EXPECT_TRUE (ComponentPicture::matchesReference (sheet, "knob-states"));
}
