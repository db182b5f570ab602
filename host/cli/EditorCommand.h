#pragma once

#include "CommandLine.h"
#include "EditorWindow.h"

//==============================================================================
/**
    editor MODULE [--screenshot PNG] [--after SECONDS] [--click X,Y ...]

    Opens the effect's editor in a window of ours (X11, or Win32 on Windows) and idles it at about
    30 Hz until the window is closed. Clicks are made one by one from half a
    second after opening, half a second apart; the screenshot is taken after
    SECONDS (and after the last click has had time to show), then the editor
    is closed. --after without --screenshot closes the editor at that time.
*/
class EditorCommand
{
public:
    static int run (const CommandLine& commandLine);

    static bool writePng (const EditorWindow::Image& image, const juce::File& file);
};
