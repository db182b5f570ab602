#pragma once

#include <juce_core/juce_core.h>

/** The parameters' identifiers, in the host's order; each is also the parameter's name. */
namespace ParameterIds
{
    extern const juce::String attack;
    extern const juce::String sustain;
    extern const juce::String speed;
    extern const juce::String bandStart;
    extern const juce::String bandEnd;
    extern const juce::String gain;
    extern const juce::String dry;
    extern const juce::String wet;
    extern const juce::String clipper;
}
