/*
 * Checks the preferences panel: its text, layout and veil, which size button it marks when shown,
 * and what clicks do to the editor's size and the stored scale. Tests of content and marking can
 * use a panel on its own, while those about resizing need an editor that the processor reports as
 * active. PanelProcessor and PanelEditor supply that, and PanelEditor also logs each size it is
 * given. The log is cleared once set-up is over, so what it holds afterwards comes from the step
 * being tested.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "Preferences.h"
#include "QuenwirthAudioProcessor.h"

namespace
{
    // In the order in which the panel holds them and lays them out from left to right; two tests
    // index this array side by side with children or x positions.
    const char* const buttonNames[] = { "S", "M", "L", "XL" };

    juce::TextButton& buttonNamed (juce::Component& panel, const juce::String& name)
    {
        for (auto* child : panel.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (button->getName() == name)
                    return *button;

        // Records a failure and hands back a spare button, so the caller always gets a valid
        // reference and the test can run on.
        ADD_FAILURE() << "no button " << name;
        static juce::TextButton missing;
        return missing;
    }

    juce::TextEditor& aboutText (juce::Component& panel)
    {
        for (auto* child : panel.getChildren())
            if (auto* text = dynamic_cast<juce::TextEditor*> (child))
                return *text;

        ADD_FAILURE() << "no about text";
        static juce::TextEditor missing;
        return missing;
    }

    // Gives an empty string when nothing is marked and lists every marked button otherwise, so
    // comparing with one name also proves that no second button is marked.
    juce::String markedButtons (juce::Component& panel)
    {
        juce::StringArray marked;

        for (auto* name : buttonNames)
            if (buttonNamed (panel, name).getToggleState())
                marked.add (name);

        return marked.joinIntoString (" ");
    }

    //==============================================================================
    /** An editor holding the panel over its whole area, remembering every size it was given. */
    struct PanelEditor  : public juce::AudioProcessorEditor
    {
        explicit PanelEditor (QuenwirthAudioProcessor& p)
            : AudioProcessorEditor (p), panel (p)
        {
            // Added hidden, because the panel marks its button at the moment it is shown, and each
            // test sets the scale before that.
            addChildComponent (panel);
            // Runs resized at once, so the panel has to be a child by now, and the log starts with
            // one entry.
            setSize (600, 250);
        }

        void resized() override
        {
            // JUCE calls resized when the size really changes. Setting the same size again leaves
            // no entry here.
            sizes.push_back ({ getWidth(), getHeight() });
            panel.setBounds (getLocalBounds());
        }

        Preferences panel;
        std::vector<juce::Point<int>> sizes;
    };

    /** The processor, but opening the editor above, so that it reports that one as active. */
    struct PanelProcessor  : public QuenwirthAudioProcessor
    {
        // The caller owns the editor. Going through createEditorIfNeeded is what makes it the
        // active one; an editor built directly is not.
        juce::AudioProcessorEditor* createEditor() override   { return new PanelEditor (*this); }
    };

    juce::Point<float> centreIn (juce::Component& root, juce::Component& c)
    {
        // Converts through every component between the two, so the result holds wherever the panel
        // lies in the editor.
        return root.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    //==============================================================================
    /** The panel in an editor window of its own on the (virtual) display, taking real mouse events. */
    class PreferencesClicks  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal failure in SetUp skips the test body, so no window is opened without a
            // display.
            ASSERT_TRUE (GuiTest::hasDisplay()) << "the click tests need a display (scripts/test.sh runs them under Xvfb)";
        }

        // Opens the editor at the given size and shows the panel on it with editorScale as given.
        void openAt (int width, int height, int scale)
        {
            // The fixture owns the editor. While one is open, createEditorIfNeeded returns that
            // same editor, so close has to run before openAt is called again.
            editor.reset (dynamic_cast<PanelEditor*> (processor.createEditorIfNeeded()));
            ASSERT_NE (editor, nullptr);
            ASSERT_EQ (processor.getActiveEditor(), editor.get());

            editor->setSize (width, height);
            window = std::make_unique<GuiTest::ScopedDesktopWindow> (*editor);
            mouse = std::make_unique<GuiTest::Mouse> (*editor);
            // The scale has to be stored before the panel is shown, since showing it is what reads
            // the scale and marks a button.
            processor.editorScale = scale;
            editor->panel.setVisible (true);
            // Comes last, to drop the entries made by the constructor and by setSize above.
            editor->sizes.clear();
        }

        void close()
        {
            // The reverse of the order in openAt: the mouse and the window both work on the editor
            // and have to go before it. Calling this twice does no harm, as TearDown does after a
            // test that closed its own editor.
            mouse.reset();
            window.reset();
            editor.reset();
        }

        void TearDown() override   { close(); }

        // Declared first so that it is destroyed last; an editor still refers to its processor
        // while it is being deleted.
        PanelProcessor processor;
        std::unique_ptr<PanelEditor> editor;
        std::unique_ptr<GuiTest::ScopedDesktopWindow> window;
        std::unique_ptr<GuiTest::Mouse> mouse;

        void clickButton (const char* name)
        {
            mouse->click (centreIn (*editor, buttonNamed (editor->panel, name)));
        }
    };
}

//==============================================================================
TEST (Preferences, ShowsTheAboutTextInSevenPieces)
{
    QuenwirthAudioProcessor processor;
    Preferences panel (processor);

    const juce::String expected = juce::String ("Transients processor")
                                + "\n (mainly with percussive material on mind)"
                                + "\n "
                                + "\n  version "
                                + "0.9.0"
                                + "\n "
                                + "\n  https://dornveld.example";
    auto& text = aboutText (panel);
    EXPECT_EQ (text.getText(), expected);

    const auto lines = juce::StringArray::fromLines (text.getText());
    // Seven pieces give six lines, because the version number continues the line begun by the
    // piece before it.
    ASSERT_EQ (lines.size(), 6);
    EXPECT_EQ (lines[0], "Transients processor");
    EXPECT_EQ (lines[1], " (mainly with percussive material on mind)");
    EXPECT_EQ (lines[2], " ");
    EXPECT_EQ (lines[3], "  version 0.9.0");
    EXPECT_EQ (lines[4], " ");
    EXPECT_TRUE (lines[5].startsWith ("  https://"));

    EXPECT_TRUE (text.isMultiLine());
    // The editor is not set to read-only. The overlay is a later child and lies over it, so a
    // press on the text reaches the overlay first.
    EXPECT_FALSE (text.isReadOnly());
    EXPECT_EQ (text.getJustificationType(), juce::Justification (juce::Justification::centredTop));
    // With no background and no outline of its own, the text stands straight on the panel's veil.
    EXPECT_EQ (text.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (text.findColour (juce::TextEditor::outlineColourId), juce::Colour (0x00000000));
}

TEST (Preferences, StartsWithFourUnmarkedSizeButtonsAboveTheOverlay)
{
    QuenwirthAudioProcessor processor;
    Preferences panel (processor);

    // The order of the children is also their order from back to front: text, overlay, then
    // buttons. The buttons have to be in front of the overlay to receive their own clicks.
    ASSERT_EQ (panel.getNumChildComponents(), 6);
    EXPECT_NE (dynamic_cast<juce::TextEditor*> (panel.getChildComponent (0)), nullptr);
    EXPECT_NE (dynamic_cast<Preferences::OverlayComp*> (panel.getChildComponent (1)), nullptr);

    for (int i = 0; i < 4; ++i)
    {
        auto* button = dynamic_cast<juce::TextButton*> (panel.getChildComponent (i + 2));
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getName(), buttonNames[i]);
        EXPECT_EQ (button->getButtonText(), buttonNames[i]);
        // Buttons in one radio group switch each other off, so at most one size is marked.
        EXPECT_EQ (button->getRadioGroupId(), 101);
        EXPECT_TRUE (button->getClickingTogglesState());
        // No button is marked by construction; that waits until the panel is shown.
        EXPECT_FALSE (button->getToggleState());
    }
}

TEST (Preferences, LaysOutTextAndButtonsFromTheHeight)
{
    struct Case
    {
        int width, height;
        float fontHeight;
        juce::Rectangle<int> text;
        int buttonY, buttonHeight, buttonWidth;
        int x[4];
    };

    // The font is 0.08 of the height and the text's inset a tenth of it, rounded: 188 gives 15.04
    // and 19. The button row starts at 0.3 of the height. Halves go to the even number, so at a
    // height of 375 the inset of 37.5 becomes 38 and the row's 112.5 becomes 112.
    const Case cases[] =
    {
        { 450, 188, 15.04f, { 19, 19, 412, 150 }, 133, 25,  84, {  56, 140, 224, 308 } },
        { 600, 250, 20.0f,  { 25, 25, 550, 200 }, 178, 32, 112, {  75, 187, 299, 411 } },
        { 750, 312, 24.96f, { 31, 31, 688, 250 }, 222, 40, 140, {  94, 234, 374, 514 } },
        { 900, 375, 30.0f,  { 38, 38, 824, 299 }, 266, 49, 169, { 112, 281, 450, 619 } },
        // Off the window's aspect: the row's side insets still follow the height.
        { 600, 200, 16.0f,  { 20, 20, 560, 160 }, 142, 26, 120, {  60, 180, 300, 420 } },
    };

    QuenwirthAudioProcessor processor;
    Preferences panel (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        panel.setSize (c.width, c.height);

        auto& text = aboutText (panel);
        EXPECT_FLOAT_EQ (text.getFont().getHeight(), c.fontHeight);
        EXPECT_EQ (text.getBounds(), c.text);
        EXPECT_EQ (panel.getChildComponent (1)->getBounds(), panel.getLocalBounds());

        // The row is the width less both side insets, and a button is a quarter of it with the
        // fraction dropped: (600 - 2 x 75) / 4 is 112.5 and gives 112. Each button starts where
        // the one before ends.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (buttonNamed (panel, buttonNames[i]).getBounds(),
                       juce::Rectangle<int> (c.x[i], c.buttonY, c.buttonWidth, c.buttonHeight)) << buttonNames[i];
    }

    // At 600 x 250 the row is 450 wide: two pixels stay empty to the right of "XL".
    panel.setSize (600, 250);
    EXPECT_EQ (buttonNamed (panel, "XL").getRight(), 75 + 450 - 2);
}

TEST (Preferences, PaintsADarkVeilAndNothingElseWhereEmpty)
{
    QuenwirthAudioProcessor processor;
    Preferences panel (processor);
    panel.setSize (600, 250);

    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);

    // The points lie outside both the text and the buttons. 0xE6 is 230 of 255, so the veil is
    // black at about nine tenths; the snapshot keeps its alpha because nothing lies behind the
    // panel.
    for (auto p : { juce::Point<int> (1, 1), juce::Point<int> (598, 248), juce::Point<int> (10, 200) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), 0xE6000000u) << p.toString();
}

TEST (Preferences, MarksTheCurrentSizeEachTimeItIsShown)
{
    QuenwirthAudioProcessor processor;
    Preferences panel (processor);
    panel.setSize (600, 250);

    struct Step { int scale; const char* marked; };

    // Scales the buttons do not know leave the earlier marks alone.
    const Step steps[] = { { 110, "" }, { 100, "M" }, { 150, "XL" }, { 90, "XL" }, { 75, "S" }, { 125, "L" }, { 0, "L" } };

    for (const auto& step : steps)
    {
        processor.editorScale = step.scale;
        panel.setVisible (true);
        EXPECT_EQ (markedButtons (panel), step.marked) << "shown at " << step.scale;

        // Hiding is needed between steps, since setVisible does nothing when the state is
        // unchanged and the next step would then not mark at all.
        panel.setVisible (false);
        EXPECT_EQ (markedButtons (panel), step.marked) << "hidden at " << step.scale;
        // Marking reads the scale and never writes it, even when no button matches.
        EXPECT_EQ (processor.editorScale, step.scale);
    }
}

TEST (Preferences, MarkingRunsNoSizeHandler)
{
    // An active editor is needed here. Without one a size handler changes nothing, and the test
    // would pass even if marking ran it.
    PanelProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& panelEditor = dynamic_cast<PanelEditor&> (*editor);
    panelEditor.sizes.clear();

    // Deliberately at odds with the editor's 600 x 250: if the handler ran, the editor would go to
    // 900 x 375 and the log would show it.
    processor.editorScale = 150;
    panelEditor.panel.setVisible (true);

    EXPECT_EQ (markedButtons (panelEditor.panel), "XL");
    EXPECT_TRUE (panelEditor.sizes.empty());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 600, 250));
    EXPECT_EQ (processor.editorScale, 150);
}

//==============================================================================
TEST_F (PreferencesClicks, AnUnmarkedButtonResizesTwiceAndEndsAtItsSize)
{
    // The first size belongs to the button that was marked, the last to the one clicked. Going
    // from "XL" to "S" gives 900 x 375, then 450 x 188, and leaves 75 stored.
    struct Case { int scale; const char* marked; const char* clicked; juce::Point<int> first, last; int stored; };

    const Case cases[] =
    {
        { 150, "XL", "S",  { 900, 375 }, { 450, 188 },  75 },
        {  75, "S",  "L",  { 450, 188 }, { 750, 312 }, 125 },
        { 125, "L",  "XL", { 750, 312 }, { 900, 375 }, 150 },
        { 150, "XL", "M",  { 900, 375 }, { 600, 250 }, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.marked) + " to " + c.clicked);
        // 640 x 266 is none of the four sizes, so both resizes are real changes and both are
        // logged.
        openAt (640, 266, c.scale);
        ASSERT_EQ (markedButtons (editor->panel), c.marked);

        clickButton (c.clicked);

        // The radio group first switches the marked button off, which runs its handler.
        EXPECT_EQ (editor->sizes, (std::vector<juce::Point<int>> { c.first, c.last }));
        EXPECT_EQ (editor->getWidth(), c.last.x);
        EXPECT_EQ (editor->getHeight(), c.last.y);
        EXPECT_EQ (processor.editorScale, c.stored);
        EXPECT_EQ (markedButtons (editor->panel), c.clicked);
        EXPECT_TRUE (editor->panel.isVisible());
        EXPECT_EQ (editor->panel.getBounds(), editor->getLocalBounds());

        close();
    }
}

TEST_F (PreferencesClicks, TheMarkedButtonGivesItsSizeAgain)
{
    // The scale says 100 while the editor has the size that belongs to 125, so clicking the marked
    // "M" has something to change.
    openAt (750, 312, 100);
    ASSERT_EQ (markedButtons (editor->panel), "M");

    clickButton ("M");
    // One entry and not two: no other button was marked, so none is switched off on the way.
    EXPECT_EQ (editor->sizes, (std::vector<juce::Point<int>> { { 600, 250 } }));
    EXPECT_EQ (processor.editorScale, 100);
    EXPECT_EQ (markedButtons (editor->panel), "M");

    // The editor is already at 600 x 250, so this click has no size to change. It checks that the
    // button stays marked and is not toggled off.
    clickButton ("M");
    EXPECT_EQ (editor->getBounds().getWidth(), 600);
    EXPECT_EQ (editor->getBounds().getHeight(), 250);
    EXPECT_EQ (processor.editorScale, 100);
    EXPECT_EQ (markedButtons (editor->panel), "M");
    EXPECT_TRUE (editor->panel.isVisible());
}

TEST_F (PreferencesClicks, WithoutAnActiveEditorNothingChanges)
{
    // An editor window that the processor does not report as its active one.
    QuenwirthAudioProcessor other;
    // Built directly and not through createEditorIfNeeded, so the processor knows of no active
    // editor.
    PanelEditor stray (other);
    GuiTest::ScopedDesktopWindow strayWindow (stray);
    GuiTest::Mouse strayMouse (stray);
    other.editorScale = 100;
    stray.panel.setVisible (true);
    stray.sizes.clear();
    ASSERT_EQ (other.getActiveEditor(), nullptr);

    for (auto* name : { "L", "S", "XL", "M" })
    {
        strayMouse.click (centreIn (stray, buttonNamed (stray.panel, name)));
        // The scale stays at 100 as well, so without an active editor the handlers neither resize
        // nor store.
        EXPECT_EQ (other.editorScale, 100) << name;
    }

    EXPECT_TRUE (stray.sizes.empty());
    EXPECT_EQ (stray.getWidth(), 600);
    EXPECT_EQ (stray.getHeight(), 250);
    EXPECT_TRUE (stray.panel.isVisible());
}

TEST_F (PreferencesClicks, APressOutsideTheButtonsHidesThePanel)
{
    openAt (600, 250, 100);
    auto& panel = editor->panel;

    struct Spot { const char* what; juce::Point<int> position; };

    // Placed for 600 x 250, where the text fills { 25, 25, 550, 200 } and the buttons run from y
    // 178 to 210. Height 40 is on the text but above the buttons, 240 is below both, and x 524
    // falls in the two empty pixels to the right of "XL", which ends at 523.
    const Spot spots[] =
    {
        { "the about text",          aboutText (panel).getBounds().getCentre().withY (40) },
        { "the top-left corner",     { 2, 2 } },
        { "right of the buttons",    { 524, 190 } },
        { "below the buttons",       { 300, 240 } },
        { "between text and edge",   { 10, 125 } },
    };

    for (const auto& spot : spots)
    {
        // Shown again each time, because the press before has hidden the panel.
        panel.setVisible (true);
        mouse->click (spot.position.toFloat());
        EXPECT_FALSE (panel.isVisible()) << spot.what;
    }

    for (auto* name : buttonNames)
    {
        panel.setVisible (true);
        // The clicks resize the editor, so the button's position is worked out afresh for each one
        // and no fixed points are used.
        clickButton (name);
        EXPECT_TRUE (panel.isVisible()) << name;
    }
}
