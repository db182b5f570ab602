#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A desktop window that needs no display: it holds a component, counts as
    showing, and takes presses that the framework delivers exactly as it
    delivers a real window's, so buttons click and overlays see mouse-downs.

    Presses come from a pen: the framework judges a pen by the position of
    its own events, where it would judge a mouse by the system's real pointer
    (and it offers touch input on some platforms only).
*/
class HeadlessWindow  : public juce::Component
{
public:
    explicit HeadlessWindow (juce::Component& contentToHold, juce::Rectangle<int> area = { 0, 0, 1200, 600 })
        : content (contentToHold)
    {
        setBounds (area);
        addAndMakeVisible (content);
        addToDesktop (0);
        setVisible (true);

        // The framework makes a pen's input source on its first event and drops that event.
        send ({ -1.0f, -1.0f }, {});
    }

    ~HeadlessWindow() override
    {
        removeChildComponent (&content);
        removeFromDesktop();
    }

    /** Presses and releases on a point of the held component's own coordinates. */
    void press (juce::Point<int> positionInContent)
    {
        const auto at = getLocalPoint (&content, positionInContent).toFloat();
        send (at, juce::ModifierKeys::leftButtonModifier);
        send (at, {});
    }

    /** Presses on the centre of a component inside the held one. */
    void press (juce::Component& target)
    {
        press (content.getLocalPoint (&target, target.getLocalBounds().getCentre()));
    }

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
    {
        return new Peer (*this, styleFlags);
    }

private:
    //==============================================================================
    void send (juce::Point<float> position, juce::ModifierKeys buttons)
    {
        if (auto* peer = getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::pen, position, buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, time += 100);
    }

    struct Peer  : public juce::ComponentPeer
    {
        Peer (juce::Component& c, int flags) : ComponentPeer (c, flags), bounds (c.getBounds()) {}

        using juce::ComponentPeer::localToGlobal;
        using juce::ComponentPeer::globalToLocal;

        void* getNativeHandle() const override                                  { return nullptr; }
        void setVisible (bool) override                                         {}
        void setTitle (const juce::String&) override                            {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override   { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override                         { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override       { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override       { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override                                       {}
        bool isMinimised() const override                                       { return false; }
        void setFullScreen (bool) override                                      {}
        bool isFullScreen() const override                                      { return false; }
        void setIcon (const juce::Image&) override                              {}
        bool contains (juce::Point<int> p, bool) const override                 { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override               { return {}; }
        juce::BorderSize<int> getFrameSize() const override                     { return {}; }
        bool setAlwaysOnTop (bool) override                                     { return false; }
        void toFront (bool) override                                            {}
        void toBehind (juce::ComponentPeer*) override                           {}
        bool isFocused() const override                                         { return true; }
        void grabFocus() override                                               {}
        void repaint (const juce::Rectangle<int>&) override                     {}
        void performAnyPendingRepaintsNow() override                            {}
        void setAlpha (float) override                                          {}
        juce::StringArray getAvailableRenderingEngines() override               { return { "Software Renderer" }; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

        juce::Rectangle<int> bounds;
    };

    juce::Component& content;
    juce::int64 time = juce::Time::currentTimeMillis();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeadlessWindow)
};
