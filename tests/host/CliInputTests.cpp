// What our host's command line refuses, driven as a user types it: settings it cannot take at
// their word and malformed clicks. Each refusal is one line, exit code 2, and no file written.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/wait.h>

#ifdef QUENWIRTH_HOST_PATH

namespace
{

namespace fs = std::filesystem;

struct Result
{
    int status;
    std::string output;
};

Result runHost (const std::string& arguments)
{
    const auto command = std::string ("\"") + QUENWIRTH_HOST_PATH + "\" " + arguments + " 2>&1";
    Result result { -1, {} };

    if (auto* pipe = popen (command.c_str(), "r"))
    {
        char buffer[4096];

        while (auto n = fread (buffer, 1, sizeof (buffer), pipe))
            result.output.append (buffer, n);

        const auto status = pclose (pipe);
        result.status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    return result;
}

std::string contents (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

class CliInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        directory = fs::temp_directory_path() / ("quenwirth-cli-input-" + std::to_string (std::random_device() ()));
        fs::create_directories (directory);
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all (directory, ignored);
    }

    /** Renders the built-in demo with the given settings into directory/name. */
    Result renderDemo (const std::vector<std::string>& settings, const std::string& name) const
    {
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
        const auto result = renderDemo ({ "Attack=0.5", c.setting }, "refused.wav");

        EXPECT_EQ (result.status, 2) << result.output;
        EXPECT_NE (result.output.find (c.setting), std::string::npos) << result.output;
        EXPECT_NE (result.output.find (c.accepted), std::string::npos) << result.output;
        EXPECT_EQ (result.output.find ('\n'), result.output.size() - 1) << "one line: " << result.output;
        EXPECT_FALSE (fs::exists (directory / "refused.wav"));
    }
}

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
    ASSERT_GT (plain.size(), 44u);

    for (auto& group : groups)
    {
        SCOPED_TRACE (group.front());
        std::string first;

        for (auto& setting : group)
        {
            // Gain 12 drives the demo into the clipper, so that switching it on is heard.
            const auto result = renderDemo ({ "Gain=12", setting }, "set.wav");
            ASSERT_EQ (result.status, 0) << setting << ": " << result.output;

            const auto rendered = contents (directory / "set.wav");

            if (first.empty())
                first = rendered;

            EXPECT_TRUE (rendered == first) << setting << " renders as " << group.front() << " does";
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
        ASSERT_EQ (renderDemo ({ setting }, "top.wav").status, 0) << setting;
        EXPECT_TRUE (contents (directory / "top.wav") == contents (directory / "default.wav")) << setting;
    }
}

TEST_F (CliInputTest, EditorRefusesAnEmptyOrPartialClick)
{
    for (const std::string click : { ",", "500,", ",500", "", "1,2,3", "a,b", "-1,5", " , ", "99999999999,1" })
    {
        const auto result = runHost ("editor \"" + std::string (QUENWIRTH_MODULE_PATH) + "\" --click '" + click + "'");

        EXPECT_EQ (result.status, 2) << "'" << click << "': " << result.output;
        EXPECT_NE (result.output.find ("a click must read X,Y"), std::string::npos) << result.output;
        EXPECT_EQ (result.output.find ("editor "), std::string::npos) << "no window opened: " << result.output;
    }
}

} // namespace

#endif
