/*
 * Checks where the editor places its eleven children at 75, 100, 125 and 150 percent of 600 by
 * 250. A table gives the expected bounds for each size, and two parameterised tests use it: one
 * opens the editor at the stored scale, the other resizes an editor already open at a different
 * size. A last test resizes while the preferences are showing.
 */
#include "EditorTestSupport.h"

using namespace EditorTest;

namespace
{
    using Bounds = juce::Rectangle<int>;

    // The percentage goes into the processor's editorScale; width and height are the window size
    // that must come of it.
    struct LayoutCase
    {
        const char* name;
        int percent, width, height;
        // Indexed by ChildIndex.
        std::array<Bounds, numChildren> bounds;
    };

    // GoogleTest prints a failing parameter through this; without it the message would show the
    // raw bytes of the struct.
    std::ostream& operator<< (std::ostream& os, const LayoutCase& c)  { return os << c.name; }

    // Written out as whole numbers because rounding decides them: 75 percent of 250 is 187.5 and
    // becomes 188, while 125 percent is 312.5 and becomes 312. Halves go to the even number.
    const LayoutCase layoutCases[] = {
        { "S", 75, 450, 188, {{
            { 0, 8, 300, 63 },      // filter
            { 300, 0, 150, 63 },    // logos
            { 12, 63, 97, 125 },    // attack
            { 190, 63, 98, 125 },   // sustain
            { 121, 106, 57, 63 },   // speed
            { 307, 69, 63, 52 },    // dry
            { 379, 69, 63, 52 },    // wet
            { 307, 129, 63, 52 },   // gain
            { 388, 142, 45, 25 },   // clip
            { 0, 59, 300, 38 },     // overlay
            { 0, 0, 450, 188 } }} },// preferences
        { "M", 100, 600, 250, {{
            { 0, 10, 400, 83 },
            { 400, 0, 200, 83 },
            { 16, 83, 130, 167 },
            { 254, 83, 130, 167 },
            { 162, 141, 76, 83 },
            { 410, 91, 84, 70 },
            { 506, 91, 84, 70 },
            { 410, 171, 84, 70 },
            { 518, 189, 60, 33 },
            { 0, 78, 400, 50 },
            { 0, 0, 600, 250 } }} },
        { "L", 125, 750, 312, {{
            { 0, 13, 500, 104 },
            { 500, 0, 250, 104 },
            { 20, 104, 162, 208 },
            { 317, 104, 163, 208 },
            { 202, 176, 95, 104 },
            { 512, 114, 105, 87 },
            { 632, 114, 105, 87 },
            { 512, 214, 105, 87 },
            { 647, 236, 75, 41 },
            { 0, 97, 500, 62 },
            { 0, 0, 750, 312 } }} },
        { "XL", 150, 900, 375, {{
            { 0, 16, 599, 125 },
            { 599, 0, 301, 125 },
            { 23, 125, 195, 250 },
            { 380, 125, 195, 250 },
            { 242, 212, 114, 125 },
            { 614, 137, 126, 105 },
            { 758, 137, 126, 105 },
            { 614, 257, 126, 105 },
            { 776, 283, 90, 50 },
            { 0, 117, 599, 75 },
            { 0, 0, 900, 375 } }} },
    };

    // Used only in failure messages, but has to keep the same order as the bounds.
    const char* const childNames[] = { "filter", "logos", "attack", "sustain", "speed", "dry", "wet", "gain",
                                       "clip", "overlay", "preferences" };

    void expectLayout (const OpenEditor& open, const LayoutCase& c)
    {
        // Stops here on a wrong count, before the loop could ask for a child that does not exist
        // and follow a null pointer.
        ASSERT_EQ (open.editor->getNumChildComponents(), numChildren);

        for (int i = 0; i < numChildren; ++i)
            EXPECT_EQ (open.editor->getChildComponent (i)->getBounds(), c.bounds[(size_t) i])
                << childNames[i] << " at " << c.width << " x " << c.height;
    }

    class EditorLayout  : public testing::TestWithParam<LayoutCase> {};
}

//==============================================================================
TEST_P (EditorLayout, OpensAtTheStoredScaleWithEveryChildInPlace)
{
    const auto& c = GetParam();
    QuenwirthAudioProcessor processor;
    // Has to be set before the editor is made, which takes its opening size from it.
    processor.editorScale = c.percent;
    OpenEditor open (processor);

    EXPECT_EQ (open.editor->getWidth(), c.width);
    EXPECT_EQ (open.editor->getHeight(), c.height);
    expectLayout (open, c);
}

TEST_P (EditorLayout, ResizingAnOpenEditorPlacesEveryChildAnew)
{
    // The size buttons resize the open window; come from a size with other bounds everywhere.
    const auto& c = GetParam();
    QuenwirthAudioProcessor processor;
    // Row M starts from 150 and the others from 100. Starting at the target size would prove
    // nothing, as JUCE does not call resized() when the size stays the same.
    processor.editorScale = c.percent == 100 ? 150 : 100;
    OpenEditor open (processor);

    open.editor->setSize (c.width, c.height);
    expectLayout (open, c);
}

// Names each run after its row, such as S or XL, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P (AtEverySize, EditorLayout, testing::ValuesIn (layoutCases),
                          [] (const auto& param) { return std::string (param.param.name); });

//==============================================================================
TEST (EditorLayoutDetails, TheShownPreferencesStayShownOverANewSize)
{
    QuenwirthAudioProcessor processor;
    OpenEditor open (processor);

    open.preferences().setVisible (true);
    // The XL size. The hidden panel is covered by the table; here it is visible during the change.
    open.editor->setSize (900, 375);

    EXPECT_TRUE (open.preferences().isVisible());
    EXPECT_EQ (open.preferences().getBounds(), open.editor->getLocalBounds());
}
