// The effect driven from a host's threads at once: one processes blocks without pause while
// others automate parameters, read them as a host's window does, save chunks (three threads)
// and restore chunks.

#include "ChunkCases.h"
#include "LastValues.h"
#include "StressThreads.h"
#include "LoadedPlugin.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace
{

// True if the chunk parses, has an entry for each parameter and keeps each value within its range.
// An entry without a value is judged by the parameter's default.
bool holdsSoundValues (const std::vector<uint8_t>& chunk)
{
    const auto contents = ChunkCases::read (chunk);

    if (! contents.has_value())
        return false;

    for (auto& p : ChunkCases::parameters())
    {
        const auto found = contents->values.find (p.id);

        if (found == contents->values.end())
            return false;

        const auto value = found->second.value_or (p.defaultValue);

        // Written as a negated test so that NaN, for which both comparisons are false, is rejected
        // as well.
        if (! (value >= p.minimum && value <= p.maximum))
            return false;
    }

    return true;
}

//==============================================================================
class HostThreadStressTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (plugin.effect, nullptr);
        // 256 matches the block length of the processing thread below, and the effect must be
        // running before that thread starts.
        plugin.resume (48000.0, 256);
    }

    VstEffect& effect()   { return *plugin.effect; }

    LoadedPlugin plugin;
    // Declared after the plug-in and so destroyed before it.
    StressThreads threads { 104729u, 1u };
};

TEST_F (HostThreadStressTest, ProcessingAutomationSavingAndRestoringTogether)
{
    // Atomic because threads share them: the three savers all count into saves and tornChunks, and
    // both the processing and the reading thread count into nonFinite.
    std::atomic<int> blocks { 0 }, nonFinite { 0 }, automations { 0 }, reads { 0 }, saves { 0 }, tornChunks { 0 }, restores { 0 };
    LastValues lastAutomated, lastRestored;
    const auto numParameters = effect().getNumParameters();
    // The final loop uses the same index for the effect's parameters and for the list in
    // ChunkCases, so the count is pinned first.
    ASSERT_EQ (numParameters, 9);

    threads.spawn ([&] (std::mt19937& random)
    {
        constexpr int blockSize = 256;
        std::vector<float> in (2 * blockSize), out (2 * blockSize);
        std::uniform_real_distribution<float> noise (-0.8f, 0.8f);
        // Both channels lie in one vector: channel 0 takes samples 0 to 255 and channel 1 starts
        // at 256.
        float* inputs[] = { in.data(), in.data() + blockSize };
        float* outputs[] = { out.data(), out.data() + blockSize };

        for (auto& s : in)
            s = noise (random);

        effect().processReplacing (inputs, outputs, blockSize);

        for (auto s : out)
            if (! std::isfinite (s))
                ++nonFinite;

        ++blocks;
    });

    threads.spawn ([&] (std::mt19937& random)
    {
        const auto index = (int) (random() % (unsigned) numParameters);
        const auto normalised = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);

        effect().setParameter (index, normalised);
        // Only this thread records automation, so the last record for an index is also the last
        // value automation gave it.
        lastAutomated.record (index, normalised);
        ++automations;
    });

    threads.spawn ([&] (std::mt19937& random)
    {
        // A host's window reading what it shows.
        const auto index = (int) (random() % (unsigned) numParameters);
        const auto value = effect().getParameter (index);

        // Counts values outside 0 to 1 as well as NaN, so nonFinite covers more than the processed
        // samples.
        if (! (value >= 0.0f && value <= 1.0f))
            ++nonFinite;

        (void) effect().getParameterDisplay (index);
        ++reads;
    });

    // Savers on threads of their own at once, each copying what it was handed.
    for (int saver = 0; saver < 3; ++saver)
    {
        threads.spawn ([&] (std::mt19937&)
        {
            if (! holdsSoundValues (effect().getChunk()))
                ++tornChunks;

            ++saves;
        });
    }

    threads.spawn ([&] (std::mt19937& random)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        ChunkCases::Values values;
        std::vector<float> normalised;

        for (auto& p : ChunkCases::parameters())
        {
            // A frequency is drawn evenly on a logarithmic scale. With a range of 20 to 20000, a
            // draw of 0.5 gives about 632, where the linear form would give 10010.
            const auto plain = p.logFrequency ? p.minimum * std::pow (p.maximum / p.minimum, (double) unit (random))
                                              : p.minimum + (p.maximum - p.minimum) * unit (random);
            const auto rounded = std::string (p.id) == "Clipper" ? std::round (plain) : plain;
            values.push_back ({ p.id, std::to_string (rounded) });
            // Normalised from the text, not from the number drawn: to_string keeps six decimals,
            // and the effect gets only those.
            normalised.push_back ((float) ChunkCases::normalise (p, std::stod (values.back().second)));
        }

        const auto chunk = ChunkCases::makeChunk (ChunkCases::paramsText ("PARAMS", values));
        effect().setChunk (chunk);

        // Recorded once setChunk has returned, in the order of ChunkCases::parameters(), which
        // must match the effect's parameter indices.
        for (int i = 0; i < (int) normalised.size(); ++i)
            lastRestored.record (i, normalised[(size_t) i]);

        ++restores;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    });

    // The checks after this compare final values, so no thread may still be changing parameters
    // once it returns.
    threads.runFor (std::chrono::milliseconds (3000));

    // Without these minimums, zero failures could also mean that a thread hardly ran.
    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (automations.load(), 100);
    EXPECT_GT (reads.load(), 100);
    EXPECT_GT (saves.load(), 100);
    EXPECT_GT (restores.load(), 100);
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_EQ (tornChunks.load(), 0) << "of " << saves.load() << " saved chunks";

    // Each value is the last one that automation or a restore gave it, and the next chunk holds it.
    const auto automated = lastAutomated.get();
    const auto restored = lastRestored.get();
    const auto finalChunk = ChunkCases::read (effect().getChunk());
    ASSERT_TRUE (finalChunk.has_value());

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& p = ChunkCases::parameters()[(size_t) i];
        const auto value = effect().getParameter (i);
        const auto matchesRestore = std::abs (value - restored.at (i)) <= 1.0e-5f;
        // Automation picks its indices at random, so one may have no record; each restore records
        // all of them, so restored needs no such check.
        const auto matchesAutomation = automated.count (i) != 0 && std::abs (value - automated.at (i)) <= 1.0e-5f;

        // Which of the two threads wrote last is not known, and it can differ from one parameter
        // to the next, so either value is accepted.
        EXPECT_TRUE (matchesRestore || matchesAutomation) << p.id << " is " << value;

        // A switch's state holds 0 or 1 while the host may have set anything in between.
        const auto saved = ChunkCases::normalise (p, finalChunk->values.at (p.id).value_or (p.defaultValue));
        // Automation that left the switch at 0.7 reads back as 0.7 but must be saved as 1; exactly
        // 0.5 also counts as on.
        const auto held = std::string (p.id) == "Clipper" ? (value >= 0.5f ? 1.0f : 0.0f) : value;
        EXPECT_NEAR (saved, held, 1.0e-5) << p.id;
    }
}

} // namespace
