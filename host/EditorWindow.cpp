/*
 * Runs the life of the editor window in one order for both platforms. The native window exists
 * before the effect opens its editor in it, and the editor is closed before that window goes.
 * dispatchEvents() is called repeatedly in between, and when it returns false the cleanup is still
 * left to close().
 */
#include "EditorWindow.h"

// What the X11 and Win32 windows share; each platform's own calls are in
// EditorWindowX11.cpp and EditorWindowWin32.cpp.

bool EditorWindow::open (VstEffect& effectToShow, const std::string& title, std::string& error)
{
    if (! checkConnected (error))
        return false;

    close();

    const auto size = effectToShow.getEditorRect();

    if (! size.has_value())
    {
        error = "the effect gives no editor rectangle";
        return false;
    }

    width = size->width;
    height = size->height;
    closed = false;

    if (! createNativeWindow (title, error))
        return false;

    effect = &effectToShow;
    // Set before openEditor() so that a size request made while the editor opens already resizes
    // the window.
    effect->onSizeWindow = [this] (int newWidth, int newHeight)
    {
        if (! resize (newWidth, newHeight))
            return false;

        if (onResized != nullptr)
            onResized (newWidth, newHeight);

        return true;
    };

    if (! effect->openEditor (window))
    {
        error = "the effect has no editor";
        close();
        return false;
    }

    return true;
}

bool EditorWindow::dispatchEvents()
{
    if (window == 0 || closed)
        return false;

    effect->idleEditor();
    dispatchNativeEvents();
    return ! closed;
}

void EditorWindow::close()
{
    if (effect != nullptr)
    {
        effect->closeEditor();
        effect->onSizeWindow = nullptr;
        effect = nullptr;
    }

    destroyNativeWindow();
    window = 0;
}
