#pragma once

#include "QuenwirthAudioProcessor.h"

//==============================================================================
/** The tests' view of the processor's private members: static accessors only. */
struct ProcessorProbe
{
    static TransientShaper& shaper (QuenwirthAudioProcessor& p)                 { return p.shaper; }
    static bool parametersChanged (const QuenwirthAudioProcessor& p)            { return p.parametersChanged.load(); }
    static juce::AudioBuffer<float>& dryBuffer (QuenwirthAudioProcessor& p)     { return *p.dryBuffer; }

    using Filter = juce::dsp::FirstOrderTPTFilter<float>;
    static const Filter& lowPass (const QuenwirthAudioProcessor& p)             { return p.lowPass; }
    static const Filter& highPass (const QuenwirthAudioProcessor& p)            { return p.highPass; }
};
