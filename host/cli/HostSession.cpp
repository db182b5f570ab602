#include "HostSession.h"

#include <iostream>

HostSession::HostSession() = default;

HostSession::~HostSession()
{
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

bool HostSession::applySettings (const juce::StringArray& settings)
{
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

        if (value.startsWith ("@"))
        {
            effect.setParameter (index, juce::jlimit (0.0f, 1.0f, value.substring (1).getFloatValue()));
            continue;
        }

        if (! effect.setParameterFromText (index, value.toStdString()))
        {
            printError ("the effect did not take the text \"" + value + "\" for " + name
                        + " (give a normalised value as " + name + "=@0.5)");
            return false;
        }
    }

    return true;
}
