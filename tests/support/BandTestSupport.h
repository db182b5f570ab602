#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>

#include "Filter.h"
#include "GuiTestSupport.h"
#include "LookAndFeel.h"
#include "ParameterIds.h"
#include "QuenwirthAudioProcessor.h"
#include "StartEndSlider.h"

//==============================================================================
/** Small helpers for driving the band panel as a user and a host would. */
namespace BandTestSupport
{
   #if JUCE_LINUX
    /** A plug-in leaves X errors to its host, and Xlib's own handler ends the process on the first one.
        Like a host, the tests take none as fatal: a bare X server lacks the window manager's atoms that
        the framework names when it opens a window, and on the suite's shared display other processes'
        windows come and go. GuiTest::ScopedDesktopWindow does the same, but a band slider opens its
        value bubble's window on a press, with no such window around. */
    inline bool quietXErrors()
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        static juce::DynamicLibrary xlib ("libX11.so.6");

        if (auto setHandler = reinterpret_cast<SetHandler> (xlib.getFunction ("XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });

        return true;
    }

    inline const bool xErrorsAreQuiet = quietXErrors();
   #endif

    using GuiTest::colourDistance;
    using GuiTest::hasDisplay;

    /** Lets the message thread deliver what is pending for a while: asynchronous slider notifications,
        attachment updates, timers, window events. */
    inline void runMessageLoop (int milliseconds = 50)
    {
        GuiTest::pumpMessages (milliseconds);
    }

    /** The plain value a parameter holds, as the processor reads it. */
    inline float plainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    {
        auto* parameter = state.getParameter (id);

        if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter))
            return floatParameter->get();

        return parameter->convertFrom0to1 (parameter->getValue());
    }

    /** Sets a parameter from a plain value as host automation does. */
    inline void setPlainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** The exact log-frequency proportion of a frequency between 20 Hz and 20000 Hz, and back. */
    inline double proportionOfFrequency (double frequency) { return std::log (frequency / 20.0) / std::log (1000.0); }
    inline double frequencyOfProportion (double proportion) { return 20.0 * std::pow (1000.0, proportion); }

    /** A slider's value bubble, which the framework shows in a window of its own. */
    inline juce::BubbleComponent* findBubble()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (desktop.getComponent (i)))
                return bubble;

        return nullptr;
    }

    //==============================================================================
    /** Paints a component and its children off screen, as its window would show it. */
    inline juce::Image render (juce::Component& component, float scale = 1.0f)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    }

    /** Drags the pressed button on by a distance, in as many equal steps as asked; ctrl, alt and
        command stay as given throughout, as the slider reads them at every step. */
    inline void dragBy (GuiTest::Mouse& mouse, juce::Point<float> distance, int steps = 1, juce::ModifierKeys modifiers = {})
    {
        const auto start = mouse.getPosition();

        for (int i = 1; i <= steps; ++i)
            mouse.dragTo (start + distance * ((float) i / (float) steps), modifiers);
    }
}

//==============================================================================
/**
    A band panel on a real processor, with the program's look-and-feel as the
    framework's default, as the editor installs it.
*/
class BandPanelTest  : public testing::Test
{
protected:
    BandPanelTest()            { juce::LookAndFeel::setDefaultLookAndFeel (&editorLook); }

    ~BandPanelTest() override
    {
        panel.reset();
        BandTestSupport::runMessageLoop (10);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    Filter& buildPanel (int width = 400, int height = 83)
    {
        panel = std::make_unique<Filter> (processor);
        panel->setBounds (0, 0, width, height);
        panel->setVisible (true);
        return *panel;
    }

    /** One of the panel's two sliders, found by its name. */
    StartEndSlider& slider (const juce::String& name)
    {
        for (auto* child : panel->getChildren())
            if (auto* s = dynamic_cast<StartEndSlider*> (child))
                if (s->getName() == name)
                    return *s;

        ADD_FAILURE() << "the panel has no slider named " << name;
        return spare;
    }

    StartEndSlider& startSlider()  { return slider (ParameterIds::bandStart); }
    StartEndSlider& endSlider()    { return slider (ParameterIds::bandEnd); }

    float parameter (const juce::String& id)               { return BandTestSupport::plainValue (processor.parameters, id); }
    void setParameter (const juce::String& id, float value) { BandTestSupport::setPlainValue (processor.parameters, id, value); }

    /** Sets both limits as a host would, the upper one first so that no push is needed on the way. */
    void setBand (float start, float end)
    {
        setParameter (ParameterIds::bandEnd, end);
        setParameter (ParameterIds::bandStart, start);
        BandTestSupport::runMessageLoop();
    }

    /** A slider's position in its own coordinates, as the look draws it. */
    float positionOf (StartEndSlider& s)
    {
        return StartEndSliderLook::getPositionOfFrequency (s.getValue(), (float) s.getWidth());
    }

    /** The middle of a slider's hit strip in the panel's coordinates, at a height of the panel. */
    juce::Point<float> stripCentre (StartEndSlider& s, float y = 40.0f)
    {
        const auto side = StartEndSliderLook::getHandleSide ((float) s.getWidth());
        const auto t = positionOf (s);
        const auto x = s.getName() == ParameterIds::bandStart ? t + side * 0.5f : t - side * 0.5f;
        return { (float) s.getX() + x, y };
    }

    LookAndFeel editorLook;
    QuenwirthAudioProcessor processor;
    std::unique_ptr<Filter> panel;
    StartEndSlider spare;
};
