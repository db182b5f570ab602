/*
 * Takes a Name=value text apart, reads the parameter's range from the probe and sets the effect in
 * one of three ways: a normalised value directly, a switch word as 0 or 1, or a number that the
 * effect parses itself or that is searched for through its display. An empty string means success,
 * and other text is the reason for a refusal. The probe's own value of the parameter is
 * overwritten on the way, so nothing may rely on it.
 */
#include "ParameterSetter.h"

#include <cmath>
#include <cstdio>

//==============================================================================
namespace
{
    // A plain decimal: [+-] digits [. digits] [e [+-] digits], with digits on at least one side of the point.
    bool isPlainNumber (const juce::String& text)
    {
        // Each digits() call moves the shared p past a run of digits, so the text is checked
        // strictly from left to right.
        auto p = text.getCharPointer();
        const auto digits = [&p]
        {
            int count = 0;

            for (; juce::CharacterFunctions::isDigit (*p); ++p)
                ++count;

            return count;
        };

        if (*p == '+' || *p == '-')
            ++p;

        auto mantissa = digits();

        if (*p == '.')
        {
            ++p;
            mantissa += digits();
        }

        // Digits on both sides of the point count: "5." and ".5" pass, "." and an empty text do
        // not.
        if (mantissa == 0)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            ++p;

            if (*p == '+' || *p == '-')
                ++p;

            if (digits() == 0)
                return false;
        }

        // Anything left over, such as the unit in "3 dB", makes this no plain number.
        return p.isEmpty();
    }

    juce::String formatNumber (double value)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.6g", value);
        return text;
    }

    // "-12.50 dB" has 2 decimals, "100 Hz" has none.
    int countDecimals (const juce::String& text)
    {
        const auto point = text.indexOfChar ('.');
        return point < 0 ? 0 : text.substring (point + 1).initialSectionContainingOnly ("0123456789").length();
    }

    // Any text without digits counts, so "Off" is a word and so is "-inf dB".
    bool isWord (const juce::String& text)
    {
        return text.isNotEmpty() && ! text.containsAnyOf ("0123456789");
    }

    const juce::String normalisedForm = "or a normalised value from @0 to @1";
}

//==============================================================================
ParameterSetter::ParameterSetter (const VstEffect& effectToSet, const VstEffect& probeInstance)
    : effect (effectToSet), probe (probeInstance)
{
}

std::optional<double> ParameterSetter::parseNumber (const juce::String& text)
{
    // The strict check comes first because getDoubleValue would read 3 from "3 dB".
    if (! isPlainNumber (text))
        return {};

    const auto value = text.getDoubleValue();
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

double ParameterSetter::Range::tolerance() const
{
    // What the display's rounding hides, and float's precision relative to the range.
    const auto decimals = juce::jmax (countDecimals (lowText), countDecimals (highText));
    // low and high must hold values here. From "0.0 ms" to "100.0 ms" this gives 0.05 + 0.001 =
    // 0.051, so 100.05 is still in range and 100.1 is not.
    return 0.5 * std::pow (10.0, -decimals) + 1.0e-5 * juce::jmax (std::abs (*low), std::abs (*high));
}

//==============================================================================
juce::String ParameterSetter::apply (const juce::String& setting) const
{
    const auto name = setting.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = setting.fromFirstOccurrenceOf ("=", false, false).trim();

    // Without an = the whole text becomes the name, so the sign is tested for separately.
    if (name.isEmpty() || ! setting.contains ("="))
        return "a setting must read Name=value: " + setting;

    const auto index = effect.findParameter (name.toStdString());

    if (index < 0)
        return "--set " + setting + ": the effect has no parameter \"" + name + "\"; its parameters are " + listNames();

    const auto range = probeRange (index);
    const auto refusal = "--set " + setting + ": " + describe (name, range);

    if (value.startsWithChar ('@'))
    {
        const auto normalised = parseNumber (value.substring (1));

        if (! normalised.has_value() || *normalised < 0.0 || *normalised > 1.0)
            return refusal;

        effect.setParameter (index, (float) *normalised);
        return {};
    }

    // Switches come before numbers, since 0 and 1 are switch words too. A display from "-inf dB"
    // to "0.0 dB" is neither numeric nor a switch, so its numbers go on without a range check.
    if (! range.isNumeric() && isWord (range.lowText) && isWord (range.highText))
        return setSwitch (index, value, range).isEmpty() ? juce::String() : refusal;

    const auto number = parseNumber (value);

    if (! number.has_value())
        return refusal;

    if (range.isNumeric())
    {
        const auto tolerance = range.tolerance();

        // jmin and jmax allow for a display that falls as the normalised value rises.
        if (*number < juce::jmin (*range.low, *range.high) - tolerance || *number > juce::jmax (*range.low, *range.high) + tolerance)
            return refusal;
    }

    const auto problem = setNumber (index, *number, value, range);
    return problem.isEmpty() ? juce::String() : "--set " + setting + ": " + problem;
}

//==============================================================================
ParameterSetter::Range ParameterSetter::probeRange (int index) const
{
    // Leaves the probe at 1. Only the text before the first space is parsed: "12.5 ms" gives 12.5,
    // "12.5ms" gives no number.
    Range range;

    probe.setParameter (index, 0.0f);
    range.lowText = juce::String (probe.getParameterDisplay (index)).trim();
    range.low = parseNumber (range.lowText.upToFirstOccurrenceOf (" ", false, false));

    probe.setParameter (index, 1.0f);
    range.highText = juce::String (probe.getParameterDisplay (index)).trim();
    range.high = parseNumber (range.highText.upToFirstOccurrenceOf (" ", false, false));

    return range;
}

juce::String ParameterSetter::describe (const juce::String& name, const Range& range) const
{
    if (range.isNumeric())
        return name + " takes a number from " + formatNumber (juce::jmin (*range.low, *range.high))
               + " to " + formatNumber (juce::jmax (*range.low, *range.high)) + ", " + normalisedForm;

    if (isWord (range.lowText) && isWord (range.highText))
        return name + " takes " + range.lowText.toLowerCase() + " or " + range.highText.toLowerCase()
               + " (also false or true, 0 or 1), " + normalisedForm;

    return name + " takes a number, " + normalisedForm;
}

juce::String ParameterSetter::setNumber (int index, double target, const juce::String& text, const Range& range) const
{
    // The effect's own parsing is tried first; the search runs only when that fails and the range
    // is numeric.
    if (! effect.setParameterFromText (index, text.toStdString()) && ! (range.isNumeric() && setFromDisplay (index, target, range)))
        return "the effect did not take the text \"" + text + "\"; give a normalised value as @0.5";

    const auto shown = displayedNumber (index);

    // Text that was taken may still have landed elsewhere: if 7 is asked for and the display shows
    // 5, the difference of 2 exceeds a whole-number display's tolerance of about 0.5.
    if (range.isNumeric() && shown.has_value() && std::abs (*shown - target) > range.tolerance())
        return "the effect shows " + juce::String (effect.getParameterDisplay (index)).trim()
               + " for it, not " + text + "; give a value it can take, or a normalised value from @0 to @1";

    return {};
}

juce::String ParameterSetter::setSwitch (int index, const juce::String& text, const Range& range) const
{
    const auto word = text.toLowerCase();

    // false and 0 mean normalised 0 whatever word is shown there, as true and 1 mean normalised 1.
    // The text returned on failure is only a marker, which apply replaces with its own refusal.
    if (word == range.lowText.toLowerCase() || word == "false" || word == "0")
        effect.setParameter (index, 0.0f);
    else if (word == range.highText.toLowerCase() || word == "true" || word == "1")
        effect.setParameter (index, 1.0f);
    else
        return "not a switch word";

    return {};
}

bool ParameterSetter::setFromDisplay (int index, double target, const Range& range) const
{
    // For a plug-in that does not parse text: find the normalised value whose display
    // reads the number, assuming the display rises or falls steadily.
    const auto rising = *range.high >= *range.low;
    float lower = 0.0f, upper = 1.0f;

    // Bisection: for 25 on a display from 0 to 100, 0.5 shows 50 and becomes upper, then 0.25
    // shows 25 and becomes upper, and lower closes in on it.
    for (int step = 0; step < 32; ++step)
    {
        const auto middle = 0.5f * (lower + upper);
        effect.setParameter (index, middle);
        const auto shown = displayedNumber (index);

        if (! shown.has_value())
            return false;

        // On a falling display the test is turned round, so that the target stays between lower
        // and upper.
        if ((*shown < target) == rising)
            lower = middle;
        else
            upper = middle;
    }

    // What this midpoint shows is not checked here; setNumber compares it with the target.
    effect.setParameter (index, 0.5f * (lower + upper));
    return true;
}

std::optional<double> ParameterSetter::displayedNumber (int index) const
{
    // The number a display starts with; a unit may follow after a space.
    const auto shown = juce::String (effect.getParameterDisplay (index)).trim();
    return parseNumber (shown.upToFirstOccurrenceOf (" ", false, false));
}

juce::String ParameterSetter::listNames() const
{
    juce::StringArray names;

    for (int i = 0; i < effect.getNumParameters(); ++i)
        names.add (effect.getParameterName (i));

    return names.joinIntoString (", ");
}
