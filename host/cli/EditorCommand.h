#pragma once

#include "CommandLine.h"
#include "EditorWindow.h"

//==============================================================================
/**
    editor MODULE [--screenshot PNG] [--after SECONDS] [--click X,Y ...] [--reopen [--click X,Y ...]] [--light-host]

    Opens the effect's editor in a window of ours (X11, or Win32 on Windows) and idles it at about
    30 Hz until the window is closed. Clicks are made one by one from half a
    second after opening, half a second apart; the screenshot is taken after
    SECONDS (and after the last click has had time to show), then the editor
    is closed. --after without --screenshot closes the editor at that time.

    Each --reopen closes the editor once its clicks are done and opens it again
    in a new window; the clicks after it go to the new one, and the screenshot
    is taken of the last. --light-host connects to the display as a small host
    does: no X error handler of ours (Xlib's own ends the process on an error)
    and no window-manager atoms made for the plug-in.
*/
class EditorCommand
{
public:
    static int run (const CommandLine& commandLine);

    static bool writePng (const EditorWindow::Image& image, const juce::File& file);

private:
    static bool takeScreenshot (const EditorWindow& window, const juce::String& path);
};
