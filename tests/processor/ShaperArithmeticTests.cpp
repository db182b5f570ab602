// The shaper's output against a reference model written step by step from the shaper's
// description: detector, five stages, two curves, the lookahead and the two gain paths, one
// sample at a time, with none of the shaper's own code.

#include <gtest/gtest.h>

#include "TransientShaper.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    //==============================================================================
    float coefficient (double rate, float ms)
    {
        // The rate is narrowed to float first, so the whole formula runs in single precision. A
        // time of 0 ms gives -1 / 0, minus infinity, and exp turns that into exactly 0: such a
        // stage jumps instead of smoothing.
        const auto sr = (float) rate;
        return std::exp (-1.0f / (sr * ms / 1000.0f));
    }

    // An envelope follower in two steps: holdPeak updates peak, then one of the two smoothing
    // methods moves envelope towards it. Both values carry over between samples, so a stage must
    // be fed once per sample, in order, and through the same smoothing method throughout.
    struct ReferenceStage
    {
        void setTimes (double rate, float attackMs, float releaseMs, float holdMs)
        {
            attack = coefficient (rate, attackMs);
            release = coefficient (rate, releaseMs);
            hold = coefficient (rate, holdMs);
        }

        void holdPeak (float x)
        {
            // The peak falls towards x by the factor hold. An x above the peak makes t smaller
            // than x, so the maximum picks x and a rise takes effect at once. With hold at 0, t
            // equals x and the peak follows the input.
            const auto t = (peak - x) * hold + x;
            peak = std::max (x, t);
        }

        float smoothRelease (float x)
        {
            holdPeak (x);
            // A rise is taken over whole, while a fall closes the gap by the share 1 - release per
            // sample. The attack coefficient is not read here.
            envelope = peak > envelope ? peak : envelope * release + peak * (1.0f - release);
            return envelope;
        }

        float smoothAttack (float x)
        {
            holdPeak (x);
            // The mirror case: a rise is gradual and a fall immediate, without the release
            // coefficient. From envelope 0 and peak 1 with attack 0.9776, the first step gives
            // 0.0224.
            envelope = peak > envelope ? peak * (1.0f - attack) + envelope * attack : peak;
            return envelope;
        }

        float attack = 0, release = 0, hold = 0, envelope = 0, peak = 0;
    };

    // A gain curve in steps of 0.01, rising from 0 towards 1. With exponent 5, entry 100 stands
    // for the value 1.0 and holds 1 - 0.5^5 = 0.96875. An exponent of 0 gives a table of zeros.
    struct ReferenceCurve
    {
        explicit ReferenceCurve (float exponent)
        {
            for (int i = 0; i < 10000; ++i)
                table.push_back (1.0f - std::pow (1.0f / ((float) i * 0.01f + 1.0f), exponent));
        }

        float lookup (float value) const
        {
            // Clamping keeps the index inside the table: a negative value reads entry 0, which
            // means no gain change. The last entry is returned without interpolation, because
            // there is no entry 10000. A value of 0.015 gives p = 1.5, halfway between entries 1
            // and 2.
            const auto p = std::max (0.0f, std::min (9999.0f, value * 100.0f));
            const auto i = (int) std::floor (p);
            const auto f = p - std::floor (p);
            return i == 9999 ? table[9999] : table[(size_t) i] + (table[(size_t) i + 1] - table[(size_t) i]) * f;
        }

        std::vector<float> table;
    };

    struct Settings
    {
        const char* name;
        double rate;
        float attack, sustain, speed;
    };

    void PrintTo (const Settings& s, std::ostream* os)   { *os << s.name << " at " << s.rate; }

    // Squaring drops the sign, which then picks the scale: 0.5 gives 0.25 * 20 = 5, while -0.5
    // gives 0.25 * 5 = 1.25. An amount of 0 gives exactly 0, which referenceOutput takes as the
    // switch for leaving the path out.
    float attackExponentFor (float a)    { return (float) std::pow (std::abs ((double) a), 2.0) * (a > 0.0f ? 20.0f : 5.0f); }
    float sustainExponentFor (float s)   { return (float) std::pow (std::abs ((double) s), 2.0) * 5.0f; }

    float holdMsForSpeed (float speed)
    {
        // Speed from -1 to 1 becomes t from 1 to 0, so a higher speed means a shorter hold. A
        // speed above 1 would make t negative, and pow of a negative base with this fractional
        // exponent is NaN.
        const auto t = 1.0f - (speed + 1.0f) * 0.5f;
        return (float) std::pow ((double) t, 3.431) * 990.0f + 10.0f;
    }

    /** The shaper freshly made, prepared and given the settings, fed the input, one sample pair at a time. */
    std::vector<float> referenceOutput (const Settings& s, const std::vector<float>& left, const std::vector<float>& right,
                                        std::vector<float>& rightOut)
    {
        // The cast drops the fraction: at 96 kHz the product is about 287.35 and the lookahead
        // 287.
        const auto lookahead = (int) (s.rate / 44100.0 * 132.0);
        const auto attackExponent = attackExponentFor (s.attack);
        const auto sustainExponent = sustainExponentFor (s.sustain);
        const ReferenceCurve attackCurve (attackExponent), sustainCurve (sustainExponent);

        ReferenceStage a, b, c, d, e;
        // A zero in these calls is either a time that the stage's smoothing method does not read,
        // or a hold that makes the peak follow its input directly.
        a.setTimes (s.rate, 0.0f, 50.0f, holdMsForSpeed (s.speed));
        b.setTimes (s.rate, 5.0f, 0.0f, 0.0f);
        c.setTimes (s.rate, 1.0f, 0.0f, 5.0f);
        d.setTimes (s.rate, 0.0f, 50.0f, 200.0f);
        e.setTimes (s.rate, s.sustain > 0.0f ? 750.0f : 100.0f, 0.0f, 0.5f);

        std::vector<float> leftOut (left.size());
        rightOut.assign (right.size(), 0.0f);

        for (size_t n = 0; n < left.size(); ++n)
        {
            // The louder channel drives one detector, so both channels get the same gain and keep
            // their balance.
            const auto m = std::max (std::abs (left[n]), std::abs (right[n]));
            const auto x = 2.0f * std::pow (m, 0.5f);
            const auto level = a.smoothRelease (x);

            // The gain found from sample n is applied to the sample that arrived lookahead samples
            // earlier, so it can begin to move before a hit comes out.
            auto dl = n >= (size_t) lookahead ? left[n - (size_t) lookahead] : 0.0f;
            auto dr = n >= (size_t) lookahead ? right[n - (size_t) lookahead] : 0.0f;

            if (attackExponent != 0.0f)
            {
                // Stage b lags behind a rising level and drops with a falling one, so the
                // difference is positive during onsets. Stage c holds and smooths it before the
                // curve turns it into a gain.
                const auto reference = b.smoothAttack (level);
                const auto g = attackCurve.lookup (c.smoothAttack (level - reference));

                if (s.attack > 0.0f)
                {
                    // The curve does not exceed 1, so a boost multiplies by at most 2.2, while a
                    // cut can at most bring the sample down to 0.
                    const auto k = g * 1.2f;
                    dl = dl + k * dl;
                    dr = dr + k * dr;
                }
                else
                {
                    dl = dl - g * dl;
                    dr = dr - g * dr;
                }
            }

            if (sustainExponent != 0.0f)
            {
                // Stage d keeps the level up after a hit, so the difference grows while the sound
                // decays. The gain acts on dl and dr as the attack path left them, so the two
                // gains multiply.
                const auto held = d.smoothRelease (level);
                const auto g = sustainCurve.lookup (e.smoothAttack (held - level));

                if (s.sustain > 0.0f)
                {
                    const auto k = g * 3.98f;
                    dl = dl + k * dl;
                    dr = dr + k * dr;
                }
                else
                {
                    dl = dl - g * dl;
                    dr = dr - g * dr;
                }
            }

            leftOut[n] = dl;
            rightOut[n] = dr;
        }

        return leftOut;
    }

    /** Four noisy hits of different heights, the louder channel changing from hit to hit, then silence. */
    void makeHits (double rate, std::vector<float>& left, std::vector<float>& right)
    {
        const auto spacing = (int) (rate * 0.12);
        const float heights[] = { 0.9f, 0.3f, 0.6f, 0.15f };
        std::mt19937 random (23);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        left.assign ((size_t) (5 * spacing), 0.0f);
        right.assign (left.size(), 0.0f);

        for (int hit = 0; hit < 4; ++hit)
        {
            for (int i = 0; i < spacing; ++i)
            {
                const auto t = (float) i / (float) rate;
                // With a 30 ms time constant a hit has decayed to exp(-4), about 2 %, when the
                // next one starts 120 ms later.
                const auto shape = heights[hit] * std::exp (-t / 0.03f);
                const auto n = (size_t) (hit * spacing + i);
                left[n] = shape * (hit % 2 == 0 ? 1.0f : 0.5f) * noise (random);
                right[n] = shape * (hit % 2 == 0 ? 0.7f : 1.0f) * noise (random);
            }
        }
    }

    const Settings cases[] = {
        { "all on, boosts",   44100.0,  0.8f,  0.6f,  0.3f },
        { "all on, cuts",     44100.0, -0.7f, -0.5f, -0.4f },
        { "attack only",      44100.0,  1.0f,  0.0f,  0.0f },
        { "attack cut only",  44100.0, -0.6f,  0.0f,  0.5f },
        { "sustain only",     44100.0,  0.0f,  0.9f, -0.5f },
        { "sustain cut only", 44100.0,  0.0f, -1.0f,  0.0f },
        { "all on, boosts",   96000.0,  0.8f,  0.6f,  0.3f },
        { "all on, mixed",    96000.0,  0.5f, -0.8f, -1.0f },
        { "attack only",      96000.0,  1.0f,  0.0f,  0.0f },
        { "sustain only",     96000.0,  0.0f,  0.9f,  1.0f },
    };

    class ShaperArithmeticTest : public testing::TestWithParam<Settings> {};
}

//==============================================================================
TEST (ShaperArithmetic, ReferenceModelGivesTheWorkedNumbers)
{
    // Stage coefficients at 44.1 kHz.
    EXPECT_NEAR (coefficient (44100.0, 1.0f), 0.977579f, 1.0e-6f);
    EXPECT_NEAR (coefficient (44100.0, 5.0f), 0.995475f, 1.0e-6f);
    EXPECT_NEAR (coefficient (44100.0, 50.0f), 0.999547f, 1.0e-6f);
    EXPECT_EQ (coefficient (44100.0, 0.0f), 0.0f);

    // Curve entries for three exponents.
    const struct { float exponent; int index; float entry; } entries[] = {
        { 5.0f, 1, 0.04853f }, { 5.0f, 10, 0.37908f }, { 5.0f, 100, 0.96875f },
        { 20.0f, 1, 0.18046f }, { 20.0f, 10, 0.85136f },
        { 1.25f, 10, 0.11231f }, { 1.25f, 100, 0.57955f },
    };

    for (const auto& e : entries)
        EXPECT_NEAR (ReferenceCurve (e.exponent).table[(size_t) e.index], e.entry, 1.0e-5f) << e.exponent << " / " << e.index;

    // Exponents from the amounts, and stage A's hold time from Speed.
    const struct { float value, attackExponent, sustainExponent; } exponents[] = {
        { -1.0f, 5.0f, 5.0f }, { -0.5f, 1.25f, 1.25f }, { 0.0f, 0.0f, 0.0f }, { 0.5f, 5.0f, 1.25f }, { 1.0f, 20.0f, 5.0f },
    };

    for (const auto& e : exponents)
    {
        EXPECT_EQ (attackExponentFor (e.value), e.attackExponent) << e.value;
        EXPECT_EQ (sustainExponentFor (e.value), e.sustainExponent) << e.value;
    }

    const struct { float speed, holdMs; } holds[] = {
        { -1.0f, 1000.0f }, { -0.75f, 636.13f }, { -0.5f, 378.95f }, { -0.25f, 207.38f }, { 0.0f, 101.79f },
        { 0.25f, 44.21f }, { 0.5f, 18.51f }, { 0.75f, 10.79f }, { 1.0f, 10.0f },
    };

    for (const auto& h : holds)
        EXPECT_NEAR (holdMsForSpeed (h.speed), h.holdMs, 0.01f) << h.speed;
}

TEST_P (ShaperArithmeticTest, OutputFollowsTheReferenceModel)
{
    const auto& s = GetParam();
    std::vector<float> left, right, expectedRight;
    makeHits (s.rate, left, right);
    const auto expectedLeft = referenceOutput (s, left, right, expectedRight);

    TransientShaper shaper;
    shaper.prepare (s.rate, (int) (s.rate / 44100.0 * 132.0));
    shaper.setParameters (s.attack, s.sustain, s.speed);

    // Blocks that do not fall on the shaper's own chunk boundaries.
    constexpr size_t blockSize = 100;
    // The shaper works in place, so it gets copies; the untouched input is needed again for the
    // count below.
    auto outLeft = left, outRight = right;

    for (size_t start = 0; start < left.size(); start += blockSize)
    {
        float* channels[] = { outLeft.data() + start, outRight.data() + start };
        juce::dsp::AudioBlock<float> block (channels, 2, std::min (blockSize, left.size() - start));
        shaper.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    // The model takes the same single-precision steps; only the platform's last bits may differ.
    auto changed = 0;

    for (size_t n = 0; n < left.size(); ++n)
    {
        // The tolerance is absolute up to a magnitude of 1 and relative above it, as boosted
        // samples have coarser float steps.
        ASSERT_NEAR (outLeft[n], expectedLeft[n], 1.0e-6f * std::max (1.0f, std::abs (expectedLeft[n]))) << "left, sample " << n;
        ASSERT_NEAR (outRight[n], expectedRight[n], 1.0e-6f * std::max (1.0f, std::abs (expectedRight[n]))) << "right, sample " << n;

        // Counts samples where the model differs audibly from a plain delay. Without it, a case
        // with no effect would pass by comparing two delayed copies.
        if (n >= (size_t) shaper.lookaheadSamples && std::abs (expectedLeft[n] - left[n - (size_t) shaper.lookaheadSamples]) > 1.0e-3f)
            ++changed;
    }

    // The case shapes what it is meant to shape.
    EXPECT_GT (changed, 1000);
}

INSTANTIATE_TEST_SUITE_P (Settings, ShaperArithmeticTest, testing::ValuesIn (cases),
                          [] (const auto& testCase)
                          {
                              // The rate keeps the names unique, since some cases share a text.
                              // GoogleTest names take no spaces or commas, so "all on, boosts" at
                              // 44100 becomes all_on__boosts_44100.
                              auto name = std::string (testCase.param.name) + " " + std::to_string ((int) testCase.param.rate);
                              std::replace_if (name.begin(), name.end(), [] (char ch) { return ! std::isalnum ((unsigned char) ch); }, '_');
                              return name;
                          });
