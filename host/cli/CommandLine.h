#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The program's arguments split into positional words and options.

    An option is "--name" (or "-n") followed by its value unless it is a flag; options
    given more than once (such as --set) keep every value in order.
*/
class CommandLine
{
public:
    /** flagNames lists the options that take no value. */
    CommandLine (const juce::StringArray& arguments, const juce::StringArray& flagNames);

    const juce::StringArray& getPositional() const noexcept     { return positional; }
    juce::String getPositional (int index) const                { return positional[index]; }
    int getNumPositional() const noexcept                       { return positional.size(); }

    bool hasOption (const juce::String& name) const;
    juce::String getOption (const juce::String& name, const juce::String& fallback = {}) const;
    juce::StringArray getOptions (const juce::String& name) const;

    /** Every option as given, in order: name and value (empty for a flag). */
    const juce::Array<std::pair<juce::String, juce::String>>& getAllOptions() const noexcept  { return options; }

    /** Set when an option that needs a value came last. */
    const juce::String& getError() const noexcept               { return error; }

private:
    juce::StringArray positional;
    juce::Array<std::pair<juce::String, juce::String>> options;
    juce::String error;
};
