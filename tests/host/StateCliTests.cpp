// Our host's state commands on the built module: chunk save and load, info --state, render --state.

#include "ChunkCases.h"
#include "HostCommand.h"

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

using HostCommand::Result;
using HostCommand::runHost;

// A file that cannot be opened gives empty bytes, not an error, so callers must check the result
// before they compare contents.
ChunkCases::Bytes readFile (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a host command reads it.
void writeFile (const fs::path& path, const ChunkCases::Bytes& bytes)
{
    std::ofstream (path, std::ios::binary).write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
}

/** The normalised "value" the JSON gives for each parameter, by name. */
std::map<std::string, double> valuesInJson (const std::string& json)
{
    std::map<std::string, double> values;

    for (auto& p : ChunkCases::parameters())
    {
        // The closing quote is part of the search, so an id that merely begins with this one does
        // not match.
        const auto entry = json.find ("\"name\": \"" + std::string (p.id) + "\"");

        // A parameter the JSON lacks is left out of the map, and expectValues then fails on the
        // size.
        if (entry == std::string::npos)
            continue;

        const auto value = json.find ("\"value\": ", entry);

        // 9 is the length of the searched text, up to and including the space after the colon.
        // stod stops at the first character that is not part of the number, so a following comma
        // does no harm.
        if (value != std::string::npos)
            values[p.id] = std::stod (json.substr (value + 9));
    }

    return values;
}

// Puts the defaults on the same scale as the JSON values, so that expectValues can compare the two
// maps directly.
std::map<std::string, double> normalisedDefaults()
{
    std::map<std::string, double> values;

    for (auto& p : ChunkCases::parameters())
        values[p.id] = ChunkCases::normalise (p, p.defaultValue);

    return values;
}

void expectValues (const std::map<std::string, double>& actual, const std::map<std::string, double>& expected)
{
    // The loop walks only the expected values and would not notice extra ones, so the sizes come
    // first. A failure here leaves this helper, not the test that called it.
    ASSERT_EQ (actual.size(), expected.size());

    for (auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, 1.0e-5) << id;
}

//==============================================================================
class StateCliTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The random suffix keeps test runs that overlap in time out of each other's files.
        directory = fs::temp_directory_path() / ("quenwirth-state-cli-" + std::to_string (std::random_device() ()));
        fs::create_directories (directory);
    }

    void TearDown() override
    {
        // With an error code passed in, a failed removal does not throw out of the teardown.
        std::error_code ignored;
        fs::remove_all (directory, ignored);
    }

    // The quotes are for the command line only; file access in the tests goes through directory /
    // name instead.
    std::string path (const std::string& name) const  { return "\"" + (directory / name).string() + "\""; }

    static std::string module()                       { return std::string ("\"") + QUENWIRTH_MODULE_PATH + "\""; }

    // The chunk cases hold plain values while the JSON gives normalised ones, so each number is
    // converted with its own parameter's range.
    std::map<std::string, double> loadedNormalised() const
    {
        std::map<std::string, double> values;

        for (auto& [id, value] : ChunkCases::asNumbers (ChunkCases::loadedValues()))
            values[id] = ChunkCases::normalise (ChunkCases::parameter (id), value);

        return values;
    }

    fs::path directory;
};

//==============================================================================
TEST_F (StateCliTest, ChunkSaveWritesTheSettingsAsTheEffectsChunk)
{
    const auto result = runHost ("chunk save " + module() + " " + path ("set.chunk") + " --set Gain=6 --set Attack=0.5 --set Clipper=1");
    ASSERT_EQ (result.status, 0) << result.output;

    const auto contents = ChunkCases::read (readFile (directory / "set.chunk"));
    ASSERT_TRUE (contents.has_value()) << "the file holds the effect's chunk";
    EXPECT_EQ (contents->root, "PARAMS");

    // The parameters not named in the command must be saved at their defaults, so all of them are
    // compared and not just the three that were set.
    const auto expected = ChunkCases::defaultsWith ({ { "Gain", 6.0 }, { "Attack", 0.5 }, { "Clipper", 1.0 } });

    // An entry without a value counts as the default, whereas a parameter with no entry at all
    // makes at() throw and fails the test.
    for (auto& p : ChunkCases::parameters())
        EXPECT_NEAR (contents->values.at (p.id).value_or (p.defaultValue), expected.at (p.id), ChunkCases::tolerance (p)) << p.id;
}

TEST_F (StateCliTest, ChunkLoadAndInfoShowTheRestoredValues)
{
    writeFile (directory / "loaded.chunk", ChunkCases::makeChunk (ChunkCases::paramsText ("PARAMS", ChunkCases::loadedValues())));

    const auto loaded = runHost ("chunk load " + module() + " " + path ("loaded.chunk"));
    ASSERT_EQ (loaded.status, 0) << loaded.output;
    expectValues (valuesInJson (loaded.output), loadedNormalised());

    // A second host command has to arrive at the same values from the file alone, without anything
    // kept from the load above.
    const auto info = runHost ("info " + module() + " --state " + path ("loaded.chunk"));
    ASSERT_EQ (info.status, 0) << info.output;
    expectValues (valuesInJson (info.output), loadedNormalised());
}

TEST_F (StateCliTest, ChunkLoadOfEachDamagedChunkKeepsTheDefaults)
{
    for (auto& chunkCase : ChunkCases::all())
    {
        if (chunkCase.outcome != ChunkCases::Outcome::ignored)
            continue;

        // Opening the file for writing truncates it, so no bytes of a longer earlier case remain
        // behind a shorter one.
        writeFile (directory / "damaged.chunk", chunkCase.bytes);
        const auto result = runHost ("chunk load " + module() + " " + path ("damaged.chunk"));

        // Loading a damaged chunk still ends with status 0 and prints the values, unlike a render,
        // which stops with status 1.
        ASSERT_EQ (result.status, 0) << chunkCase.name << ": " << result.output;
        // expectValues knows nothing of the case, so the trace adds its name to failures reported
        // from inside the helper.
        SCOPED_TRACE (chunkCase.name);
        expectValues (valuesInJson (result.output), normalisedDefaults());
    }
}

TEST_F (StateCliTest, RenderWithStateSoundsAsTheState)
{
    writeFile (directory / "loaded.chunk", ChunkCases::makeChunk (ChunkCases::paramsText ("PARAMS", ChunkCases::loadedValues())));
    // The same values under another root name: the root alone makes the difference between this
    // chunk and the one that loads.
    writeFile (directory / "damaged.chunk", ChunkCases::makeChunk (ChunkCases::paramsText ("STATE", ChunkCases::loadedValues())));

    ASSERT_EQ (runHost ("render " + module() + " -o " + path ("plain.wav")).status, 0);
    ASSERT_EQ (runHost ("render " + module() + " -o " + path ("loaded.wav") + " --state " + path ("loaded.chunk")).status, 0);
    ASSERT_EQ (runHost ("render " + module() + " -o " + path ("again.wav") + " --state " + path ("loaded.chunk")).status, 0);
    const auto damaged = runHost ("render " + module() + " -o " + path ("damaged.wav") + " --state " + path ("damaged.chunk"));

    const auto plain = readFile (directory / "plain.wav");
    // An unreadable file reads back as no bytes, so plain must have contents before the inequality
    // below can show anything.
    ASSERT_GT (plain.size(), 44u);
    EXPECT_TRUE (readFile (directory / "loaded.wav") != plain) << "the state changes the sound";
    EXPECT_TRUE (readFile (directory / "again.wav") == readFile (directory / "loaded.wav")) << "the same state sounds the same";
    EXPECT_EQ (damaged.status, 1) << "a state the effect refuses stops the render: " << damaged.output;
    EXPECT_NE (damaged.output.find ("did not take the state"), std::string::npos) << damaged.output;
    EXPECT_FALSE (fs::exists (directory / "damaged.wav"));
}

TEST_F (StateCliTest, MissingStateFileFails)
{
    // A missing file must fail all three commands that take a state, and the render must not leave
    // an output file behind.
    const auto render = runHost ("render " + module() + " -o " + path ("out.wav") + " --state " + path ("missing.chunk"));
    EXPECT_NE (render.status, 0);
    EXPECT_FALSE (fs::exists (directory / "out.wav"));

    EXPECT_NE (runHost ("info " + module() + " --state " + path ("missing.chunk")).status, 0);
    EXPECT_NE (runHost ("chunk load " + module() + " " + path ("missing.chunk")).status, 0);
}

} // namespace

#endif
