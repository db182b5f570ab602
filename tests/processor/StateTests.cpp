/*
 * Checks that a processor's state survives being saved and restored, and that restored values
 * reach the audio chain. Tests load intact, damaged or deeply nested chunks and compare the
 * parameter values, the chunk saved afterwards and what the shaper, filters and gain hold. Most of
 * them start from a processor that is prepared, loaded and run for one block, because a block or a
 * new preparation carries values from the parameters into the chain. Others render two processors
 * and compare the audio sample for sample.
 */
#include "ChunkCases.h"
#include "ChunkExpectations.h"
#include "GuiTestSupport.h"
#include "ParameterIds.h"
#include "ProcessorProbe.h"
#include "SmallStackThread.h"
#include "StateTestHelpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace StateTestHelpers;
using ChunkCases::Bytes;

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

//==============================================================================
/** A prepared processor that holds ChunkCases::startValues() and has processed a block. */
class RunningProcessorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (sampleRate, blockSize);
        load (processor, ChunkCases::startValues());
        processBlock();
        // The block takes over the loaded values and leaves the flag down, so a test that later
        // finds it raised knows that its own load did it.
        ASSERT_FALSE (ProcessorProbe::parametersChanged (processor).load());
    }

    void processBlock()
    {
        hits.fill (buffer);
        processor.processBlock (buffer, midi);
    }

    /** What the signal chain took from the six values that only arrive through a hand-over. */
    std::map<std::string, double> chainValues()
    {
        // Attack and Sustain are read from the amounts in use, not from their pending fields, so a
        // loaded value shows up here once a block has run. The keys are parameter ids, to match a
        // case's expected values.
        auto& shaper = ProcessorProbe::shaper (processor);

        return { { "Attack", shaper.attackAmount },
                 { "Sustain", shaper.sustainAmount },
                 { "Speed", shaper.pendingSpeed.load() },
                 { "BandStart", ProcessorProbe::highPass (processor).getCutoffFrequency() },
                 { "BandEnd", ProcessorProbe::lowPass (processor).getCutoffFrequency() },
                 { "Gain", ProcessorProbe::gain (processor).getGainDecibels() } };
    }

    void expectChainHolds (const std::map<std::string, double>& expected)
    {
        // Walks the six chain entries, not the expected map, so that map may hold all nine
        // parameters. An id missing from it makes at() throw.
        for (auto& [id, value] : chainValues())
            EXPECT_NEAR (value, expected.at (id), ChunkCases::tolerance (ChunkCases::parameter (id))) << id;
    }

    QuenwirthAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    Hits hits;
};

//==============================================================================
TEST (NewInstanceChunkTest, HoldsTheDefaultsInTheFrameworksBinaryXml)
{
    QuenwirthAudioProcessor processor;
    const auto bytes = save (processor);

    // A chunk is four marker bytes, a four-byte length, the text and a closing zero: 4 + 4 + 1 = 9
    // bytes around the text. The size is asserted first because the reads below use fixed offsets.
    ASSERT_GT (bytes.size(), 9u);
    EXPECT_THAT (Bytes (bytes.begin(), bytes.begin() + 4), testing::ElementsAre (0x56, 0x43, 0x32, 0x21));
    EXPECT_EQ (ChunkCases::readLittleEndian (bytes, 4), bytes.size() - 9);
    EXPECT_EQ (bytes.back(), 0);

    const std::string text (bytes.begin() + 8, bytes.end() - 1);
    // The 17 skips the searched text itself: 9 characters for the quoted id, 1 space, 6 for value=
    // and 1 opening quote. The start then lands on the first digit.
    const auto bandEndStart = text.find ("\"BandEnd\" value=\"") + 17;
    const auto bandEndText = text.substr (bandEndStart, text.find ('"', bandEndStart) - bandEndStart);
    const auto bandEnd = std::stod (bandEndText);

    // The BandEnd digits go into the expected text as they were found, so this pins the order, the
    // spelling and the other eight values. The range checks below pin BandEnd.
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS>"
                     "<PARAM id=\"Attack\" value=\"0.0\"/>"
                     "<PARAM id=\"BandEnd\" value=\"" + bandEndText + "\"/>"
                     "<PARAM id=\"BandStart\" value=\"20.0\"/>"
                     "<PARAM id=\"Clipper\" value=\"0.0\"/>"
                     "<PARAM id=\"Dry\" value=\"0.0\"/>"
                     "<PARAM id=\"Gain\" value=\"0.0\"/>"
                     "<PARAM id=\"Speed\" value=\"0.0\"/>"
                     "<PARAM id=\"Sustain\" value=\"0.0\"/>"
                     "<PARAM id=\"Wet\" value=\"1.0\"/>"
                     "</PARAMS>");
    EXPECT_LT (bandEnd, 20000.0);
    EXPECT_GT (bandEnd, 19999.99);

    // The parameter itself starts at exactly 20000, where the low-pass does not run.
    EXPECT_EQ (valueOf (processor, "BandEnd"), 20000.0);
}

TEST (NewInstanceChunkTest, RestoredIntoAnotherStateBringsBandEndJustBelowTheTop)
{
    QuenwirthAudioProcessor fresh, other;
    // Loading other values first means the final comparison of chunks cannot hold just because
    // nothing was restored.
    load (other, ChunkCases::startValues());
    load (other, save (fresh));

    EXPECT_LT (valueOf (other, "BandEnd"), 20000.0);
    EXPECT_GT (valueOf (other, "BandEnd"), 19999.99);
    EXPECT_EQ (save (other), save (fresh));
}

/** Renders a few seconds of hits from a first preparation on. */
std::vector<float> renderHits (QuenwirthAudioProcessor& processor)
{
    // Preparing here and starting with new Hits gives each call the same beginning, which the
    // exact comparisons of two renders rely on.
    processor.prepareToPlay (44100.0, 256);

    Hits hits;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    std::vector<float> output;

    for (int block = 0; block < 200; ++block)
    {
        hits.fill (buffer);
        processor.processBlock (buffer, midi);

        // Each block adds 256 samples of channel 0, then 256 of channel 1, so the result is not
        // interleaved. 200 blocks give 200 x 2 x 256 = 102400 values.
        for (int ch = 0; ch < 2; ++ch)
            output.insert (output.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples());
    }

    return output;
}

TEST (NewInstanceChunkTest, SoundsAsTheNewInstanceWhereverItIsRestored)
{
    // BandEnd at its top and BandStart at its bottom: neither filter runs in a new instance.
    QuenwirthAudioProcessor saved, intoNew, intoMoved;
    load (intoMoved, ChunkCases::startValues());

    const auto chunk = save (saved);
    load (intoNew, chunk);
    load (intoMoved, chunk);

    const auto expected = renderHits (saved);
    EXPECT_TRUE (renderHits (intoNew) == expected) << "restored into a new instance";
    EXPECT_TRUE (renderHits (intoMoved) == expected) << "restored into one whose values had moved";

    // The value itself stays what the normalised scale gives, and is saved again as it came.
    EXPECT_EQ (save (intoMoved), chunk);
}

TEST (NewInstanceChunkTest, BandEndAutomatedAfterwardsRunsTheLowPassAgain)
{
    QuenwirthAudioProcessor processor, reference, fresh;
    load (processor, ChunkCases::startValues());
    load (processor, save (fresh));

    // Away from the top and back, as the host's automation moves it.
    for (auto* p : { &processor, &reference })
    {
        // The render between the two moves lets the processor take in the middle value; without it
        // the parameter would be back at 1.0 before a block saw the change. The reference takes
        // the same steps without a restore, so a difference at the end points to the restore.
        p->parameters.getParameter (ParameterIds::bandEnd)->setValueNotifyingHost (0.5f);
        renderHits (*p);
        p->parameters.getParameter (ParameterIds::bandEnd)->setValueNotifyingHost (1.0f);
    }

    EXPECT_TRUE (renderHits (processor) == renderHits (reference)) << "the low-pass runs at the scale's top";
}

//==============================================================================
class ChunkCaseTest : public RunningProcessorTest,
                      public testing::WithParamInterface<ChunkCases::Case>
{
};

TEST_P (ChunkCaseTest, IsRefusedWithoutChangeOrRestoredInFull)
{
    const auto& chunkCase = GetParam();

    // A case may bring its own starting state; an empty one keeps what SetUp loaded. The extra
    // block brings the chain up to date and lowers the flag, which the checks for an ignored chunk
    // depend on.
    if (! chunkCase.before.empty())
    {
        load (processor, chunkCase.before);
        processBlock();
    }

    const auto before = save (processor);
    const auto valuesBefore = valuesOf (processor);
    const auto chainBefore = chainValues();

    load (processor, chunkCase.bytes);

    if (chunkCase.outcome == ChunkCases::Outcome::ignored)
    {
        EXPECT_EQ (valuesOf (processor), valuesBefore);
        // The flag has to be read before the next block, because a block lowers it. The chain is
        // compared after that block, so a late hand-over would still be noticed.
        EXPECT_FALSE (ProcessorProbe::parametersChanged (processor).load()) << "nothing to hand over";
        EXPECT_EQ (save (processor), before);

        processBlock();
        EXPECT_EQ (chainValues(), chainBefore);
        return;
    }

    // Values pass through the normalised scale and may come back slightly changed, as a restored
    // BandEnd of 20000 does, hence a tolerance for each parameter.
    for (auto& p : ChunkCases::parameters())
        EXPECT_NEAR (valueOf (processor, p.id), chunkCase.expected.at (p.id), ChunkCases::tolerance (p)) << p.id;

    ChunkCases::expectSavedAfter (chunkCase, save (processor));

    // Whatever the framework wrote back or not, the next block hands every value over.
    processBlock();
    expectChainHolds (chunkCase.expected);
}

INSTANTIATE_TEST_SUITE_P (DamagedAndOdd, ChunkCaseTest, testing::ValuesIn (ChunkCases::all()),
                          [] (const auto& testCase) { return testCase.param.name; });

//==============================================================================
class NestingOnASmallStackTest : public RunningProcessorTest,
                                 public testing::WithParamInterface<ChunkCases::Case>
{
};

TEST_P (NestingOnASmallStackTest, IsRefusedOrRestoredWithoutExhaustingTheStack)
{
    const auto& chunkCase = GetParam();
    const auto before = save (processor);

    // Just the load runs through runWithStackSize(); the saves before and after it do not. A false
    // result ends the test before the state is judged.
    ASSERT_TRUE (runWithStackSize (smallStackBytes, [&] { load (processor, chunkCase.bytes); }));

    if (chunkCase.outcome == ChunkCases::Outcome::ignored)
    {
        EXPECT_EQ (save (processor), before);
        return;
    }

    // Unlike ChunkCaseTest, this allows no tolerance, so the nesting cases need values that the
    // parameter conversions keep exactly.
    EXPECT_EQ (valuesOf (processor), chunkCase.expected);
    ChunkCases::expectSavedAfter (chunkCase, save (processor));
}

INSTANTIATE_TEST_SUITE_P (Depths, NestingOnASmallStackTest, testing::ValuesIn (ChunkCases::nestingCases()),
                          [] (const auto& testCase) { return testCase.param.name; });

//==============================================================================
/** Restores a processor from another's chunk and renders both. */
class RoundTripTest : public testing::TestWithParam<bool>
{
protected:
    static std::vector<float> render (QuenwirthAudioProcessor& processor)  { return renderHits (processor); }
};

TEST_P (RoundTripTest, GivesTheSameChunkAndTheSameAudio)
{
    QuenwirthAudioProcessor original;

    if (GetParam())
    {
        // Values as automation leaves them, not as a chunk gave them.
        const float normalised[] = { 0.83f, 0.21f, 0.37f, 0.29f, 0.71f, 0.64f, 0.33f, 0.9f, 1.0f };
        auto parameters = original.getParameters();

        // The array follows the order of getParameters() and has nine entries, one for each
        // parameter. A parameter added to the processor needs an entry too, as this loop reads one
        // for each.
        for (int i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost (normalised[i]);
    }

    const auto chunk = save (original);
    QuenwirthAudioProcessor restored;
    load (restored, chunk);

    EXPECT_EQ (save (restored), chunk);
    EXPECT_EQ (valuesOf (restored), valuesOf (original));
    EXPECT_TRUE (render (restored) == render (original)) << "the audio differs";
}

INSTANTIATE_TEST_SUITE_P (FromNewAndAutomated, RoundTripTest, testing::Bool(),
                          [] (const auto& testCase) { return testCase.param ? "Automated" : "New"; });

//==============================================================================
TEST_F (RunningProcessorTest, RestoreWhileSuspendedIsAppliedInFullByTheNextPreparation)
{
    // No block runs between the load and prepareToPlay(), so the values found right afterwards
    // were put there by the preparation.
    processor.releaseResources();
    load (processor, ChunkCases::loadedValues());
    processor.prepareToPlay (sampleRate, blockSize);

    auto& shaper = ProcessorProbe::shaper (processor);
    const auto expected = ChunkCases::asNumbers (ChunkCases::loadedValues());

    // Before a block has run, the shaper's values are looked up in its pending fields. The amounts
    // in use are checked after processBlock().
    EXPECT_EQ (shaper.pendingAttack.load(), expected.at ("Attack"));
    EXPECT_EQ (shaper.pendingSustain.load(), expected.at ("Sustain"));
    EXPECT_EQ (shaper.pendingSpeed.load(), expected.at ("Speed"));
    EXPECT_FLOAT_EQ (ProcessorProbe::highPass (processor).getCutoffFrequency(), (float) expected.at ("BandStart"));
    EXPECT_FLOAT_EQ (ProcessorProbe::lowPass (processor).getCutoffFrequency(), (float) expected.at ("BandEnd"));
    EXPECT_EQ (ProcessorProbe::gain (processor).getGainDecibels(), expected.at ("Gain"));

    processBlock();
    expectChainHolds (expected);
}

TEST (RestoreBeforePreparationTest, IsAppliedByTheFirstPreparation)
{
    QuenwirthAudioProcessor processor;
    load (processor, ChunkCases::loadedValues());
    processor.prepareToPlay (sampleRate, blockSize);

    EXPECT_EQ (ProcessorProbe::shaper (processor).pendingAttack.load(), 0.5f);
    EXPECT_FLOAT_EQ (ProcessorProbe::lowPass (processor).getCutoffFrequency(), 10240.0f);
    EXPECT_EQ (ProcessorProbe::gain (processor).getGainDecibels(), 6.0f);
}

//==============================================================================
struct HandOver
{
    // The values are text because loaded is also compared, character for character, with the
    // property in the parameter tree.
    const char* id;
    const char* loaded;    // a value the parameter's conversions keep exactly, so nothing is written back
    const char* other;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as the raw bytes of three pointers.
void PrintTo (const HandOver& handOver, std::ostream* os)  { *os << handOver.id << " " << handOver.loaded; }

class RestoreWhileRunningTest : public RunningProcessorTest,
                                public testing::WithParamInterface<HandOver>
{
protected:
    /** The start state with one value changed. */
    Bytes chunkWith (const char* value)
    {
        return ChunkCases::makeChunk (ChunkCases::paramsText ("PARAMS", ChunkCases::replaced (ChunkCases::startValues(), GetParam().id, value)));
    }

    /** Moves the parameter as host automation does, then lets the message thread run until the
        parameter state's timer has written the value into the tree. */
    void automate (const char* value)
    {
        auto* parameter = parameters().getParameter (GetParam().id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) std::stod (value)));

        // Compares the tree with the value the parameter really holds, not with the requested one,
        // since the trip through the normalised scale may round it.
        const auto inTree = [&] { return (float) parameters().state.getChildWithProperty ("id", GetParam().id).getProperty ("value")
                                             == parameter->convertFrom0to1 (parameter->getValue()); };
        ASSERT_TRUE (GuiTest::pumpUntil (inTree, 5000));
    }

    juce::AudioProcessorValueTreeState& parameters() { return processor.parameters; }
};

TEST_P (RestoreWhileRunningTest, ReachesTheChainByTheNextBlock)
{
    const auto id = GetParam().id;
    const auto loaded = std::stod (GetParam().loaded);
    const auto other = std::stod (GetParam().other);

    load (processor, chunkWith (GetParam().loaded));

    // The case only shows the fault if the framework writes nothing back into the new tree.
    ASSERT_EQ (valueOf (processor, id), loaded);
    ASSERT_EQ (parameters().state.getChildWithProperty ("id", id).getProperty ("value").toString(), GetParam().loaded);

    // For Gain the chain should go 6.0, -3.0, 6.0. The last step is the telling one: the hand-over
    // must not depend on a chunk differing from the one loaded before.
    processBlock();
    EXPECT_NEAR (chainValues().at (id), loaded, 1.0e-3) << "after the first load";

    // Automation moves the value away and the chain follows ...
    automate (GetParam().other);
    processBlock();
    EXPECT_NEAR (chainValues().at (id), other, 1.0e-3) << "after automation";

    // ... then the same chunk is loaded again, equal to what it held before.
    load (processor, chunkWith (GetParam().loaded));
    processBlock();
    EXPECT_NEAR (chainValues().at (id), loaded, 1.0e-3) << "after the second load";
}

INSTANTIATE_TEST_SUITE_P (SixValues, RestoreWhileRunningTest,
                          testing::Values (HandOver { "Attack", "0.5", "-0.25" },
                                           HandOver { "Sustain", "0.5", "-0.75" },
                                           HandOver { "Speed", "0.5", "-0.5" },
                                           HandOver { "BandStart", "20.0", "1280.0" },
                                           HandOver { "BandEnd", "10240.0", "640.0" },
                                           HandOver { "Gain", "6.0", "-3.0" }),
                          [] (const auto& testCase) { return std::string (testCase.param.id); });

TEST_F (RunningProcessorTest, RestoredGainIsHeardWithinItsRamp)
{
    // Both filters sit at the ends of their ranges, with no dry share and a full wet one, so the
    // peak measured below follows the input level and the gain.
    const ChunkCases::Values neutral { { "Attack", "0.0" }, { "BandEnd", "20000.0" }, { "BandStart", "20.0" }, { "Clipper", "0.0" },
                                       { "Dry", "0.0" }, { "Gain", "0.0" }, { "Speed", "0.0" }, { "Sustain", "0.0" }, { "Wet", "1.0" } };
    load (processor, neutral);

    juce::AudioBuffer<float> input (2, blockSize);
    auto peakAfter = [&] (int blocks)
    {
        // Each block overwrites peak, so the result is the level of the last one, and the earlier
        // blocks give the gain ramp time to finish. The sine runs on across blocks: block 1 starts
        // at sample 512.
        auto peak = 0.0f;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.5f * std::sin ((float) (b * blockSize + i) * 0.13f));

            processor.processBlock (buffer, midi);
            peak = buffer.getMagnitude (0, blockSize);
        }

        return peak;
    };

    EXPECT_NEAR (peakAfter (20), 0.5f, 0.01f);

    load (processor, ChunkCases::replaced (neutral, "Gain", "-12.0"));
    // A gain of -12 dB is a factor of about 0.251, so the 0.5 sine should peak near 0.126. Ten
    // blocks are 5120 samples, about 107 ms at 48 kHz, and the ramp must be over by the last of
    // them.
    EXPECT_NEAR (peakAfter (10), 0.5f * juce::Decibels::decibelsToGain (-12.0f), 0.01f);
}

} // namespace
