/*
 * Sorts the words into positional arguments and name/value options, in one pass and in their given
 * order. Lookups then search the option list from the front.
 */
#include "CommandLine.h"

CommandLine::CommandLine (const juce::StringArray& arguments, const juce::StringArray& flagNames)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& word = arguments[i];

        const auto isLongOption = word.startsWith ("--") && word.length() > 2;
        // A letter is required, so "-5" stays positional, as do "-" and "--".
        const auto isShortOption = word.length() == 2 && word[0] == '-' && juce::CharacterFunctions::isLetter (word[1]);

        if (! isLongOption && ! isShortOption)
        {
            positional.add (word);
            continue;
        }

        const auto name = word.substring (isLongOption ? 2 : 1);

        if (flagNames.contains (name))
        {
            options.add ({ name, {} });
            continue;
        }

        if (i + 1 >= arguments.size())
        {
            // Parsing stops here; what was collected before stays.
            error = "option " + word + " needs a value";
            return;
        }

        // The next word is taken whatever it looks like: "--set --preset" stores "--preset" as the
        // value of set.
        options.add ({ name, arguments[++i] });
    }
}

bool CommandLine::hasOption (const juce::String& name) const
{
    for (const auto& option : options)
        if (option.first == name)
            return true;

    return false;
}

// The first occurrence wins; getOptions() returns them all. A flag yields its empty value, not the
// fallback.
juce::String CommandLine::getOption (const juce::String& name, const juce::String& fallback) const
{
    for (const auto& option : options)
        if (option.first == name)
            return option.second;

    return fallback;
}

juce::StringArray CommandLine::getOptions (const juce::String& name) const
{
    juce::StringArray values;

    for (const auto& option : options)
        if (option.first == name)
            values.add (option.second);

    return values;
}
