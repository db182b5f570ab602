/*
 * Shapes transients in place by applying gains, worked out from the incoming level, to a delayed
 * copy of the same signal. In each chunk a detector feeds envelope followers, the differences
 * between followers mark onsets and decays, and curve tables turn those differences into gains.
 * New parameters wait until process finds the pending flag and has the tables and times rebuilt.
 * That rebuild uses the sample rate, so prepare has to come before process.
 */
#include "TransientShaper.h"

#include <cmath>

//==============================================================================
void TransientShaper::ShapeCurve::rebuild()
{
    // Entry i stands for the input i * 0.01, and the curve climbs from 0 towards 1. With exponent
    // 5, entry 100 is 1 - 0.5^5 = 0.96875; with exponent 0 the whole table is 0.
    for (int i = 0; i < tableSize; ++i)
        table[i] = 1.0f - std::pow (1.0f / ((float) i * 0.01f + 1.0f), exponent);
}

float TransientShaper::ShapeCurve::lookup (float value) const
{
    auto p = value * 100.0f;

    // The lower limit comes first: a position that is not a number fails the
    // comparison and reads the table at 0. Every other value is limited alike.
    p = p > 0.0f ? p : 0.0f;
    // This limit has to be a valid table index; with a smaller tableSize the reads below would run
    // past the end.
    p = p < 9999.0f ? p : 9999.0f;

    // p is now in 0..9999, where truncation is the floor.
    const auto i = (int) p;
    // A value of 0.123 gives p = 12.3, so the result lies 0.3 of the way from table[12] to
    // table[13].
    const auto f = p - (float) i;

    // The last entry has no right-hand neighbour to interpolate with.
    if (i == tableSize - 1)
        return table[tableSize - 1];

    return table[i] + (table[i + 1] - table[i]) * f;
}

//==============================================================================
static float timeToCoefficient (float sampleRate, float milliseconds)
{
    // The share of the old value kept per sample: 50 ms at 44100 Hz is 2205 samples, which gives
    // about 0.99955. A time of 0 leads to exp of minus infinity, which is 0, so the follower jumps
    // at once.
    return std::exp (-1.0f / (sampleRate * milliseconds / 1000.0f));
}

void TransientShaper::EnvelopeStage::setTimes (double rate, float attackMs, float releaseMs, float holdMs)
{
    const auto sr = (float) rate;

    attackCoeff = timeToCoefficient (sr, attackMs);
    releaseCoeff = timeToCoefficient (sr, releaseMs);
    holdCoeff = timeToCoefficient (sr, holdMs);
    oneMinusAttackCoeff = 1.0f - attackCoeff;
    oneMinusReleaseCoeff = 1.0f - releaseCoeff;
}

void TransientShaper::EnvelopeStage::hold (float input)
{
    // The peak sinks towards the input instead of standing still: peak 1, input 0.2 and
    // coefficient 0.9 give 0.8 * 0.9 + 0.2 = 0.92.
    const auto decayed = (peak - input) * holdCoeff + input;
    peak = input > decayed ? input : decayed;
}

float TransientShaper::EnvelopeStage::processSmoothRelease (float input)
{
    hold (input);

    // Rises at once and falls gradually; the attack time has no effect here.
    if (peak > envelope)
        envelope = peak;
    else
        envelope = envelope * releaseCoeff + peak * oneMinusReleaseCoeff;

    return envelope;
}

float TransientShaper::EnvelopeStage::processSmoothAttack (float input)
{
    hold (input);

    // The mirror image: rises gradually and drops at once, without using the release time.
    if (peak > envelope)
        envelope = peak * oneMinusAttackCoeff + envelope * attackCoeff;
    else
        envelope = peak;

    return envelope;
}

//==============================================================================
TransientShaper::LookaheadDelay::LookaheadDelay()
    : buffer (400, 0.0f)
{
}

void TransientShaper::LookaheadDelay::prepare (int lookahead)
{
    maxIndex = lookahead;
    writeIndex = 0;

    // A delay of n samples takes n + 1 slots, since process writes the new sample before it reads
    // the oldest.
    if ((int) buffer.size() < lookahead + 1)
        buffer.resize ((size_t) lookahead + 1, 0.0f);
}

float TransientShaper::LookaheadDelay::process (float input)
{
    buffer[(size_t) writeIndex] = input;

    if (++writeIndex > maxIndex)
        writeIndex = 0;

    // The index now rests on the oldest slot. With a lookahead of 2, the third call writes slot 2,
    // wraps and returns slot 0, the first input.
    return buffer[(size_t) writeIndex];
}

//==============================================================================
void TransientShaper::prepare (double newSampleRate, int lookahead)
{
    sampleRate = newSampleRate;

    levelEnvelope.setTimes (sampleRate, 0.0f, 50.0f, 100.0f);
    attackReference.setTimes (sampleRate, 5.0f, 0.0f, 0.0f);
    attackEnvelope.setTimes (sampleRate, 1.0f, 0.0f, 5.0f);
    sustainReference.setTimes (sampleRate, 0.0f, 50.0f, 200.0f);
    sustainEnvelope.setTimes (sampleRate, 100.0f, 0.0f, 0.0f);

    lookaheadSamples = lookahead;
    leftDelay.prepare (lookahead);
    rightDelay.prepare (lookahead);
}

void TransientShaper::setParameters (float attack, float sustain, float speed)
{
    pendingAttack.store (attack);
    pendingSustain.store (sustain);
    pendingSpeed.store (speed);
    // Stored last, so a refresh set off by this flag finds the three values already in place.
    pendingChanged.store (true);
}

void TransientShaper::refresh()
{
    const auto a = pendingAttack.load();
    attackAmount = a;
    // The sign picks boost or cut and the square makes small settings gentle: 0.5 gives 0.25 * 20
    // = 5, and -0.5 gives 0.25 * 5 = 1.25.
    attackExponent = (float) std::pow ((double) std::abs (a), 2.0) * (a > 0.0f ? 20.0f : 5.0f);
    attackCurve.exponent = attackExponent;
    attackCurve.rebuild();

    const auto s = pendingSustain.load();
    sustainAmount = s;
    sustainExponent = (float) std::pow ((double) std::abs (s), 2.0) * 5.0f;
    sustainCurve.exponent = sustainExponent;
    sustainCurve.rebuild();

    // Speed is turned round, so faster means a shorter hold: -1 gives 1000 ms, 0 about 102 ms and
    // 1 gives 10 ms.
    const auto t = 1.0f - (pendingSpeed.load() + 1.0f) * 0.5f;
    const auto holdMs = (float) std::pow ((double) t, 3.431) * 990.0f + 10.0f;
    levelEnvelope.setTimes (sampleRate, 0.0f, 50.0f, holdMs);

    sustainEnvelope.setTimes (sampleRate, sustainAmount > 0.0f ? 750.0f : 100.0f, 0.0f, 0.5f);

    pendingChanged.exchange (false);
}

/** A boost multiplies by 1 + scale * g, a cut by 1 - g. */
static inline void applyFactor (float g, bool boost, float boostScale, float& dl, float& dr)
{
    // The curve value g runs from 0 to at most 1, so a boost scale of 1.2 can reach a factor of
    // 2.2, while a cut stops at 0 and never flips the sign.
    if (boost)
    {
        const auto k = g * boostScale;
        dl = dl + k * dl;
        dr = dr + k * dr;
    }
    else
    {
        dl = dl - g * dl;
        dr = dr - g * dr;
    }
}

void TransientShaper::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    if (block.getNumChannels() != 2)
        return;

    if (pendingChanged.load())
        refresh();

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    const auto numSamples = (int) block.getNumSamples();

    // The work arrays in processChunk hold chunkSize entries, so no longer run may be passed to
    // it.
    for (int start = 0; start < numSamples; start += chunkSize)
        processChunk (left + start, right + start, juce::jmin (chunkSize, numSamples - start));
}

void TransientShaper::processSample (float& left, float& right)
{
    // Shares all state with process but does not take up pending parameters.
    processChunk (&left, &right, 1);
}

void TransientShaper::processChunk (float* left, float* right, int numSamples)
{
    // Each sample pair takes the same steps in the same order as one by one, but
    // step by step across the chunk: only the stages carry state from sample to
    // sample, so the detector, the lookups and the gains are free to overlap.
    float level[chunkSize], attack[chunkSize], sustain[chunkSize];

    for (int i = 0; i < numSamples; ++i)
    {
        // The louder channel drives both, so left and right get the same gain and the stereo image
        // holds. A peak of 0.25 gives a level of 2 * 0.5 = 1.
        const auto m = std::abs (left[i]) > std::abs (right[i]) ? std::abs (left[i]) : std::abs (right[i]);
        level[i] = 2.0f * std::pow (m, 0.5f);
    }

    const auto attackOn = attackExponent != 0.0f;
    const auto sustainOn = sustainExponent != 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto a = levelEnvelope.processSmoothRelease (level[i]);

        if (attackOn)
        {
            const auto b = attackReference.processSmoothAttack (a);
            // The reference rises more slowly than the level, so the difference is large at an
            // onset and shrinks as the reference catches up.
            attack[i] = attackEnvelope.processSmoothAttack (a - b);
        }

        if (sustainOn)
        {
            const auto d = sustainReference.processSmoothRelease (a);
            // Here the reference falls more slowly than the level whenever its hold is the longer
            // one, so the difference grows while a sound decays.
            sustain[i] = sustainEnvelope.processSmoothAttack (d - a);
        }
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // The delays run even with both amounts at 0, so the latency stays the same. The gains
        // come from undelayed input and therefore act ahead of the transient that caused them.
        auto dl = leftDelay.process (left[i]);
        auto dr = rightDelay.process (right[i]);

        if (attackOn)
            applyFactor (attackCurve.lookup (attack[i]), attackAmount > 0.0f, 1.2f, dl, dr);

        if (sustainOn)
            applyFactor (sustainCurve.lookup (sustain[i]), sustainAmount > 0.0f, 3.98f, dl, dr);

        left[i] = dl;
        right[i] = dr;
    }
}
