/*
 * Measures levels as audio streams past. Frames of the input feed the input totals and, when
 * asked, the onset search, while aligned output only serves to measure hits. A hit's attack and
 * tail are measured in each stream as soon as that stream has passed the window's end. The input
 * must run ahead of the aligned output, so that an onset is known before its output leaves the
 * history. finish() closes the windows cut short by the end and must come before the results are
 * read.
 */
#include "LevelAnalysis.h"

#include <cmath>
#include <limits>

//==============================================================================
namespace
{
    constexpr double silenceDb = -std::numeric_limits<double>::infinity();
    constexpr int historyFrames = 10;
    constexpr int input = 0, output = 1;

    double toDb (double gain)
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : silenceDb;
    }

    // The root turns power into gain, so a mean square of 0.25 becomes 0.5, about -6.0 dB.
    double meanSquareToDb (double meanSquare)
    {
        return toDb (std::sqrt (meanSquare));
    }

    // At 44100 Hz, 10 ms gives 441 samples and 150 ms gives 6615.
    int samplesOf (double ms, double sampleRate)
    {
        return (int) std::lround (ms * 0.001 * sampleRate);
    }
}

//==============================================================================
void LevelAnalysis::Total::add (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    peak = juce::jmax (peak, buffer.getMagnitude (start, numSamples));

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* data = buffer.getReadPointer (channel, start);
        double sums[4] = {};
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
            for (int k = 0; k < 4; ++k)
                sums[k] += (double) data[i + k] * data[i + k];

        // The up to three samples left over join the first sum: of 10 samples, 8 go in groups and
        // 2 come here.
        for (; i < numSamples; ++i)
            sums[0] += (double) data[i] * data[i];

        sum += (sums[0] + sums[1]) + (sums[2] + sums[3]);
    }

    // Counts the samples of all channels, so that sum / count is a mean over channels as well as
    // time.
    count += (juce::int64) numSamples * buffer.getNumChannels();
}

void LevelAnalysis::Total::add (const LevelHistory& history, juce::int64 start, juce::int64 end)
{
    if (end <= start)
        return;

    peak = juce::jmax (peak, history.getMagnitude (start, (int) (end - start)));
    sum += history.sumOfSquares (start, end);
    count += (end - start) * LevelHistory::numChannels;
}

//==============================================================================
LevelAnalysis::LevelAnalysis (double rate, bool findOnsets)
    : sampleRate (rate),
      findsOnsets (findOnsets),
      frame (juce::jmax (1, (int) (0.005 * rate))),
      minimumGap ((int) (0.08 * rate)),
      attackSamples (samplesOf (attackMs, rate)),
      tailStartSamples (samplesOf (tailStartMs, rate)),
      tailEndSamples (samplesOf (tailEndMs, rate)),
      // Enough to look back from a frame to where its hit starts, and over a whole hit.
      histories { LevelHistory (juce::jmax (attackSamples, tailEndSamples) + 4 * frame + 64),
                  LevelHistory (juce::jmax (attackSamples, tailEndSamples) + 4 * frame + 64) },
      lastOnset (-minimumGap)
{
}

// Hits must come in rising order, since measureHitsSoFar stops at the first onset beyond the
// stream's end.
void LevelAnalysis::addOnset (juce::int64 position)
{
    jassert (hits.empty() || hits.back().onset <= position);
    hits.push_back ({ position, { 0.0, 0.0 }, { 0.0, 0.0 }, { { false, false }, { false, false } } });
}

void LevelAnalysis::addInput (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    append (input, buffer, start, count);
}

void LevelAnalysis::addOutput (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    outputTotal.add (buffer, start, count);
}

void LevelAnalysis::addAlignedOutput (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    append (output, buffer, start, count);
}

void LevelAnalysis::append (int stream, const juce::AudioBuffer<float>& buffer, int start, int count)
{
    // A frame at a time, so that each hit is measured while the history still holds it.
    for (int done = 0; done < count;)
    {
        const auto piece = juce::jmin (frame, count - done);
        histories[stream].append (buffer, start + done, piece);
        done += piece;

        // New onsets are looked for first, so that the call below already finds them in the list.
        if (stream == input)
            measureFramesSoFar();

        measureHitsSoFar (stream, false);
    }
}

void LevelAnalysis::finish()
{
    // The input's totals are made of its frames, and the last part frame.
    inputTotal.add (histories[input], nextFrame * frame, histories[input].getEnd());
    measureHitsSoFar (input, true);
    measureHitsSoFar (output, true);
}

//==============================================================================
void LevelAnalysis::measureFramesSoFar()
{
    const auto& history = histories[input];

    // Pieces need not line up with frames, so this catches up on whatever whole frames have
    // arrived.
    for (; (nextFrame + 1) * frame <= history.getEnd(); ++nextFrame)
    {
        const auto position = nextFrame * frame;
        const auto energy = history.sumOfSquares (position, position + frame);
        inputTotal.peak = juce::jmax (inputTotal.peak, history.getMagnitude (position, frame));
        inputTotal.sum += energy;
        inputTotal.count += (juce::int64) frame * LevelHistory::numChannels;

        if (! findsOnsets)
            continue;

        const auto level = meanSquareToDb (energy / (frame * LevelHistory::numChannels));

        // recentLevels holds powers, not decibels, so this gives the mean power of up to ten
        // frames.
        double before = 0.0;

        for (auto recent : recentLevels)
            before += recent;

        const auto count = (int) recentLevels.size();
        // With no earlier frame the background counts as -200 dB, so a loud first frame is a hit.
        const auto beforeDb = count > 0 ? 10.0 * std::log10 (juce::jmax (1.0e-20, before / count)) : -200.0;

        // Over a background of -40 dB a frame needs at least -31 dB. lastOnset starts at
        // -minimumGap, which lets a hit at position 0 pass.
        if (level > -45.0 && level - beforeDb >= 9.0 && position - lastOnset >= minimumGap)
        {
            lastOnset = findStartOfHit (position);
            addOnset (lastOnset);
        }

        // Added after the comparison, so that a frame is not weighed against itself. The floor
        // turns silence into 1e-20.
        recentLevels.push_back (std::pow (10.0, juce::jmax (-200.0, level) / 10.0));

        if (recentLevels.size() > (size_t) historyFrames)
            recentLevels.erase (recentLevels.begin());
    }
}

juce::int64 LevelAnalysis::findStartOfHit (juce::int64 position) const
{
    // Where the hit really starts: the first sample above a quarter of the frame's peak.
    const auto& history = histories[input];
    const auto threshold = 0.25f * history.getMagnitude (position, frame);

    // Starts a frame early, because the hit may begin near the end of the frame before. With a
    // frame peak of 0.8, the first sample above 0.2 is taken.
    for (auto i = juce::jmax ((juce::int64) 0, position - frame); i < position + frame; ++i)
        if (history.isAbove (i, threshold))
            return i;

    return position;
}

// Measures each window once: at 44100 Hz, a hit at 10000 gets its attack when the stream reaches
// 10441 and its tail when it reaches 16615.
void LevelAnalysis::measureHitsSoFar (int stream, bool atEnd)
{
    const auto& history = histories[stream];
    const auto end = history.getEnd();

    const auto measure = [&] (juce::int64 from, juce::int64 to, double& meanSquare, bool& measured)
    {
        if (measured || (to > end && ! atEnd))
            return;

        // At the end, a window is cut at the end of the stream, as it was cut at the end of the file.
        from = juce::jmin (from, end);
        // A hit in the last 50 ms gets an empty tail with mean square 0, which getHitChanges turns
        // into NaN.
        to = juce::jlimit (from, end, to);
        meanSquare = history.meanSquare (from, to);
        measured = true;
    };

    for (auto i = firstOpenHit[stream]; i < hits.size() && hits[i].onset <= end; ++i)
    {
        auto& hit = hits[i];
        measure (hit.onset, hit.onset + attackSamples, hit.attack[stream], hit.measured[stream][0]);
        measure (hit.onset + tailStartSamples, hit.onset + tailEndSamples, hit.tail[stream], hit.measured[stream][1]);
    }

    // Only an unbroken run of finished hits is passed over. Finished hits behind an open one are
    // visited again, and their measured flags keep them unchanged.
    while (firstOpenHit[stream] < hits.size() && hits[firstOpenHit[stream]].measured[stream][0]
            && hits[firstOpenHit[stream]].measured[stream][1])
        ++firstOpenHit[stream];
}

//==============================================================================
double LevelAnalysis::getInputPeakDb() const    { return toDb (inputTotal.peak); }
double LevelAnalysis::getOutputPeakDb() const   { return toDb (outputTotal.peak); }

double LevelAnalysis::getInputRmsDb() const
{
    return inputTotal.count > 0 ? meanSquareToDb (inputTotal.sum / (double) inputTotal.count) : silenceDb;
}

double LevelAnalysis::getOutputRmsDb() const
{
    return outputTotal.count > 0 ? meanSquareToDb (outputTotal.sum / (double) outputTotal.count) : silenceDb;
}

juce::Array<LevelAnalysis::HitChange> LevelAnalysis::getHitChanges() const
{
    const auto change = [] (double before, double after)
    {
        const auto beforeDb = meanSquareToDb (before), afterDb = meanSquareToDb (after);
        // Silence on either side leaves no finite ratio, so the change becomes NaN and prints as
        // n/a.
        return std::isfinite (beforeDb) && std::isfinite (afterDb) ? afterDb - beforeDb
                                                                   : std::numeric_limits<double>::quiet_NaN();
    };

    juce::Array<HitChange> changes;

    for (const auto& hit : hits)
        changes.add ({ hit.onset, change (hit.attack[input], hit.attack[output]), change (hit.tail[input], hit.tail[output]) });

    return changes;
}

juce::String LevelAnalysis::formatDb (double decibels)
{
    // Tested first, since NaN is not finite either and would otherwise come out as +inf.
    if (std::isnan (decibels))
        return "n/a";

    if (! std::isfinite (decibels))
        return decibels < 0 ? "-inf" : "+inf";

    return (decibels >= 0.0 ? "+" : "") + juce::String (decibels, 1);
}
