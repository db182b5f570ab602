#pragma once

#include <functional>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the editor tests share: rendering components with the software renderer,
    comparing pixels, running the message loop and sending mouse gestures.

    Rendering, the message loop and mouse gestures sent straight to components
    need no display. Only a component put on the desktop (ScopedDesktopWindow)
    needs an X server; scripts/test.sh provides one with xvfb-run.
*/
namespace GuiTest
{
    //==============================================================================
    /** Paints the component and its visible children into a new ARGB image of the
        component's size, with the software renderer, ignoring the component's alpha.
    */
    juce::Image render (juce::Component&);

    /** The largest difference between the two colours in any of A, R, G and B. */
    int colourDistance (juce::Colour, juce::Colour);

    /** Passes when the pixel at (x, y) is within tolerance of the expected colour in
        each of A, R, G and B; the failure message names both colours in 0xAARRGGBB.
        Use as EXPECT_TRUE (GuiTest::pixelIs (image, x, y, colour)).
    */
    testing::AssertionResult pixelIs (const juce::Image&, int x, int y, juce::Colour expected, int tolerance = 2);

    /** The pixel that holds a float position (pixel (x, y) covers x..x+1, y..y+1). */
    juce::Colour pixelAt (const juce::Image&, juce::Point<float>);

    /** How many pixels of two images of one size differ by more than the tolerance. */
    int countDifferences (const juce::Image&, const juce::Image&, int tolerance = 0);

    /** The smallest rectangle holding every pixel for which the test holds (empty if none). */
    juce::Rectangle<int> boundsOf (const juce::Image&, const std::function<bool (int x, int y, juce::Colour)>&);

    //==============================================================================
    /** Runs the message loop (timers, async updates, repaints) for the given time. */
    void pumpMessages (int milliseconds);

    /** Runs the message loop until the condition holds or the time is up, checking it
        about every 5 ms; returns whether it held.
    */
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

    //==============================================================================
    /** True when components can be put on the desktop (an X server is reachable). */
    bool hasDisplay();

    /** Puts a component on the desktop as a window of its own while it lives, so that
        mouse gestures go through its window like the user's. Needs hasDisplay().
    */
    class ScopedDesktopWindow
    {
    public:
        explicit ScopedDesktopWindow (juce::Component&);
        ~ScopedDesktopWindow();

    private:
        juce::Component& component;

        JUCE_DECLARE_NON_COPYABLE (ScopedDesktopWindow)
    };

    //==============================================================================
    /**
        Mouse gestures from the desktop's main mouse source, at positions in the root
        component's own coordinates.

        The gesture goes to the component that the root finds at the point (so hitTest
        decides, as for the user's mouse). When the root is on the desktop the events
        go through its window, with everything the framework does for a real mouse:
        enter and exit, buttons clicking, mouse listeners, double-clicks by timing.
        Otherwise each event is a juce::MouseEvent handed to that component's own
        mouse handler (no mouse listeners, and buttons do not click, since the desktop
        does not see the mouse over them); the root is made visible for the search.

        Gestures are spaced in time so that separate presses never make a double-click.
    */
    class Mouse
    {
    public:
        explicit Mouse (juce::Component& root);

        /** Presses the left button; returns the component that got the press, if any. */
        juce::Component* press (juce::Point<float>, juce::ModifierKeys = {});
        void dragTo (juce::Point<float>, juce::ModifierKeys = {});
        void release (juce::ModifierKeys = {});

        /** Press and release at one point. */
        juce::Component* click (juce::Point<float>, juce::ModifierKeys = {});
        /** Two quick clicks at one point. */
        void doubleClick (juce::Point<float>, juce::ModifierKeys = {});
        /** Moves with no button held: enter, exit and move events. */
        void moveTo (juce::Point<float>, juce::ModifierKeys = {});
        /** Turns the wheel; positive deltaY is away from the user. */
        void wheel (juce::Point<float>, float deltaY);

        /** The point that the last gesture left the mouse at, in root coordinates. */
        juce::Point<float> getPosition() const noexcept    { return position; }

    private:
        //==============================================================================
        juce::Component& root;
        juce::Point<float> position, pressPosition;
        juce::ModifierKeys lastMods;
        juce::Component::SafePointer<juce::Component> pressed, hovered;
        juce::int64 lastEventTime = 0;
        juce::Time pressTime;
        int clicks = 0;
        bool dragged = false;

        juce::int64 nextEventTime (int gapMilliseconds);
        juce::ComponentPeer* getPeer() const;
        void sendToPeer (juce::Point<float>, juce::ModifierKeys, juce::int64 time);
        juce::MouseEvent makeEvent (juce::Component&, juce::ModifierKeys, juce::Time) const;
        void pressDirectly (int numClicks);
        void releaseDirectly();
        juce::Component* componentAt (juce::Point<float>);

        JUCE_DECLARE_NON_COPYABLE (Mouse)
    };
}
