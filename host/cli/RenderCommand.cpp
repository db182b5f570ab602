#include "RenderCommand.h"
#include "DemoDrums.h"
#include "HostSession.h"
#include "LevelAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

//==============================================================================
namespace
{
    juce::File resolve (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // Aligns a raw (delayed) output with its input for measuring.
    juce::AudioBuffer<float> advance (const juce::AudioBuffer<float>& buffer, int samples)
    {
        juce::AudioBuffer<float> result (buffer.getNumChannels(), buffer.getNumSamples());
        result.clear();

        const auto count = buffer.getNumSamples() - samples;

        for (int channel = 0; channel < buffer.getNumChannels() && count > 0; ++channel)
            result.copyFrom (channel, 0, buffer, channel, samples, count);

        return result;
    }

    void printLine (const juce::String& label, const juce::String& value)
    {
        std::cout << label.paddedRight (' ', 13) << value << "\n";
    }
}

//==============================================================================
bool RenderCommand::readInput (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        HostSession::printError ("cannot read audio from " + file.getFullPathName());
        return false;
    }

    if (reader->numChannels == 0 || reader->lengthInSamples <= 0 || reader->lengthInSamples > (1 << 30)
         || reader->sampleRate <= 0.0)
    {
        HostSession::printError ("unusable audio file " + file.getFullPathName());
        return false;
    }

    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> fileBuffer ((int) reader->numChannels, length);
    reader->read (&fileBuffer, 0, length, 0, true, true);

    // Mono feeds both channels; anything beyond two channels is left out.
    buffer.setSize (2, length);

    for (int channel = 0; channel < 2; ++channel)
        buffer.copyFrom (channel, 0, fileBuffer, juce::jmin (channel, fileBuffer.getNumChannels() - 1), 0, length);

    sampleRate = reader->sampleRate;
    return true;
}

bool RenderCommand::writeOutput (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
    {
        HostSession::printError ("cannot write " + file.getFullPathName());
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));

    if (writer == nullptr)
    {
        HostSession::printError ("cannot make a WAV writer for " + file.getFullPathName());
        return false;
    }

    stream.release();   // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

//==============================================================================
juce::AudioBuffer<float> RenderCommand::process (const VstEffect& effect, const juce::AudioBuffer<float>& input,
                                                 int blockSize, int latency, bool compensate)
{
    const auto length = input.getNumSamples();
    const auto skip = compensate ? latency : 0;
    const auto total = length + skip;
    const auto numInputs = juce::jmax (0, effect.getNumInputs());
    const auto numOutputs = juce::jmax (0, effect.getNumOutputs());

    juce::AudioBuffer<float> inBlock (juce::jmax (1, numInputs), blockSize);
    juce::AudioBuffer<float> outBlock (juce::jmax (2, numOutputs), blockSize);
    juce::AudioBuffer<float> output (2, length);
    output.clear();

    std::vector<float*> inputs, outputs;

    for (int channel = 0; channel < numInputs; ++channel)
        inputs.push_back (inBlock.getWritePointer (channel));

    for (int channel = 0; channel < numOutputs; ++channel)
        outputs.push_back (outBlock.getWritePointer (channel));

    for (int start = 0; start < total; start += blockSize)
    {
        const auto count = juce::jmin (blockSize, total - start);
        inBlock.clear();
        outBlock.clear();

        // Extra inputs (a side-chain, say) get the channels again, L R L R ...
        for (int channel = 0; channel < numInputs; ++channel)
        {
            const auto available = juce::jlimit (0, count, length - start);

            if (available > 0)
                inBlock.copyFrom (channel, 0, input, channel % input.getNumChannels(), start, available);
        }

        effect.processReplacing (inputs.data(), outputs.data(), count);

        // A single output feeds both sides.
        if (numOutputs == 1)
            outBlock.copyFrom (1, 0, outBlock, 0, 0, count);

        for (int i = 0; i < count; ++i)
        {
            const auto position = start + i - skip;

            if (position >= 0 && position < length)
                for (int channel = 0; channel < 2; ++channel)
                    output.setSample (channel, position, outBlock.getSample (channel, i));
        }
    }

    return output;
}

//==============================================================================
int RenderCommand::run (const CommandLine& commandLine)
{
    const auto modulePath = commandLine.getPositional (1);
    const auto inputPath = commandLine.getPositional (2);
    const auto outputPath = commandLine.getOption ("o", commandLine.getOption ("output"));
    const auto blockSize = commandLine.getOption ("block", "512").getIntValue();
    const auto compensate = ! commandLine.hasOption ("raw");

    if (outputPath.isEmpty())
    {
        HostSession::printError ("render needs -o OUT.wav");
        return 2;
    }

    if (blockSize < 1 || blockSize > 1 << 20)
    {
        HostSession::printError ("the block size must be between 1 and 1048576");
        return 2;
    }

    juce::AudioBuffer<float> input;
    double sampleRate = 44100.0;
    juce::Array<int> onsets;
    juce::StringArray hitNames;
    juce::String inputDescription;

    if (inputPath.isNotEmpty())
    {
        if (! readInput (resolve (inputPath), input, sampleRate))
            return 1;

        onsets = LevelAnalysis::findOnsets (input, sampleRate);
        inputDescription = resolve (inputPath).getFileName();
    }
    else
    {
        sampleRate = commandLine.getOption ("rate", "44100").getDoubleValue();

        if (! (sampleRate >= 8000.0 && sampleRate <= 768000.0))
        {
            HostSession::printError ("the demo rate must be between 8000 and 768000 Hz");
            return 2;
        }

        const DemoDrums demo (sampleRate);
        input = demo.render();

        for (const auto& hit : demo.getHits())
        {
            onsets.add (hit.position);
            hitNames.add (DemoDrums::getName (hit.drum));
        }

        inputDescription = "built-in drum demo";
    }

    HostSession session;

    if (! session.open (modulePath))
        return 1;

    auto& effect = session.getEffect();

    if (commandLine.hasOption ("state") && ! session.loadState (resolve (commandLine.getOption ("state"))))
        return 1;

    if (! session.applySettings (commandLine.getOptions ("set")))
        return 2;

    effect.setSampleRate (sampleRate);
    effect.setBlockSize (blockSize);
    effect.resume();

    auto latency = effect.getInitialDelay();

    if (latency < 0 || latency > (int) (60.0 * sampleRate))
    {
        HostSession::printError ("ignoring the implausible latency " + juce::String (latency));
        latency = 0;
    }

    const auto bypassed = commandLine.hasOption ("bypass");

    if (bypassed && ! effect.setBypass (true))
        HostSession::printError ("the effect did not take the bypass request");

    const auto output = process (effect, input, blockSize, latency, compensate);
    effect.suspend();

    if (! writeOutput (resolve (outputPath), output, sampleRate))
        return 1;

    //==============================================================================
    const auto aligned = compensate ? output : advance (output, latency);
    const auto seconds = input.getNumSamples() / sampleRate;

    printLine ("effect", juce::String (effect.getEffectName()) + " by " + juce::String (effect.getVendorString()));
    printLine ("input", inputDescription + ", " + juce::String (seconds, 2) + " s");
    printLine ("sample rate", juce::String (sampleRate, 0) + " Hz, blocks of " + juce::String (blockSize));
    printLine ("latency", juce::String (latency) + " samples (" + juce::String (1000.0 * latency / sampleRate, 2) + " ms), "
                          + (compensate ? "compensated" : "raw, not compensated"));

    const auto settings = commandLine.getOptions ("set");

    if (! settings.isEmpty() || bypassed)
        printLine ("settings", (settings.joinIntoString (" ") + (bypassed ? " bypassed" : "")).trim());

    printLine ("peak", "in " + LevelAnalysis::formatDb (LevelAnalysis::peakDb (input))
                       + " dBFS, out " + LevelAnalysis::formatDb (LevelAnalysis::peakDb (output)) + " dBFS");
    printLine ("RMS", "in " + LevelAnalysis::formatDb (LevelAnalysis::rmsDb (input))
                      + " dBFS, out " + LevelAnalysis::formatDb (LevelAnalysis::rmsDb (output)) + " dBFS");

    std::cout << "\nhit       time  " << (hitNames.isEmpty() ? "" : "drum   ")
              << "attack 0-10 ms   tail 50-150 ms   (output against input, dB)\n";

    double attackSum = 0.0, tailSum = 0.0;
    int attackCount = 0, tailCount = 0;

    for (int i = 0; i < onsets.size(); ++i)
    {
        const auto change = LevelAnalysis::measureHit (input, aligned, onsets[i], sampleRate);

        std::cout << juce::String (i + 1).paddedLeft (' ', 3) << "  "
                  << (juce::String (onsets[i] / sampleRate, 3) + " s").paddedLeft (' ', 9) << "  "
                  << (hitNames.isEmpty() ? juce::String() : hitNames[i].paddedRight (' ', 7))
                  << LevelAnalysis::formatDb (change.attackChangeDb).paddedLeft (' ', 14)
                  << LevelAnalysis::formatDb (change.tailChangeDb).paddedLeft (' ', 17) << "\n";

        if (std::isfinite (change.attackChangeDb)) { attackSum += change.attackChangeDb; ++attackCount; }
        if (std::isfinite (change.tailChangeDb))   { tailSum += change.tailChangeDb; ++tailCount; }
    }

    if (onsets.isEmpty())
        std::cout << "  (no hits found)\n";
    else
        std::cout << "average" << juce::String().paddedRight (' ', hitNames.isEmpty() ? 9 : 16)
                  << LevelAnalysis::formatDb (attackCount > 0 ? attackSum / attackCount : std::nan ("")).paddedLeft (' ', 14)
                  << LevelAnalysis::formatDb (tailCount > 0 ? tailSum / tailCount : std::nan ("")).paddedLeft (' ', 17) << "\n";

    std::cout << "\nwrote " << resolve (outputPath).getFullPathName() << " (32-bit float stereo)" << std::endl;
    return 0;
}
