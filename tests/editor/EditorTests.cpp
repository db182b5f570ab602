/*
 * Exercises the plug-in editor as a user and a host would: it opens an editor on a processor, then
 * checks layout, painting, mouse clicks, keyboard focus and the link between controls and
 * parameters. Plain `EditorWindow` tests open the editor without putting it in a desktop window
 * and read its children, render it to an image or hand it an event directly. Tests on
 * `EditorOnDesktop` put it in a real window and click through a simulated mouse, so hit testing
 * takes part as well. Two tables, `logoClicks` and `knobResets`, drive the parameterised tests.
 * Changes that arrive from another thread or through a posted message need the message loop pumped
 * before the control is read.
 */
#include <thread>

#include "EditorTestSupport.h"
#include "GuiTestSupport.h"
#include "ParameterIds.h"

using namespace EditorTest;

namespace
{
    // Opaque, and compared with a tolerance of 0, so any blending over the sampled points shows up
    // as a failure.
    const juce::Colour background { 0xFF242424 };

    // The bounds are relative to the component's parent. The result is therefore a valid click
    // point in the editor only for direct children of the editor; anything nested deeper has to be
    // converted with `getLocalPoint`.
    juce::Point<float> centreOf (const juce::Component& c)
    {
        return c.getBounds().getCentre().toFloat();
    }

    // Searches direct children only and compares the caption exactly. Returns null when no button
    // matches, so callers assert on the result before they use it.
    juce::TextButton* findSizeButton (Preferences& preferences, const juce::String& text)
    {
        for (auto* c : preferences.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (c))
                if (button->getButtonText() == text)
                    return button;

        return nullptr;
    }

    /** A mouse-down handed straight to the component, at a position in its own coordinates. */
    juce::MouseEvent mouseDownAt (juce::Component& c, juce::Point<float> position)
    {
        // One timestamp serves as both event time and mouse-down time, and one position as both
        // current and mouse-down position: a single click, with no drag.
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position,
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                 &c, &c, now, position, now, 1, false };
    }

    /** Keys held on the keyboard: a mouse event through a window takes its keys from the framework's
        record of the keyboard, not from the mouse event.
    */
    struct HeldKeys
    {
        // The framework's key record is a global. The destructor clears it rather than restoring
        // the earlier state, so two of these should not overlap, and an object has to outlive the
        // click it is meant to affect.
        explicit HeldKeys (juce::ModifierKeys keys)   { juce::ModifierKeys::currentModifiers = keys; }
        ~HeldKeys()                                   { juce::ModifierKeys::currentModifiers = {}; }
    };

    /** An editor in a window of its own on the (virtual) display, taking real mouse events. */
    struct EditorOnDesktop  : public testing::Test
    {
        void SetUp() override
        {
            // A fatal failure here makes GoogleTest skip the test body but still call `TearDown`,
            // where resetting the two null pointers does nothing.
            ASSERT_TRUE (GuiTest::hasDisplay()) << "the editor tests need a display (scripts/test.sh runs them under Xvfb)";
            window = std::make_unique<GuiTest::ScopedDesktopWindow> (*open.editor);
            mouse = std::make_unique<GuiTest::Mouse> (*open.editor);
        }

        void TearDown() override
        {
            // Taken down in reverse order of creation, while the editor that both were built on
            // still exists.
            mouse.reset();
            window.reset();
        }

        // The order of these members matters: `open` is built from `processor`, and members are
        // destroyed in reverse, so the editor goes before its processor.
        QuenwirthAudioProcessor processor;
        OpenEditor open { processor };
        std::unique_ptr<GuiTest::ScopedDesktopWindow> window;
        std::unique_ptr<GuiTest::Mouse> mouse;
    };
}

//==============================================================================
TEST (EditorWindow, OpensAt600By250WithItsChildrenStackedAndThePreferencesHidden)
{
    QuenwirthAudioProcessor processor;
    OpenEditor open (processor);
    auto& editor = *open.editor;

    EXPECT_EQ (processor.getActiveEditor(), &editor);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 600, 250));
    EXPECT_EQ (processor.editorScale, 100);
    EXPECT_FALSE (editor.isResizable());
    // 600 / 250 = 2.4, the ratio of the opening size.
    EXPECT_EQ (editor.getConstrainer()->getFixedAspectRatio(), 2.4);

    // Fatal on a mismatch, because the lookups below go by child index and would otherwise pick
    // the wrong component or none.
    ASSERT_EQ (editor.getNumChildComponents(), numChildren);
    const char* const knobNames[] = { "attack", "sustain", "speed", "dry", "wet", "gain" };

    // Relies on the six knob indices being consecutive and in the order of `knobNames`, since `i -
    // attackIndex` selects the name.
    for (int i = attackIndex; i <= gainIndex; ++i)
        EXPECT_EQ (open.knob (i).getName(), knobNames[i - attackIndex]);

    EXPECT_EQ (open.clipButton().getButtonText(), "clip");
    EXPECT_TRUE (open.clipButton().getName().isEmpty());
    EXPECT_TRUE (open.clipButton().getClickingTogglesState());

    for (int i = 0; i < preferencesIndex; ++i)
        EXPECT_TRUE (editor.getChildComponent (i)->isVisible()) << i;

    EXPECT_FALSE (open.preferences().isVisible());
}

TEST (EditorWindow, BidirectionalArcsOnTheKnobsCentredOnZero)
{
    QuenwirthAudioProcessor processor;
    OpenEditor open (processor);

    for (int i = attackIndex; i <= gainIndex; ++i)
    {
        auto& knob = open.knob (i);
        const auto centredOnZero = i != dryIndex && i != wetIndex;
        // A knob without the property counts as not bidirectional, so dry and wet pass whether it
        // is unset or false.
        EXPECT_EQ ((bool) knob.getProperties().getWithDefault ("IsBidirect", false), centredOnZero) << knob.getName();
    }
}

TEST (EditorWindow, CaptionsReadTheKnobNamesRightAfterOpening)
{
    QuenwirthAudioProcessor processor;
    OpenEditor open (processor);

    // The wet knob was moved from the slider's own 0 to Wet's 1.0 by its attachment.
    EXPECT_EQ (open.knob (wetIndex).getValue(), 1.0);

    // The message loop is not pumped first: the captions must already be right when the
    // constructor returns, not after some later timer or message.
    for (int i = attackIndex; i <= gainIndex; ++i)
    {
        auto& knob = open.knob (i);
        EXPECT_EQ (knob.getProperties()["knobText"].toString(), knob.getName());
        EXPECT_FALSE ((bool) knob.getProperties()["pause"]) << knob.getName();
    }
}

TEST (EditorWindow, KnobsOpenAtTheirParametersValues)
{
    QuenwirthAudioProcessor processor;
    // Set before the editor exists, so the knobs have to fetch these values on opening instead of
    // hearing about a change.
    setFromHost (processor, ParameterIds::gain, -6.0f);
    setFromHost (processor, ParameterIds::dry, 0.25f);
    OpenEditor open (processor);

    EXPECT_NEAR (open.knob (gainIndex).getValue(), -6.0, 1.0e-5);
    EXPECT_NEAR (open.knob (dryIndex).getValue(), 0.25, 1.0e-6);
    EXPECT_EQ (open.knob (gainIndex).getProperties()["knobText"].toString(), "gain");
}

TEST (EditorWindow, ReopensAtTheScaleLastChosenForItsProcessor)
{
    // Two processors, to tell a scale kept per instance from one shared by the whole process.
    QuenwirthAudioProcessor processor;
    QuenwirthAudioProcessor other;

    {
        // The scope closes the first editor before the next one opens, so the size can only come
        // from what outlives the editor.
        OpenEditor open (processor);
        open.preferences().setVisible (true);
        auto* large = findSizeButton (open.preferences(), "L");
        ASSERT_NE (large, nullptr);
        // `triggerClick` posts a message instead of clicking at once, hence the pump below. Its
        // result is not checked, because the bounds comparison after it reports a timeout anyway.
        large->triggerClick();
        GuiTest::pumpUntil ([&] { return open.editor->getWidth() == 750; }, 1000);
        // 125 % of 600 x 250 is 750 x 312.5, and the height comes out as 312.
        EXPECT_EQ (open.editor->getBounds(), juce::Rectangle<int> (0, 0, 750, 312));
    }

    OpenEditor reopened (processor);
    EXPECT_EQ (reopened.editor->getBounds(), juce::Rectangle<int> (0, 0, 750, 312));

    // The scale belongs to each instance.
    OpenEditor otherEditor (other);
    EXPECT_EQ (otherEditor.editor->getBounds(), juce::Rectangle<int> (0, 0, 600, 250));
}

//==============================================================================
TEST (EditorWindow, PaintsTheBackgroundInTheProgramsGrey)
{
    QuenwirthAudioProcessor processor;
    OpenEditor open (processor);
    const auto image = GuiTest::render (*open.editor);

    // Bare background: above the band panel, left of the first knob, and in the corners.
    for (auto p : { juce::Point<int> (2, 2), juce::Point<int> (399, 5), juce::Point<int> (5, 245), juce::Point<int> (597, 247) })
        EXPECT_TRUE (GuiTest::pixelIs (image, p.x, p.y, background, 0));
}

TEST (EditorWindow, TheOverlayWritesFilterAcrossTheBandPanelsLowerEdge)
{
    QuenwirthAudioProcessor processor;
    OpenEditor open (processor);
    const auto withLabel = GuiTest::render (*open.editor);

    open.overlay().setVisible (false);
    const auto withoutLabel = GuiTest::render (*open.editor);

    // The label changes pixels only inside its own bounds, and some there.
    const auto label = open.overlay().getBounds();
    // The conditional below yields one of these two counters itself, not a copy, so `++` raises
    // whichever one the pixel belongs to.
    int changedInside = 0, changedOutside = 0;

    for (int y = 0; y < withLabel.getHeight(); ++y)
        for (int x = 0; x < withLabel.getWidth(); ++x)
            if (withLabel.getPixelAt (x, y) != withoutLabel.getPixelAt (x, y))
                ++(label.contains (x, y) ? changedInside : changedOutside);

    // Without this lower bound an overlay that drew nothing at all would pass the check on the
    // outside pixels.
    EXPECT_GT (changedInside, 50);
    EXPECT_EQ (changedOutside, 0);
}

//==============================================================================
TEST_F (EditorOnDesktop, ClicksOnTheLabelReachTheBandPanelBeneath)
{
    auto& filter = open.filter();
    const auto overlap = open.overlay().getBounds().getIntersection (filter.getBounds());
    ASSERT_FALSE (overlap.isEmpty());

    // The middle of the band, and the strips under the two band handles at 20 Hz and 20 kHz.
    const auto y = (float) overlap.getCentreY();
    // For a panel 400 wide, the inset is 16 and the handle (400 - 32) x 0.03 = 11.04. The outer
    // clicks then fall at 16 + 5.52 = 21.52 and 400 - 16 - 5.52 = 378.48, half a handle inside
    // each end. The left position is counted from the editor's edge, so it depends on the panel
    // starting at x = 0.
    const auto inset = (float) juce::roundToInt (filter.getWidth() * 0.04);
    const auto handle = ((float) filter.getWidth() - 2.0f * inset) * 0.03f;

    for (auto x : { (float) overlap.getCentreX(), inset + handle * 0.5f, (float) filter.getRight() - inset - handle * 0.5f })
    {
        auto* target = mouse->click ({ x, y });
        ASSERT_NE (target, nullptr) << x;
        // Either the panel or a component inside it may take the click; the overlay or the editor
        // would fail.
        EXPECT_TRUE (target == &filter || filter.isParentOf (target)) << "at x " << x << ": " << target->getName();
    }

    // Under the handles the band sliders themselves take the click.
    EXPECT_NE (open.editor->getComponentAt (juce::Point<float> (inset + handle * 0.5f, y)), &filter);
}

namespace
{
    struct LogoClick
    {
        const char* name;
        juce::Point<float> position; // at 600 x 250, where the logos are (400, 0, 200, 83)
        bool opens;
    };

    // Lets GoogleTest print a case by its name instead of dumping its bytes.
    std::ostream& operator<< (std::ostream& os, const LogoClick& c)  { return os << c.name; }

    // Probes both sides of the edges: the area is half open, so columns 400 to 599 and rows 0 to
    // 82 are inside, while row 83 and column 399 are not.
    const LogoClick logoClicks[] = {
        { "LeftEdge",            { 400.0f, 40.0f },  true },
        { "TopEdge",             { 500.0f, 0.0f },   true },
        { "TopLeftCorner",       { 400.0f, 0.0f },   true },
        { "LastPixelInside",     { 599.0f, 82.0f },  true },
        { "RowJustBelow",        { 500.0f, 83.0f },  false },
        { "ColumnJustLeft",      { 399.0f, 5.0f },   false },
        { "BareBottomLeft",      { 5.0f, 245.0f },   false },
        { "BareBetweenColumns",  { 500.0f, 130.0f }, false },
    };

    struct LogoArea  : public EditorOnDesktop,
                       public testing::WithParamInterface<LogoClick> {};
}

TEST_P (LogoArea, ClickOpensThePreferencesOnlyInsideTheLogos)
{
    const auto& c = GetParam();

    // The logos take no clicks themselves: every one of these lands on the editor.
    EXPECT_EQ (mouse->click (c.position), open.editor.get());
    // Each case gets a fresh fixture, so the panel starts hidden and its visibility reflects this
    // one click.
    EXPECT_EQ (open.preferences().isVisible(), c.opens);
}

// The case name becomes part of the test name, so names in the table must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P (Editor, LogoArea, testing::ValuesIn (logoClicks),
                          [] (const auto& param) { return std::string (param.param.name); });

TEST (EditorWindow, AMouseDownJustRightOfTheLogosDoesNotOpenThePreferences)
{
    // The logos reach the window's right edge, so this column lies outside the window.
    QuenwirthAudioProcessor processor;
    OpenEditor open (processor);
    const auto logos = open.logos().getBounds();

    // The miss comes first, since a hit leaves the panel open. At the opening size `getRight()` is
    // 600, one past the last column, and 599 is the last one inside.
    open.editor->mouseDown (mouseDownAt (*open.editor, { (float) logos.getRight(), 40.0f }));
    EXPECT_FALSE (open.preferences().isVisible());

    open.editor->mouseDown (mouseDownAt (*open.editor, { (float) logos.getRight() - 1.0f, 40.0f }));
    EXPECT_TRUE (open.preferences().isVisible());
}

TEST_F (EditorOnDesktop, ThePreferencesSizeButtonResizesTheWindowAndTheProcessorKeepsTheScale)
{
    mouse->click (centreOf (open.logos()));
    ASSERT_TRUE (open.preferences().isVisible());

    auto* large = findSizeButton (open.preferences(), "L");
    ASSERT_NE (large, nullptr);
    // The button is a child of the preferences panel, so its centre is converted into the editor's
    // coordinates before the click.
    mouse->click (open.editor->getLocalPoint (large, large->getLocalBounds().getCentre()).toFloat());

    EXPECT_EQ (open.editor->getWidth(), 750);
    EXPECT_EQ (open.editor->getHeight(), 312);
    EXPECT_EQ (processor.editorScale, 125);
    EXPECT_TRUE (open.preferences().isVisible());
    // The open panel must have followed the resize and still cover the whole editor.
    EXPECT_EQ (open.preferences().getBounds(), open.editor->getLocalBounds());

    // A click outside the buttons hides the panel again.
    mouse->click ({ 10.0f, 10.0f });
    EXPECT_FALSE (open.preferences().isVisible());
}

TEST_F (EditorOnDesktop, TheWindowTakingTheFocusGivesNoControlTheKeysAndTheAboutTextTakesThemOnlyWhenFocused)
{
    // A host or window manager that focuses the window makes the framework look for a component to
    // focus; with the panel shown, the about text is the only one there that wants keys.
    mouse->click (centreOf (open.logos()));
    ASSERT_TRUE (open.preferences().isVisible());

    juce::TextEditor* aboutText = nullptr;

    for (auto* c : open.preferences().getChildren())
        if (auto* text = dynamic_cast<juce::TextEditor*> (c))
            aboutText = text;

    ASSERT_NE (aboutText, nullptr);
    const auto about = aboutText->getText();

    auto* peer = open.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    // Delivers the focus change directly to the window, so the test does not depend on a window
    // manager being there to do it.
    peer->handleFocusGain();
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);

    // Unused, so that a host sees them: Return, space, Tab, a letter.
    for (const auto& key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '),
                             juce::KeyPress (juce::KeyPress::tabKey), juce::KeyPress ('a', {}, 'a') })
        EXPECT_FALSE (peer->handleKeyPress (key)) << key.getTextDescription();

    EXPECT_EQ (aboutText->getText(), about);

    // Still an editable text, as a click into it would find it (the overlay above it keeps clicks away).
    aboutText->grabKeyboardFocus();
    ASSERT_TRUE (aboutText->hasKeyboardFocus (false));
    // The counterpart of the loop above: the same letter is used once the text has the focus,
    // which shows that the earlier refusals came from the missing focus and not from a read-only
    // text.
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('a', {}, 'a')));
    EXPECT_NE (aboutText->getText(), about);
}

//==============================================================================
namespace
{
    struct KnobReset
    {
        const char* name;
        int index;
        const juce::String& id;     // a reference: the identifiers may not be made yet when this table is
        // `moved` differs from `reset` in every row; otherwise a reset that did nothing would
        // pass.
        float moved, reset;
    };

    std::ostream& operator<< (std::ostream& os, const KnobReset& c)  { return os << c.name; }

    // Also walked by `HostParameterChangesMoveTheirKnobs`, which uses the moved values and ends by
    // expecting Sustain at -0.7.
    const KnobReset knobResets[] = {
        { "Attack",  attackIndex,  ParameterIds::attack,  0.5f,  0.0f },
        { "Sustain", sustainIndex, ParameterIds::sustain, -0.7f, 0.0f },
        { "Speed",   speedIndex,   ParameterIds::speed,   0.3f,  0.0f },
        { "Dry",     dryIndex,     ParameterIds::dry,     0.6f,  0.0f },
        { "Wet",     wetIndex,     ParameterIds::wet,     0.2f,  1.0f },
        { "Gain",    gainIndex,    ParameterIds::gain,    6.0f,  0.0f },
    };

    struct KnobResets  : public EditorOnDesktop,
                         public testing::WithParamInterface<KnobReset>
    {
        // Confirms that the parameter really left its default before a test tries to reset it. The
        // tolerance allows for float rounding when the value is converted to the normalised range
        // and back.
        void move()
        {
            const auto& c = GetParam();
            setFromHost (processor, c.id, c.moved);
            ASSERT_NEAR (valueOf (processor, c.id), c.moved, 1.0e-5);
        }

        juce::Point<float> knobCentre()  { return centreOf (open.knob (GetParam().index)); }
    };
}

TEST_P (KnobResets, DoubleClickSetsTheParametersDefault)
{
    move();
    mouse->doubleClick (knobCentre());
    EXPECT_EQ (valueOf (processor, GetParam().id), GetParam().reset);
}

TEST_P (KnobResets, CtrlClickSetsTheParametersDefault)
{
    move();
    // Held until the end of the test, so the key is down for the whole click. The modifier is also
    // passed to `click`, so the event and the keyboard record agree.
    const HeldKeys ctrl (juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (mouse->click (knobCentre(), juce::ModifierKeys::ctrlModifier), &open.knob (GetParam().index));
    EXPECT_EQ (valueOf (processor, GetParam().id), GetParam().reset);
}

TEST_P (KnobResets, AltClickLeavesTheValue)
{
    move();

    {
        // The inner scope releases Alt before the plain click that follows.
        const HeldKeys alt (juce::ModifierKeys::altModifier);
        EXPECT_EQ (mouse->click (knobCentre(), juce::ModifierKeys::altModifier), &open.knob (GetParam().index));
    }

    // Neither is a plain single click.
    mouse->click (knobCentre());
    EXPECT_NEAR (valueOf (processor, GetParam().id), GetParam().moved, 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P (Editor, KnobResets, testing::ValuesIn (knobResets),
                          [] (const auto& param) { return std::string (param.param.name); });

//==============================================================================
TEST_F (EditorOnDesktop, ClipButtonAndClipperFollowEachOther)
{
    auto& clip = open.clipButton();
    auto* clipper = processor.parameters.getParameter (ParameterIds::clipper);
    ASSERT_FALSE (clip.getToggleState());

    mouse->click (centreOf (clip));
    EXPECT_TRUE (clip.getToggleState());
    // `getValue` is the normalised value, so on reads as 1 and off as 0.
    EXPECT_EQ (clipper->getValue(), 1.0f);

    mouse->click (centreOf (clip));
    EXPECT_FALSE (clip.getToggleState());
    EXPECT_EQ (clipper->getValue(), 0.0f);

    // Automation comes on the host's own thread; the button follows on the message thread.
    std::thread ([clipper] { clipper->setValueNotifyingHost (1.0f); }).join();
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return clip.getToggleState(); }, 2000));

    std::thread ([clipper] { clipper->setValueNotifyingHost (0.0f); }).join();
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return ! clip.getToggleState(); }, 2000));
}

TEST (EditorWindow, HostParameterChangesMoveTheirKnobs)
{
    QuenwirthAudioProcessor processor;
    OpenEditor open (processor);

    for (const auto& c : knobResets)
    {
        std::thread ([&] { setFromHost (processor, c.id, c.moved); }).join();
        auto& knob = open.knob (c.index);
        // The knob holds a double and the table a float, and the value has passed through the
        // normalised range, so the comparison needs a tolerance.
        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return std::abs (knob.getValue() - c.moved) < 1.0e-5; }, 2000)) << c.name;
    }

    // Only the knob of the changed parameter moved.
    std::thread ([&] { setFromHost (processor, ParameterIds::attack, -1.0f); }).join();
    // The result is dropped because the exact check below reports a timeout too. Attack goes from
    // the 0.5 the loop left to -1, while Sustain must stay where the loop put it.
    GuiTest::pumpUntil ([&] { return open.knob (attackIndex).getValue() == -1.0; }, 2000);
    EXPECT_EQ (open.knob (attackIndex).getValue(), -1.0);
    EXPECT_NEAR (open.knob (sustainIndex).getValue(), -0.7, 1.0e-5);
}
