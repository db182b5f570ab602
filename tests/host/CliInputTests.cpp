// What our host's command line refuses, driven as a user types it: settings it cannot take at
// their word, input and state files it cannot use, and malformed clicks. Each refusal is one
// line and a non-zero exit code, and leaves no file written.

#include "FloatWav.h"
#include "HostCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#ifdef QUENWIRTH_HOST_PATH

namespace
{

namespace fs = std::filesystem;

using HostCommand::Result;
using HostCommand::runHost;

// A file that cannot be opened reads as an empty string, so two missing files would compare equal.
// Callers therefore check the exit code or the size first.
std::string contents (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// host is started on it. Empty bytes still create the file.
void writeBytes (const fs::path& path, const std::string& bytes)
{
    std::ofstream (path, std::ios::binary) << bytes;
}

// One click every 4410 samples, starting with the first, is ten a second at 44100 Hz. With no
// frames the channels exist but are empty.
FloatWav clicks (int numChannels, int numFrames)
{
    FloatWav wav;
    wav.channels.assign ((size_t) numChannels, std::vector<float> ((size_t) numFrames, 0.0f));

    for (auto& channel : wav.channels)
        for (size_t i = 0; i < channel.size(); i += 4410)
            channel[i] = 0.9f;

    return wav;
}

/** A WAV header and data of 64-bit float samples, which the framework's reader does not take. */
std::string doubleWav (int numChannels, int numFrames)
{
    std::string bytes;
    // Appends the low size bytes of v, lowest byte first, as WAV stores its numbers.
    auto put = [&bytes] (uint64_t v, int size) { for (int i = 0; i < size; ++i) bytes += (char) ((v >> (8 * i)) & 0xff); };
    const auto dataBytes = (uint64_t) numFrames * (uint64_t) numChannels * 8;

    // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36. For 2 channels
    // and 1000 frames the data is 16000 bytes and the size 16036.
    bytes += "RIFF"; put (36 + dataBytes, 4); bytes += "WAVE";
    // Format 3 means float samples. The header agrees with its data throughout, so the sample
    // width is the only ground for refusing the file.
    bytes += "fmt "; put (16, 4); put (3, 2); put ((uint64_t) numChannels, 2); put (44100, 4);
    put (44100 * 8 * (uint64_t) numChannels, 4); put (8 * (uint64_t) numChannels, 2); put (64, 2);
    bytes += "data"; put (dataBytes, 4);
    bytes += std::string ((size_t) dataBytes, '\0');
    return bytes;
}

class CliInputTest : public testing::Test
{
protected:
    // The random number in the name keeps tests that run at the same time out of each other's
    // directory.
    void SetUp() override
    {
        directory = fs::temp_directory_path() / ("quenwirth-cli-input-" + std::to_string (std::random_device() ()));
        fs::create_directories (directory);
    }

    // Runs after a failed assertion too. The error_code overload keeps a failed removal from
    // throwing.
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all (directory, ignored);
    }

    /** Renders the built-in demo with the given settings into directory/name. */
    Result renderDemo (const std::vector<std::string>& settings, const std::string& name) const
    {
        // Names no input file, which makes the host render its demo. The double quotes allow for
        // spaces in the paths.
        std::string arguments = "render \"" + std::string (QUENWIRTH_MODULE_PATH) + "\" -o \"" + (directory / name).string() + "\"";

        for (auto& setting : settings)
            arguments += " --set '" + setting + "'";

        return runHost (arguments);
    }

    fs::path directory;
};

//==============================================================================
TEST_F (CliInputTest, SetRefusesWhatItCannotTakeAtItsWord)
{
    struct Case
    {
        std::string setting, accepted;
    };

    const std::vector<Case> cases {
        { "Wet=0,5",        "Wet takes a number from 0 to 1" },         // a decimal comma read as 0 made silence
        { "Dry=50%",        "Dry takes a number from 0 to 1" },
        { "Attack=abc",     "Attack takes a number from -1 to 1" },
        { "Attack=",        "Attack takes a number from -1 to 1" },
        { "Attack=nan",     "Attack takes a number from -1 to 1" },
        { "Attack=inf",     "Attack takes a number from -1 to 1" },
        { "Attack=1e",      "Attack takes a number from -1 to 1" },
        { "Attack=@abc",    "normalised value from @0 to @1" },
        { "Attack=@1.5",    "normalised value from @0 to @1" },
        { "Attack=@-0.1",   "normalised value from @0 to @1" },
        { "BandStart=1k",   "BandStart takes a number from 20 to 20000" },
        { "BandEnd=30000",  "BandEnd takes a number from 20 to 20000" },
        { "Clipper=maybe",  "Clipper takes off or on (also false or true, 0 or 1)" },
        { "Clipper=0.5",    "Clipper takes off or on" },
        { "Attack=5",       "Attack takes a number from -1 to 1" },     // was clamped to 1 without a word
        { "Gain=-40",       "Gain takes a number from -12 to 12" },
        { "attack=0.5",     "its parameters are Attack, Sustain, Speed, BandStart, BandEnd, Gain, Dry, Wet, Clipper" },
        { "Attack",         "Name=value" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        // A valid setting goes first, so the host must refuse the whole command for its second
        // setting and not render with the part it understood.
        const auto result = renderDemo ({ "Attack=0.5", c.setting }, "refused.wav");

        // 2 stands for a mistake on the command line; files that cannot be used give 1 in the
        // tests below.
        EXPECT_EQ (result.status, 2) << result.output;
        EXPECT_NE (result.output.find (c.setting), std::string::npos) << result.output;
        EXPECT_NE (result.output.find (c.accepted), std::string::npos) << result.output;
        // The first line break must also be the last character. Empty output would pass here,
        // since npos equals 0 - 1 in size_t, but the two searches above have ruled that out.
        EXPECT_EQ (result.output.find ('\n'), result.output.size() - 1) << "one line: " << result.output;
        EXPECT_FALSE (fs::exists (directory / "refused.wav"));
    }
}

// A value after @ is normalised over the parameter's range: Attack runs from -1 to 1, so 0.5 is
// (0.5 + 1) / 2 = @0.75, and Gain's lowest value, -12, is @0.
TEST_F (CliInputTest, SetTakesEachAcceptedFormAsTheSameValue)
{
    // Each group's forms mean one value: they render the same file, and not the default one.
    const std::vector<std::vector<std::string>> groups {
        { "Attack=0.5", "Attack=@0.75", "Attack=+5e-1", "Attack= 0.50" },
        { "Sustain=-1", "Sustain=@0", "Sustain=-1.0000000" },
        { "Wet=0.5", "Wet=.5", "Wet=@0.5" },
        { "BandStart=1000", "BandStart=1e3", "BandStart=1000.0" },
        { "Gain=-12", "Gain=@0" },
        { "Clipper=on", "Clipper=ON", "Clipper=true", "Clipper=1", "Clipper=@1" },
    };

    ASSERT_EQ (renderDemo ({ "Gain=12" }, "default.wav").status, 0);
    const auto plain = contents (directory / "default.wav");
    // More than the 44 bytes of a plain WAV header, so the file compared against below is neither
    // missing nor without audio.
    ASSERT_GT (plain.size(), 44u);

    for (auto& group : groups)
    {
        SCOPED_TRACE (group.front());
        // Stays empty until the group's first form has been rendered; that render is what the
        // other forms are compared with.
        std::string first;

        for (auto& setting : group)
        {
            // Gain 12 drives the demo into the clipper, so that switching it on is heard.
            const auto result = renderDemo ({ "Gain=12", setting }, "set.wav");
            // Must stop the test: set.wav is reused, so after a failed render the previous form's
            // file would still be there and compare as equal.
            ASSERT_EQ (result.status, 0) << setting << ": " << result.output;

            const auto rendered = contents (directory / "set.wav");

            if (first.empty())
                first = rendered;

            EXPECT_TRUE (rendered == first) << setting << " renders as " << group.front() << " does";
            // Without this a setting that was ignored would pass, as all its forms would render
            // alike. In the Gain group it also shows that the later of two settings for one
            // parameter counts.
            EXPECT_TRUE (rendered != plain) << setting << " changes the sound";
        }
    }
}

TEST_F (CliInputTest, SetKeepsBandEndExactlyAtItsTopWhenGivenIt)
{
    // BandEnd's default, 20000, bypasses the low-pass; given as 20000 or @1 it must stay so.
    ASSERT_EQ (renderDemo ({}, "default.wav").status, 0);

    for (const std::string setting : { "BandEnd=20000", "BandEnd=@1" })
    {
        // A conversion that ended slightly below 20000 would switch the filter on and change the
        // bytes, so the files are compared exactly.
        ASSERT_EQ (renderDemo ({ setting }, "top.wav").status, 0) << setting;
        EXPECT_TRUE (contents (directory / "top.wav") == contents (directory / "default.wav")) << setting;
    }
}

TEST_F (CliInputTest, RenderRefusesEachInputItCannotUseAndWritesNothing)
{
    const auto in = [this] (const std::string& name) { return directory / name; };

    ASSERT_TRUE (clicks (6, 4410).write (in ("surround.wav")));
    ASSERT_TRUE (clicks (2, 0).write (in ("nothing.wav")));
    ASSERT_TRUE (clicks (2, 10000).write (in ("whole.wav")));

    // Cut in half, and then a byte more: what is there is 4999 whole frames.
    const auto whole = contents (in ("whole.wav"));
    // A frame is 2 channels of 4 bytes, so 10000 frames are 80000 bytes. Taking off 40001 leaves
    // 39999, which is 4999 frames and 7 bytes over, while the header still announces 10000.
    writeBytes (in ("halved.wav"), whole.substr (0, whole.size() - 5000 * 8 - 1));
    writeBytes (in ("double.wav"), doubleWav (2, 1000));
    writeBytes (in ("garbage.wav"), std::string (4096, '\x5a'));
    writeBytes (in ("empty.wav"), {});
    // Linux lets a directory be opened for reading, so a successful open does not show that the
    // path is a file.
    fs::create_directories (in ("folder.wav"));

    struct Case
    {
        std::string name, expected;
    };

    // The texts are fragments of the message. Where the full path follows, the fragment stops
    // before it, because the directory's name differs in each run.
    std::vector<Case> cases {
        { "missing.wav",    "no such file: " },
        { "folder.wav",     "folder.wav is a directory, not an audio file" },
        { "garbage.wav",    "garbage.wav is in a format this host does not read (not a WAV or AIFF file)" },
        { "empty.wav",      "empty.wav is in a format this host does not read (an empty file)" },
        { "double.wav",     "double.wav is in a format this host does not read (a WAV file of 64-bit float samples)" },
        { "surround.wav",   "surround.wav has 6 channels, and the effect is stereo" },
        { "nothing.wav",    "nothing.wav holds no audio" },
        { "halved.wav",     "halved.wav is cut short: its header announces 10000 samples (0.23 s) but the file holds 4999 (0.11 s)" },
    };

    // Permissions do not stop root, who may be running the tests.
    if (geteuid() != 0)
    {
        ASSERT_TRUE (clicks (2, 100).write (in ("locked.wav")));
        // Removing a file needs rights on its directory, not on the file, so TearDown can still
        // delete this one.
        fs::permissions (in ("locked.wav"), fs::perms::none);
        cases.push_back ({ "locked.wav", "cannot open " });
    }

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = runHost ("render \"" + std::string (QUENWIRTH_MODULE_PATH) + "\" \"" + in (c.name).string()
                                     + "\" -o \"" + in ("out.wav").string() + "\"");

        EXPECT_EQ (result.status, 1) << result.output;
        EXPECT_NE (result.output.find (c.expected), std::string::npos) << result.output;
        EXPECT_EQ (result.output.find ('\n'), result.output.size() - 1) << "one line: " << result.output;

        // Looks for "out" anywhere in a name, so a temporary file named after out.wav is found as
        // well. No input file's name may contain those letters.
        for (auto& entry : fs::directory_iterator (directory))
            EXPECT_EQ (entry.path().filename().string().find ("out"), std::string::npos) << "left behind: " << entry.path();
    }
}

// No input file is given, so the demo is rendered and the state is the only thing the host can
// refuse.
TEST_F (CliInputTest, RenderRefusesAStateTheEffectDoesNotTake)
{
    ASSERT_TRUE (clicks (2, 4410).write (directory / "audio.wav"));
    writeBytes (directory / "empty.chunk", {});
    fs::create_directories (directory / "folder.chunk");

    struct Case
    {
        std::string name, expected;
    };

    const std::vector<Case> cases {
        { "audio.wav",      "the effect did not take the state in " },     // a WAV given as the state
        { "empty.chunk",    "the state file " },
        { "missing.chunk",  "no such state file: " },
        { "folder.chunk",   "folder.chunk is a directory, not a state file" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = runHost ("render \"" + std::string (QUENWIRTH_MODULE_PATH) + "\" -o \"" + (directory / "out.wav").string()
                                     + "\" --state \"" + (directory / c.name).string() + "\"");

        EXPECT_EQ (result.status, 1) << result.output;
        EXPECT_NE (result.output.find (c.expected), std::string::npos) << result.output;
        EXPECT_FALSE (fs::exists (directory / "out.wav"));
    }
}

TEST_F (CliInputTest, RenderCanReplaceItsOwnInput)
{
    // The output goes to a file of its own until the end, so the input is read whole.
    const auto in = (directory / "in.wav").string(), copy = (directory / "copy.wav").string();
    ASSERT_TRUE (clicks (2, 30000).write (in));

    const auto module = "\"" + std::string (QUENWIRTH_MODULE_PATH) + "\"";
    // This reference has to be rendered first, while in.wav still holds the original clicks; the
    // second render overwrites them.
    ASSERT_EQ (runHost ("render " + module + " \"" + in + "\" -o \"" + copy + "\" --set Attack=1").status, 0);

    const auto result = runHost ("render " + module + " \"" + in + "\" -o \"" + in + "\" --set Attack=1");
    ASSERT_EQ (result.status, 0) << result.output;
    EXPECT_TRUE (contents (in) == contents (copy));
    // Only in.wav and copy.wav may remain.
    EXPECT_EQ (std::distance (fs::directory_iterator (directory), fs::directory_iterator()), 2) << "no temporary file left";
}

TEST_F (CliInputTest, RenderFeedsAnEffectsSingleOutputToBothSides)
{
    // ZamComp (zam-plugins) takes two inputs and gives one output.
    const std::string monoOutModule = "/usr/lib/vst/ZamComp-vst.so";

    // The module belongs to the system and not to this build, so the test is skipped where it is
    // not installed.
    if (! fs::exists (monoOutModule))
        GTEST_SKIP() << "no " << monoOutModule;

    const auto out = (directory / "out.wav").string();
    const auto result = runHost ("render \"" + monoOutModule + "\" -o \"" + out + "\"");
    ASSERT_EQ (result.status, 0) << result.output;

    FloatWav output;
    ASSERT_TRUE (output.read (out));
    ASSERT_EQ (output.channels.size(), 2u);
    EXPECT_TRUE (output.channels[0] == output.channels[1]);
    // Two silent channels would pass the comparison above, so the level is checked too. As both
    // are equal, one side is enough.
    EXPECT_GT (*std::max_element (output.channels[1].begin(), output.channels[1].end()), 0.1f) << "the right side is not silent";
}

TEST_F (CliInputTest, EditorRefusesAnEmptyOrPartialClick)
{
    // The list covers missing, surplus, non-numeric, negative and blank coordinates, and
    // 99999999999, which does not fit a 32-bit int.
    for (const std::string click : { ",", "500,", ",500", "", "1,2,3", "a,b", "-1,5", " , ", "99999999999,1" })
    {
        // The quotes pass an empty click on as an argument of its own, where it would otherwise
        // vanish from the command.
        const auto result = runHost ("editor \"" + std::string (QUENWIRTH_MODULE_PATH) + "\" --click '" + click + "'");

        EXPECT_EQ (result.status, 2) << "'" << click << "': " << result.output;
        EXPECT_NE (result.output.find ("a click must read X,Y"), std::string::npos) << result.output;
        // The refusal itself must not contain "editor " either, or this check would fail without a
        // window.
        EXPECT_EQ (result.output.find ("editor "), std::string::npos) << "no window opened: " << result.output;
    }
}

} // namespace

#endif
