/*
 * Renders a file or the built-in drum demo through the effect into a stereo WAV and prints a level
 * summary. run checks the options, prepares a Stream that delivers the input by position, sets up
 * the effect, and renders to a temporary file that replaces the target only on success. process
 * pulls the stream through the effect in chunks, passing audio to the writer and to LevelAnalysis,
 * and drops the latency from the file unless raw output was asked for. run returns 2 for unusable
 * options and settings, and 1 when a file, the module or the rendering fails.
 */
#include "RenderCommand.h"
#include "AudioFileInput.h"
#include "DemoDrums.h"
#include "HostSession.h"

#include <cmath>
#include <iostream>

//==============================================================================
namespace
{
    // Samples read and written at a time: many small effect blocks make one file access.
    constexpr int samplesPerAccess = 8192;

    // A relative path is taken from the working directory; an absolute one stays as it is.
    juce::File resolve (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    void printLine (const juce::String& label, const juce::String& value)
    {
        std::cout << label.paddedRight (' ', 13) << value << "\n";
    }

    // The part of a chunk of effect output at [chunkStart, chunkStart + count) that lands,
    // once delay samples are dropped, inside [0, length).
    juce::Range<int> landing (juce::int64 chunkStart, int count, juce::int64 delay, juce::int64 length)
    {
        // With chunks of 8192, a delay of 100 and a length of 10000, the first chunk gives [100,
        // 8192) and the second, of 1908 samples, gives [0, 1908): together 10000. A chunk wholly
        // inside the delay gives an empty range.
        const auto from = (int) juce::jlimit ((juce::int64) 0, (juce::int64) count, delay - chunkStart);
        const auto to = (int) juce::jlimit ((juce::int64) from, (juce::int64) count, length + delay - chunkStart);
        return { from, to };
    }

    // The effect reads and writes the chunks where they are, a block at a time.
    void processInPlace (const VstEffect& effect, juce::AudioBuffer<float>& inChunk, juce::AudioBuffer<float>& outChunk,
                         int count, int blockSize)
    {
        const auto numInputs = juce::jmax (0, effect.getNumInputs());
        const auto numOutputs = juce::jmax (0, effect.getNumOutputs());

        // Extra inputs (a side-chain, say) get the channels again, L R L R ...
        for (int channel = 2; channel < numInputs; ++channel)
            inChunk.copyFrom (channel, 0, inChunk, channel % 2, 0, count);

        // Cleared through the write pointers: the effect writes behind the buffer's back,
        // so the buffer must not take itself for silent.
        for (int channel = 0; channel < outChunk.getNumChannels(); ++channel)
            juce::FloatVectorOperations::clear (outChunk.getWritePointer (channel), count);

        std::vector<float*> inputs ((size_t) numInputs), outputs ((size_t) numOutputs);

        // Only the last block of the stream can be shorter than blockSize, because process makes
        // its chunks a whole number of blocks.
        for (int offset = 0; offset < count; offset += blockSize)
        {
            for (int channel = 0; channel < numInputs; ++channel)
                inputs[(size_t) channel] = inChunk.getWritePointer (channel, offset);

            for (int channel = 0; channel < numOutputs; ++channel)
                outputs[(size_t) channel] = outChunk.getWritePointer (channel, offset);

            effect.processReplacing (inputs.data(), outputs.data(), juce::jmin (blockSize, count - offset));
        }

        // A single output feeds both sides.
        if (numOutputs == 1)
            outChunk.copyFrom (1, 0, outChunk, 0, 0, count);
    }
}

//==============================================================================
bool RenderCommand::process (const VstEffect& effect, const Stream& stream, juce::AudioFormatWriter& writer,
                             LevelAnalysis& analysis, juce::String& error)
{
    const auto blockSize = stream.blockSize;
    // A compensated render runs on past the input by the latency and skips as much at the start,
    // so the file keeps the input's length. A raw one stops with the input and keeps the delay.
    const auto skip = stream.compensate ? stream.latency : 0;
    const auto total = stream.length + skip;
    // Blocks of 512 give chunks of 8192, blocks of 3000 give 6000, and a block above 8192 is a
    // chunk by itself.
    const auto chunkSize = blockSize * juce::jmax (1, samplesPerAccess / blockSize);
    const auto numInputs = juce::jmax (0, effect.getNumInputs());
    const auto numOutputs = juce::jmax (0, effect.getNumOutputs());

    // At least two channels, so that the stereo views below have memory behind them even for a
    // mono effect.
    juce::AudioBuffer<float> inChunk (juce::jmax (2, numInputs), chunkSize);
    juce::AudioBuffer<float> outChunk (juce::jmax (2, numOutputs), chunkSize);
    // These are views onto the first two channels, not copies: what is read into stereoIn is
    // already the effect's input, and the effect's output already stands in stereoOut.
    juce::AudioBuffer<float> stereoIn (inChunk.getArrayOfWritePointers(), 2, chunkSize);
    juce::AudioBuffer<float> stereoOut (outChunk.getArrayOfWritePointers(), 2, chunkSize);
    juce::int64 alignedSoFar = 0;

    for (juce::int64 chunkStart = 0; chunkStart < total; chunkStart += chunkSize)
    {
        const auto count = (int) juce::jmin ((juce::int64) chunkSize, total - chunkStart);
        // Falls to 0 once only the latency is left to flush: with a length of 10000, the chunk at
        // 8192 still has 1808 samples.
        const auto available = (int) juce::jlimit ((juce::int64) 0, (juce::int64) count, stream.length - chunkStart);

        if (available > 0 && ! stream.read (stereoIn, chunkStart, available))
        {
            error = "the input ended early, at sample " + juce::String (chunkStart) + " of " + juce::String (stream.length)
                    + " (was it changed while being read?)";
            return false;
        }

        stereoIn.clear (available, chunkSize - available);   // the zeros that flush the latency out
        // Measured before the effect runs, since the effect gets writable pointers to these
        // samples. The flushing zeros are left out, as they would lower the input's RMS.
        analysis.addInput (stereoIn, 0, available);

        processInPlace (effect, inChunk, outChunk, count, blockSize);

        const auto written = landing (chunkStart, count, skip, stream.length);

        // With a latency of 10000, the first chunk of 8192 has nothing to write yet.
        if (! written.isEmpty())
        {
            if (! writer.writeFromAudioSampleBuffer (stereoOut, written.getStart(), written.getLength()))
            {
                error = "cannot write the output (is the disk full?)";
                return false;
            }

            analysis.addOutput (stereoOut, written.getStart(), written.getLength());
        }

        // Shifted by the latency even when the file is raw, so that each hit is compared with its
        // own output.
        const auto aligned = landing (chunkStart, count, stream.latency, stream.length);
        analysis.addAlignedOutput (stereoOut, aligned.getStart(), aligned.getLength());
        alignedSoFar += aligned.getLength();
    }

    // Raw output lined up with its input ends in the silence that the latency left out.
    stereoOut.clear();

    // Raw output with a length of 10000 and a latency of 100 has brought 9900 aligned samples, so
    // 100 zeros follow. Compensated output is already complete.
    for (; alignedSoFar < stream.length; alignedSoFar += chunkSize)
        analysis.addAlignedOutput (stereoOut, 0, (int) juce::jmin ((juce::int64) chunkSize, stream.length - alignedSoFar));

    analysis.finish();
    return true;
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

    // Text that is not a number reads as 0 and is refused here too.
    if (blockSize < 1 || blockSize > 1 << 20)
    {
        HostSession::printError ("the block size must be between 1 and 1048576");
        return 2;
    }

    // file and demoInput are declared before stream, because its read function refers to one of
    // them and they must outlive it.
    AudioFileInput file;
    juce::AudioBuffer<float> demoInput;
    Stream stream { {}, 0, blockSize, 0, compensate };
    double sampleRate = 44100.0;
    juce::Array<juce::int64> knownOnsets;
    juce::StringArray hitNames;
    juce::String inputDescription;

    if (inputPath.isNotEmpty())
    {
        juce::String error;

        if (! file.open (resolve (inputPath), error))
        {
            HostSession::printError (error);
            return 1;
        }

        sampleRate = file.getSampleRate();
        stream.length = file.getLength();
        stream.read = [&file] (juce::AudioBuffer<float>& destination, juce::int64 position, int count)
        {
            return file.read (destination, position, count);
        };

        inputDescription = resolve (inputPath).getFileName();
    }
    else
    {
        sampleRate = commandLine.getOption ("rate", "44100").getDoubleValue();

        // The negated form also refuses NaN, for which both comparisons are false.
        if (! (sampleRate >= 8000.0 && sampleRate <= 768000.0))
        {
            HostSession::printError ("the demo rate must be between 8000 and 768000 Hz");
            return 2;
        }

        const DemoDrums demo (sampleRate);
        demoInput = demo.render();
        stream.length = demoInput.getNumSamples();
        stream.read = [&demoInput] (juce::AudioBuffer<float>& destination, juce::int64 position, int count)
        {
            for (int channel = 0; channel < 2; ++channel)
                destination.copyFrom (channel, 0, demoInput, channel, (int) position, count);

            return true;
        };

        // Positions and names are collected in the same order, which printSummary relies on to
        // pair them.
        for (const auto& hit : demo.getHits())
        {
            knownOnsets.add (hit.position);
            hitNames.add (DemoDrums::getName (hit.drum));
        }

        inputDescription = "built-in drum demo";
    }

    HostSession session;

    if (! session.open (modulePath))
        return 1;

    auto& effect = session.getEffect();

    // The state goes in before the settings, so that --set changes single parameters on top of it.
    if (commandLine.hasOption ("state") && ! session.loadState (resolve (commandLine.getOption ("state")), true))
        return 1;

    if (! session.applySettings (commandLine.getOptions ("set")))
        return 2;

    // Rate and block size are set before resume, and the latency is read last because it can
    // depend on them and on the parameters.
    effect.setSampleRate (sampleRate);
    effect.setBlockSize (blockSize);
    effect.resume();

    auto latency = effect.getInitialDelay();

    // The limit is a minute, 2646000 samples at 44100 Hz. process would render that much extra, so
    // a value outside the limits counts as 0.
    if (latency < 0 || latency > (int) (60.0 * sampleRate))
    {
        HostSession::printError ("ignoring the implausible latency " + juce::String (latency));
        latency = 0;
    }

    stream.latency = latency;

    const auto bypassed = commandLine.hasOption ("bypass");

    if (bypassed && ! effect.setBypass (true))
        HostSession::printError ("the effect did not take the bypass request");

    //==============================================================================
    const auto outputFile = resolve (outputPath);
    // A failure on the way leaves an existing target as it was, and the temporary file is deleted
    // when this object goes. writer is declared after it and is therefore destroyed first, which
    // closes the file.
    const juce::TemporaryFile temporary (outputFile);
    std::unique_ptr<juce::AudioFormatWriter> writer;

    {
        auto output = std::make_unique<juce::FileOutputStream> (temporary.getFile());

        // The stream passes to the writer only if one is created; otherwise the unique_ptr still
        // deletes it. Samples are stored as 32-bit float, so peaks above 0 dBFS are kept.
        if (output->openedOk())
            writer.reset (juce::WavAudioFormat().createWriterFor (output.get(), sampleRate, 2, 32, {}, 0));

        if (writer == nullptr)
        {
            HostSession::printError ("cannot write " + outputFile.getFullPathName());
            return 1;
        }

        output.release();   // the writer owns it now
    }

    // Hits in a file have to be searched for; the demo's are known and must be added before any
    // audio.
    LevelAnalysis analysis (sampleRate, inputPath.isNotEmpty());

    for (auto onset : knownOnsets)
        analysis.addOnset (onset);

    juce::String error;
    const auto processed = process (effect, stream, *writer, analysis, error);
    // Done whether or not the rendering worked. The file has to be closed before it can take the
    // target's place.
    effect.suspend();
    writer.reset();     // completes the header

    if (! processed)
    {
        HostSession::printError (error);
        return 1;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
    {
        HostSession::printError ("cannot write " + outputFile.getFullPathName());
        return 1;
    }

    printSummary (commandLine, effect, analysis, hitNames, inputDescription, stream.length, sampleRate, blockSize, latency, compensate);
    std::cout << "\nwrote " << outputFile.getFullPathName() << " (32-bit float stereo)" << std::endl;
    return 0;
}

//==============================================================================
void RenderCommand::printSummary (const CommandLine& commandLine, const VstEffect& effect, const LevelAnalysis& analysis,
                                  const juce::StringArray& hitNames, const juce::String& inputDescription,
                                  juce::int64 length, double sampleRate, int blockSize, int latency, bool compensate)
{
    const auto seconds = (double) length / sampleRate;
    const auto bypassed = commandLine.hasOption ("bypass");

    printLine ("effect", juce::String (effect.getEffectName()) + " by " + juce::String (effect.getVendorString()));
    printLine ("input", inputDescription + ", " + juce::String (seconds, 2) + " s");
    printLine ("sample rate", juce::String (sampleRate, 0) + " Hz, blocks of " + juce::String (blockSize));
    printLine ("latency", juce::String (latency) + " samples (" + juce::String (1000.0 * latency / sampleRate, 2) + " ms), "
                          + (compensate ? "compensated" : "raw, not compensated"));

    const auto settings = commandLine.getOptions ("set");

    if (! settings.isEmpty() || bypassed)
        printLine ("settings", (settings.joinIntoString (" ") + (bypassed ? " bypassed" : "")).trim());

    printLine ("peak", "in " + LevelAnalysis::formatDb (analysis.getInputPeakDb())
                       + " dBFS, out " + LevelAnalysis::formatDb (analysis.getOutputPeakDb()) + " dBFS");
    printLine ("RMS", "in " + LevelAnalysis::formatDb (analysis.getInputRmsDb())
                      + " dBFS, out " + LevelAnalysis::formatDb (analysis.getOutputRmsDb()) + " dBFS");

    std::cout << "\nhit       time  " << (hitNames.isEmpty() ? "" : "drum   ")
              << "attack 0-10 ms   tail 50-150 ms   (output against input, dB)\n";

    double attackSum = 0.0, tailSum = 0.0;
    int attackCount = 0, tailCount = 0;
    const auto changes = analysis.getHitChanges();

    // The changes come in the order of the onsets, so hitNames[i] belongs to change i.
    for (int i = 0; i < changes.size(); ++i)
    {
        const auto& change = changes.getReference (i);

        std::cout << juce::String (i + 1).paddedLeft (' ', 3) << "  "
                  << (juce::String ((double) change.position / sampleRate, 3) + " s").paddedLeft (' ', 9) << "  "
                  << (hitNames.isEmpty() ? juce::String() : hitNames[i].paddedRight (' ', 7))
                  << LevelAnalysis::formatDb (change.attackChangeDb).paddedLeft (' ', 14)
                  << LevelAnalysis::formatDb (change.tailChangeDb).paddedLeft (' ', 17) << "\n";

        // Attack and tail are counted apart, since a hit near the end may have an attack but no
        // tail. +3, +5 and n/a average to +4.0.
        if (std::isfinite (change.attackChangeDb)) { attackSum += change.attackChangeDb; ++attackCount; }
        if (std::isfinite (change.tailChangeDb))   { tailSum += change.tailChangeDb; ++tailCount; }
    }

    // "average" has 7 letters, so 9 spaces fill the 16 columns before the figures, and 16 spaces
    // do so with the 7-wide drum column. Without a finite value the average is NaN and prints as
    // n/a.
    if (changes.isEmpty())
        std::cout << "  (no hits found)\n";
    else
        std::cout << "average" << juce::String().paddedRight (' ', hitNames.isEmpty() ? 9 : 16)
                  << LevelAnalysis::formatDb (attackCount > 0 ? attackSum / attackCount : std::nan ("")).paddedLeft (' ', 14)
                  << LevelAnalysis::formatDb (tailCount > 0 ? tailSum / tailCount : std::nan ("")).paddedLeft (' ', 17) << "\n";
}
