// Rendering files through the module with our host's command line, as a DAW bounces a track.

#include "FloatWav.h"
#include "HostCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#ifdef QUENWIRTH_HOST_PATH

namespace
{
    // Samples by which a raw render must trail its input. The compensated test looks for the same
    // number as text in the host's summary, so the two must change together.
    constexpr int lookahead = 132;  // at 44.1 kHz

    std::string temporaryPath (const std::string& name)
    {
        return ::testing::TempDir() + "quenwirth-render-" + name;
    }

    std::string runHost (const std::string& arguments)
    {
        return HostCommand::runHost (arguments).output;
    }

    // Returns what the host printed, not its status, so a test can show it when the output file
    // turns out unreadable. The input string goes into the command as it stands; an empty one
    // names no input file.
    std::string render (const std::string& input, const std::string& output, const std::string& options = {})
    {
        // A file left by an earlier run would let the later read succeed even if this render wrote
        // nothing.
        std::remove (output.c_str());
        return runHost (std::string ("render \"") + QUENWIRTH_MODULE_PATH + "\" " + input + " -o \"" + output + "\" " + options);
    }

    FloatWav noiseBursts (int numChannels, int numFrames)
    {
        FloatWav wav;
        // The fixed seed repeats the same samples on each run, so a failing sample index can be
        // reproduced.
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-0.8f, 0.8f);

        wav.channels.assign ((size_t) numChannels, std::vector<float> ((size_t) numFrames));

        // Samples 0 to 1999 are noise, 2000 to 3999 are zero, 4000 starts noise again. The
        // generator runs on from one channel to the next, so the channels differ and a swap would
        // show.
        for (auto& channel : wav.channels)
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = (i / 2000) % 2 == 0 ? noise (random) : 0.0f;

        return wav;
    }
}

TEST (Render, CompensatedOutputLinesUpWithTheInput)
{
    const auto input = noiseBursts (2, 20000);
    const auto in = temporaryPath ("in.wav"), out = temporaryPath ("out.wav");
    ASSERT_TRUE (input.write (in));

    // 300 does not divide 20000: 66 full blocks leave 200 frames, so the end of the file is
    // covered too.
    const auto summary = render (in, out, "--block 300");
    EXPECT_NE (summary.find ("132 samples"), std::string::npos) << summary;

    FloatWav output;
    ASSERT_TRUE (output.read (out)) << summary;
    ASSERT_EQ (output.channels.size(), 2u);
    ASSERT_EQ (output.numFrames(), input.numFrames());
    EXPECT_EQ (output.sampleRate, 44100);

    // Exact equality, since no parameter is set and the samples must come through unchanged.
    // ASSERT stops at the first mismatch instead of reporting up to 40000.
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < input.numFrames(); ++i)
            ASSERT_EQ (output.channels[ch][i], input.channels[ch][i]) << "channel " << ch << ", sample " << i;
}

TEST (Render, RawOutputKeepsTheLookaheadDelay)
{
    const auto input = noiseBursts (2, 8000);
    const auto in = temporaryPath ("raw-in.wav"), out = temporaryPath ("raw-out.wav");
    ASSERT_TRUE (input.write (in));

    render (in, out, "--raw");

    FloatWav output;
    ASSERT_TRUE (output.read (out));
    ASSERT_EQ (output.channels.size(), 2u);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        for (size_t i = 0; i < lookahead; ++i)
            ASSERT_EQ (output.channels[ch][i], 0.0f);

        // Output sample 132 must be input sample 0, 133 input sample 1. Starting at lookahead
        // keeps the unsigned subtraction from wrapping.
        for (size_t i = lookahead; i < output.numFrames(); ++i)
            ASSERT_EQ (output.channels[ch][i], input.channels[ch][i - lookahead]) << "sample " << i;
    }
}

TEST (Render, AMonoFileFeedsBothChannels)
{
    const auto input = noiseBursts (1, 6000);
    const auto in = temporaryPath ("mono-in.wav"), out = temporaryPath ("mono-out.wav");
    ASSERT_TRUE (input.write (in));

    render (in, out);

    FloatWav output;
    ASSERT_TRUE (output.read (out));
    ASSERT_EQ (output.channels.size(), 2u);

    for (size_t i = 0; i < output.numFrames(); ++i)
    {
        ASSERT_EQ (output.channels[0][i], input.channels[0][i]);
        ASSERT_EQ (output.channels[1][i], input.channels[0][i]);
    }
}

TEST (Render, TheDemoIsShapedAsSet)
{
    const auto neutral = temporaryPath ("demo-neutral.wav"), shaped = temporaryPath ("demo-shaped.wav");

    const auto plain = render ("", neutral);
    const auto summary = render ("", shaped, "--set Attack=1 --set Sustain=-1");

    FloatWav a, b;
    ASSERT_TRUE (a.read (neutral)) << plain;
    ASSERT_TRUE (b.read (shaped)) << summary;
    ASSERT_EQ (a.numFrames(), b.numFrames());
    EXPECT_GT (a.numFrames(), 44100u);
    EXPECT_NE (summary.find ("average"), std::string::npos) << summary;

    // More attack and less sustain: the shaped render is louder in the first milliseconds of
    // a hit and quieter in its tail. The demo's second bar starts at 1 s with a kick.
    auto energy = [] (const FloatWav& wav, size_t from, size_t to)
    {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += (double) wav.channels[0][i] * wav.channels[0][i];
        return sum;
    };

    const size_t hit = 44100;
    // 441 samples are 10 ms, so this covers the first 10 ms of the hit and the next check 100 to
    // 200 ms after it.
    EXPECT_GT (energy (b, hit, hit + 441), 1.2 * energy (a, hit, hit + 441));
    EXPECT_LT (energy (b, hit + 4410, hit + 8820), 0.8 * energy (a, hit + 4410, hit + 8820));
}

#endif
