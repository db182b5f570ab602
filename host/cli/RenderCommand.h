#pragma once

#include "CommandLine.h"
#include "VstEffect.h"

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    render MODULE [IN.wav] -o OUT.wav [--block N] [--set Name=value ...] [--state FILE]
           [--raw] [--bypass] [--rate R]

    Processes the file (or the built-in drum demo) through the effect block by
    block, as a DAW's offline bounce does, and writes 32-bit float stereo.
*/
class RenderCommand
{
public:
    static int run (const CommandLine& commandLine);

    /** Feeds input through the effect in blocks of blockSize. With compensation the
        reported latency is removed: latency extra zeros go in at the end and the
        first latency output samples are dropped. The result is stereo and as long as input.
    */
    static juce::AudioBuffer<float> process (const VstEffect& effect, const juce::AudioBuffer<float>& input,
                                             int blockSize, int latency, bool compensate);

private:
    static bool readInput (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate);
    static bool writeOutput (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);
};
