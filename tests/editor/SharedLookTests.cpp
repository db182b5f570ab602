/*
 * Opens one or two editors in the test process and checks that what stays open is still drawn with
 * the program's look, which is expected to be the framework's default as well. The fixture has
 * both editors open before a test body starts; the tests then close them in either order, or both,
 * and render the one that is left or opened next. The type of look is checked on several
 * components, and rendered pixels show that the look also still paints.
 */
#include "EditorTestSupport.h"
#include "GuiTestSupport.h"

using namespace EditorTest;

namespace
{
    const juce::Colour background { 0xFF242424 };

    // A component without a look of its own takes its parent's and in the end the default one, so
    // the children are asked as well as the editor.
    bool drawsWithTheProgramsLook (const OpenEditor& open)
    {
        return dynamic_cast<LookAndFeel*> (&open.editor->getLookAndFeel()) != nullptr
            && dynamic_cast<LookAndFeel*> (&open.clipButton().getLookAndFeel()) != nullptr
            && dynamic_cast<LookAndFeel*> (&open.filter().getLookAndFeel()) != nullptr
            && dynamic_cast<LookAndFeel*> (&open.preferences().getLookAndFeel()) != nullptr;
    }

    // Two plug-in instances side by side, as in a DAW.
    struct TwoEditors  : public testing::Test
    {
        QuenwirthAudioProcessor firstProcessor, secondProcessor;
        // Members are built in this order and destroyed in reverse, so each editor has its
        // processor for its whole life.
        OpenEditor first { firstProcessor };
        OpenEditor second { secondProcessor };
    };
}

//==============================================================================
TEST (SharedLook, AnOpenEditorIsTheFrameworksDefaultLook)
{
    QuenwirthAudioProcessor processor;
    OpenEditor open (processor);

    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &open.editor->getLookAndFeel());
    EXPECT_TRUE (drawsWithTheProgramsLook (open));
    EXPECT_EQ (open.editor->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), background);
}

TEST_F (TwoEditors, ClosingTheLaterOneLeavesTheOtherItsLook)
{
    // Rendered before the close, as the reference for the pixel comparison below.
    const auto before = GuiTest::render (*first.editor);
    second.close();

    EXPECT_TRUE (drawsWithTheProgramsLook (first));
    const auto after = GuiTest::render (*first.editor);

    EXPECT_TRUE (GuiTest::pixelIs (after, 2, 2, background, 0));
    EXPECT_TRUE (GuiTest::pixelIs (after, 2, 12, background, 0)) << "band panel";

    // Nothing of the window changes: every pixel as it was with both editors open.
    int changed = 0;

    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (changed, 0);
}

TEST_F (TwoEditors, ClosingTheEarlierOneLeavesTheOtherItsLook)
{
    first.close();

    EXPECT_TRUE (drawsWithTheProgramsLook (second));
    EXPECT_TRUE (GuiTest::pixelIs (GuiTest::render (*second.editor), 2, 2, background, 0));
}

TEST_F (TwoEditors, AnEditorOpenedAfterBothClosedBringsTheLookBack)
{
    first.close();
    second.close();

    QuenwirthAudioProcessor processor;
    OpenEditor open (processor);
    EXPECT_TRUE (drawsWithTheProgramsLook (open));
    EXPECT_TRUE (GuiTest::pixelIs (GuiTest::render (*open.editor), 2, 2, background, 0));
}
