#include "HostSession.h"
#include "ParameterSetter.h"

#include <iostream>

HostSession::HostSession() = default;

HostSession::~HostSession()
{
    probe.close();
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
    if (settings.isEmpty())
        return true;

    if (! probe.isOpen() && ! probe.open())
    {
        printError ("cannot open a second instance of the effect to read its ranges: " + probe.getLastError());
        return false;
    }

    const ParameterSetter setter (effect, probe);

    for (const auto& setting : settings)
    {
        const auto refusal = setter.apply (setting);

        if (refusal.isNotEmpty())
        {
            printError (refusal);
            return false;
        }
    }

    return true;
}
