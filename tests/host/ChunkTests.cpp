// The state chunk as a host sees it: effGetChunk and effSetChunk, read back with
// effGetParameter and a new effGetChunk.

#include "ChunkCases.h"
#include "ChunkExpectations.h"
#include "LoadedPlugin.h"
#include "SmallStackThread.h"

#include <cmath>
#include <memory>

using ChunkCases::Bytes;

namespace
{

/** Hands the chunk over in memory of exactly its size, as a host's own buffer. */
void setChunk (VstEffect& effect, const Bytes& bytes, bool isPreset = false)
{
    // The copy is freed when this function returns, so the effect must have taken what it needs by
    // the end of its setChunk. Empty bytes give a valid pointer to zero elements, from which
    // nothing may be read.
    auto copy = std::make_unique<unsigned char[]> (bytes.size());
    std::copy (bytes.begin(), bytes.end(), copy.get());
    effect.setChunk (copy.get(), bytes.size(), isPreset);
}

// Writes the values as text under a PARAMS root, wraps that as a chunk and loads it through the
// overload above, as a bank because isPreset keeps its default.
void setChunk (VstEffect& effect, const ChunkCases::Values& values)
{
    setChunk (effect, ChunkCases::makeChunk (ChunkCases::paramsText ("PARAMS", values)));
}

// The position in the result is the parameter's index, so two results compare with == value by
// value, without any tolerance.
std::vector<float> parametersOf (const VstEffect& effect)
{
    std::vector<float> values;

    for (int i = 0; i < effect.getNumParameters(); ++i)
        values.push_back (effect.getParameter (i));

    return values;
}

/** Processes blocks of a steady tone and returns the peak of the last block. */
float peakAfter (VstEffect& effect, int numBlocks, int blockSize = 512)
{
    // Both channels share one vector: the left takes the first blockSize samples, the right the
    // rest.
    std::vector<float> in (2 * (size_t) blockSize), out (2 * (size_t) blockSize);
    float* inputs[] = { in.data(), in.data() + blockSize };
    float* outputs[] = { out.data(), out.data() + blockSize };
    auto peak = 0.0f;

    for (int b = 0; b < numBlocks; ++b)
    {
        // The phase runs on from block to block, so the tone has no jump within a call; a new call
        // starts at phase zero. A period is about 48 samples (2 pi / 0.13), so a block of 512
        // holds some ten periods and its peak comes close to 0.5.
        for (int i = 0; i < blockSize; ++i)
            inputs[0][i] = inputs[1][i] = 0.5f * std::sin ((float) (b * blockSize + i) * 0.13f);

        effect.processReplacing (inputs, outputs, blockSize);
        // Starting again at zero drops what earlier blocks reached while the effect was still
        // settling. Only the left output is measured.
        peak = 0.0f;

        for (int i = 0; i < blockSize; ++i)
            peak = std::max (peak, std::abs (outputs[0][i]));
    }

    return peak;
}

/** Renders a few seconds of drum-like hits. */
std::vector<float> render (VstEffect& effect)
{
    constexpr int blockSize = 256;
    std::vector<float> in (2 * blockSize), out (2 * blockSize), rendered;
    float* inputs[] = { in.data(), in.data() + blockSize };
    float* outputs[] = { out.data(), out.data() + blockSize };

    // 400 blocks of 256 are 102400 samples a channel, about 2.3 s at 44100 Hz. Callers must have
    // resumed the effect with room for 256 samples a block.
    for (int b = 0; b < 400; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto n = b * blockSize + i;
            // A hit starts every 4800 samples and falls to 1/e in 500, so it has all but died away
            // (e to the -9.6) before the next one.
            const auto hit = std::exp (-(float) (n % 4800) / 500.0f) * std::sin ((float) n * 0.05f);
            inputs[0][i] = 0.8f * hit;
            inputs[1][i] = 0.6f * hit;
        }

        effect.processReplacing (inputs, outputs, blockSize);
        // Appends the left block and then the right one, not interleaved frames. The result serves
        // for comparing with another render, not for playing.
        rendered.insert (rendered.end(), out.begin(), out.end());
    }

    return rendered;
}

//==============================================================================
class HostChunkTest : public testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so tests can use effect() without
    // a null check. The start values replace the defaults, and one block is processed so that a
    // test's chunk reaches an effect that has already run with them.
    void SetUp() override
    {
        ASSERT_NE (plugin.effect, nullptr);
        plugin.resume (48000.0, 512);
        setChunk (effect(), ChunkCases::startValues());
        peakAfter (effect(), 1);
    }

    VstEffect& effect()   { return *plugin.effect; }

    LoadedPlugin plugin;
};

//==============================================================================
TEST (HostChunk, NewEffectGivesTheDefaultsAsBankAndAsProgram)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.effect, nullptr);

    const auto bank = plugin.effect->getChunk (false);
    const auto contents = ChunkCases::read (bank);
    ASSERT_TRUE (contents.has_value());
    EXPECT_EQ (contents->root, "PARAMS");
    EXPECT_EQ (contents->values.size(), 9u);

    for (auto& p : ChunkCases::parameters())
    {
        // Checked before the dereference in the next line, since a value can be present by name
        // and still hold no number.
        ASSERT_TRUE (contents->values.at (p.id).has_value()) << p.id;
        EXPECT_NEAR (*contents->values.at (p.id), p.defaultValue, ChunkCases::tolerance (p)) << p.id;
    }

    // The tolerance above works in both directions; this pins the side, with the saved BandEnd
    // strictly below 20000.
    EXPECT_LT (*contents->values.at ("BandEnd"), 20000.0);
    EXPECT_EQ (plugin.effect->getChunk (true), bank) << "program and bank chunk are the same bytes";
}

//==============================================================================
class HostChunkCaseTest : public HostChunkTest,
                          public testing::WithParamInterface<ChunkCases::Case>
{
};

// Loads one case's bytes into a known state. A refused chunk must leave parameters and saved bytes
// exactly as they were; an accepted one must set every parameter, and is then judged by the chunk
// saved afterwards.
TEST_P (HostChunkCaseTest, IsRefusedWithoutChangeOrRestoredInFull)
{
    const auto& chunkCase = GetParam();

    if (! chunkCase.before.empty())
    {
        setChunk (effect(), chunkCase.before);
        peakAfter (effect(), 1);
    }

    // Taken after the case's own starting state is loaded, or a refusal would be compared with the
    // wrong state.
    const auto before = effect().getChunk();
    const auto parametersBefore = parametersOf (effect());

    setChunk (effect(), chunkCase.bytes);

    if (chunkCase.outcome == ChunkCases::Outcome::ignored)
    {
        EXPECT_EQ (parametersOf (effect()), parametersBefore);
        EXPECT_TRUE (effect().getChunk() == before) << "the state is kept as it was";
        return;
    }

    for (int i = 0; i < effect().getNumParameters(); ++i)
    {
        // Relies on ChunkCases::parameters() listing the parameters in the effect's index order.
        const auto& p = ChunkCases::parameters()[(size_t) i];
        // The case holds plain values while getParameter gives normalised ones, so the expected
        // value is converted first.
        EXPECT_NEAR (effect().getParameter (i), ChunkCases::normalise (p, chunkCase.expected.at (p.id)), 1.0e-5) << p.id;
    }

    ChunkCases::expectSavedAfter (chunkCase, effect().getChunk());
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (DamagedAndOdd, HostChunkCaseTest, testing::ValuesIn (ChunkCases::all()),
                          [] (const auto& testCase) { return testCase.param.name; });

//==============================================================================
class HostNestingTest : public HostChunkTest,
                        public testing::WithParamInterface<ChunkCases::Case>
{
};

TEST_P (HostNestingTest, IsRefusedOrRestoredOnAHostThreadWithASmallStack)
{
    const auto& chunkCase = GetParam();
    const auto before = effect().getChunk();

    // Only the load runs on the small stack; the chunks are read on the test's own thread. A
    // parser that recursed too deeply would bring down the whole process instead of failing an
    // expectation.
    ASSERT_TRUE (runWithStackSize (smallStackBytes, [&] { setChunk (effect(), chunkCase.bytes); }));

    if (chunkCase.outcome == ChunkCases::Outcome::ignored)
    {
        EXPECT_TRUE (effect().getChunk() == before) << "the state is kept as it was";
        return;
    }

    ChunkCases::expectSavedAfter (chunkCase, effect().getChunk());
}

INSTANTIATE_TEST_SUITE_P (Depths, HostNestingTest, testing::ValuesIn (ChunkCases::nestingCases()),
                          [] (const auto& testCase) { return testCase.param.name; });

//==============================================================================
TEST_F (HostChunkTest, ProgramChunkRestoresAsTheBankChunkDoes)
{
    setChunk (effect(), ChunkCases::makeChunk (ChunkCases::paramsText ("PARAMS", ChunkCases::loadedValues())), true);

    EXPECT_NEAR (effect().getParameter (effect().findParameter ("Gain")), ChunkCases::normalise (ChunkCases::parameter ("Gain"), 6.0), 1.0e-6);
    EXPECT_EQ (effect().getChunk (true), effect().getChunk (false));
}

TEST_F (HostChunkTest, RestoreWhileRunningIsHeardByTheNextBlocks)
{
    const ChunkCases::Values neutral { { "Attack", "0.0" }, { "BandEnd", "20000.0" }, { "BandStart", "20.0" }, { "Clipper", "0.0" },
                                       { "Dry", "0.0" }, { "Gain", "0.0" }, { "Speed", "0.0" }, { "Sustain", "0.0" }, { "Wet", "1.0" } };
    // With these values the effect should pass the tone unchanged, so its peak of 0.5 comes out
    // again. The 20 blocks are about 0.21 s at 48 kHz, time for the start values to fade from the
    // output.
    setChunk (effect(), neutral);
    EXPECT_NEAR (peakAfter (effect(), 20), 0.5f, 0.01f);

    // -12 comes back from the parameter unchanged, so nothing is written back into the state.
    setChunk (effect(), ChunkCases::replaced (neutral, "Gain", "-12.0"));
    // -12 dB is a factor of about 0.251, so the peak falls from 0.5 to about 0.126.
    EXPECT_NEAR (peakAfter (effect(), 10), 0.5f * std::pow (10.0f, -12.0f / 20.0f), 0.01f);
}

TEST_F (HostChunkTest, RestoreWhileSuspendedIsHeardFromTheResume)
{
    const ChunkCases::Values neutral { { "Attack", "0.0" }, { "BandEnd", "20000.0" }, { "BandStart", "20.0" }, { "Clipper", "0.0" },
                                       { "Dry", "0.0" }, { "Gain", "0.0" }, { "Speed", "0.0" }, { "Sustain", "0.0" }, { "Wet", "1.0" } };
    setChunk (effect(), neutral);
    peakAfter (effect(), 20);

    effect().suspend();
    // Loaded between suspend and resume, so the new gain has to survive the resume: +6 dB is a
    // factor of about 1.995 and lifts the peak to about 0.998.
    setChunk (effect(), ChunkCases::replaced (neutral, "Gain", "6.0"));
    effect().resume();

    EXPECT_NEAR (peakAfter (effect(), 10), 0.5f * std::pow (10.0f, 6.0f / 20.0f), 0.01f);
}

//==============================================================================
TEST (HostChunk, NewEffectsChunkSoundsAsTheNewEffectWhereverItIsRestored)
{
    // BandEnd at its top and BandStart at its bottom: neither filter runs in a new effect.
    LoadedPlugin saved, intoNew, intoMoved;
    ASSERT_NE (saved.effect, nullptr);
    ASSERT_NE (intoNew.effect, nullptr);
    ASSERT_NE (intoMoved.effect, nullptr);
    // Moves the values away from the defaults first, so that the restore has to write them back
    // and cannot pass by leaving them alone.
    setChunk (*intoMoved.effect, ChunkCases::startValues());

    const auto chunk = saved.effect->getChunk();
    setChunk (*intoNew.effect, chunk);
    setChunk (*intoMoved.effect, chunk);

    // All three resume after the restore and at the same rate, so each render starts from a fresh
    // state and the outputs can be compared bit for bit.
    for (auto* plugin : { &saved, &intoNew, &intoMoved })
        plugin->resume (44100.0, 256);

    const auto expected = render (*saved.effect);
    EXPECT_TRUE (render (*intoNew.effect) == expected) << "restored into a new effect";
    EXPECT_TRUE (render (*intoMoved.effect) == expected) << "restored into one whose values had moved";
    EXPECT_EQ (intoMoved.effect->getChunk(), chunk);
}

//==============================================================================
class HostRoundTripTest : public testing::TestWithParam<bool> {};

TEST_P (HostRoundTripTest, GivesTheSameChunkAndTheSameAudio)
{
    LoadedPlugin original, restored;
    ASSERT_NE (original.effect, nullptr);
    ASSERT_NE (restored.effect, nullptr);

    if (GetParam())
    {
        // Normalised values by parameter index, so there must be at least as many as the effect
        // has parameters. Most have no exact binary form, so equality after the round trip means
        // that nothing was lost to rounding.
        const float automated[] = { 0.83f, 0.21f, 0.37f, 0.29f, 0.71f, 0.64f, 0.33f, 0.9f, 1.0f };

        for (int i = 0; i < original.effect->getNumParameters(); ++i)
            original.effect->setParameter (i, automated[i]);
    }

    const auto chunk = original.effect->getChunk();
    setChunk (*restored.effect, chunk);

    // Saving the restored effect again must give the same bytes, so repeated saving and loading
    // cannot drift.
    EXPECT_EQ (restored.effect->getChunk(), chunk);
    EXPECT_EQ (parametersOf (*restored.effect), parametersOf (*original.effect));

    original.resume (44100.0, 256);
    restored.resume (44100.0, 256);
    EXPECT_TRUE (render (*restored.effect) == render (*original.effect)) << "the audio differs";
}

// False leaves the original at its defaults, true sets each parameter first.
INSTANTIATE_TEST_SUITE_P (FromNewAndAutomated, HostRoundTripTest, testing::Bool(),
                          [] (const auto& testCase) { return testCase.param ? "Automated" : "New"; });

} // namespace
