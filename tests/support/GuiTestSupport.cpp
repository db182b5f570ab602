/*
 * Renders components into software images and compares their pixels, runs the message loop up to a
 * deadline, and plays mouse gestures. Each gesture step updates the shared position, modifiers and
 * artificial clock, then takes one of two routes: through the native window when the root is on
 * the desktop, or as a hand-made event passed to the component's handler. A drag or release on the
 * second route reaches the component remembered by the press before it, so gestures must run in
 * the order press, drag, release. The calls belong on the message thread.
 */
#include "GuiTestSupport.h"

namespace juce
{
    // The framework's own step of its message loop (defined with external linkage in
    // juce_events). Its public loop runDispatchLoopUntil exists only with modal loops,
    // which the plug-in is built without.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace GuiTest
{
namespace
{
    // Longer than the framework's double-click timeout, so separate presses stay single clicks.
    constexpr int gapBetweenPresses = 1000;
    constexpr int gapWithinDoubleClick = 50;
    constexpr int gapBetweenMoves = 10;

    // The distance after which the framework counts a press as a drag.
    constexpr float dragDistance = 4.0f;

    // Without a window manager (as under a bare Xvfb) some window-manager atoms are missing
    // and Xlib's default error handler would end the process over the framework's queries
    // for them. A host normally installs its own handler; the tests ignore such errors.
    void ignoreXErrors()
    {
        using ErrorHandler = int (*) (void* display, void* event);
        // Being static, the library is opened once and stays loaded. If it or the function is not
        // found, the pointer is null and the handler stays as it was.
        static juce::DynamicLibrary xlib ("libX11.so.6");

        if (auto* setErrorHandler = reinterpret_cast<ErrorHandler (*) (ErrorHandler)> (xlib.getFunction ("XSetErrorHandler")))
            setErrorHandler ([] (void*, void*) { return 0; });
    }

    juce::String toHex (juce::Colour c)
    {
        // Padding keeps the zeros of a low alpha: 0x00ff8000 converts to "ff8000" and ends as
        // "0x00FF8000".
        return "0x" + juce::String::toHexString ((int) c.getARGB()).paddedLeft ('0', 8).toUpperCase();
    }
}

//==============================================================================
juce::Image render (juce::Component& component)
{
    // The size is raised to at least 1 x 1 so that an empty component still gives a valid image,
    // and the image starts cleared so that unpainted pixels are transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    // The largest channel difference is taken, not the sum, so a tolerance applies to each channel
    // by itself: 0xff102030 against 0xff12282f differs by 2, 8 and 1, which gives 8.
    const auto channel = [] (juce::uint8 x, juce::uint8 y) { return std::abs ((int) x - (int) y); };

    return juce::jmax (juce::jmax (channel (a.getAlpha(), b.getAlpha()), channel (a.getRed(), b.getRed())),
                       juce::jmax (channel (a.getGreen(), b.getGreen()), channel (a.getBlue(), b.getBlue())));
}

testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    // Checked first because getPixelAt returns transparent black outside the image, which would
    // pass for an expected transparent pixel.
    if (! image.getBounds().contains (x, y))
        return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") lies outside the image";

    const auto actual = image.getPixelAt (x, y);

    if (colourDistance (actual, expected) <= tolerance)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << toHex (actual)
                                       << ", expected " << toHex (expected) << " within " << tolerance;
}

juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p)
{
    // Rounds down rather than towards zero, so -0.5 becomes -1, outside the image, and not pixel
    // 0.
    return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
}

int countDifferences (const juce::Image& a, const juce::Image& b, int tolerance)
{
    jassert (a.getBounds() == b.getBounds());
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > tolerance)
                ++count;

    return count;
}

juce::Rectangle<int> boundsOf (const juce::Image& image, const std::function<bool (int, int, juce::Colour)>& test)
{
    juce::Rectangle<int> bounds;
    bool found = false;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (! test (x, y, image.getPixelAt (x, y)))
                continue;

            const juce::Rectangle<int> pixel { x, y, 1, 1 };
            // Hits at (5, 1) and then (3, 2) grow the result from a single pixel to x 3, y 1,
            // width 3, height 2.
            bounds = found ? bounds.getUnion (pixel) : pixel;
            found = true;
        }
    }

    return bounds;
}

//==============================================================================
void pumpMessages (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    const auto endTime = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

    for (;;)
    {
        // Tested before the deadline, so a timeout of 0 still checks once and a condition met by
        // the last messages still counts.
        if (condition())
            return true;

        if (juce::Time::getMillisecondCounterHiRes() >= endTime)
            return false;

        // Drains the queue without blocking. The deadline is checked here too, because handlers
        // that keep posting messages could otherwise hold the loop forever.
        while (juce::dispatchNextMessageOnSystemQueue (true))
            if (juce::Time::getMillisecondCounterHiRes() >= endTime)
                break;

        // Gives other threads, such as the one behind the timers, a chance to post new messages.
        juce::Thread::sleep (1);
    }
}

//==============================================================================
bool hasDisplay()
{
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

// The error handler goes in before the window is created, since that is when the framework starts
// its queries. The short pump lets the first window events arrive before a test sends gestures.
// The component is held by reference and must outlive this object.
ScopedDesktopWindow::ScopedDesktopWindow (juce::Component& c)
    : component (c)
{
    jassert (hasDisplay());
    ignoreXErrors();
    component.addToDesktop (0);
    component.setVisible (true);
    pumpMessages (20);
}

ScopedDesktopWindow::~ScopedDesktopWindow()
{
    component.removeFromDesktop();
}

//==============================================================================
Mouse::Mouse (juce::Component& r)
    : root (r)
{
    if (! root.isOnDesktop())
        root.setVisible (true);
}

// Event times advance without waiting and never go back. With the last event at 5000, a gap of
// 1000 and the clock at 5003, the result is 6000; once the clock has passed that point, the clock
// is used.
juce::int64 Mouse::nextEventTime (int gapMilliseconds)
{
    lastEventTime = juce::jmax (juce::Time::currentTimeMillis(), lastEventTime + gapMilliseconds);
    return lastEventTime;
}

// A child component would report the window of its parent, so the root itself must be on the
// desktop; null selects the direct route.
juce::ComponentPeer* Mouse::getPeer() const
{
    return root.isOnDesktop() ? root.getPeer() : nullptr;
}

// Callers check getPeer() first, as the peer is used here without a test. The point goes from root
// to screen to window coordinates.
void Mouse::sendToPeer (juce::Point<float> p, juce::ModifierKeys mods, juce::int64 time)
{
    auto* peer = getPeer();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                            peer->globalToLocal (root.localPointToGlobal (p)), mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

juce::Component* Mouse::componentAt (juce::Point<float> p)
{
    return root.getComponentAt (p);
}

// Both the current and the press position are converted to the target's coordinates. A move before
// the first press has a click count of 0, which is raised to 1.
juce::MouseEvent Mouse::makeEvent (juce::Component& target, juce::ModifierKeys mods, juce::Time time) const
{
    return { juce::Desktop::getInstance().getMainMouseSource(),
             target.getLocalPoint (&root, position), mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
             &target, &target, time,
             target.getLocalPoint (&root, pressPosition), pressTime,
             juce::jmax (1, clicks), dragged };
}

//==============================================================================
juce::Component* Mouse::press (juce::Point<float> p, juce::ModifierKeys mods)
{
    // Moving first delivers enter and move events before the press and sets the position and
    // modifiers that pressDirectly() reads.
    moveTo (p, mods);
    clicks = 1;
    pressDirectly (clicks);
    return pressed.getComponent();
}

void Mouse::pressDirectly (int numClicks)
{
    // In a double-click, a first press at 6000 is released at 6010 and the second press comes at
    // 6060, close enough for the framework to pair them.
    const auto time = nextEventTime (numClicks > 1 ? gapWithinDoubleClick : gapBetweenPresses);
    const auto mods = lastMods.withFlags (juce::ModifierKeys::leftButtonModifier);

    // Set before the event is built, because makeEvent() reads all three.
    pressPosition = position;
    pressTime = juce::Time (time);
    dragged = false;

    if (getPeer() != nullptr)
    {
        sendToPeer (position, mods, time);
        pressed = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        return;
    }

    pressed = componentAt (position);

    if (pressed != nullptr)
        pressed->mouseDown (makeEvent (*pressed, mods, pressTime));
}

void Mouse::dragTo (juce::Point<float> p, juce::ModifierKeys mods)
{
    position = p;
    lastMods = mods;
    // Once set, this stays set until the next press: from (10, 10), a drag to (13, 10) is still a
    // click, (14, 10) makes it a drag, and returning to the start does not undo that.
    dragged = dragged || position.getDistanceFrom (pressPosition) >= dragDistance;

    const auto time = nextEventTime (gapBetweenMoves);
    const auto heldMods = mods.withFlags (juce::ModifierKeys::leftButtonModifier);

    if (getPeer() != nullptr)
        sendToPeer (position, heldMods, time);
    else if (pressed != nullptr)
        pressed->mouseDrag (makeEvent (*pressed, heldMods, juce::Time (time)));
}

void Mouse::release (juce::ModifierKeys mods)
{
    lastMods = mods;
    releaseDirectly();
}

void Mouse::releaseDirectly()
{
    const auto time = nextEventTime (gapBetweenMoves);

    if (getPeer() != nullptr)
    {
        sendToPeer (position, lastMods.withoutMouseButtons(), time);
    }
    else if (auto* target = pressed.getComponent())
    {
        // As the framework does, the release still carries the button that went up.
        const auto e = makeEvent (*target, lastMods.withFlags (juce::ModifierKeys::leftButtonModifier), juce::Time (time));
        target->mouseUp (e);

        // The mouseUp handler may have deleted the component, in which case the safe pointer is
        // null by now.
        if (clicks >= 2 && pressed != nullptr)
            pressed->mouseDoubleClick (e);
    }

    pressed = nullptr;
}

juce::Component* Mouse::click (juce::Point<float> p, juce::ModifierKeys mods)
{
    auto* target = press (p, mods);
    release (mods);
    return target;
}

void Mouse::doubleClick (juce::Point<float> p, juce::ModifierKeys mods)
{
    click (p, mods);
    // Goes round press(), which would reset the count to 1; releaseDirectly() needs the 2 to send
    // mouseDoubleClick.
    clicks = 2;
    pressDirectly (clicks);
    releaseDirectly();
}

void Mouse::moveTo (juce::Point<float> p, juce::ModifierKeys mods)
{
    position = p;
    lastMods = mods;
    const auto time = nextEventTime (gapBetweenMoves);

    if (getPeer() != nullptr)
    {
        sendToPeer (position, mods.withoutMouseButtons(), time);
        return;
    }

    auto* target = componentAt (position);
    const auto now = juce::Time (time);

    if (target != hovered.getComponent())
    {
        // A component deleted since the last move reads as null here and gets no exit event.
        if (auto* old = hovered.getComponent())
            old->mouseExit (makeEvent (*old, mods, now));

        hovered = target;

        if (target != nullptr)
            target->mouseEnter (makeEvent (*target, mods, now));
    }

    // Read again from the safe pointer, since mouseEnter may have deleted the component.
    if (auto* current = hovered.getComponent())
        current->mouseMove (makeEvent (*current, mods, now));
}

void Mouse::wheel (juce::Point<float> p, float deltaY)
{
    // Brings the hover state and position up to date first, keeping the modifiers of the previous
    // gesture.
    moveTo (p, lastMods);

    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;

    const auto time = nextEventTime (gapBetweenMoves);

    if (auto* peer = getPeer())
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                peer->globalToLocal (root.localPointToGlobal (position)), time, details);
    else if (auto* target = componentAt (position))
        target->mouseWheelMove (makeEvent (*target, lastMods, juce::Time (time)), details);
}
}
