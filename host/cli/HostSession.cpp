/*
 * Holds one loaded module and up to two instances of its effect: the one the commands work on, and
 * a probe opened on first need. States and settings can be tried or worked out with the probe,
 * which keeps such experiments away from the real effect. A session must be opened before anything
 * else is called, and failures are printed here, so callers only choose an exit code.
 */
#include "HostSession.h"
#include "ParameterSetter.h"

#include <cmath>
#include <iostream>
#include <vector>

HostSession::HostSession() = default;

HostSession::~HostSession()
{
    // Both instances are closed before any member is destroyed, because the module must stay
    // loaded while an effect is open.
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

bool HostSession::openProbe()
{
    // Later calls reuse the open probe, with whatever parameter values earlier work left in it.
    if (probe.isOpen() || probe.open())
        return true;

    printError ("cannot open a second instance of the effect: " + probe.getLastError());
    return false;
}

bool HostSession::loadState (const juce::File& stateFile, bool mustBeTaken)
{
    const auto name = stateFile.getFullPathName();
    juce::MemoryBlock data;

    if (! stateFile.exists() || stateFile.isDirectory())
    {
        printError (stateFile.isDirectory() ? name + " is a directory, not a state file" : "no such state file: " + name);
        return false;
    }

    if (! stateFile.loadFileAsData (data))
    {
        printError ("cannot read state file " + name);
        return false;
    }

    // Tried on the probe first, so a refused state never reaches the real effect. Without
    // mustBeTaken, even an empty file is passed on.
    if (mustBeTaken && ! isTaken (data, name))
        return false;

    effect.setChunk (data.getData(), data.getSize());
    return true;
}

bool HostSession::isTaken (const juce::MemoryBlock& data, const juce::String& name)
{
    if (data.isEmpty())
    {
        printError ("the state file " + name + " is empty");
        return false;
    }

    if (! effect.hasFlag (effFlagsProgramChunks))
    {
        printError ("the effect keeps no state chunks, so it cannot take " + name);
        return false;
    }

    if (! openProbe())
        return false;

    // The probe instance gets odd values of ours; a state it takes replaces some of them.
    const auto numParameters = probe.getNumParameters();
    std::vector<float> before;

    for (int i = 0; i < numParameters; ++i)
    {
        // Spreads the values between about 0.12 and 0.87, so neighbours differ: parameters 0, 1
        // and 2 get about 0.123, 0.587 and 0.301.
        probe.setParameter (i, 0.1234567f + 0.75f * std::fmod (0.6180339f * (float) i, 1.0f));
        // Read back rather than remembered as sent, since a plug-in may round a value, and that
        // must not look like a change.
        before.push_back (probe.getParameter (i));
    }

    probe.setChunk (data.getData(), data.getSize());

    for (int i = 0; i < numParameters; ++i)
        if (probe.getParameter (i) != before[(size_t) i])
            return true;

    if (numParameters == 0)
        return true;    // nothing to tell by

    printError ("the effect did not take the state in " + name + " (not a state it saved?)");
    return false;
}

bool HostSession::applySettings (const juce::StringArray& settings)
{
    if (settings.isEmpty())
        return true;

    if (! openProbe())
        return false;

    const ParameterSetter setter (effect, probe);

    // Applied in the order given, stopping at the first refusal; settings already made stay in the
    // effect.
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
