// Quenwirth.dll under Wine through our Windows host, held against Quenwirth.so through our
// Linux host: the same identity, the same neutral delay, the same chunk bytes, the same audio
// and an editor of the same size that draws the same picture.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace
{
//==============================================================================
struct Run
{
    // Stays -1 when the program can't be started, so a check for 0 fails in that case too.
    int exitCode = -1;
    juce::String output;

    /** The JSON object a command printed (stdout and stderr are read together). */
    juce::var json() const
    {
        // Keeps the text from the first "{" to the last "}", so lines printed before or after the
        // object don't matter. Text that doesn't parse gives a void value, on which isObject() is
        // false and lookups find nothing.
        return juce::JSON::parse (output.fromFirstOccurrenceOf ("{", true, false)
                                        .upToLastOccurrenceOf ("}", true, false));
    }
};

// Runs a program to its end and collects what it printed. A failed start isn't reported
// separately: the caller sees exit code -1 and no output.
Run runProgram (const juce::StringArray& arguments)
{
    Run run;
    juce::ChildProcess process;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    // Reading comes before waiting, because a child that fills a pipe nobody empties would block
    // and never exit. Carriage returns are dropped so text from the Windows host compares like
    // text from the Linux one.
    run.output = process.readAllProcessOutput().removeCharacters ("\r");
    process.waitForProcessToFinish (120000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

Run windowsHost (juce::StringArray arguments)
{
    // Both inserts go to the front, so the last one ends up first: { "info", module } becomes
    // Wine, host, "info", module. The list is taken by value, so the caller's stays as it was.
    arguments.insert (0, QUENWIRTH_WINDOWS_HOST);
    arguments.insert (0, QUENWIRTH_WINE64);
    return runProgram (arguments);
}

Run linuxHost (juce::StringArray arguments)
{
    arguments.insert (0, QUENWIRTH_LINUX_HOST);
    return runProgram (arguments);
}

// Joins two argument lists. The first is a copy, so shared lists such as nonDefaultSettings can be
// added to many commands without growing.
juce::StringArray operator+ (juce::StringArray first, const juce::StringArray& second)
{
    first.addArray (second);
    return first;
}

juce::File outputFile (const juce::String& name)
{
    return juce::File (QUENWIRTH_TEST_OUTPUT).getChildFile (name);
}

juce::String path (const juce::File& file)
{
    return file.getFullPathName();
}

//==============================================================================
struct Audio
{
    // A default Audio has no channels, no samples and rate 0. readWav() returns that when it gets
    // no reader, and the tests' checks on rate or length then fail.
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
};

Audio readWav (const juce::File& file)
{
    Audio audio;
    juce::WavAudioFormat wav;
    // The reader takes over the released stream, and the final true has the stream deleted if the
    // data can't be opened as WAV, so neither path leaks it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader != nullptr)
    {
        audio.buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        // The sizes must be set before this, since read() fills the buffer it is given and doesn't
        // grow it. The two flags ask for the left and the right channel.
        reader->read (&audio.buffer, 0, audio.buffer.getNumSamples(), 0, true, true);
        audio.sampleRate = reader->sampleRate;
    }

    return audio;
}

bool writeWav (const juce::File& file, const Audio& audio)
{
    // An output stream on an existing file starts at its end, so without the delete a second run
    // would append to the old WAV.
    file.deleteFile();
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    // At 32 bits JUCE writes WAV samples as floats, so they reach the host without rounding. The
    // delay test compares with != and depends on that. Until a writer exists the stream stays in
    // its own pointer and is freed on failure.
    std::unique_ptr<juce::AudioFormatWriter> writer (stream != nullptr
        ? wav.createWriterFor (stream.get(), audio.sampleRate, (unsigned int) audio.buffer.getNumChannels(), 32, {}, 0)
        : nullptr);

    if (writer == nullptr)
        return false;

    stream.release();   // the writer owns it now
    // The writer is destroyed on return, which completes the header and closes the file, so a host
    // started afterwards reads a finished WAV.
    return writer->writeFromAudioSampleBuffer (audio.buffer, 0, audio.buffer.getNumSamples());
}

//==============================================================================
// Every test's Wine processes share one prefix inside the Windows build, made beforehand by
// the Windows.WinePrefix test; set here too so the program also runs on its own.
class WineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The final 0 keeps a value that is already in the environment, so the caller's settings
        // win. The child processes inherit these variables, so they must be set before the first
        // Wine run.
        setenv ("WINEPREFIX", QUENWIRTH_WINE_PREFIX, 0);
        // Silences Wine's debug messages, which would otherwise go to stderr and mix with the
        // output the tests search and parse.
        setenv ("WINEDEBUG", "-all", 0);
        // Disables these two libraries, so that Wine doesn't stop to offer installing Mono or
        // Gecko while it sets up a prefix.
        setenv ("WINEDLLOVERRIDES", "mscoree,mshtml=", 0);
        juce::File (QUENWIRTH_TEST_OUTPUT).createDirectory();
    }
};

// Registered during static initialisation, because main() is shared and doesn't know this class.
// GoogleTest owns the object and deletes it; the variable exists only to make the call happen.
[[maybe_unused]] auto* const wineEnvironment = ::testing::AddGlobalTestEnvironment (new WineEnvironment());

// Every parameter away from its default, as a DAW's project would store them.
const juce::StringArray nonDefaultSettings { "--set", "Attack=0.5", "--set", "Sustain=-0.25", "--set", "Speed=0.75",
                                             "--set", "BandStart=120", "--set", "BandEnd=8000", "--set", "Gain=-4.5",
                                             "--set", "Dry=0.3", "--set", "Wet=0.6", "--set", "Clipper=1" };

//==============================================================================
TEST (WineHost, ReportsTheModuleIdentity)
{
    const auto run = windowsHost ({ "info", QUENWIRTH_WINDOWS_MODULE });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto info = run.json();

    // Both sides are compared as text, so a number and its hex form are separate entries: 0x900
    // must be printed as 2304 under "version" and as "0x900" under "versionHex". The prepared
    // delay of 132 is also the lookahead the delay test expects at 44100 Hz, so the two change
    // together.
    const std::map<juce::String, juce::var> expected {
        { "entry", "VSTPluginMain" }, { "magic", "VstP" },
        { "name", "Quenwirth" }, { "product", "Quenwirth" }, { "vendor", "Dornveld Labs" },
        { "uniqueId", "DwQn" }, { "uniqueIdHex", "0x4477516E" },
        { "version", 0x900 }, { "versionHex", "0x900" }, { "vendorVersion", 900 },
        { "category", 1 }, { "flags", "0x231" }, { "vstVersion", 2400 },
        { "numPrograms", 1 }, { "numParameters", 9 }, { "numInputs", 2 }, { "numOutputs", 2 },
        { "initialDelay", 0 }, { "preparedInitialDelay", 132 }, { "tailSize", 0 }
    };

    // A key the host didn't print reads as an empty string. No expected value is empty, so a
    // missing key fails under its own name.
    for (const auto& [key, value] : expected)
        EXPECT_EQ (info[key.toRawUTF8()].toString(), value.toString()) << key;

    // Order matters: each name is checked at its parameter index.
    const juce::StringArray names { "Attack", "Sustain", "Speed", "BandStart", "BandEnd", "Gain", "Dry", "Wet", "Clipper" };
    const auto* parameters = info["parameters"].getArray();
    ASSERT_NE (parameters, nullptr) << run.output;
    ASSERT_EQ (parameters->size(), names.size());

    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ ((*parameters)[i]["name"].toString(), names[i]) << "parameter " << i;
}

TEST (WineHost, AnswersEveryQueryAsTheLinuxModuleDoes)
{
    auto fromWindows = windowsHost ({ "info", QUENWIRTH_WINDOWS_MODULE }).json();
    auto fromLinux = linuxHost ({ "info", QUENWIRTH_LINUX_MODULE }).json();
    // Must hold before the next lines, which call through getDynamicObject(); that is null for
    // anything but an object.
    ASSERT_TRUE (fromWindows.isObject() && fromLinux.isObject());

    // Defaults, display texts, capability answers, latency: all but the file name.
    fromWindows.getDynamicObject()->removeProperty ("module");
    fromLinux.getDynamicObject()->removeProperty ("module");
    // Compares the printed text, so the properties must also come in the same order, not just have
    // equal values.
    EXPECT_EQ (juce::JSON::toString (fromWindows), juce::JSON::toString (fromLinux));
}

//==============================================================================
struct DelayCase
{
    // The lookahead is in samples at this rate, so each rate needs its own figure.
    double sampleRate;
    int lookahead;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside DelayCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo (const DelayCase& delay, std::ostream* stream)
{
    *stream << delay.sampleRate << " Hz";
}

class WineNeutralDelay : public ::testing::TestWithParam<DelayCase> {};

// With every parameter at its default the effect is a pure delay by its lookahead.
TEST_P (WineNeutralDelay, OutputIsTheInputDelayedByTheLookahead)
{
    const auto [sampleRate, lookahead] = GetParam();
    // Goes into the file names, so the cases for different rates don't overwrite each other's
    // WAVs.
    const auto rate = juce::String ((int) sampleRate);

    // From the first sample after the first preparation: an impulse on each channel, silence,
    // then independent noise on the two channels.
    const auto start = 0;
    // Half a second, which is 22050 samples at 44100 Hz.
    Audio input { juce::AudioBuffer<float> (2, (int) sampleRate / 2), sampleRate };
    // A new AudioBuffer holds undefined samples; the gap between impulse and noise is silent only
    // because of this.
    input.buffer.clear();
    // The impulses differ in level, sign and position, so swapped or mixed channels show up. With
    // a lookahead of 132 they are expected at sample 132 on the left and 139 on the right.
    input.buffer.setSample (0, start, 1.0f);
    input.buffer.setSample (1, start + 7, -0.5f);
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    juce::Random random (1234);

    // One generator runs on through both channels, so the second gets different numbers from the
    // first. nextFloat() lies from 0 up to but not including 1, which puts the noise between -0.9
    // and 0.9.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = start + 1000; i < input.buffer.getNumSamples(); ++i)
            input.buffer.setSample (channel, i, random.nextFloat() * 1.8f - 0.9f);

    const auto inFile = outputFile ("delay-in-" + rate + ".wav");
    const auto outFile = outputFile ("delay-out-" + rate + ".wav");
    ASSERT_TRUE (writeWav (inFile, input));
    // Without this, a render that wrote nothing could pass on the file of an earlier run.
    outFile.deleteFile();

    const auto run = windowsHost ({ "render", QUENWIRTH_WINDOWS_MODULE, path (inFile), "-o", path (outFile), "--raw" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The spaces are part of the match, so this line breaks if the host lays out its report
    // differently.
    EXPECT_TRUE (run.output.contains ("latency      " + juce::String (lookahead) + " samples")) << run.output;

    const auto output = readWav (outFile);
    ASSERT_EQ (output.sampleRate, sampleRate);
    ASSERT_EQ (output.buffer.getNumChannels(), 2);
    // The output is as long as the input, so the last lookahead samples of the input never appear
    // in it and aren't checked.
    ASSERT_EQ (output.buffer.getNumSamples(), input.buffer.getNumSamples());

    for (int channel = 0; channel < 2; ++channel)
    {
        int mismatches = 0, first = -1;

        for (int i = 0; i < output.buffer.getNumSamples(); ++i)
        {
            // With a lookahead of 132, samples 0 to 131 must be exactly zero, and sample 132 must
            // equal input sample 0.
            const auto expected = i < lookahead ? 0.0f : input.buffer.getSample (channel, i - lookahead);

            // The counter is only reached on a difference, and its old value is 0 just once, so
            // first keeps the earliest position. That gives one message per channel instead of
            // thousands.
            if (output.buffer.getSample (channel, i) != expected && mismatches++ == 0)
                first = i;
        }

        EXPECT_EQ (mismatches, 0) << "channel " << channel << ", first at sample " << first;
    }
}

// The names may hold only letters, digits and underscores, hence the rate as a whole number:
// At44100, At48000.
INSTANTIATE_TEST_SUITE_P (Rates, WineNeutralDelay,
                          ::testing::Values (DelayCase { 44100.0, 132 }, DelayCase { 48000.0, 143 }),
                          [] (const auto& testCase) { return "At" + std::to_string ((int) testCase.param.sampleRate); });

//==============================================================================
// The state chunk is the same bytes on both systems.
TEST (WineChunk, SavesTheBytesTheLinuxModuleSaves)
{
    const auto linuxChunk = outputFile ("linux.chunk"), windowsChunk = outputFile ("windows.chunk");
    linuxChunk.deleteFile();
    windowsChunk.deleteFile();

    ASSERT_EQ (linuxHost (juce::StringArray { "chunk", "save", QUENWIRTH_LINUX_MODULE, path (linuxChunk) } + nonDefaultSettings).exitCode, 0);
    const auto run = windowsHost (juce::StringArray { "chunk", "save", QUENWIRTH_WINDOWS_MODULE, path (windowsChunk) } + nonDefaultSettings);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::MemoryBlock fromLinux, fromWindows;
    ASSERT_TRUE (linuxChunk.loadFileAsData (fromLinux));
    ASSERT_TRUE (windowsChunk.loadFileAsData (fromWindows));
    // The next check reads four bytes without knowing the length, so the size has to be settled
    // first.
    ASSERT_GT (fromWindows.getSize(), 8u);
    // Read low byte first whatever the machine, so the file must begin with the bytes 56 43 32 21
    // in hex.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (fromWindows.getData()), 0x21324356u);
    EXPECT_TRUE (fromWindows == fromLinux) << fromWindows.toString() << "\n" << fromLinux.toString();
}

TEST (WineChunk, LoadsAChunkSavedByTheLinuxModule)
{
    const auto chunk = outputFile ("linux-load.chunk");
    chunk.deleteFile();

    ASSERT_EQ (linuxHost (juce::StringArray { "chunk", "save", QUENWIRTH_LINUX_MODULE, path (chunk) } + nonDefaultSettings).exitCode, 0);

    // Both modules load the same file, so any difference in the values comes from reading it, not
    // from saving.
    const auto fromWindows = windowsHost ({ "chunk", "load", QUENWIRTH_WINDOWS_MODULE, path (chunk) });
    const auto fromLinux = linuxHost ({ "chunk", "load", QUENWIRTH_LINUX_MODULE, path (chunk) });
    ASSERT_EQ (fromWindows.exitCode, 0) << fromWindows.output;
    ASSERT_EQ (fromLinux.exitCode, 0) << fromLinux.output;

    // Kept in a variable because the parameters pointer below points into it; taken from a
    // temporary, it would dangle.
    const auto loaded = fromWindows.json();
    const auto* parameters = loaded["parameters"].getArray();
    ASSERT_NE (parameters, nullptr) << fromWindows.output;
    ASSERT_EQ (parameters->size(), 9);

    // Each of the nine moved away from its default, to the value the Linux module reads.
    for (const auto& parameter : *parameters)
        EXPECT_NE (parameter["value"].toString(), parameter["default"].toString()) << parameter["name"].toString();

    EXPECT_EQ (juce::JSON::toString (loaded["parameters"]), juce::JSON::toString (fromLinux.json()["parameters"]));
}

//==============================================================================
struct DemoCase
{
    // Used in the test's name and in its file names, so it must be unique among the cases and made
    // of letters, digits or underscores.
    const char* name;
    juce::StringArray arguments;
    // When set, the settings come from a chunk the Linux module saves, and both renders load it
    // through --state.
    bool withLinuxChunk = false;
};

void PrintTo (const DemoCase& demo, std::ostream* stream)
{
    *stream << demo.arguments.joinIntoString (" ") << (demo.withLinuxChunk ? "--state (Linux chunk)" : "");
}

class WineDemo : public ::testing::TestWithParam<DemoCase> {};

// The built-in drum demo rendered through each module: the same samples, within what two C
// runtimes' mathematics leave between them.
TEST_P (WineDemo, MatchesTheLinuxModuleWithinAMillionth)
{
    const auto& demo = GetParam();
    // A copy, since the parameter is const and the chunk's path may be added.
    auto arguments = demo.arguments;

    if (demo.withLinuxChunk)
    {
        const auto chunk = outputFile (juce::String ("demo-") + demo.name + ".chunk");
        ASSERT_EQ (linuxHost (juce::StringArray { "chunk", "save", QUENWIRTH_LINUX_MODULE, path (chunk) } + nonDefaultSettings).exitCode, 0);
        arguments.addArray ({ "--state", path (chunk) });
    }

    const auto linuxFile = outputFile (juce::String ("demo-") + demo.name + "-linux.wav");
    const auto windowsFile = outputFile (juce::String ("demo-") + demo.name + "-windows.wav");
    linuxFile.deleteFile();
    windowsFile.deleteFile();

    const auto linuxRun = linuxHost (juce::StringArray { "render", QUENWIRTH_LINUX_MODULE, "-o", path (linuxFile) } + arguments);
    const auto windowsRun = windowsHost (juce::StringArray { "render", QUENWIRTH_WINDOWS_MODULE, "-o", path (windowsFile) } + arguments);
    ASSERT_EQ (linuxRun.exitCode, 0) << linuxRun.output;
    ASSERT_EQ (windowsRun.exitCode, 0) << windowsRun.output;

    const auto fromLinux = readWav (linuxFile), fromWindows = readWav (windowsFile);
    // Two empty files would agree perfectly, so there must be something to compare.
    ASSERT_GT (fromLinux.buffer.getNumSamples(), 0);
    ASSERT_EQ (fromWindows.sampleRate, fromLinux.sampleRate);
    ASSERT_EQ (fromWindows.buffer.getNumChannels(), fromLinux.buffer.getNumChannels());
    ASSERT_EQ (fromWindows.buffer.getNumSamples(), fromLinux.buffer.getNumSamples());

    // The largest difference over all channels, with its sample position for the failure message.
    float largest = 0.0f;
    int where = 0;

    for (int channel = 0; channel < fromLinux.buffer.getNumChannels(); ++channel)
    {
        for (int i = 0; i < fromLinux.buffer.getNumSamples(); ++i)
        {
            const auto difference = std::abs (fromWindows.buffer.getSample (channel, i) - fromLinux.buffer.getSample (channel, i));

            if (! (difference <= largest))
            {
                largest = difference;
                where = i;
            }
        }
    }

    EXPECT_LE (largest, 1.0e-6f) << "at sample " << where;
    // Two silent renders would also match, so the Linux one has to peak above 0.1.
    EXPECT_GT (fromLinux.buffer.getMagnitude (0, fromLinux.buffer.getNumSamples()), 0.1f);
}

INSTANTIATE_TEST_SUITE_P (Settings, WineDemo, ::testing::Values (
    DemoCase { "Defaults", {} },
    DemoCase { "Shaped", { "--set", "Attack=1", "--set", "Sustain=-1", "--set", "Speed=0.5" } },
    DemoCase { "BandGainDryClipperAt48k", { "--set", "BandStart=200", "--set", "BandEnd=5000", "--set", "Gain=6",
                                            "--set", "Dry=0.3", "--set", "Wet=0.8", "--set", "Clipper=1",
                                            "--set", "Attack=-0.7", "--rate", "48000" } },
    DemoCase { "HotInOddBlocks", { "--set", "Attack=0.8", "--set", "Sustain=0.9", "--set", "Speed=-1",
                                   "--set", "Gain=12", "--set", "Clipper=1", "--block", "300" } },
    DemoCase { "FromTheLinuxChunk", {}, true }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
juce::Image screenshotOfTheEditor (const juce::StringArray& host, const juce::String& module,
                                   const juce::File& file, const juce::StringArray& clicks = {})
{
    // The checks below don't stop the function, as GoogleTest's fatal ones need a void return
    // type. Were an old screenshot left here, a failed run would return it; with it gone, the
    // caller gets an invalid image of width 0.
    file.deleteFile();
    const auto run = runProgram (host + juce::StringArray { "editor", module, "--screenshot", path (file), "--after", "1" } + clicks);

    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("editor 600 250")) << run.output;
    EXPECT_TRUE (run.output.contains ("screenshot 600 250")) << run.output;
    return juce::ImageFileFormat::loadFrom (file);
}

// Counts equal pixels over the area both images share. An image that failed to load has no area,
// so the count is 0 and the "at least" checks fail.
int countSamePixels (const juce::Image& a, const juce::Image& b)
{
    int same = 0;

    for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
            same += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 1 : 0;

    return same;
}

// Both draw with JUCE's software renderer; only text comes out of different font engines,
// and a part left undrawn would show our black parent window.
constexpr int editorPixels = 600 * 250;
// Multiplied before dividing, since 98 / 100 alone is 0 in whole numbers. That makes 147000 of
// 150000 pixels, so 3000 may differ.
constexpr int nearlyAllPixels = editorPixels * 98 / 100;

// Wine draws into window surfaces of its own and reads the screenshot from there, on the
// display its desktop was started with (the one around the suite). The Linux host reads
// the X server's picture instead, which another test's window could cover: it gets an X
// server of its own.
class WineEditor : public ::testing::Test
{
protected:
    // A skip or a failed assertion here returns at once, and GoogleTest then leaves out the test
    // body but still calls TearDown().
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display for Wine (scripts/test-windows.sh runs the suite under Xvfb)";

        // With -displayfd 1 Xvfb picks a free display itself and writes its number to stdout, so
        // parallel runs don't collide. Only stdout is read, to keep its messages out of that
        // number.
        ASSERT_TRUE (xvfb.start ({ "Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" },
                                 juce::ChildProcess::wantStdOut))
            << "Xvfb is missing (scripts/setup-windows.sh)";

        // Xvfb writes its display's number once it takes connections.
        juce::String number;
        char c = 0;

        // One byte at a time, because Xvfb keeps running and a larger read would wait for bytes
        // that don't come. A line "99" gives display ":99". If Xvfb exits early the read ends, and
        // the check below fails on the empty number.
        while (xvfb.readProcessOutput (&c, 1) == 1 && c != '\n')
            number += c;

        ASSERT_TRUE (number.isNotEmpty() && number.containsOnly ("0123456789")) << number;
        linuxDisplay = ":" + number;
    }

    void TearDown() override
    {
        // Also runs after a skip, when no Xvfb was started; kill() then has nothing to do.
        xvfb.kill();
    }

    juce::Image windowsEditor (const juce::String& name, const juce::StringArray& clicks = {}) const
    {
        // Passes no display of its own, so Wine uses the inherited DISPLAY that SetUp() checked
        // for.
        return screenshotOfTheEditor ({ QUENWIRTH_WINE64, QUENWIRTH_WINDOWS_HOST }, QUENWIRTH_WINDOWS_MODULE,
                                      outputFile ("editor-" + name + "-windows.png"), clicks);
    }

    juce::Image linuxEditor (const juce::String& name, const juce::StringArray& clicks = {}) const
    {
        // Going through env changes DISPLAY for this one child only. Setting it in the test
        // process would move the later Wine runs to the wrong display.
        return screenshotOfTheEditor ({ "env", "DISPLAY=" + linuxDisplay, QUENWIRTH_LINUX_HOST }, QUENWIRTH_LINUX_MODULE,
                                      outputFile ("editor-" + name + "-linux.png"), clicks);
    }

    juce::ChildProcess xvfb;
    juce::String linuxDisplay;
};

// One test for both pictures: two Wine editors would open on top of each other, and a
// click could land in the other one.
TEST_F (WineEditor, OpensAt600By250AndDrawsAndAnswersAClickAsOnLinux)
{
    // These two pictures are also the baseline for the clicked ones further down.
    const auto fromWindows = windowsEditor ("opened");
    const auto fromLinux = linuxEditor ("opened");

    ASSERT_EQ (fromWindows.getWidth(), 600);
    ASSERT_EQ (fromWindows.getHeight(), 250);
    ASSERT_EQ (fromLinux.getWidth(), 600);
    ASSERT_EQ (fromLinux.getHeight(), 250);
    EXPECT_GE (countSamePixels (fromWindows, fromLinux), nearlyAllPixels) << "of " << editorPixels << " pixels";

    // Win32 mouse input reaches the editor: a click on the logos opens the preferences panel.
    const juce::StringArray logoClick { "--click", "500,40" };
    // Each picture comes from a freshly started host, so the click acts on a newly opened editor.
    const auto clickedOnWindows = windowsEditor ("logo-click", logoClick);
    const auto clickedOnLinux = linuxEditor ("logo-click", logoClick);

    ASSERT_EQ (clickedOnWindows.getWidth(), 600);
    ASSERT_EQ (clickedOnWindows.getHeight(), 250);
    // Fewer than 75000 pixels may stay the same, so a small change such as a highlight doesn't
    // count as the panel opening.
    EXPECT_LT (countSamePixels (clickedOnWindows, fromWindows), editorPixels / 2) << "the click changed nothing";
    EXPECT_LT (countSamePixels (clickedOnLinux, fromLinux), editorPixels / 2) << "the click changed nothing on Linux";

    // The panel is mostly text, where the font engines differ most.
    EXPECT_GE (countSamePixels (clickedOnWindows, clickedOnLinux), editorPixels * 9 / 10) << "of " << editorPixels << " pixels";
}
} // namespace
