#pragma once

#include "VstEffect.h"

#include <juce_core/juce_core.h>

#include <optional>

//==============================================================================
/**
    Sets the effect's parameters from "Name=value" texts, taking each value at its
    word: a complete, finite number inside the parameter's range, one of a switch's
    words, or "@x" for a normalised x from 0 to 1. Anything else is refused with
    a reason that names the parameter, what was given and what is accepted.

    A parameter's range is what the effect displays at normalised 0 and 1; a
    parameter that displays words there (on and off, say) is a switch. The range is
    read from a second instance of the effect, the probe: moving a parameter there
    and back could leave it a little off its exact default in the effect itself.
*/
class ParameterSetter
{
public:
    ParameterSetter (const VstEffect& effectToSet, const VstEffect& probeInstance);

    /** Empty when the setting was applied, otherwise the one-line reason it was refused. */
    juce::String apply (const juce::String& setting) const;

    /** The whole of text as a finite number, or nothing: no units, no commas, no words. */
    static std::optional<double> parseNumber (const juce::String& text);

private:
    struct Range
    {
        juce::String lowText, highText;
        std::optional<double> low, high;

        bool isNumeric() const noexcept     { return low.has_value() && high.has_value(); }
        double tolerance() const;
    };

    Range probeRange (int index) const;
    juce::String describe (const juce::String& name, const Range& range) const;
    juce::String setNumber (int index, double target, const juce::String& text, const Range& range) const;
    juce::String setSwitch (int index, const juce::String& text, const Range& range) const;
    bool setFromDisplay (int index, double target, const Range& range) const;
    std::optional<double> displayedNumber (int index) const;
    juce::String listNames() const;

    const VstEffect& effect;
    const VstEffect& probe;
};
