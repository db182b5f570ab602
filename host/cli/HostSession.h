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

    /** effSetChunk with the file's bytes (a bank chunk, as a DAW's project stores it). */
    bool loadState (const juce::File& stateFile);

    /** "Name=value" in the parameter's own units through effString2Parameter, or
        "Name=@0.25" for a normalised value set directly. A plug-in that does not
        parse text gets the normalised value whose display shows the number.
    */
    bool applySettings (const juce::StringArray& settings);

    VstModule& getModule() noexcept     { return module; }
    VstEffect& getEffect() noexcept     { return effect; }

    static void printError (const juce::String& message);

private:
    bool setFromDisplay (int index, const juce::String& value);

    VstModule module;
    VstEffect effect { module };
};
