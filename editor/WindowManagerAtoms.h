#pragma once

//==============================================================================
/**
    On X11 the framework looks up the window manager's atoms only if they already
    exist, once, when it opens the display, and then sets and reads window
    properties with them. A server without a window manager has none of them, so
    those requests name atom 0 and fail, and a host that leaves X errors to Xlib
    is ended by Xlib's default handler. Creating the atoms before a window goes
    onto the desktop keeps every request valid. Elsewhere this does nothing.
*/
struct WindowManagerAtoms
{
    /** Creates the atoms that are missing and has the framework look them up again. */
    static void createMissing();
};
