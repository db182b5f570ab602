/*
 * Opens a connection to the X server, creates the editor's parent window on it, watches for its
 * closing, injects input through XTest and converts a snapshot of the window to ARGB. The display
 * from connect() is used by all the window calls and is closed in the destructor, after the
 * window. Xlib queues requests, so the steps that others depend on end with XSync, which returns
 * once the server has handled them. Errors arrive apart from the calls that caused them, in a
 * handler that counts them for the whole process.
 */
#include "EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstdio>

//==============================================================================
namespace
{
    // Xlib has one error handler per process, not per display, so errors on a plug-in's own
    // connection are counted here too, from whichever thread they come.
    std::atomic<int> numXErrors { 0 };

    // Returning lets the program go on, where Xlib's default handler would exit. A handler must
    // not send requests to the display; XGetErrorText sends none.
    int reportXError (Display* display, XErrorEvent* event)
    {
        ++numXErrors;
        char text[256] = {};
        XGetErrorText (display, event->error_code, text, (int) sizeof (text) - 1);
        std::fprintf (stderr, "X error: %s (request %d)\n", text, (int) event->request_code);
        return 0;
    }

    // For 0xff00 this gives 8. A mask of 0 gives 0 and ends the loop, which would otherwise find
    // no bit to stop at.
    int lowestSetBit (unsigned long mask)
    {
        int shift = 0;

        while (mask != 0 && (mask & 1ul) == 0)
        {
            mask >>= 1;
            ++shift;
        }

        return shift;
    }

    // Scales a channel of any width to 0..255, rounding to nearest. With the 5-bit mask 0xf800 the
    // shift is 11 and the maximum 31, so a channel value of 16 becomes (4080 + 15) / 31 = 132. An
    // 8-bit channel comes out unchanged, and the test for 0 avoids dividing by zero.
    uint32_t channelTo8Bits (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 0;

        const auto shifted = (pixel & mask) >> lowestSetBit (mask);
        const auto maximum = mask >> lowestSetBit (mask);
        return (uint32_t) ((shifted * 255ul + maximum / 2) / maximum);
    }

    // The plug-in asks for a fixed size; tell a window manager so.
    void setFixedSize (Display* display, Window window, int width, int height)
    {
        if (auto* hints = XAllocSizeHints())
        {
            // Equal minimum and maximum sizes are how X11 expresses a window that cannot be
            // resized.
            hints->flags = PMinSize | PMaxSize;
            hints->min_width = hints->max_width = width;
            hints->min_height = hints->max_height = height;
            XSetWMNormalHints (display, window, hints);
            XFree (hints);
        }
    }
}

//==============================================================================
EditorWindow::~EditorWindow()
{
    // The window is destroyed through the display, so it has to go before the connection does.
    close();

    if (display != nullptr)
        XCloseDisplay (display);
}

int EditorWindow::getNumXErrors() noexcept
{
    return numXErrors.load();
}

bool EditorWindow::connect (const std::string& displayName, std::string& error, Preparation preparation)
{
    // A repeated call keeps the first connection; its display name and preparation have no effect.
    if (display != nullptr)
        return true;

    XInitThreads();

    if (preparation == Preparation::full)
        XSetErrorHandler (reportXError);

    display = XOpenDisplay (displayName.empty() ? nullptr : displayName.c_str());

    if (display == nullptr)
    {
        error = "cannot open the X display";
        return false;
    }

    // Without a window manager nobody has made these yet, and a plug-in that
    // looks them up with only_if_exists gets None and fails its requests.
    if (preparation == Preparation::full)
        for (const auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                                  "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL" })
            XInternAtom (display, name, False);

    // This atom is created for a light host as well, since the host's own window needs it to learn
    // of a close request.
    deleteWindowAtom = XInternAtom (display, "WM_DELETE_WINDOW", False);
    XSync (display, False);
    return true;
}

bool EditorWindow::checkConnected (std::string& error) const
{
    if (display != nullptr)
        return true;

    error = "not connected to a display";
    return false;
}

bool EditorWindow::createNativeWindow (const std::string& title, std::string&)
{
    const auto screen = DefaultScreen (display);
    window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0,
                                  (unsigned int) width, (unsigned int) height, 0,
                                  BlackPixel (display, screen), BlackPixel (display, screen));

    XStoreName (display, window, title.c_str());
    // StructureNotifyMask brings the DestroyNotify that dispatchNativeEvents() looks for. Client
    // messages arrive without being selected.
    XSelectInput (display, window, StructureNotifyMask);

    // Announcing WM_DELETE_WINDOW makes a window manager send a message when the user closes the
    // window, instead of cutting the host's connection.
    auto protocol = (Atom) deleteWindowAtom;
    XSetWMProtocols (display, window, &protocol, 1);

    setFixedSize (display, window, width, height);

    XMapRaised (display, window);
    // The window must exist on the server before its ID is handed on: a plug-in with a connection
    // of its own could otherwise name a window the server does not know yet.
    XSync (display, False);
    return true;
}

void EditorWindow::dispatchNativeEvents()
{
    // XNextEvent waits when the queue is empty, so it is called only while XPending reports
    // events.
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);

        // The first data item of the message names the protocol, so other client messages do not
        // count as closing.
        if (event.type == ClientMessage && event.xclient.window == window
             && (unsigned long) event.xclient.data.l[0] == deleteWindowAtom)
            closed = true;

        if (event.type == DestroyNotify && event.xdestroywindow.window == window)
            closed = true;
    }
}

void EditorWindow::destroyNativeWindow()
{
    if (window != 0 && display != nullptr)
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }
}

bool EditorWindow::resize (int newWidth, int newHeight)
{
    if (window == 0 || newWidth <= 0 || newHeight <= 0)
        return false;

    // The hints change before the size; a window manager could otherwise hold the window to the
    // old fixed size.
    setFixedSize (display, window, newWidth, newHeight);

    XResizeWindow (display, window, (unsigned int) newWidth, (unsigned int) newHeight);
    XSync (display, False);
    width = newWidth;
    height = newHeight;
    return true;
}

bool EditorWindow::click (int x, int y)
{
    if (window == 0)
        return false;

    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTest takes positions relative to the root window, so the point is translated first. In the
    // calls below -1 means the current screen, 1 the left button, and CurrentTime, which is 0, a
    // delay of no milliseconds.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);

    XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
    return true;
}

bool EditorWindow::pressKey (const std::string& keyName)
{
    if (window == 0)
        return false;

    const auto symbol = XStringToKeysym (keyName.c_str());
    // A valid symbol can still have no key on the current keyboard; XKeysymToKeycode then gives 0,
    // the same as for an unknown name. No modifier is pressed along with the key.
    const auto code = symbol != NoSymbol ? XKeysymToKeycode (display, symbol) : 0;

    if (code == 0)
        return false;

    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    XSync (display, False);
    return true;
}

EditorWindow::Image EditorWindow::capture() const
{
    Image result;

    if (window == 0)
        return result;

    // Requests still queued on this connection are carried out before the picture is taken.
    XSync (display, False);
    auto* image = XGetImage (display, window, 0, 0, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return result;

    result.width = width;
    result.height = height;
    result.argb.resize ((size_t) width * (size_t) height);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            // The image's own masks say where each channel lies, so other visuals than 8 bits a
            // channel work too. The index is computed in size_t to keep the product from
            // overflowing int. Alpha is set to opaque.
            result.argb[(size_t) y * (size_t) width + (size_t) x] = 0xff000000u
                                                                   | (channelTo8Bits (pixel, image->red_mask) << 16)
                                                                   | (channelTo8Bits (pixel, image->green_mask) << 8)
                                                                   | channelTo8Bits (pixel, image->blue_mask);
        }
    }

    // This frees the pixel data together with the image structure.
    XDestroyImage (image);
    return result;
}
