/*
 * Runs the whole processor on noise, steps and constant signals and compares its output with the
 * input delayed by the lookahead, after whatever levels, filters, clipping or ramps the test sets.
 * A typical test sets parameters, prepares a new processor, feeds it blocks and then checks
 * samples. Where the output alone does not show enough, ProcessorProbe gives access to the inner
 * shaper, filters, gain and flags. A parameter change raises a flag in the processor and reaches
 * the inner parts with a later block, so several tests check that flag before and after
 * processing.
 */
#include <gtest/gtest.h>

#include "ChainFixture.h"
#include "ParameterIds.h"
#include "ProcessorProbe.h"
#include "QuenwirthAudioProcessor.h"

#include <cmath>
#include <functional>
#include <optional>
#include <thread>

using namespace ChainFixture;

namespace
{
    struct RateAndLookahead { double rate; int lookahead; };

    // The lookahead is 132 samples at 44.1 kHz, scaled with the rate and cut down to a whole
    // number. 48000 / 44100 * 132 is about 143.67 and gives 143, not 144, so rounding to nearest
    // would fail here.
    const RateAndLookahead latencyTable[] = {
        { 22050.0, 66 },   { 32000.0, 95 },   { 44100.0, 132 },  { 48000.0, 143 },
        { 88200.0, 264 },  { 96000.0, 287 },  { 176400.0, 528 }, { 192000.0, 574 },
        { 352800.0, 1056 }, { 384000.0, 1149 }, { 768000.0, 2298 },
    };

    float valueOf (QuenwirthAudioProcessor& processor, const juce::String& id)
    {
        // The cast to a reference throws std::bad_cast if the parameter is not a float one. Tests
        // compare against this value rather than the number they asked for, because the parameter
        // may hold a slightly different one.
        return dynamic_cast<juce::AudioParameterFloat&> (*processor.parameters.getParameter (id)).get();
    }

    /** out[n] must be expected (in[n - lookahead]) for every n, with silence before. */
    template <typename Expected>
    void expectDelayed (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                        int lookahead, Expected&& expected, const std::string& what)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const auto want = i < lookahead ? 0.0f : expected (ch, input.getSample (ch, i - lookahead));
                // The comparison is exact, so expected must do the same float arithmetic as the
                // chain. A failed ASSERT leaves this helper but not the calling test, whose loop
                // goes on to its next case.
                ASSERT_EQ (output.getSample (ch, i), want) << what << ", channel " << ch << ", sample " << i;
            }
        }
    }

    // Counts just those change messages that carry the latency flag, so other kinds of processor
    // change do not disturb the tally.
    struct LatencyListener  : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++latencyChanges;
        }

        int latencyChanges = 0;
    };
}

//==============================================================================
TEST (SignalChain, ReportsTheLookaheadAsLatency)
{
    for (const auto& c : latencyTable)
    {
        QuenwirthAudioProcessor processor;
        // The latency depends on the sample rate, so a new processor reports 0 until it has been
        // prepared.
        EXPECT_EQ (processor.getLatencySamples(), 0);

        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), c.lookahead) << c.rate;
        EXPECT_EQ (QuenwirthAudioProcessor::lookaheadForSampleRate (c.rate), c.lookahead) << c.rate;
        EXPECT_EQ (ProcessorProbe::shaper (processor).lookaheadSamples, c.lookahead) << c.rate;
    }
}

TEST (SignalChain, NeutralOutputIsTheInputDelayedBitForBit)
{
    for (const auto& c : latencyTable)
    {
        QuenwirthAudioProcessor processor;
        prepareSettled (processor, c.rate, 512);

        // Even at the lowest rate this is 4 * 66 + 1000 = 1264 samples, so the delayed signal has
        // to carry on across several blocks of 512.
        const auto input = makeNoise (2, 4 * c.lookahead + 1000);
        const auto output = processInBlocks (processor, input, 512);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_TRUE (sameBits (output.getSample (ch, i), i < c.lookahead ? 0.0f : input.getSample (ch, i - c.lookahead)))
                    << c.rate << " Hz, channel " << ch << ", sample " << i;
    }
}

TEST (SignalChain, ReprepareTellsTheHostOnlyWhenTheLatencyChanges)
{
    // What counts is the lookahead and not the rate: 44101 / 44100 * 132 is still cut down to 132,
    // so that step must stay silent although the rate is new.
    const struct { double rate; int newNotifications; } steps[] = {
        { 44100.0, 1 },   // first preparation: 0 -> 132
        { 44100.0, 0 },   // same rate
        { 44101.0, 0 },   // another rate with the same lookahead
        { 48000.0, 1 },
        { 48000.0, 0 },
        { 44100.0, 1 },
    };

    QuenwirthAudioProcessor processor;
    LatencyListener listener;
    // The listener has to be attached before the first preparation, or the change from 0 to 132
    // would go uncounted.
    processor.addListener (&listener);

    for (const auto& step : steps)
    {
        const auto before = listener.latencyChanges;
        processor.prepareToPlay (step.rate, 256);
        EXPECT_EQ (listener.latencyChanges - before, step.newNotifications) << step.rate;
    }

    // The listener is declared after the processor and so is destroyed first; without this call
    // the processor would be left holding a pointer to a dead object.
    processor.removeListener (&listener);
}

TEST (SignalChain, DryAndWetLevelsAlignAtEveryRate)
{
    // The two levels add up without being normalised: Dry 1 with Wet 1 gives twice the input, and
    // 0.5 with 0.25 gives 0.75 times. If the two copies were one sample apart, noise would not fit
    // the formula in the mixed cases.
    const struct { float dry, wet; } levels[] = {
        { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 0.0f }, { 0.0f, 0.0f }, { 0.5f, 0.25f },
    };

    for (auto rate : { 44100.0, 192000.0, 352800.0, 384000.0, 768000.0 })
    {
        for (const auto& level : levels)
        {
            QuenwirthAudioProcessor processor;
            setParameter (processor, ParameterIds::dry, level.dry);
            setParameter (processor, ParameterIds::wet, level.wet);
            prepareSettled (processor, rate, 512);

            const auto lookahead = QuenwirthAudioProcessor::lookaheadForSampleRate (rate);
            const auto input = makeNoise (2, 3 * lookahead + 700);
            const auto output = processInBlocks (processor, input, 512);

            expectDelayed (input, output, lookahead,
                           [&] (int, float x) { return x * level.wet + x * level.dry; },
                           std::to_string (rate) + " Hz, Dry " + std::to_string (level.dry) + ", Wet " + std::to_string (level.wet));
        }
    }
}

TEST (SignalChain, FiltersRunOnlyInsideTheirLimits)
{
    // An empty optional leaves the parameter at its default, which is not the same as setting the
    // limit. The fourth row expects a BandEnd set to 20000 to read back just below it, so the
    // low-pass runs, while the untouched default keeps it off.
    const struct { const char* name; std::optional<float> bandStart, bandEnd; bool highPassOn, lowPassOn; } cases[] = {
        { "defaults 20 and 20000",       {},         {},         false, false },
        { "BandStart exactly 20",        20.0f,      {},         false, false },
        { "BandStart just above 20",     20.05f,     {},         true,  false },
        { "BandEnd at the scale's top",  {},         20000.0f,   false, true },
        { "BandEnd 19999",               {},         19999.0f,   false, true },
        { "both inside",                 100.0f,     5000.0f,    true,  true },
        { "BandStart above BandEnd",     5000.0f,    100.0f,     true,  true },
    };

    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    const auto lookahead = QuenwirthAudioProcessor::lookaheadForSampleRate (rate);

    for (const auto& c : cases)
    {
        QuenwirthAudioProcessor processor;

        if (c.bandStart)
            setParameter (processor, ParameterIds::bandStart, *c.bandStart);

        if (c.bandEnd)
            setParameter (processor, ParameterIds::bandEnd, *c.bandEnd);

        prepareSettled (processor, rate, blockSize);

        const auto bandStart = valueOf (processor, ParameterIds::bandStart);
        const auto bandEnd = valueOf (processor, ParameterIds::bandEnd);
        // Confirms that the value the parameter really holds lies on the side of the limit that
        // the row assumes, before the audio is judged by it.
        EXPECT_EQ (bandStart > 20.0f, c.highPassOn) << c.name;
        EXPECT_EQ (bandEnd < 20000.0f, c.lowPassOn) << c.name;

        // What the chain should do, built from the framework's filters alone.
        const juce::dsp::ProcessSpec spec { rate, (juce::uint32) blockSize, 2 };
        juce::dsp::FirstOrderTPTFilter<float> highPass, lowPass;
        highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
        lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
        highPass.prepare (spec);
        lowPass.prepare (spec);
        highPass.setCutoffFrequency (bandStart);
        lowPass.setCutoffFrequency (bandEnd);

        const auto input = makeNoise (2, 3000);
        auto expected = input;

        // The filters keep a separate state for each channel, so running one channel to its end
        // before the other gives the same result as interleaving them.
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < expected.getNumSamples(); ++i)
            {
                auto x = expected.getSample (ch, i);

                if (c.highPassOn)
                    x = highPass.processSample (ch, x);

                if (c.lowPassOn)
                    x = lowPass.processSample (ch, x);

                expected.setSample (ch, i, x);
            }
        }

        const auto output = processInBlocks (processor, input, blockSize);
        auto differsFromInput = false;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = lookahead; i < output.getNumSamples(); ++i)
            {
                // The reference filters the undelayed input and is read lookahead samples back.
                // That is valid because the filters start at rest and their cut-offs stay fixed,
                // so delaying before or after filtering gives the same signal. The tolerance
                // leaves room for small differences between block and single-sample processing.
                ASSERT_NEAR (output.getSample (ch, i), expected.getSample (ch, i - lookahead), 1.0e-6f) << c.name << " at " << i;
                differsFromInput |= output.getSample (ch, i) != input.getSample (ch, i - lookahead);
            }
        }

        // With both filters off the output must equal the delayed input exactly, and with one on
        // at least one sample must differ. This catches a filter set to 20.05 Hz being skipped,
        // whose effect could otherwise be small.
        EXPECT_EQ (differsFromInput, c.highPassOn || c.lowPassOn) << c.name;
    }
}

TEST (SignalChain, CutoffsStayBelowHalfTheSampleRate)
{
    // The rows put the cut-offs above, at and below half the sample rate, also with BandStart
    // above BandEnd. At 22050 Hz half the rate is 11025, so the filters must end up below 0.95 *
    // 11025 = 10473.75. The 44100 row asks for 20000, which already lies below its bound of
    // 20947.5.
    const struct { double rate; float bandStart, bandEnd; } cases[] = {
        { 22050.0, 15000.0f, 19000.0f },
        { 32000.0, 15000.0f, 19000.0f },
        { 22050.0, 11025.0f, 11025.0f },
        { 32000.0, 16000.0f, 16000.0f },
        { 44100.0, 20000.0f, 20000.0f },
        { 22050.0, 19000.0f, 15000.0f },
    };

    for (const auto& c : cases)
    {
        QuenwirthAudioProcessor processor;
        setParameter (processor, ParameterIds::bandStart, c.bandStart);
        setParameter (processor, ParameterIds::bandEnd, c.bandEnd);
        prepareSettled (processor, c.rate, 512);

        const auto nyquist = (float) c.rate * 0.5f;
        // This type of filter derives its coefficient from the tangent of pi * cutoff / rate,
        // which grows without bound as the cut-off nears half the rate. The margin keeps it away
        // from there.
        EXPECT_LT (ProcessorProbe::highPass (processor).getCutoffFrequency(), 0.95f * nyquist) << c.rate;
        EXPECT_LT (ProcessorProbe::lowPass (processor).getCutoffFrequency(), 0.95f * nyquist) << c.rate;

        const auto input = makeNoise (2, 20000);
        const auto output = processInBlocks (processor, input, 512);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (output.getSample (ch, i))) << c.rate << " at " << i;

            // A first-order band of noise: some of it passes, nothing grows.
            const auto inputRms = input.getRMSLevel (ch, 0, input.getNumSamples());
            const auto outputRms = output.getRMSLevel (ch, 0, output.getNumSamples());
            EXPECT_GT (outputRms, 0.05f * inputRms) << c.rate;
            EXPECT_LT (outputRms, inputRms) << c.rate;
            // The peak gets a looser bound than the RMS level, since a filter can shift the parts
            // of a signal against each other and raise single peaks while the overall level falls.
            EXPECT_LT (output.getMagnitude (ch, 0, output.getNumSamples()), 2.0f * input.getMagnitude (ch, 0, input.getNumSamples()));
        }
    }

    // Well below the limit a cut-off is handed over as it stands.
    QuenwirthAudioProcessor processor;
    setParameter (processor, ParameterIds::bandStart, 1000.0f);
    setParameter (processor, ParameterIds::bandEnd, 8000.0f);
    processor.prepareToPlay (22050.0, 512);
    // No block has been processed yet, so this also shows that preparation by itself passes the
    // cut-offs on to the filters.
    EXPECT_EQ (ProcessorProbe::highPass (processor).getCutoffFrequency(), valueOf (processor, ParameterIds::bandStart));
    EXPECT_EQ (ProcessorProbe::lowPass (processor).getCutoffFrequency(), valueOf (processor, ParameterIds::bandEnd));
}

TEST (SignalChain, ClipperLimitsEachChannel)
{
    const struct { bool clipper; float dry, wet; } cases[] = {
        { true, 0.0f, 1.0f }, { true, 1.0f, 1.0f }, { false, 0.0f, 1.0f }, { true, 0.5f, 0.0f },
    };

    // The values include the limit 0.989 itself, 0.99 just beyond it and samples far outside, with
    // both signs.
    const float left[] = { 1.0f, -2.0f, 0.5f, 0.989f, -0.989f, 0.99f, -0.5f, 3.0f, 0.0f };
    const float right[] = { 0.25f, 1.5f, -1.25f, -0.989f, 0.2f, -4.0f, 0.9f, -0.1f, 0.6f };
    constexpr int numValues = (int) std::size (left);

    juce::AudioBuffer<float> input (2, 2000);

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        input.setSample (0, i, left[i % numValues]);
        // The right channel moves on every third sample, so the two channels meet in changing
        // pairs. At i = 1 the left is -2 and the right 0.25: with Wet 1 and Dry 0 the left must be
        // cut to -0.989 and the right left alone, which a limiter linked across channels would not
        // do.
        input.setSample (1, i, right[(i / 3) % numValues]);
    }

    for (const auto& c : cases)
    {
        QuenwirthAudioProcessor processor;
        setParameter (processor, ParameterIds::clipper, c.clipper ? 1.0f : 0.0f);
        setParameter (processor, ParameterIds::dry, c.dry);
        setParameter (processor, ParameterIds::wet, c.wet);
        prepareSettled (processor, 44100.0, 256);

        const auto output = processInBlocks (processor, input, 256);

        expectDelayed (input, output, 132,
                       [&] (int, float x)
                       {
                           // The limit applies to the sum and not to each path: 0.5 with Dry and
                           // Wet at 1 adds up to 1.0 and comes out as 0.989, although neither part
                           // exceeds the limit.
                           const auto sum = x * c.wet + x * c.dry;
                           return c.clipper ? juce::jlimit (-0.989f, 0.989f, sum) : sum;
                       },
                       "Clipper " + std::to_string (c.clipper) + ", Dry " + std::to_string (c.dry));
    }
}

TEST (SignalChain, GainRampsLinearlyOverFiftyMilliseconds)
{
    // The step counts are 50 ms in samples, such as 44100 * 0.05 = 2205.
    const struct { double rate; int steps; } cases[] = { { 44100.0, 2205 }, { 48000.0, 2400 }, { 96000.0, 4800 } };
    const auto target = juce::Decibels::decibelsToGain (12.0f);
    EXPECT_NEAR (target, 3.98107f, 1.0e-5f);

    for (const auto& c : cases)
    {
        QuenwirthAudioProcessor processor;
        prepareSettled (processor, c.rate, 512);

        juce::AudioBuffer<float> ones (2, 4096);
        ones.clear();
        juce::FloatVectorOperations::fill (ones.getWritePointer (0), 1.0f, ones.getNumSamples());
        juce::FloatVectorOperations::fill (ones.getWritePointer (1), 1.0f, ones.getNumSamples());
        // Fills the lookahead with ones before the gain changes. Otherwise the start of the ramp
        // would be multiplied by delayed silence and could not be seen; this way an output sample
        // is the gain itself.
        processInBlocks (processor, ones, 512);

        setParameter (processor, ParameterIds::gain, 12.0f);
        juce::AudioBuffer<float> steady (2, c.steps + 1000);
        juce::FloatVectorOperations::fill (steady.getWritePointer (0), 1.0f, steady.getNumSamples());
        juce::FloatVectorOperations::fill (steady.getWritePointer (1), 1.0f, steady.getNumSamples());
        const auto output = processInBlocks (processor, steady, 512);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < c.steps; ++i)
            {
                // The ramp has already moved by one step at the first sample, hence i + 1: at 44.1
                // kHz that is 1 + 2.98107 / 2205, about 1.00135. The last step, i = 2204, lands on
                // the target.
                const auto linear = 1.0f + (target - 1.0f) * (float) (i + 1) / (float) c.steps;
                ASSERT_NEAR (output.getSample (ch, i), linear, 1.0e-4f * target) << c.rate << " at " << i;
                ASSERT_LT (output.getSample (ch, i), target + 1.0e-5f);
            }

            // After the ramp the gain must be the exact target, with no rounding left over from
            // adding up the steps.
            for (int i = c.steps; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), target) << c.rate << " at " << i;
        }
    }
}

TEST (SignalChain, FirstPreparationFadesInOnlyTheDryCopy)
{
    // After the first preparation the wet path starts at its gain, while the dry copy fades in;
    // later preparations start both at full level.
    const struct { const char* name; float dry, wet, gainDecibels; bool fades; } cases[] = {
        { "wet path",          0.0f, 1.0f, 0.0f,  false },
        { "wet path at -6 dB", 0.0f, 1.0f, -6.0f, false },
        { "dry path",          1.0f, 0.0f, 0.0f,  true },
    };
    constexpr double rate = 44100.0;
    constexpr int steps = 2205, lookahead = 132;

    juce::AudioBuffer<float> halves (2, 3000);
    juce::FloatVectorOperations::fill (halves.getWritePointer (0), 0.5f, halves.getNumSamples());
    juce::FloatVectorOperations::fill (halves.getWritePointer (1), 0.5f, halves.getNumSamples());

    for (const auto& c : cases)
    {
        QuenwirthAudioProcessor processor;
        setParameter (processor, ParameterIds::dry, c.dry);
        setParameter (processor, ParameterIds::wet, c.wet);
        setParameter (processor, ParameterIds::gain, c.gainDecibels);
        const auto level = 0.5f * juce::Decibels::decibelsToGain (c.gainDecibels);

        // The parameters are set before this call, so the wet path can start at its gain. The
        // processor is then prepared a second time without being rebuilt, because the difference
        // between the two preparations is what is tested.
        processor.prepareToPlay (rate, 512);
        const auto first = processInBlocks (processor, halves, 512);

        processor.prepareToPlay (rate, 512);
        const auto second = processInBlocks (processor, halves, 512);

        for (int i = lookahead; i < halves.getNumSamples(); ++i)
        {
            // The fade counts from the first output sample, not from the first audible one. The
            // lookahead hides its first 132 steps, so at i = 132 the dry level is already 0.5 *
            // 133 / 2205, about 0.030.
            if (c.fades)
                ASSERT_NEAR (first.getSample (0, i), i < steps ? level * (float) (i + 1) / (float) steps : level, 1.0e-5f) << c.name << " at " << i;
            else
                ASSERT_EQ (first.getSample (0, i), level) << c.name << " at " << i;

            ASSERT_EQ (second.getSample (0, i), level) << c.name << " at " << i;
            ASSERT_EQ (second.getSample (1, i), level) << c.name << " at " << i;
        }
    }
}

TEST (SignalChain, BlocksWithOtherChannelCounts)
{
    const struct { int channels; bool shaped; } cases[] = { { 0, false }, { 1, false }, { 3, true } };

    for (const auto& c : cases)
    {
        QuenwirthAudioProcessor processor;
        prepareSettled (processor, 44100.0, 512);
        // A stereo block first takes up changes left from preparation and fills the lookahead, so
        // the flags checked below speak for the Attack change alone.
        processInBlocks (processor, makeNoise (2, 512), 512);
        auto& shaper = ProcessorProbe::shaper (processor);

        setParameter (processor, ParameterIds::attack, 0.5f);
        const auto input = makeNoise (c.channels, 512, 0.5f, 11);
        const auto output = processInBlocks (processor, input, 512);

        // A change passes two flags in turn. With no channels it stays at the processor's flag;
        // with one channel the processor passes it on, but it waits at the shaper's flag; with
        // three channels both have taken it.
        EXPECT_EQ (ProcessorProbe::parametersChanged (processor).load(), c.channels == 0) << c.channels;
        EXPECT_EQ (shaper.pendingChanged.load(), c.channels == 1) << c.channels;

        for (int ch = 0; ch < c.channels; ++ch)
        {
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                // The shaper leaves anything but a stereo pair alone; so does the chain
                // with a channel beyond its two buses.
                if (c.shaped && ch < 2)
                    ASSERT_NE (output.getSample (ch, i), input.getSample (ch, i)) << c.channels << " / " << ch << " at " << i;
                else
                    ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i)) << c.channels << " / " << ch << " at " << i;
            }
        }

        // The next stereo block takes whatever is still pending.
        processInBlocks (processor, makeNoise (2, 64), 64);
        EXPECT_FALSE (ProcessorProbe::parametersChanged (processor).load());
        EXPECT_FALSE (shaper.pendingChanged.load());
        // Attack 0.5 gives 0.5^2 * 20 = 5, so the change was applied and not just marked as taken.
        EXPECT_EQ (shaper.attackExponent, 5.0f);
    }
}

TEST (SignalChain, EmptyBlockStillTakesAPendingChange)
{
    QuenwirthAudioProcessor processor;
    prepareSettled (processor, 44100.0, 512);
    processInBlocks (processor, makeNoise (2, 512), 512);

    setParameter (processor, ParameterIds::sustain, -0.5f);
    EXPECT_TRUE (ProcessorProbe::parametersChanged (processor).load());

    // Two channels with no samples, unlike the block without channels in the test above, where the
    // change stays pending. Here it must pass both flags although there is no audio to process.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);

    auto& shaper = ProcessorProbe::shaper (processor);
    EXPECT_FALSE (ProcessorProbe::parametersChanged (processor).load());
    EXPECT_FALSE (shaper.pendingChanged.load());
    // Sustain -0.5 gives 0.5^2 * 5 = 1.25; the sign is kept separately in sustainAmount.
    EXPECT_EQ (shaper.sustainExponent, 1.25f);
    EXPECT_EQ (shaper.sustainAmount, -0.5f);
}

TEST (SignalChain, AChangeOnAnyThreadReachesTheNextBlock)
{
    // What each of the six values that arrive through the hand-over became in the chain.
    const struct { const char* id; float value; std::function<float (QuenwirthAudioProcessor&)> inChain; } cases[] = {
        { "Attack",    -0.6f,  [] (auto& p) { return ProcessorProbe::shaper (p).attackAmount; } },
        { "Sustain",    0.7f,  [] (auto& p) { return ProcessorProbe::shaper (p).sustainAmount; } },
        { "Speed",      0.4f,  [] (auto& p) { return ProcessorProbe::shaper (p).pendingSpeed.load(); } },
        { "BandStart",  640.0f, [] (auto& p) { return ProcessorProbe::highPass (p).getCutoffFrequency(); } },
        { "BandEnd",    2500.0f, [] (auto& p) { return ProcessorProbe::lowPass (p).getCutoffFrequency(); } },
        { "Gain",      -7.5f,  [] (auto& p) { return juce::Decibels::gainToDecibels (ProcessorProbe::gain (p).getGainLinear()); } },
    };

    for (auto onAnotherThread : { false, true })
    {
        for (const auto& c : cases)
        {
            QuenwirthAudioProcessor processor;
            prepareSettled (processor, 48000.0, 256);
            processInBlocks (processor, makeNoise (2, 256), 256);
            // The flag has to be down at this point, or finding it up after the change would prove
            // nothing.
            ASSERT_FALSE (ProcessorProbe::parametersChanged (processor).load());

            const auto set = [&] { setParameter (processor, c.id, c.value); };

            // Joining at once means the change is complete before the next block starts. The test
            // covers a change made on a different thread, not one made while a block is being
            // processed.
            if (onAnotherThread)
                std::thread (set).join();
            else
                set();

            EXPECT_TRUE (ProcessorProbe::parametersChanged (processor).load()) << c.id;

            processInBlocks (processor, makeNoise (2, 256), 256);
            // Two checks with different purposes: the chain must hold what the parameter holds,
            // and the parameter must lie within 0.1 % of the request, which for a BandStart of 640
            // is 0.64.
            EXPECT_NEAR (c.inChain (processor), valueOf (processor, c.id), 1.0e-4f) << c.id << (onAnotherThread ? " from another thread" : "");
            EXPECT_NEAR (valueOf (processor, c.id), c.value, 1.0e-3f * std::abs (c.value)) << c.id;
        }
    }
}

TEST (SignalChain, LongBlocksMatchPreparedSizeBlocks)
{
    constexpr int preparedSize = 256;
    const auto input = makeHits (44100.0, 3, 3000);

    // A new processor for each run gives the same starting state, so the block size is the one
    // thing that differs. Both shaper paths, both filters, the dry copy and the clipper are on, so
    // a block split wrongly in one of them would show.
    auto render = [&] (int blockSize)
    {
        QuenwirthAudioProcessor processor;
        setParameter (processor, ParameterIds::attack, 0.8f);
        setParameter (processor, ParameterIds::sustain, 0.6f);
        setParameter (processor, ParameterIds::bandStart, 80.0f);
        setParameter (processor, ParameterIds::bandEnd, 9000.0f);
        setParameter (processor, ParameterIds::dry, 0.5f);
        setParameter (processor, ParameterIds::clipper, 1.0f);
        processor.prepareToPlay (44100.0, preparedSize);

        // The first block carries a change, so ramps run across the pieces.
        setParameter (processor, ParameterIds::gain, 6.0f);
        auto output = processInBlocks (processor, input, blockSize);
        // The dry buffer must keep the 512 samples set at preparation, even after a block as long
        // as the whole input, so long blocks have to be worked through in pieces.
        EXPECT_EQ (ProcessorProbe::dryBuffer (processor).getNumSamples(), 2 * preparedSize);
        return output;
    };

    const auto reference = render (preparedSize);

    // The framework's filters snap tiny states to zero at the end of each call, so
    // only blocks whose pieces fall on the same boundaries can match bit for bit.
    for (auto blockSize : { 2 * preparedSize, 5 * preparedSize, input.getNumSamples() })
    {
        // These sizes are multiples of 256 or the full length. A size of 300 would end a call at
        // sample 300, where the 256-sample run has no boundary.
        const auto output = render (blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_TRUE (sameBits (output.getSample (ch, i), reference.getSample (ch, i))) << blockSize << " at " << i;
    }
}

TEST (SignalChain, BypassDelaysTheInputByTheLookahead)
{
    for (auto rate : { 44100.0, 96000.0, 768000.0 })
    {
        // A twin that is never bypassed shows where the chain should stand.
        QuenwirthAudioProcessor processor, twin;

        for (auto* p : { &processor, &twin })
        {
            setParameter (*p, ParameterIds::attack, 1.0f);
            setParameter (*p, ParameterIds::gain, 6.0f);
            setParameter (*p, ParameterIds::dry, 0.5f);
            setParameter (*p, ParameterIds::clipper, 1.0f);
            prepareSettled (*p, rate, 512);
            processInBlocks (*p, makeNoise (2, 1024, 0.5f, 5), 512);
            // Set after the settling blocks, so this change is still pending when the bypass
            // begins and has to be taken during it.
            setParameter (*p, ParameterIds::sustain, 1.0f);
        }

        auto& shaper = ProcessorProbe::shaper (processor);
        // Copied before the bypass, so that the check at the end can tell a running detector from
        // one that stood still.
        const auto level = shaper.levelEnvelope.envelope;
        const auto lookahead = processor.getLatencySamples();

        // Blocks of the prepared size and one longer than it.
        for (auto blockSize : { 512, 3000 })
        {
            const auto input = makeNoise (2, 2 * lookahead + 3000, 1.5f, blockSize);
            juce::AudioBuffer<float> output (input);
            juce::MidiBuffer midi;

            for (int start = 0; start < output.getNumSamples(); start += blockSize)
            {
                // This buffer only refers to a stretch of output and copies nothing, so the
                // bypassed processing writes its result straight into output.
                juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start,
                                                juce::jmin (blockSize, output.getNumSamples() - start));
                processor.processBlockBypassed (block, midi);
            }

            // The twin gets the same input in blocks of the same size but through normal
            // processing. Its envelopes can be compared exactly only if both processors have seen
            // the same samples.
            processInBlocks (twin, input, blockSize);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = lookahead; i < output.getNumSamples(); ++i)
                    ASSERT_TRUE (sameBits (output.getSample (ch, i), input.getSample (ch, i - lookahead))) << rate << " at " << i;
        }

        // The chain ran on beneath the bypass, so it is current when the bypass ends: the
        // change was taken and the shaper follows the input as the twin's does.
        EXPECT_FALSE (ProcessorProbe::parametersChanged (processor).load());
        EXPECT_NE (shaper.levelEnvelope.envelope, level);
        EXPECT_EQ (shaper.levelEnvelope.envelope, ProcessorProbe::shaper (twin).levelEnvelope.envelope);
        EXPECT_EQ (shaper.sustainEnvelope.envelope, ProcessorProbe::shaper (twin).sustainEnvelope.envelope);
        // The latency must not change under bypass, since the bypassed signal is delayed by the
        // same amount.
        EXPECT_EQ (processor.getLatencySamples(), lookahead);
    }
}
