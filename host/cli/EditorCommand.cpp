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
bool EditorCommand::writePng (const EditorWindow::Image& image, const juce::File& file)
{
    if (image.width <= 0 || image.height <= 0)
        return false;

    juce::Image picture (juce::Image::ARGB, image.width, image.height, false);

    {
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                pixels.setPixelColour (x, y, juce::Colour (image.argb[(size_t) y * (size_t) image.width + (size_t) x]));
    }

    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (picture, stream);
}

int EditorCommand::run (const CommandLine& commandLine)
{
    const auto screenshotPath = commandLine.getOption ("screenshot");
    const auto hasAfter = commandLine.hasOption ("after");
    const auto after = commandLine.getOption ("after", "2").getDoubleValue();

    juce::Array<juce::Point<int>> clicks;

    for (const auto& text : commandLine.getOptions ("click"))
    {
        juce::Point<int> point;

        if (! parsePoint (text, point))
        {
            HostSession::printError ("a click must read X,Y: " + text);
            return 2;
        }

        clicks.add (point);
    }

    // The display comes first: the plug-in's own X connection must find threads
    // initialised and the window-manager atoms in place.
    EditorWindow window;
    std::string error;

    if (! window.connect ({}, error))
    {
        HostSession::printError (error);
        return 1;
    }

    HostSession session;

    if (! session.open (commandLine.getPositional (1)))
        return 1;

    auto& effect = session.getEffect();

    window.onResized = [] (int width, int height)
    {
        std::cout << "resize " << width << " " << height << std::endl;
    };

    if (! window.open (effect, effect.getEffectName(), error))
    {
        HostSession::printError (error);
        return 1;
    }

    std::cout << "editor " << window.getWidth() << " " << window.getHeight() << std::endl;

    // Settings reach the open editor as a host's automation does.
    const auto settings = commandLine.getOptions ("set");

    if (! session.applySettings (settings))
    {
        window.close();
        return 2;
    }

    if (! settings.isEmpty())
        std::cout << "settings " << settings.joinIntoString (" ") << std::endl;

    const auto lastClick = clicks.isEmpty() ? 0.0 : firstClickSeconds + clickIntervalSeconds * (clicks.size() - 1);
    const auto finish = screenshotPath.isNotEmpty() ? juce::jmax (after, lastClick + clickIntervalSeconds)
                                                    : (hasAfter ? juce::jmax (after, lastClick) : -1.0);
    const auto start = std::chrono::steady_clock::now();
    int nextClick = 0;
    int result = 0;

    while (window.dispatchEvents())
    {
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        if (nextClick < clicks.size() && elapsed >= firstClickSeconds + clickIntervalSeconds * nextClick)
        {
            const auto point = clicks[nextClick++];
            window.click (point.x, point.y);
            std::cout << "click " << point.x << " " << point.y << std::endl;
        }

        if (finish >= 0.0 && elapsed >= finish && nextClick >= clicks.size())
        {
            if (screenshotPath.isNotEmpty())
            {
                const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (screenshotPath);
                const auto image = window.capture();

                if (writePng (image, file))
                {
                    std::cout << "screenshot " << image.width << " " << image.height << " " << file.getFullPathName() << std::endl;
                }
                else
                {
                    HostSession::printError ("cannot write the screenshot " + file.getFullPathName());
                    result = 1;
                }
            }

            break;
        }

        std::this_thread::sleep_for (idleInterval);
    }

    window.close();
    std::cout << "closed" << std::endl;
    return result;
}
