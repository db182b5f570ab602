/*
 * Opens a module and its effect, then puts the effect into the wanted state from a chunk file or
 * from text settings. Opening must succeed before the other steps, since they act on the opened
 * effect. Each step stops at its first error, prints it and returns false, so a caller only has to
 * pass the failure on.
 */
#include "HostSession.h"

#include <iostream>

HostSession::HostSession() = default;

HostSession::~HostSession()
{
    // Closes the effect explicitly while the module is still a live member; module is declared
    // before effect and so is destroyed after it.
    effect.close();
}

void HostSession::printError (const juce::String& message)
{
    std::cerr << "quenwirth-host: " << message << std::endl;
}

bool HostSession::open (const juce::String& modulePath)
{
    if (modulePath.isEmpty())
    {
        printError ("no module given");
        return false;
    }

    if (! module.load (modulePath.toStdString()))
    {
        printError (module.getLastError());
        return false;
    }

    if (! effect.open())
    {
        printError (modulePath + ": " + effect.getLastError());
        return false;
    }

    return true;
}

bool HostSession::loadState (const juce::File& stateFile)
{
    juce::MemoryBlock data;

    if (! stateFile.existsAsFile() || ! stateFile.loadFileAsData (data))
    {
        printError ("cannot read state file " + stateFile.getFullPathName());
        return false;
    }

    effect.setChunk (data.getData(), data.getSize());
    return true;
}

bool HostSession::setFromDisplay (int index, const juce::String& value)
{
    // For a plug-in without effString2Parameter: find the normalised value whose
    // display text reads the number, assuming the display rises or falls steadily.
    if (! value.containsOnly ("0123456789.-+eE") || value.isEmpty())
        return false;

    const auto target = value.getDoubleValue();
    // Reading a display text means moving the real parameter, so the search below changes the
    // effect as it goes.
    const auto displayAt = [this, index] (float normalised)
    {
        effect.setParameter (index, normalised);
        return juce::String (effect.getParameterDisplay (index)).trim();
    };

    const auto original = effect.getParameter (index);
    const auto low = displayAt (0.0f), high = displayAt (1.0f);

    // Without digits at both ends, as with "Off", there is nothing to compare; the parameter goes
    // back to its former value.
    if (! low.containsAnyOf ("0123456789") || ! high.containsAnyOf ("0123456789"))
    {
        effect.setParameter (index, original);
        return false;
    }

    const auto rising = high.getDoubleValue() >= low.getDoubleValue();
    float lower = 0.0f, upper = 1.0f;

    for (int step = 0; step < 32; ++step)
    {
        const auto middle = 0.5f * (lower + upper);
        const auto shown = displayAt (middle).getDoubleValue();

        // Halves the range towards the target. For 25 on a display from 0 to 100, 0.5 shows 50 and
        // becomes the upper end; on a display from 100 to 0 it becomes the lower end.
        if ((shown < target) == rising)
            lower = middle;
        else
            upper = middle;
    }

    // Needed because the last probe left the parameter at a tested value. A target beyond the
    // display's range ends up next to the nearer end.
    effect.setParameter (index, 0.5f * (lower + upper));
    return true;
}

bool HostSession::applySettings (const juce::StringArray& settings)
{
    // Settings take effect in order, and those before a failing one stay applied.
    for (const auto& setting : settings)
    {
        const auto name = setting.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = setting.fromFirstOccurrenceOf ("=", false, false).trim();

        if (name.isEmpty() || ! setting.contains ("="))
        {
            printError ("a setting must read Name=value: " + setting);
            return false;
        }

        const auto index = effect.findParameter (name.toStdString());

        if (index < 0)
        {
            printError ("the effect has no parameter " + name);
            return false;
        }

        // "@1.5" is limited to 1.0. This form skips the text parser and the display search.
        if (value.startsWith ("@"))
        {
            effect.setParameter (index, juce::jlimit (0.0f, 1.0f, value.substring (1).getFloatValue()));
            continue;
        }

        if (! effect.setParameterFromText (index, value.toStdString()) && ! setFromDisplay (index, value))
        {
            printError ("the effect did not take the text \"" + value + "\" for " + name
                        + " (give a normalised value as " + name + "=@0.5)");
            return false;
        }
    }

    return true;
}
