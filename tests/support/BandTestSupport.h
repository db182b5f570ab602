#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>

#include "Filter.h"
#include "LookAndFeel.h"
#include "ParameterIds.h"
#include "QuenwirthAudioProcessor.h"
#include "StartEndSlider.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

//==============================================================================
/** Small helpers for driving the band panel as a user and a host would. */
namespace BandTestSupport
{
   #if JUCE_LINUX
    /** A plug-in leaves X errors to its host, and Xlib's own handler ends the process on the first one.
        Like a host, the tests take none as fatal: a bare X server lacks the window manager's atoms
        that the framework names when it opens a window, such as a slider's value bubble. */
    inline bool quietXErrors()
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
            if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });

        return true;
    }

    inline const bool xErrorsAreQuiet = quietXErrors();
   #endif

    /** Lets the message thread deliver what is pending: asynchronous slider notifications, attachment updates. */
    inline void runMessageLoop (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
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

    //==============================================================================
    /** How close two colours are: the largest difference of any channel. */
    inline int colourDistance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                           std::abs ((int) a.getRed()   - (int) b.getRed()),
                           std::abs ((int) a.getGreen() - (int) b.getGreen()),
                           std::abs ((int) a.getBlue()  - (int) b.getBlue()));
    }

    /** Paints a component and its children off screen, as its window would show it. */
    inline juce::Image render (juce::Component& component, float scale = 1.0f)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    }

    //==============================================================================
    /**
        Sends the framework's mouse events to whichever component of a tree takes
        the click at a point, as the desktop's mouse source does: the pressed
        component keeps the events until the button is released.
    */
    class MouseDriver
    {
    public:
        explicit MouseDriver (juce::Component& rootToUse) : root (rootToUse) {}

        /** Presses the left button at a point of the root; returns the component that took it. */
        juce::Component* press (juce::Point<float> inRoot, juce::ModifierKeys modifiers = {}, int clicks = 1)
        {
            target = root.getComponentAt (inRoot);
            pressModifiers = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
            pressTime = juce::Time::getCurrentTime();
            numClicks = clicks;
            dragged = false;

            if (target != nullptr)
            {
                pressPosition = lastPosition = target->getLocalPoint (&root, inRoot);
                target->mouseDown (makeEvent (pressPosition));
            }

            return target.getComponent();
        }

        /** Moves the pressed button to a point of the root. */
        void dragTo (juce::Point<float> inRoot)
        {
            if (target == nullptr)
                return;

            const auto position = target->getLocalPoint (&root, inRoot);
            dragged = dragged || position != pressPosition;
            target->mouseDrag (makeEvent (position));
            lastPosition = position;
        }

        /** Moves the pressed button by a distance, in as many equal steps as asked. */
        void dragBy (juce::Point<float> distance, int steps = 1)
        {
            if (target == nullptr)
                return;

            const auto start = root.getLocalPoint (target.getComponent(), lastPosition);

            for (int i = 1; i <= steps; ++i)
                dragTo (start + distance * ((float) i / (float) steps));
        }

        void release()
        {
            if (target != nullptr)
                target->mouseUp (makeEvent (lastPosition));

            target = nullptr;
        }

        juce::Component* click (juce::Point<float> inRoot, juce::ModifierKeys modifiers = {})
        {
            auto* clicked = press (inRoot, modifiers);
            release();
            return clicked;
        }

        /** Two clicks in quick succession: the second press counts two clicks and a double-click follows. */
        juce::Component* doubleClick (juce::Point<float> inRoot)
        {
            click (inRoot);
            auto* clicked = press (inRoot, {}, 2);
            auto* second = target.getComponent();
            const auto event = makeEvent (pressPosition);
            release();

            if (second != nullptr)
                second->mouseDoubleClick (event);

            return clicked;
        }

        juce::Component* getTarget() const { return target.getComponent(); }

    private:
        juce::MouseEvent makeEvent (juce::Point<float> position) const
        {
            const auto source = juce::Desktop::getInstance().getMainMouseSource();
            return { source, position, pressModifiers, juce::MouseInputSource::defaultPressure,
                     juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                     juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                     target.getComponent(), target.getComponent(), juce::Time::getCurrentTime(),
                     pressPosition, pressTime, numClicks, dragged };
        }

        juce::Component& root;
        juce::Component::SafePointer<juce::Component> target;
        juce::Point<float> pressPosition, lastPosition;
        juce::ModifierKeys pressModifiers;
        juce::Time pressTime;
        int numClicks = 1;
        bool dragged = false;
    };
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
