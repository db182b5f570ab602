#pragma once

#include "CommandLine.h"
#include "LevelAnalysis.h"
#include "VstEffect.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

//==============================================================================
/**
    render MODULE [IN.wav] -o OUT.wav [--block N] [--set Name=value ...] [--state FILE]
           [--raw] [--bypass] [--rate R]

    Processes the file (or the built-in drum demo) through the effect block by
    block, as a DAW's offline bounce does, and writes 32-bit float stereo. The file
    streams through in blocks, so memory does not grow with its length; the output
    goes to a temporary file beside OUT.wav that takes its name only on success.
*/
class RenderCommand
{
public:
    static int run (const CommandLine& commandLine);

    /** Fills both channels of destination from 0 with count samples from position. */
    using InputReader = std::function<bool (juce::AudioBuffer<float>& destination, juce::int64 position, int count)>;

    struct Stream
    {
        InputReader read;
        juce::int64 length;
        int blockSize;
        int latency;
        bool compensate;
    };

    /** Feeds the input through the effect in blocks of blockSize into writer. With
        compensation the reported latency is removed: latency extra zeros go in at the
        end and the first latency output samples are dropped. The output is stereo and
        as long as the input. On failure returns false and sets error.
    */
    static bool process (const VstEffect& effect, const Stream& stream, juce::AudioFormatWriter& writer,
                         LevelAnalysis& analysis, juce::String& error);

private:
    static void printSummary (const CommandLine& commandLine, const VstEffect& effect, const LevelAnalysis& analysis,
                              const juce::StringArray& hitNames, const juce::String& inputDescription,
                              juce::int64 length, double sampleRate, int blockSize, int latency, bool compensate);
};
