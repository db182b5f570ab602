/*
 * Hands tests live references to a processor's own signal-chain objects, its change flag and its
 * dry buffer. Nothing is copied, so a write through one changes the processor itself, and the
 * processor must outlive the reference.
 */
#pragma once

#include "QuenwirthAudioProcessor.h"

//==============================================================================
/** The tests' view of a processor's private members. */
struct ProcessorProbe
{
    static TransientShaper& shaper (QuenwirthAudioProcessor& p)                          { return p.shaper; }
    static juce::dsp::FirstOrderTPTFilter<float>& lowPass (QuenwirthAudioProcessor& p)   { return p.lowPass; }
    static juce::dsp::FirstOrderTPTFilter<float>& highPass (QuenwirthAudioProcessor& p)  { return p.highPass; }
    static juce::dsp::Gain<float>& gain (QuenwirthAudioProcessor& p)                     { return p.gain; }
    static std::atomic<bool>& parametersChanged (QuenwirthAudioProcessor& p)             { return p.parametersChanged; }
    // Dereferences the member, so the processor must already hold a dry buffer.
    static juce::AudioBuffer<float>& dryBuffer (QuenwirthAudioProcessor& p)              { return *p.dryBuffer; }
};
