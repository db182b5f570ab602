/*
 * Fixes the shaper's arithmetic and state by reading its members directly: coefficients from
 * times, exponents and tables from amounts, table lookup, delay and block handling. The order of
 * calls matters throughout. prepare() sets stage times and delay lengths, setParameters() only
 * leaves values pending, and the next stereo process() call takes them over, even if it has no
 * samples. Many tests use such an empty block to examine the settings apart from audio. A second
 * prepare() keeps the envelopes and the old delay contents, which one test relies on.
 */
#include <gtest/gtest.h>

#include "TransientShaper.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    using Stage = TransientShaper::EnvelopeStage;

    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    /** Coefficients at 44,100 Hz, worked out in double precision. */
    struct TimeAndCoefficient { float ms; float coeff; };

    // Each entry above 0 ms is exp(-1 / n) for a time of n samples: 1 ms is 44.1 samples, so
    // exp(-1 / 44.1) = 0.977579. A time of 0 ms has the coefficient 0.
    const TimeAndCoefficient coefficientsAt44100[] = {
        { 0.0f,   0.0f },
        { 0.5f,   0.95566153f },
        { 1.0f,   0.97757943f },
        { 5.0f,   0.99547512f },
        { 50.0f,  0.99954659f },
        { 100.0f, 0.99977327f },
        { 200.0f, 0.99988663f },
        { 750.0f, 0.99996977f },
    };

    // The exact float comparison works because callers pass the same literals as the table. An
    // unknown time fails the test at once, and -1 is a value no real coefficient comes near.
    float coefficientAt44100 (float ms)
    {
        for (const auto& c : coefficientsAt44100)
            if (c.ms == ms)
                return c.coeff;

        ADD_FAILURE() << "no coefficient for " << ms << " ms";
        return -1.0f;
    }

    void expectTimes (const Stage& stage, float attackMs, float releaseMs, float holdMs, const char* name)
    {
        SCOPED_TRACE (name);
        EXPECT_NEAR (stage.attackCoeff,  coefficientAt44100 (attackMs),  1.0e-6f);
        EXPECT_NEAR (stage.releaseCoeff, coefficientAt44100 (releaseMs), 1.0e-6f);
        EXPECT_NEAR (stage.holdCoeff,    coefficientAt44100 (holdMs),    1.0e-6f);
        // Exact on purpose: the complements must come from the stored float coefficients, not from
        // a separate calculation that could round differently.
        EXPECT_EQ (stage.oneMinusAttackCoeff,  1.0f - stage.attackCoeff);
        EXPECT_EQ (stage.oneMinusReleaseCoeff, 1.0f - stage.releaseCoeff);
    }

    /** Processes a stereo block in place. */
    void process (TransientShaper& shaper, std::vector<float>& left, std::vector<float>& right)
    {
        // The block only points at the vectors, so they must outlive the call. Its length is taken
        // from the left one, so the right must be at least as long.
        float* channels[] = { left.data(), right.data() };
        juce::dsp::AudioBlock<float> block (channels, 2, left.size());
        shaper.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    /** An empty stereo block: runs a pending refresh and nothing else. */
    void refresh (TransientShaper& shaper)
    {
        // There are two channels of length zero, because a block with another channel count is
        // passed over without a refresh.
        std::vector<float> left, right;
        process (shaper, left, right);
    }

    /** The moving part of a stage; the refresh may rewrite its coefficients. */
    bool sameState (const Stage& a, const Stage& b)
    {
        // Compares bits, so a frozen stage must keep its exact values. Unlike ==, this also tells
        // 0.0 from -0.0.
        return std::memcmp (&a.envelope, &b.envelope, sizeof (float)) == 0
            && std::memcmp (&a.peak, &b.peak, sizeof (float)) == 0;
    }

    // A decaying sine in the first half and silence in the second, so envelopes both rise and fall
    // within one call.
    std::vector<float> hitSignal (int numSamples)
    {
        std::vector<float> signal ((size_t) numSamples, 0.0f);

        for (int i = 0; i < numSamples / 2; ++i)
            signal[(size_t) i] = 0.9f * std::exp (-(float) i / 2000.0f) * std::sin ((float) i * 0.05f);

        return signal;
    }
}

//==============================================================================
TEST (TransientShaper, StageCoefficientsFollowTheTimesAt44100)
{
    for (const auto& c : coefficientsAt44100)
    {
        Stage stage;
        stage.setTimes (44100.0, c.ms, c.ms, c.ms);
        expectTimes (stage, c.ms, c.ms, c.ms, "same time everywhere");
    }

    // Distinct times, so that no coefficient takes another's time.
    Stage stage;
    stage.setTimes (44100.0, 1.0f, 5.0f, 50.0f);
    expectTimes (stage, 1.0f, 5.0f, 50.0f, "1 / 5 / 50 ms");
}

// The times are given as attack, release and hold, as they stand before a refresh. The first
// stereo block then sets the level stage's hold time from Speed and the sustain envelope's attack
// and hold times anew.
TEST (TransientShaper, PreparationSetsTheStageTableAndTheDelays)
{
    TransientShaper shaper;
    shaper.prepare (44100.0, 132);

    EXPECT_EQ (shaper.sampleRate, 44100.0);
    EXPECT_EQ (shaper.lookaheadSamples, 132);

    expectTimes (shaper.levelEnvelope,    0.0f,   50.0f, 100.0f, "A");
    expectTimes (shaper.attackReference,  5.0f,   0.0f,  0.0f,   "B");
    expectTimes (shaper.attackEnvelope,   1.0f,   0.0f,  5.0f,   "C");
    expectTimes (shaper.sustainReference, 0.0f,   50.0f, 200.0f, "D");
    expectTimes (shaper.sustainEnvelope,  100.0f, 0.0f,  0.0f,   "E");

    for (const auto* delay : { &shaper.leftDelay, &shaper.rightDelay })
    {
        EXPECT_EQ (delay->maxIndex, 132);
        EXPECT_EQ (delay->writeIndex, 0);
        // The buffer may be larger than the delay needs. Indexes run from 0 to maxIndex, so 574
        // needs at least 575 slots, as checked after the second preparation.
        EXPECT_EQ (delay->buffer.size(), 400u);
    }

    shaper.prepare (192000.0, 574);

    for (const auto* delay : { &shaper.leftDelay, &shaper.rightDelay })
    {
        EXPECT_EQ (delay->maxIndex, 574);
        EXPECT_GE (delay->buffer.size(), 575u);
    }
}

TEST (TransientShaper, RefreshSetsHoldTimeFromSpeed)
{
    const struct { float speed; float holdMs; } cases[] = {
        { -1.0f,  1000.0f }, { -0.75f, 636.13f }, { -0.5f, 378.95f },
        { -0.25f, 207.38f }, { 0.0f,   101.79f }, { 0.25f, 44.21f },
        { 0.5f,   18.51f },  { 0.75f,  10.79f },  { 1.0f,  10.0f },
    };

    for (const auto& c : cases)
    {
        // At 100 Hz every hold time gives a coefficient well away from 1, so the
        // time can be read back from it precisely.
        TransientShaper shaper;
        shaper.prepare (100.0, 0);
        shaper.setParameters (0.0f, 0.0f, c.speed);
        refresh (shaper);

        // At 100 Hz a sample lasts 10 ms, so the coefficient is exp(-10 / holdMs) and this solves
        // for the time. Speed 1 gives exp(-1) = 0.368 and so 10 ms, Speed -1 gives exp(-0.01) =
        // 0.990 and so 1000 ms.
        const auto holdMs = -10.0 / std::log ((double) shaper.levelEnvelope.holdCoeff);
        EXPECT_NEAR (holdMs, c.holdMs, 0.01) << "Speed " << c.speed;

        EXPECT_EQ (shaper.levelEnvelope.attackCoeff, 0.0f);
        // The release time stays at 50 ms, which is five samples at this rate, so Speed must
        // change the hold time alone.
        EXPECT_FLOAT_EQ (shaper.levelEnvelope.releaseCoeff, std::exp (-1.0f / 5.0f));
    }
}

TEST (TransientShaper, RefreshSetsExponentsAndAmounts)
{
    // Exponents grow with the square of the amount: 5 * v * v, or 20 * v * v for a positive
    // attack. So 0.5 gives 20 * 0.25 = 5 for attack, but 5 * 0.25 = 1.25 for sustain.
    const struct { float value; float attackExponent; float sustainExponent; } cases[] = {
        { -1.0f, 5.0f,    5.0f },
        { -0.5f, 1.25f,   1.25f },
        { 0.0f,  0.0f,    0.0f },
        { 0.5f,  5.0f,    1.25f },
        { 1.0f,  20.0f,   5.0f },
    };

    // One shaper serves all cases, so each refresh has to replace what the previous case left
    // behind.
    TransientShaper shaper;
    shaper.prepare (44100.0, 132);

    for (const auto& c : cases)
    {
        shaper.setParameters (c.value, c.value, 0.0f);
        EXPECT_TRUE (shaper.pendingChanged.load());
        refresh (shaper);

        EXPECT_FALSE (shaper.pendingChanged.load());
        EXPECT_EQ (shaper.attackExponent, c.attackExponent) << c.value;
        EXPECT_EQ (shaper.sustainExponent, c.sustainExponent) << c.value;
        // The curve keeps its own copy of the exponent its table was built for. If the two
        // differed, lookups would use the shape of an earlier setting.
        EXPECT_EQ (shaper.attackCurve.exponent, c.attackExponent) << c.value;
        EXPECT_EQ (shaper.sustainCurve.exponent, c.sustainExponent) << c.value;
        EXPECT_EQ (shaper.attackAmount, c.value);
        EXPECT_EQ (shaper.sustainAmount, c.value);
    }
}

TEST (TransientShaper, CurveTablesHoldTheirEntries)
{
    // Entry i is 1 - (1 + i / 100) to the power of -exponent. For exponent 5 at index 100 that is
    // 1 - 1 / 32 = 0.96875.
    const struct { float exponent; int index; float expected; } cases[] = {
        { 5.0f,  1,   0.04853f }, { 5.0f,  10,  0.37908f }, { 5.0f,  100, 0.96875f },
        { 20.0f, 1,   0.18046f }, { 20.0f, 10,  0.85136f },
        { 1.25f, 10,  0.11231f }, { 1.25f, 100, 0.57955f },
    };

    for (const auto& c : cases)
    {
        TransientShaper::ShapeCurve curve;
        curve.exponent = c.exponent;
        curve.rebuild();
        EXPECT_NEAR (curve.table[c.index], c.expected, 1.0e-5f) << c.exponent << " at " << c.index;
    }

    for (auto exponent : { 0.0f, 1.25f, 5.0f, 20.0f })
    {
        TransientShaper::ShapeCurve curve;
        curve.exponent = exponent;
        curve.rebuild();

        EXPECT_EQ (curve.table[0], 0.0f);

        for (int i = 1; i < TransientShaper::ShapeCurve::tableSize; ++i)
        {
            // Neighbours may be equal, since a steep curve levels off at 1 and exponent 0 gives
            // zeros throughout.
            ASSERT_GE (curve.table[i], curve.table[i - 1]) << exponent << " at " << i;
            ASSERT_LE (curve.table[i], 1.0f);

            if (exponent == 0.0f)
            {
                ASSERT_EQ (curve.table[i], 0.0f);
            }
        }
    }

    // Large exponents reach exactly 1 well before the last entry.
    TransientShaper::ShapeCurve steep;
    steep.exponent = 20.0f;
    steep.rebuild();
    // Index 5000 stands for 50, and 51 to the power of -20 is far too small to change 1 in float
    // precision.
    EXPECT_EQ (steep.table[5000], 1.0f);
}

TEST (TransientShaper, LookupInterpolatesAndStaysInsideTheTable)
{
    TransientShaper::ShapeCurve curve;

    // With each entry equal to its index, the lookup result shows directly which position was
    // read: 0.015 lies at 1.5, halfway between entries 1 and 2.
    for (int i = 0; i < TransientShaper::ShapeCurve::tableSize; ++i)
        curve.table[i] = (float) i;

    // Negative values and NaN have to give the first entry, and values from 99.99 upwards the
    // last, so no input may index outside the table.
    const struct { float value; float expected; } cases[] = {
        { -0.5f,    0.0f },
        { -inf,     0.0f },
        { notANumber,  0.0f },
        { -notANumber, 0.0f },
        { 0.0f,     0.0f },
        { 0.015f,   1.5f },
        { 0.5f,     50.0f },
        { 99.98f,   9998.0f },
        { 99.985f,  9998.5f },
        { 99.99f,   9999.0f },
        { 100.0f,   9999.0f },
        { 1.0e30f,  9999.0f },
        { inf,      9999.0f },
    };

    // Near 9998 neighbouring floats are about 0.001 apart, so the tolerance leaves room for about
    // two steps of rounding.
    for (const auto& c : cases)
        EXPECT_NEAR (curve.lookup (c.value), c.expected, 2.0e-3f) << c.value;
}

TEST (TransientShaper, SustainAttackTimeFollowsTheSignOfSustain)
{
    // Only a sustain above zero selects 750 ms, and even 0.01 is enough. Zero belongs with the
    // negative values at 100 ms. The cases alternate, so one shaper has to switch in both
    // directions.
    const struct { float sustain; float attackMs; } cases[] = {
        { 0.5f, 750.0f }, { -0.5f, 100.0f }, { 1.0f, 750.0f }, { 0.0f, 100.0f }, { 0.01f, 750.0f }, { -1.0f, 100.0f },
    };

    TransientShaper shaper;
    shaper.prepare (44100.0, 132);

    for (const auto& c : cases)
    {
        shaper.setParameters (0.0f, c.sustain, 0.0f);
        refresh (shaper);
        expectTimes (shaper.sustainEnvelope, c.attackMs, 0.0f, 0.5f, "E after refresh");
    }
}

TEST (TransientShaper, PathWithExponentZeroStaysFrozen)
{
    // One amount is zero in each case, which gives that path the exponent 0. Its two stages must
    // then stand still while the other path runs.
    const struct { float attack, sustain; bool attackFrozen; } cases[] = {
        { 0.0f, 1.0f,  true },
        { 0.0f, -1.0f, true },
        { 1.0f, 0.0f,  false },
        { -1.0f, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        TransientShaper shaper;
        shaper.prepare (44100.0, 132);
        shaper.setParameters (c.attack, c.sustain, 0.0f);

        for (auto* stage : { &shaper.attackReference, &shaper.attackEnvelope, &shaper.sustainReference, &shaper.sustainEnvelope })
        {
            // Values other than zero are planted, so a stage that was reset or kept running would
            // show.
            stage->envelope = 0.25f;
            stage->peak = 0.5f;
        }

        // These are copies from before processing, while the references taken after it look at the
        // live stages.
        const auto frozenReference = c.attackFrozen ? shaper.attackReference : shaper.sustainReference;
        const auto frozenEnvelope  = c.attackFrozen ? shaper.attackEnvelope  : shaper.sustainEnvelope;

        auto left = hitSignal (4000), right = left;
        process (shaper, left, right);

        const auto& reference = c.attackFrozen ? shaper.attackReference : shaper.sustainReference;
        const auto& envelope  = c.attackFrozen ? shaper.attackEnvelope  : shaper.sustainEnvelope;
        const auto& moving    = c.attackFrozen ? shaper.sustainReference : shaper.attackReference;

        EXPECT_TRUE (sameState (reference, frozenReference)) << c.attack << " / " << c.sustain;
        EXPECT_TRUE (sameState (envelope, frozenEnvelope)) << c.attack << " / " << c.sustain;
        // Proves that the signal did move the active path and the shared level stage. Otherwise
        // the frozen stages could look right just because nothing ran.
        EXPECT_NE (moving.peak, 0.5f);
        EXPECT_NE (shaper.levelEnvelope.envelope, 0.0f);
    }
}

// Preparing again sets the write position back to 0 but clears nothing, so the first secondL
// outputs are old slots 1, 2, 3 and so on. Only then does the new input appear.
TEST (TransientShaper, DelaysReplayTheirOldContentsAfterPreparation)
{
    const struct { double firstRate; int firstL; double secondRate; int secondL; } cases[] = {
        { 44100.0, 132, 44100.0, 132 },
        { 44100.0, 132, 48000.0, 143 },
        { 44100.0, 132, 192000.0, 574 },
    };

    for (const auto& c : cases)
    {
        TransientShaper shaper;
        shaper.prepare (c.firstRate, c.firstL);
        shaper.setParameters (0.0f, 0.0f, 0.0f);

        std::vector<float> left (1000), right (1000);

        for (size_t i = 0; i < left.size(); ++i)
        {
            // Each sample has its own value and the right channel is negated, so a wrong slot or
            // swapped channels would show at once.
            left[i] = (float) (i + 1);
            right[i] = -(float) (i + 1);
        }

        process (shaper, left, right);

        const auto oldLeft = shaper.leftDelay.buffer;
        const auto oldRight = shaper.rightDelay.buffer;
        const auto oldLevel = shaper.levelEnvelope;

        shaper.prepare (c.secondRate, c.secondL);
        EXPECT_EQ (shaper.levelEnvelope.envelope, oldLevel.envelope);
        EXPECT_EQ (shaper.levelEnvelope.peak, oldLevel.peak);

        // Long enough for the whole old delay content and then 50 samples of new input.
        const auto numSamples = (size_t) c.secondL + 50;
        std::vector<float> newLeft (numSamples, 0.5f), newRight (numSamples, -0.5f);
        process (shaper, newLeft, newRight);

        for (size_t i = 0; i < (size_t) c.secondL; ++i)
        {
            const auto slot = i + 1;
            // Preparing for a longer delay can enlarge the buffer, and the added slots are zero.
            // With 574 samples, slots 1 to 399 come from the old 400-slot buffer and 400 to 574
            // are silent.
            const auto expectedLeft = slot < oldLeft.size() ? oldLeft[slot] : 0.0f;
            const auto expectedRight = slot < oldRight.size() ? oldRight[slot] : 0.0f;
            ASSERT_EQ (newLeft[i], expectedLeft) << c.secondRate << " at " << i;
            ASSERT_EQ (newRight[i], expectedRight) << c.secondRate << " at " << i;
        }

        for (size_t i = (size_t) c.secondL; i < numSamples; ++i)
        {
            ASSERT_EQ (newLeft[i], 0.5f) << i;
            ASSERT_EQ (newRight[i], -0.5f) << i;
        }
    }
}

TEST (TransientShaper, OnlyStereoBlocksAreProcessed)
{
    // Any channel count but two must leave the samples alone and the parameters pending. A stereo
    // block without samples still takes the parameters over.
    const struct { size_t channels, samples; bool refreshes; } cases[] = {
        { 1, 64, false }, { 3, 64, false }, { 0, 0, false }, { 2, 0, true },
    };

    for (const auto& c : cases)
    {
        TransientShaper shaper;
        shaper.prepare (44100.0, 132);
        shaper.setParameters (1.0f, 1.0f, 0.0f);

        std::vector<std::vector<float>> data (c.channels, std::vector<float> (c.samples, 0.75f));
        // These pointers lead into data, so it must not be resized while the block is in use.
        std::vector<float*> channels;

        for (auto& d : data)
            channels.push_back (d.data());

        juce::dsp::AudioBlock<float> block (channels.data(), c.channels, c.samples);
        shaper.process (juce::dsp::ProcessContextReplacing<float> (block));

        EXPECT_EQ (shaper.pendingChanged.load(), ! c.refreshes) << c.channels << " channels";
        // An attack of 1 gives the exponent 20, but only once the refresh has run. Until then the
        // exponent is still the initial 0.
        EXPECT_EQ (shaper.attackExponent, c.refreshes ? 20.0f : 0.0f);
        EXPECT_EQ (shaper.leftDelay.writeIndex, 0);
        EXPECT_EQ (shaper.levelEnvelope.envelope, 0.0f);

        for (const auto& d : data)
            for (auto sample : d)
                ASSERT_EQ (sample, 0.75f);
    }
}

TEST (TransientShaper, NeutralShaperIsAnExactDelay)
{
    // The last case has no lookahead, so its output must equal the input sample for sample.
    const struct { double rate; int lookahead; } cases[] = {
        { 44100.0, 132 }, { 48000.0, 143 }, { 192000.0, 574 }, { 300.0, 0 },
    };

    for (const auto& c : cases)
    {
        TransientShaper shaper;
        shaper.prepare (c.rate, c.lookahead);
        // Speed is set on purpose: with both amounts at zero it must not affect the audio.
        shaper.setParameters (0.0f, 0.0f, 0.7f);

        // A fixed seed gives the same noise on every run, so a failure can be repeated.
        juce::Random random (3);
        std::vector<float> left (2000), right (2000);

        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = random.nextFloat() - 0.5f;
            right[i] = random.nextFloat() - 0.5f;
        }

        auto outLeft = left, outRight = right;
        process (shaper, outLeft, outRight);

        for (size_t i = 0; i < left.size(); ++i)
        {
            // Signed, because the first outputs lie before the start of the input. With a
            // lookahead of 132, output 131 has source -1 and must be 0, while output 132 is input
            // 0.
            const auto source = (int) i - c.lookahead;
            ASSERT_EQ (outLeft[i], source < 0 ? 0.0f : left[(size_t) source]) << c.rate << " at " << i;
            ASSERT_EQ (outRight[i], source < 0 ? 0.0f : right[(size_t) source]) << c.rate << " at " << i;
        }
    }
}
