#include <X11/Xlib.h>

#include <juce_core/juce_core.h>

/*
    What a host does for a plug-in's windows on X11, done for the test process.

    A plug-in's framework installs no X error handler, so the first X error ends the
    process; on the suite's shared display other processes' windows come and go,
    and looking at one that has just gone is such an error. So errors are ignored,
    as the framework itself does in an application.

    Under a bare Xvfb no window manager has created the window-manager atoms, which
    the framework only looks up. So they are created before the framework opens its
    display, and this connection stays open so that the server does not reset and
    forget them.

    libX11 is opened at run time, as the framework does; without a display nothing
    happens.
*/
namespace
{
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    bool prepareDisplay()
    {
        static juce::DynamicLibrary x11;

        if (! x11.open ("libX11.so.6"))
            return false;

        auto* setErrorHandler = reinterpret_cast<decltype (&XSetErrorHandler)> (x11.getFunction ("XSetErrorHandler"));
        auto* openDisplay     = reinterpret_cast<decltype (&XOpenDisplay)>     (x11.getFunction ("XOpenDisplay"));
        auto* internAtom      = reinterpret_cast<decltype (&XInternAtom)>      (x11.getFunction ("XInternAtom"));
        auto* flush           = reinterpret_cast<decltype (&XFlush)>           (x11.getFunction ("XFlush"));

        if (setErrorHandler == nullptr || openDisplay == nullptr || internAtom == nullptr || flush == nullptr)
            return false;

        setErrorHandler (ignoreXError);

        auto* display = openDisplay (nullptr);

        if (display == nullptr)
            return false;

        // Other clients of a shared display may create atoms that make the framework set
        // properties named by these (a KDE window-type override needs _NET_WM_WINDOW_TYPE).
        for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                            "WM_STATE", "_NET_WM_STATE", "_NET_FRAME_EXTENTS",
                            "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL" })
            internAtom (display, name, False);

        flush (display);
        return true;
    }

    [[maybe_unused]] const bool displayPrepared = prepareDisplay();
}
