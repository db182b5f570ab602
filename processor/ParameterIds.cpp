/*
 * Holds the strings under which the processor registers and finds its parameters; saved states
 * carry them too, so renaming one orphans stored values.
 */
#include "ParameterIds.h"

namespace ParameterIds
{
    const juce::String attack    { "Attack" };
    const juce::String sustain   { "Sustain" };
    const juce::String speed     { "Speed" };
    const juce::String bandStart { "BandStart" };
    const juce::String bandEnd   { "BandEnd" };
    const juce::String gain      { "Gain" };
    const juce::String dry       { "Dry" };
    const juce::String wet       { "Wet" };
    const juce::String clipper   { "Clipper" };
}
