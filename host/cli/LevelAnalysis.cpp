/*
 * Measures levels in decibels, finds where hits begin and compares each hit before and after an
 * effect. The measurements rest on mean energy over a clamped range of samples, converted to
 * decibels at the end. Silence is minus infinity, and a comparison involving it becomes NaN, which
 * the formatter prints as "n/a" and callers can leave out of averages.
 */
#include "LevelAnalysis.h"

#include <cmath>
#include <limits>

//==============================================================================
namespace
{
    constexpr double silenceDb = -std::numeric_limits<double>::infinity();

    // A gain of 1 gives 0 dB and 0.5 about -6 dB. Zero is caught before the logarithm.
    double toDb (double gain)
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : silenceDb;
    }

    double frameEnergy (const juce::AudioBuffer<float>& buffer, int start, int end)
    {
        double sum = 0.0;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = start; i < end; ++i)
                sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);

        // Averages over samples and channels together, so a stereo copy of a mono signal reads the
        // same level. An empty range counts as silence.
        const auto count = (end - start) * buffer.getNumChannels();
        return count > 0 ? sum / count : 0.0;
    }
}

//==============================================================================
double LevelAnalysis::peakDb (const juce::AudioBuffer<float>& buffer)
{
    return toDb (buffer.getMagnitude (0, buffer.getNumSamples()));
}

double LevelAnalysis::rmsDb (const juce::AudioBuffer<float>& buffer)
{
    return rmsDb (buffer, 0, buffer.getNumSamples());
}

double LevelAnalysis::rmsDb (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    // The end is limited against the already limited start, so a range past the buffer becomes
    // empty and reads as minus infinity.
    start = juce::jlimit (0, buffer.getNumSamples(), start);
    end = juce::jlimit (start, buffer.getNumSamples(), end);
    return toDb (std::sqrt (frameEnergy (buffer, start, end)));
}

juce::Array<int> LevelAnalysis::findOnsets (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // At 44100 Hz a frame is 220 samples and the gap 3528. At least one sample per frame keeps the
    // loop below moving.
    const auto frame = juce::jmax (1, (int) (0.005 * sampleRate));
    const int history = 10;
    const auto minimumGap = (int) (0.08 * sampleRate);

    juce::Array<double> levels;

    for (int start = 0; start + frame <= buffer.getNumSamples(); start += frame)
        levels.add (rmsDb (buffer, start, start + frame));

    juce::Array<int> onsets;
    // Lets a hit at position 0 pass the gap test.
    int lastOnset = -minimumGap;

    for (int k = 0; k < levels.size(); ++k)
    {
        double before = 0.0;
        int count = 0;

        // Averages power, not decibels, so one loud frame counts in full. The first frame has no
        // history and is compared with -200 dB.
        for (int j = juce::jmax (0, k - history); j < k; ++j, ++count)
            before += std::pow (10.0, juce::jmax (-200.0, levels[j]) / 10.0);

        const auto beforeDb = count > 0 ? 10.0 * std::log10 (juce::jmax (1.0e-20, before / count)) : -200.0;
        const auto position = k * frame;

        // After an average of -30 dB a frame needs at least -21 dB. The absolute floor keeps faint
        // noise after silence from counting.
        if (levels[k] > -45.0 && levels[k] - beforeDb >= 9.0 && position - lastOnset >= minimumGap)
        {
            // Move back to where the hit really starts: the first sample above a quarter of the frame's peak.
            const auto searchStart = juce::jmax (0, position - frame);
            const auto peak = buffer.getMagnitude (position, frame);
            auto onset = position;

            for (int i = searchStart; i < position + frame; ++i)
            {
                bool loud = false;

                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    loud = loud || std::abs (buffer.getSample (channel, i)) > 0.25f * peak;

                if (loud)
                {
                    onset = i;
                    break;
                }
            }

            onsets.add (onset);
            // The gap to the next hit runs from the refined start, not from the frame's edge.
            lastOnset = onset;
        }
    }

    return onsets;
}

LevelAnalysis::HitChange LevelAnalysis::measureHit (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                                                    int onset, double sampleRate)
{
    const auto samples = [sampleRate] (double ms) { return (int) std::lround (ms * 0.001 * sampleRate); };

    const auto change = [&] (int start, int end)
    {
        const auto before = rmsDb (input, start, end);
        const auto after = rmsDb (output, start, end);
        return std::isfinite (before) && std::isfinite (after) ? after - before
                                                                : std::numeric_limits<double>::quiet_NaN();
    };

    // At 44100 Hz the attack covers 441 samples and the tail samples 2205 to 6615 after the onset.
    return { onset,
             change (onset, onset + samples (attackMs)),
             change (onset + samples (tailStartMs), onset + samples (tailEndMs)) };
}

juce::String LevelAnalysis::formatDb (double decibels)
{
    // Tested first, because NaN is also not finite.
    if (std::isnan (decibels))
        return "n/a";

    if (! std::isfinite (decibels))
        return decibels < 0 ? "-inf" : "+inf";

    return (decibels >= 0.0 ? "+" : "") + juce::String (decibels, 1);
}
