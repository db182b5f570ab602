/*
 * Times the audio processor one stereo block at a time and reports the cost per sample pair.
 * makeProcessor() does the untimed setup: it sets the parameters, prepares the processor and runs
 * some input through it. The timed loops then refill a block from a fixed source, process it in
 * place and keep the compiler from dropping the result. The copy is part of those times, so
 * subtract the copy-only figure at the same block size to get the processing alone.
 */
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "ChainFixture.h"
#include "ParameterIds.h"
#include "QuenwirthAudioProcessor.h"

using namespace ChainFixture;

namespace
{
    constexpr double sampleRate = 44100.0;

    enum class Settings { neutral, busy };

    /** A processor prepared for the block size, with the first block's refresh and ramps behind it. */
    std::unique_ptr<QuenwirthAudioProcessor> makeProcessor (Settings settings, int blockSize)
    {
        auto processor = std::make_unique<QuenwirthAudioProcessor>();

        // With neutral the processor keeps the values it was constructed with. The busy values go
        // in before prepareSettled(), so the settling below already runs with them.
        if (settings == Settings::busy)
        {
            setParameter (*processor, ParameterIds::attack, 0.6f);
            setParameter (*processor, ParameterIds::sustain, 0.5f);
            setParameter (*processor, ParameterIds::bandStart, 80.0f);
            setParameter (*processor, ParameterIds::bandEnd, 12000.0f);
            setParameter (*processor, ParameterIds::dry, 0.5f);
            setParameter (*processor, ParameterIds::clipper, 1.0f);
        }

        prepareSettled (*processor, sampleRate, blockSize);
        processInBlocks (*processor, makeHits (sampleRate, 4, 4410), blockSize);
        return processor;
    }

    /** Time per stereo sample pair. */
    void reportPerPair (benchmark::State& state, int blockSize)
    {
        // kIsRate divides the count by the elapsed time and kInvert turns pairs per second into
        // seconds per pair: 1000 iterations of 64 samples in 0.064 s are 64000 pairs at 1
        // microsecond each.
        state.counters["per_pair"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    /** Every variant refills the block from the same source, so the copy is the common floor. */
    struct Blocks
    {
        // refill() reads a whole block from the start of source, so the length asked for never
        // drops below the block size. 4410 wins at the sizes registered below, the largest being
        // 4096.
        explicit Blocks (int blockSize)
            : source (makeHits (sampleRate, 1, juce::jmax (blockSize, 4410))),
              block (2, blockSize)
        {
        }

        void refill()
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, source, ch, 0, block.getNumSamples());
        }

        juce::AudioBuffer<float> source, block;
        juce::MidiBuffer midi;
    };

    void processBlocks (benchmark::State& state, Settings settings, bool bypassed = false)
    {
        const auto blockSize = (int) state.range (0);
        auto processor = makeProcessor (settings, blockSize);
        Blocks blocks (blockSize);

        for (auto _ : state)
        {
            // The processor works in place, so without the refill each pass would take the last
            // pass's output as its input.
            blocks.refill();

            if (bypassed)
                processor->processBlockBypassed (blocks.block, blocks.midi);
            else
                processor->processBlock (blocks.block, blocks.midi);

            // DoNotOptimize() lets the block's address escape and ClobberMemory() counts as an
            // access to all reachable memory, so the sample writes have to be carried out.
            benchmark::DoNotOptimize (blocks.block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        reportPerPair (state, blockSize);
    }
}

//==============================================================================
static void neutral (benchmark::State& state)  { processBlocks (state, Settings::neutral); }
static void busy (benchmark::State& state)     { processBlocks (state, Settings::busy); }

/** The host's bypass at the busy settings: the chain runs on beneath it. */
static void bypassed (benchmark::State& state) { processBlocks (state, Settings::busy, true); }

/** A block that carries a change of Attack and Sustain: both curve tables are rebuilt. */
static void blockCarryingAChange (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    auto processor = makeProcessor (Settings::busy, blockSize);
    Blocks blocks (blockSize);
    // Toggled before its first use, so the first pass goes to -0.6, away from the 0.6 that
    // makeProcessor() set, and no pass repeats the values of the one before.
    auto flip = false;

    for (auto _ : state)
    {
        state.PauseTiming();
        flip = ! flip;
        setParameter (*processor, ParameterIds::attack, flip ? -0.6f : 0.6f);
        setParameter (*processor, ParameterIds::sustain, flip ? -0.5f : 0.5f);
        state.ResumeTiming();

        blocks.refill();
        processor->processBlock (blocks.block, blocks.midi);
        benchmark::DoNotOptimize (blocks.block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportPerPair (state, blockSize);
    // Time per whole block: at the registered size of 64 this is 64 times per_pair.
    state.counters["per_block"] = benchmark::Counter ((double) state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The floor: the copy that every other variant makes before it processes. */
static void copyOnly (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    Blocks blocks (blockSize);

    for (auto _ : state)
    {
        blocks.refill();
        benchmark::DoNotOptimize (blocks.block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportPerPair (state, blockSize);
}

BENCHMARK (neutral)->Arg (32)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (busy)->Arg (32)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (bypassed)->Arg (32)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (blockCarryingAChange)->Arg (64)->Unit (benchmark::kMicrosecond);
BENCHMARK (copyOnly)->Arg (32)->Arg (64)->Arg (512)->Arg (4096);

//==============================================================================
int main (int argc, char** argv)
{
    // The parameter state's timer needs the framework's message manager.
    juce::ScopedJuceInitialiser_GUI juce;

    // Initialize() takes the library's own flags out of argv, so whatever is left after the
    // program name is an unknown option and ends the run with 1.
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
