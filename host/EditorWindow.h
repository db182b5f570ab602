#pragma once

#include "VstEffect.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

//==============================================================================
/**
    The host's own top-level window that a plug-in's editor lives in: X11
    (EditorWindowX11.cpp), or Win32 in the Windows build (EditorWindowWin32.cpp).

    connect() must run before the plug-in's module is loaded: it calls
    XInitThreads and, unless asked to connect as a light host does, installs an
    X error handler that reports instead of exiting and creates the
    window-manager atoms that a plug-in expects on a display that has no window
    manager (a bare Xvfb).
*/
class EditorWindow
{
public:
    struct Image
    {
        int width = 0, height = 0;
        std::vector<uint32_t> argb;   // row by row, 0xAARRGGBB
    };

    EditorWindow() = default;
    ~EditorWindow();

    EditorWindow (const EditorWindow&) = delete;
    EditorWindow& operator= (const EditorWindow&) = delete;

    /** What connect() prepares for the plug-ins besides the display itself. */
    enum class Preparation
    {
        full,       // an X error handler that reports instead of exiting, and the window-manager atoms
        lightHost   // neither: Xlib's own handler ends the process on an X error, as in many small hosts
    };

    /** Opens the display ($DISPLAY when displayName is empty). */
    bool connect (const std::string& displayName, std::string& error, Preparation = Preparation::full);

    /** Asks the effect for its size, creates and maps a window of that size and
        opens the editor in it. The effect's size requests then resize this window.
    */
    bool open (VstEffect& effect, const std::string& title, std::string& error);

    /** Idles the editor and handles pending X events; false once the window was closed. */
    bool dispatchEvents();

    /** Closes the editor, then destroys the window. */
    void close();

    bool isOpen() const noexcept                        { return window != 0; }
    uintptr_t getWindowId() const noexcept              { return (uintptr_t) window; }
    int getWidth() const noexcept                       { return width; }
    int getHeight() const noexcept                      { return height; }

    bool resize (int newWidth, int newHeight);

    /** Presses and releases the left button at a point of the window (XTest). */
    bool click (int x, int y);

    /** Presses and releases a key, named as X names its key symbols ("Return", "space", "a"),
        wherever the display sends keys now (XTest); false for a name it does not know.
    */
    bool pressKey (const std::string& keyName);

    /** The window's contents as it shows them now, the editor included. */
    Image capture() const;

    /** Called after the window was resized at the plug-in's request. */
    std::function<void (int width, int height)> onResized;

    /** The number of X errors the handler has seen (from the host or the plug-in). */
    static int getNumXErrors() noexcept;

private:
    //==============================================================================
    // Each platform's own part.
    bool checkConnected (std::string& error) const;
    bool createNativeWindow (const std::string& title, std::string& error);
    void dispatchNativeEvents();
    void destroyNativeWindow();

    struct _XDisplay* display = nullptr;
    uintptr_t window = 0;               // an X11 Window or a Win32 HWND
    unsigned long deleteWindowAtom = 0;
    VstEffect* effect = nullptr;
    int width = 0, height = 0;
    bool closed = false;
};
