/*
 * Shows the effect's editor in a window, plays timed clicks into it and can save a picture of it.
 * The options are first sorted into rounds, one per opening of the editor; then the display is
 * connected, the effect opened, and each round runs its own open, event loop and close. A round
 * ends at its computed finish time or when the window stops dispatching events. Progress goes to
 * standard output line by line, so a calling script can follow it.
 */
#include "EditorCommand.h"
#include "HostSession.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>
#include <thread>

//==============================================================================
namespace
{
    constexpr double firstClickSeconds = 0.5;
    constexpr double clickIntervalSeconds = 0.5;
    constexpr auto idleInterval = std::chrono::milliseconds (33);

    // Whole numbers only, each present and short enough not to overflow: "," and "500," are errors.
    bool parseCoordinate (const juce::String& text, int& value)
    {
        const auto digits = text.trim();

        if (digits.isEmpty() || digits.length() > 6 || ! digits.containsOnly ("0123456789"))
            return false;

        value = digits.getIntValue();
        return true;
    }

    bool parsePoint (const juce::String& text, juce::Point<int>& point)
    {
        // Refuses "1,2,3", where the first and last comma differ. Text with no comma passes here,
        // as both searches give -1, and is caught by the next condition.
        if (text.indexOfChar (',') != text.lastIndexOfChar (','))
            return false;

        int x = 0, y = 0;

        if (! text.containsChar (',')
             || ! parseCoordinate (text.upToFirstOccurrenceOf (",", false, false), x)
             || ! parseCoordinate (text.fromFirstOccurrenceOf (",", false, false), y))
            return false;

        point = { x, y };
        return true;
    }
}

//==============================================================================
bool EditorCommand::takeScreenshot (const EditorWindow& window, const juce::String& path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    const auto image = window.capture();

    if (! writePng (image, file))
    {
        HostSession::printError ("cannot write the screenshot " + file.getFullPathName());
        return false;
    }

    std::cout << "screenshot " << image.width << " " << image.height << " " << file.getFullPathName() << std::endl;
    return true;
}

bool EditorCommand::writePng (const EditorWindow::Image& image, const juce::File& file)
{
    if (image.width <= 0 || image.height <= 0)
        return false;

    // Created without clearing, since the loops below write every pixel.
    juce::Image picture (juce::Image::ARGB, image.width, image.height, false);

    {
        // The inner scope ends the pixel access before the picture is encoded.
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                pixels.setPixelColour (x, y, juce::Colour (image.argb[(size_t) y * (size_t) image.width + (size_t) x]));
    }

    // FileOutputStream appends to an existing file, so without this the new picture would land
    // behind the old one's bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (picture, stream);
}

int EditorCommand::run (const CommandLine& commandLine)
{
    const auto screenshotPath = commandLine.getOption ("screenshot");
    // Kept apart from the value: the default of 2 seconds matters only for a screenshot, while a
    // given --after also sets when the editor closes.
    const auto hasAfter = commandLine.hasOption ("after");
    const auto after = commandLine.getOption ("after", "2").getDoubleValue();

    // One list of clicks per opening of the editor.
    juce::Array<juce::Array<juce::Point<int>>> rounds;
    rounds.add ({});

    // Order matters here: "--click 1,1 --reopen --click 2,2" gives two rounds of one click each,
    // because a click joins the newest round.
    for (const auto& [name, value] : commandLine.getAllOptions())
    {
        if (name == "reopen")
        {
            rounds.add ({});
        }
        else if (name == "click")
        {
            juce::Point<int> point;

            if (! parsePoint (value, point))
            {
                HostSession::printError ("a click must read X,Y: " + value);
                return 2;
            }

            rounds.getReference (rounds.size() - 1).add (point);
        }
    }

    // The display comes first: the plug-in's own X connection must find threads
    // initialised and the window-manager atoms in place.
    EditorWindow window;
    std::string error;
    const auto preparation = commandLine.hasOption ("light-host") ? EditorWindow::Preparation::lightHost
                                                                  : EditorWindow::Preparation::full;

    if (! window.connect ({}, error, preparation))
    {
        HostSession::printError (error);
        return 1;
    }

    // Declared after the window, so it is destroyed first and the effect is closed while the
    // window object still exists.
    HostSession session;

    if (! session.open (commandLine.getPositional (1)))
        return 1;

    auto& effect = session.getEffect();

    // Set before the first open, so that a resize made during opening is reported too.
    window.onResized = [] (int width, int height)
    {
        std::cout << "resize " << width << " " << height << std::endl;
    };

    int result = 0;

    for (int round = 0; round < rounds.size(); ++round)
    {
        const auto& clicks = rounds.getReference (round);
        const auto isLast = round == rounds.size() - 1;

        if (! window.open (effect, effect.getEffectName(), error))
        {
            HostSession::printError (error);
            return 1;
        }

        std::cout << "editor " << window.getWidth() << " " << window.getHeight() << std::endl;

        // Settings reach the first open editor as a host's automation does.
        if (round == 0)
        {
            const auto settings = commandLine.getOptions ("set");

            if (! session.applySettings (settings))
            {
                window.close();
                return 2;
            }

            if (! settings.isEmpty())
                std::cout << "settings " << settings.joinIntoString (" ") << std::endl;
        }

        // Three clicks fall at 0.5, 1.0 and 1.5 s, so lastClick is 1.5 and clicksShown 2.0; with
        // no clicks they are 0 and 0.5.
        const auto lastClick = clicks.isEmpty() ? 0.0 : firstClickSeconds + clickIntervalSeconds * (clicks.size() - 1);
        const auto clicksShown = lastClick + clickIntervalSeconds;
        // An earlier round ends once its clicks have shown, or later if --after says so. The last
        // one waits for the screenshot time, or for --after alone; with neither, -1 means it runs
        // until the window is closed. With three clicks, a screenshot and --after 1, it ends at
        // 2.0 s.
        const auto finish = ! isLast ? (hasAfter ? juce::jmax (after, clicksShown) : clicksShown)
                                     : (screenshotPath.isNotEmpty() ? juce::jmax (after, clicksShown)
                                                                    : (hasAfter ? juce::jmax (after, lastClick) : -1.0));
        const auto start = std::chrono::steady_clock::now();
        int nextClick = 0;

        while (window.dispatchEvents())
        {
            const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

            // At most one click per pass, so when a slow plug-in delays the loop, overdue clicks
            // still go out singly with event handling in between.
            if (nextClick < clicks.size() && elapsed >= firstClickSeconds + clickIntervalSeconds * nextClick)
            {
                const auto point = clicks[nextClick++];
                window.click (point.x, point.y);
                std::cout << "click " << point.x << " " << point.y << std::endl;
            }

            // The click count is tested as well as the time, so a delayed loop cannot finish with
            // clicks still to make.
            if (finish >= 0.0 && elapsed >= finish && nextClick >= clicks.size())
            {
                // A failed screenshot only sets the exit code, so the editor is still closed in
                // the normal way. If the window is closed before the finish time, no screenshot is
                // taken.
                if (isLast && screenshotPath.isNotEmpty() && ! takeScreenshot (window, screenshotPath))
                    result = 1;

                break;
            }

            std::this_thread::sleep_for (idleInterval);
        }

        window.close();
        std::cout << "closed" << std::endl;
    }

    return result;
}
