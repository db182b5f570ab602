#include <X11/Xlib.h>

#include <juce_core/juce_core.h>

/*
    Under a bare Xvfb no window manager has created the window-manager atoms. A
    plug-in's framework only looks them up and, installing no X error handler, dies
    on the first window it puts on the desktop. So before the framework opens its
    display, this creates them, and keeps its own connection open so that the
    server does not reset and forget them. Without a display it does nothing.

    libX11 is opened at run time, as the framework itself does.
*/
namespace
{
    bool createWindowManagerAtoms()
    {
        static juce::DynamicLibrary x11;

        if (! x11.open ("libX11.so.6"))
            return false;

        auto* openDisplay = reinterpret_cast<decltype (&XOpenDisplay)> (x11.getFunction ("XOpenDisplay"));
        auto* internAtom  = reinterpret_cast<decltype (&XInternAtom)>  (x11.getFunction ("XInternAtom"));
        auto* flush       = reinterpret_cast<decltype (&XFlush)>       (x11.getFunction ("XFlush"));

        if (openDisplay == nullptr || internAtom == nullptr || flush == nullptr)
            return false;

        auto* display = openDisplay (nullptr);

        if (display == nullptr)
            return false;

        for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                            "WM_STATE", "_NET_WM_STATE", "_NET_FRAME_EXTENTS" })
            internAtom (display, name, False);

        flush (display);
        return true; // the connection stays open for the life of the process
    }

    [[maybe_unused]] const bool atomsCreated = createWindowManagerAtoms();
}
