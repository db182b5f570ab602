#pragma once

#include "VstEffect.h"

#include <juce_core/juce_core.h>

//==============================================================================
/**
    One module and one effect opened from it, for a single command. Errors are
    printed to stderr; each step returns whether it worked.
*/
class HostSession
{
public:
    HostSession();
    ~HostSession();

    bool open (const juce::String& modulePath);

    /** effSetChunk with the file's bytes (a bank chunk, as a DAW's project stores it).
        With mustBeTaken, a state the effect does not take is an error: a second
        instance tries it first, and must change some parameter.
    */
    bool loadState (const juce::File& stateFile, bool mustBeTaken = false);

    /** "Name=value" in the parameter's own units, or "Name=@0.25" for a normalised
        value (see ParameterSetter). Stops at the first setting it refuses.
    */
    bool applySettings (const juce::StringArray& settings);

    VstModule& getModule() noexcept     { return module; }
    VstEffect& getEffect() noexcept     { return effect; }

    static void printError (const juce::String& message);

private:
    bool openProbe();
    bool isTaken (const juce::MemoryBlock& data, const juce::String& name);

    VstModule module;
    VstEffect effect { module };
    VstEffect probe { module };     // a second instance, to try ranges and states on without touching effect
};
