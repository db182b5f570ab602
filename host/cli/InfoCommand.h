#pragma once

#include "CommandLine.h"
#include "VstEffect.h"

//==============================================================================
/**
    info MODULE [--state FILE]: prints as JSON everything a host reads from the effect.
*/
class InfoCommand
{
public:
    static int run (const CommandLine& commandLine);

    /** The parameters as a host lists them; with withValues also the current value and text. */
    static juce::var describeParameters (const VstEffect& effect, const juce::Array<float>& defaults, bool withValues);

    /** A number for JSON, or null when it is not finite. */
    static juce::var number (double value);

    /** Text the plug-in wrote, as UTF-8. */
    static juce::String text (const std::string& pluginText);
};
