// Our host against VST 2.4 plug-ins that Debian packages (zam-plugins) and no one
// here wrote. What each plug-in should report is read from the package's own files:
// the LV2 descriptions the same plug-ins ship, the module binary and dpkg's record.

#include "VstEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace
{
//==============================================================================
struct Lv2Port
{
    bool isInput = false, isAudio = false;
    std::string name;
    // The range must not be empty, because maximum minus minimum is the divisor when a plain value
    // is normalised.
    double defaultValue = 0, minimum = 0, maximum = 1;
    bool isLogarithmic = false;
};

struct Lv2Description
{
    std::string name, label, maintainer;
    std::vector<Lv2Port> ports;

    // Both flags must match: (true, true) counts audio inputs and (false, true) audio outputs.
    int count (bool input, bool audio) const
    {
        return (int) std::count_if (ports.begin(), ports.end(),
                                    [=] (const Lv2Port& p) { return p.isInput == input && p.isAudio == audio; });
    }

    // Keeps the order of the ports, which the tests rely on when they pair entry i with the
    // effect's parameter i.
    std::vector<Lv2Port> controlInputs() const
    {
        std::vector<Lv2Port> result;
        std::copy_if (ports.begin(), ports.end(), std::back_inserter (result),
                      [] (const Lv2Port& p) { return p.isInput && ! p.isAudio; });
        return result;
    }
};

// A file that cannot be opened gives an empty string, not an error.
std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the first capture group, so the pattern needs one. No match and an empty capture both
// give an empty string.
std::string firstMatch (const std::string& text, const std::string& pattern)
{
    std::smatch match;
    return std::regex_search (text, match, std::regex (pattern)) ? match[1].str() : std::string();
}

// The key becomes part of the regular expression. For "lv2:minimum -60.0" the key lv2:minimum
// gives -60; without such a line the fallback is returned.
double numberAfter (const std::string& text, const std::string& key, double fallback)
{
    const auto value = firstMatch (text, key + R"(\s+([-+0-9.eE]+))");
    return value.empty() ? fallback : std::stod (value);
}

// Ports are listed in index order, each starting with "a lv2:InputPort, lv2:AudioPort" or alike.
Lv2Description readLv2Description (const std::string& ttlPath)
{
    const auto ttl = readFile (ttlPath);
    Lv2Description description;
    description.name = firstMatch (ttl, R"(doap:name\s+"([^"]*)\")");
    description.label = firstMatch (ttl, R"(mod:label\s+"([^"]*)\")");
    description.maintainer = firstMatch (ttl, R"(doap:maintainer\s*\[\s*foaf:name\s+"([^"]*)\")");

    const std::regex portStart (R"(a lv2:(InputPort|OutputPort), lv2:(AudioPort|ControlPort))");
    // Each match holds iterators into ttl, so ttl must stay alive and unchanged until the loop
    // below is done.
    std::vector<std::smatch> starts;

    for (auto it = std::sregex_iterator (ttl.begin(), ttl.end(), portStart); it != std::sregex_iterator(); ++it)
        starts.push_back (*it);

    for (size_t i = 0; i < starts.size(); ++i)
    {
        const auto begin = (size_t) starts[i].position (0);
        // A port's text runs to the start of the next port, or to the end of the file for the last
        // one. Searching only this slice keeps a port without a default from picking up its
        // neighbour's.
        const auto end = i + 1 < starts.size() ? (size_t) starts[i + 1].position (0) : ttl.size();
        const auto body = ttl.substr (begin, end - begin);

        Lv2Port port;
        port.isInput = starts[i][1] == "InputPort";
        port.isAudio = starts[i][2] == "AudioPort";
        port.name = firstMatch (body, R"(lv2:name\s+"([^"]*)\")");
        port.defaultValue = numberAfter (body, "lv2:default", 0.0);
        port.minimum = numberAfter (body, "lv2:minimum", 0.0);
        port.maximum = numberAfter (body, "lv2:maximum", 1.0);
        port.isLogarithmic = body.find ("logarithmic") != std::string::npos;
        description.ports.push_back (port);
    }

    return description;
}

// DPF, which these plug-ins are built with, reports version a.b.c as (a << 16) | (b << 8) | c.
int packagedVersionCode()
{
    std::string version;

    // Error text is dropped. When the package is unknown nothing is printed, version stays empty
    // and the function ends with -1.
    if (auto* pipe = popen ("dpkg-query -W -f='${Version}' zam-plugins 2>/dev/null", "r"))
    {
        char buffer[128] = {};

        if (fgets (buffer, sizeof (buffer), pipe) != nullptr)
            version = buffer;

        pclose (pipe);
    }

    int major = 0, minor = 0, micro = 0;

    // Two numbers are enough: "4.1-1" stops at the dash with micro still 0 and gives (4 << 16) |
    // (1 << 8) = 262400. Fewer than two numbers give -1.
    if (std::sscanf (version.c_str(), "%d.%d.%d", &major, &minor, &micro) < 2)
        return -1;

    return (major << 16) | (minor << 8) | micro;
}

// Looks for the value as a little-endian machine stores it: 0x01020304 is searched as the bytes 04
// 03 02 01.
bool binaryContainsLittleEndian (const std::string& path, int value)
{
    const auto binary = readFile (path);
    const char bytes[] = { (char) (value & 0xff), (char) ((value >> 8) & 0xff),
                           (char) ((value >> 16) & 0xff), (char) ((value >> 24) & 0xff) };
    // The explicit length keeps a zero byte from ending the search string early.
    return binary.find (std::string (bytes, 4)) != std::string::npos;
}

std::string modulePath (const std::string& name)   { return "/usr/lib/vst/" + name + "-vst.so"; }
std::string ttlPath (const std::string& name)      { return "/usr/lib/lv2/" + name + ".lv2/" + name + "_dsp.ttl"; }

// Both files are needed: the module to load and the description that says what to expect of it.
bool isInstalled (const std::string& name)
{
    return std::ifstream (modulePath (name)).good() && std::ifstream (ttlPath (name)).good();
}

//==============================================================================
struct PluginCase
{
    const char* name;
    bool silentForSilence;      // a dynamics or EQ plug-in must stay silent on silence
};

const PluginCase pluginCases[] = {
    { "ZamComp",    true },
    { "ZamCompX2",  true },
    { "ZamGate",    true },
    { "ZamEQ2",     true },
    { "ZaMaximX2",  true },
    { "ZamTube",    false },
    { "ZamDelay",   false },
    { "ZamAutoSat", false },     // no parameters at all
};

// GoogleTest finds this by argument type and shows the name in its messages instead of the raw
// bytes of the struct.
void PrintTo (const PluginCase& pluginCase, std::ostream* out)  { *out << pluginCase.name; }

class ThirdPartyPlugin : public ::testing::TestWithParam<PluginCase>
{
protected:
    void SetUp() override
    {
        const auto name = std::string (GetParam().name);

        if (! isInstalled (name))
            GTEST_SKIP() << name << " is not installed (zam-plugins)";

        description = readLv2Description (ttlPath (name));
        // The module has to be loaded before the effect can be opened from it. A failed assertion
        // here also keeps the test body from running.
        ASSERT_TRUE (module.load (modulePath (name))) << module.getLastError();
        ASSERT_TRUE (effect.open()) << effect.getLastError();
    }

    /** Runs blocks of a signal through the prepared effect; returns every output sample. */
    std::vector<float> process (const std::function<float (int)>& signal, int numBlocks, int blockSize = 256)
    {
        // Rate and block size are set before resume, while the effect is not processing.
        effect.setSampleRate (48000.0);
        effect.setBlockSize (blockSize);
        effect.resume();

        const auto numInputs = effect.getNumInputs(), numOutputs = effect.getNumOutputs();
        std::vector<std::vector<float>> in ((size_t) numInputs, std::vector<float> ((size_t) blockSize));
        std::vector<std::vector<float>> out ((size_t) numOutputs, std::vector<float> ((size_t) blockSize));
        // The pointers stay valid because no channel is resized after this.
        std::vector<float*> inPointers, outPointers;

        for (auto& channel : in)  inPointers.push_back (channel.data());
        for (auto& channel : out) outPointers.push_back (channel.data());

        std::vector<float> result;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (auto& channel : in)
                for (int i = 0; i < blockSize; ++i)
                    channel[(size_t) i] = signal (block * blockSize + i);

            // Poison the outputs so a plug-in that leaves them untouched is noticed.
            for (auto& channel : out)
                std::fill (channel.begin(), channel.end(), std::nanf (""));

            effect.processReplacing (inPointers.data(), outPointers.data(), blockSize);

            // Channels are appended one after another within each block, not interleaved: with two
            // outputs and 256 samples, 0 to 255 belong to the first channel and 256 to 511 to the
            // second. The callers test samples singly, so this order does not matter to them.
            for (auto& channel : out)
                result.insert (result.end(), channel.begin(), channel.end());
        }

        effect.suspend();
        return result;
    }

    Lv2Description description;
    // Declared before the effect and so destroyed after it: the effect's code lives in the module
    // and must stay loaded until the effect is gone.
    VstModule module;
    VstEffect effect { module };
};

//==============================================================================
TEST_P (ThirdPartyPlugin, ReportsTheIdentityItsPackageDescribes)
{
    EXPECT_EQ (effect.getMagic(), kEffectMagic);
    EXPECT_EQ (effect.getEffectName(), description.name);
    EXPECT_EQ (effect.getProductString(), description.label);
    EXPECT_EQ (effect.getVendorString(), description.maintainer);
    EXPECT_EQ (effect.getVstVersion(), 2400);
    // Both version answers must equal the packaged code. For 3.14.0 that is (3 << 16) | (14 << 8)
    // = 200192.
    EXPECT_EQ (effect.getVendorVersion(), packagedVersionCode());
    EXPECT_EQ (effect.getVersion(), packagedVersionCode());
    EXPECT_EQ (effect.getNumInputs(), description.count (true, true));
    EXPECT_EQ (effect.getNumOutputs(), description.count (false, true));
    EXPECT_TRUE (effect.hasFlag (effFlagsCanReplacing));
    EXPECT_FALSE (effect.hasFlag (effFlagsIsSynth));

    // The unique ID is four printable letters and is built into the module's code.
    char code[5];
    const std::string letters = VstAbi::fourCharacterCode (effect.getUniqueId(), code);
    EXPECT_EQ (letters.find ('?'), std::string::npos) << letters;
    EXPECT_TRUE (binaryContainsLittleEndian (modulePath (GetParam().name), effect.getUniqueId())) << letters;
}

TEST_P (ThirdPartyPlugin, ListsTheParametersOfItsControlPortsWithTheirDefaults)
{
    const auto controls = description.controlInputs();
    // Stops here on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ (effect.getNumParameters(), (int) controls.size());

    for (int i = 0; i < (int) controls.size(); ++i)
    {
        const auto& port = controls[(size_t) i];
        const auto name = effect.getParameterName (i);

        // The plug-in cuts names to 15 characters; our buffers are far larger.
        EXPECT_FALSE (name.empty());
        // The reported name must be a prefix of the port's name. With the length check below, a
        // port called "Attack time constant" may be reported whole or as "Attack time con", but
        // not shorter.
        EXPECT_EQ (port.name.compare (0, name.size(), name), 0) << port.name << " / " << name;
        EXPECT_GE (name.size(), std::min<size_t> (port.name.size(), 15)) << port.name;

        // The formula below holds for linear ports only, so the default of a logarithmic port is
        // not compared.
        if (! port.isLogarithmic)
        {
            // Position of the default within the range: -15 between -60 and 0 gives 45 / 60 =
            // 0.75.
            EXPECT_NEAR (effect.getParameter (i), (port.defaultValue - port.minimum) / (port.maximum - port.minimum), 1.0e-4)
                << port.name;
        }
    }
}

TEST_P (ThirdPartyPlugin, ProcessesBlocksIntoFiniteOutput)
{
    const auto sine = [] (int n) { return 0.25f * std::sin (2.0f * 3.14159265f * 440.0f * (float) n / 48000.0f); };
    // 40 blocks of 256 samples are 10240 samples, about 213 ms at 48 kHz.
    const auto output = process (sine, 40);

    // all_of is true for an empty range, so without this a plug-in with no output would pass. The
    // NaN put into the outputs beforehand fails isfinite if it is still there.
    ASSERT_FALSE (output.empty());
    EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float x) { return std::isfinite (x); }));
}

TEST_P (ThirdPartyPlugin, StaysSilentOnSilenceWhereItShould)
{
    if (! GetParam().silentForSilence)
        GTEST_SKIP() << "a plug-in that may colour silence";

    const auto output = process ([] (int) { return 0.0f; }, 40);

    // The limit is -120 dB relative to full scale. NaN compares false, so an output left unwritten
    // fails as well.
    for (auto x : output)
        ASSERT_LT (std::abs (x), 1.0e-6f);
}

// The generator puts the plug-in's name into the test name, which must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (ZamPlugins, ThirdPartyPlugin, ::testing::ValuesIn (pluginCases),
                          [] (const ::testing::TestParamInfo<PluginCase>& param) { return std::string (param.param.name); });

//==============================================================================
// ZamComp in particular: a mono compressor with a side-chain input.
class ZamComp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! isInstalled ("ZamComp"))
            GTEST_SKIP() << "ZamComp is not installed (zam-plugins)";

        ASSERT_TRUE (module.load (modulePath ("ZamComp"))) << module.getLastError();
        ASSERT_TRUE (effect.open()) << effect.getLastError();
        controls = readLv2Description (ttlPath ("ZamComp")).controlInputs();
    }

    int indexOf (const std::string& name) const
    {
        const auto index = effect.findParameter (name);
        EXPECT_GE (index, 0) << name;
        return index;
    }

    // Uses the effect's parameter index on the LV2 port list, so both must have the same order.
    // The mapping is linear: in a range of -80 to 0, -40 would become 0.5.
    float normalised (const std::string& name, double plainValue) const
    {
        const auto& port = controls[(size_t) indexOf (name)];
        return (float) ((plainValue - port.minimum) / (port.maximum - port.minimum));
    }

    /** RMS in dB of the output for a 1 kHz sine at the given peak, after the compressor has settled. */
    double outputRmsDb (float peak)
    {
        // A block is 10 ms and holds ten whole cycles of the sine, 48 samples each, so the average
        // is not skewed by a partial cycle. The whole run lasts one second.
        const int blockSize = 480, numBlocks = 100;
        effect.setSampleRate (48000.0);
        effect.setBlockSize (blockSize);
        effect.resume();

        std::vector<float> main ((size_t) blockSize), sideChain ((size_t) blockSize, 0.0f), out ((size_t) blockSize);
        // The main signal comes first and the side chain second. The side chain stays silent
        // throughout.
        float* inputs[] = { main.data(), sideChain.data() };
        float* outputs[] = { out.data() };
        double sum = 0.0;
        int count = 0;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
                main[(size_t) i] = peak * std::sin (2.0f * 3.14159265f * 1000.0f * (float) (block * blockSize + i) / 48000.0f);

            effect.processReplacing (inputs, outputs, blockSize);

            // The first 50 blocks, half a second, only let the compressor settle. The other 50
            // give 24000 samples to average.
            if (block >= numBlocks / 2)
                for (auto x : out) { sum += (double) x * x; ++count; }
        }

        effect.suspend();
        // Ten times the logarithm of the mean square equals twenty times that of its root, so no
        // square root is needed.
        return 10.0 * std::log10 (sum / count);
    }

    VstModule module;
    VstEffect effect { module };
    std::vector<Lv2Port> controls;
};

TEST_F (ZamComp, PassesAQuietSignalAtUnityWithItsDefaults)
{
    // A sine's RMS is its peak divided by the square root of two: 0.1 gives 0.0707, or about -23.0
    // dB.
    const auto inputRmsDb = 20.0 * std::log10 (0.1 / std::sqrt (2.0));
    EXPECT_NEAR (outputRmsDb (0.1f), inputRmsDb, 0.5);
}

TEST_F (ZamComp, CompressesOnceTheHostLowersTheThreshold)
{
    effect.setParameter (indexOf ("Threshold"), normalised ("Threshold", -40.0));
    effect.setParameter (indexOf ("Ratio"), normalised ("Ratio", 20.0));

    // The display gives plain units, so reading back -40 and 20 confirms that normalised() and the
    // plug-in agree on the range before the sound is measured.
    EXPECT_NEAR (std::stod (effect.getParameterDisplay (indexOf ("Threshold"))), -40.0, 0.01);
    EXPECT_NEAR (std::stod (effect.getParameterDisplay (indexOf ("Ratio"))), 20.0, 0.01);

    // A peak of 0.5 is about -9.0 dB RMS, so the output must fall below about -15.0 dB.
    const auto inputRmsDb = 20.0 * std::log10 (0.5 / std::sqrt (2.0));
    EXPECT_LT (outputRmsDb (0.5f), inputRmsDb - 6.0);
}

TEST_F (ZamComp, AnswersOddCallsWithoutCrashingTheHost)
{
    const auto numParameters = effect.getNumParameters();

    // One below the first index, one past the last, the next after that, and one far outside.
    for (const auto index : { -1, numParameters, numParameters + 1, 1 << 20 })
    {
        (void) effect.getParameterName (index);
        (void) effect.getParameterLabel (index);
        (void) effect.getParameterDisplay (index);
    }

    effect.setProgram (5);
    (void) effect.getProgramNameIndexed (5);
    (void) effect.getProgramNameIndexed (-1);
    (void) effect.getProgramName();

    EXPECT_EQ (effect.canDo (nullptr), 0);
    (void) effect.canDo ("");
    (void) effect.canDo ("noSuchCapability");

    effect.setChunk (nullptr, 0);
    (void) effect.getChunk();
    (void) effect.getChunk (true);
    (void) effect.setParameterFromText (0, "");

    // No editor window here: only the size question.
    (void) effect.getEditorRect();

    effect.setBlockSize (0);
    // A usable size replaces the zero before the effect is resumed.
    effect.setBlockSize (64);
    effect.resume();
    effect.processReplacing (nullptr, nullptr, 0);     // the host does not call the plug-in for no samples
    effect.suspend();

    EXPECT_EQ (effect.getEffectName(), "ZamComp");     // still answering sensibly
}

TEST_F (ZamComp, SeveralInstancesOpenAndCloseIndependently)
{
    // All three effects share one loaded module. These two are locals, so they are destroyed
    // before the fixture's effect and module.
    VstEffect second (module), third (module);
    ASSERT_TRUE (second.open());
    ASSERT_TRUE (third.open());

    effect.setParameter (indexOf ("Threshold"), 0.25f);
    // The second instance still has its own default of 1.0, so the first one's change has not
    // reached it.
    EXPECT_NEAR (second.getParameter (indexOf ("Threshold")), 1.0f, 1.0e-6f);

    second.close();
    // Closing twice is deliberate: the second call must leave the object closed and usable.
    second.close();
    EXPECT_FALSE (second.isOpen());
    // A closed effect answers with empty text and zero.
    EXPECT_EQ (second.getEffectName(), "");
    EXPECT_EQ (second.getParameter (0), 0.0f);

    EXPECT_EQ (third.getEffectName(), "ZamComp");
    EXPECT_NEAR (effect.getParameter (indexOf ("Threshold")), 0.25f, 1.0e-6f);

    // The same object can be opened again after it was closed.
    ASSERT_TRUE (second.open());
    EXPECT_EQ (second.getEffectName(), "ZamComp");
}

//==============================================================================
struct BadModuleCase
{
    const char* path;
    const char* errorContains;
};

void PrintTo (const BadModuleCase& badCase, std::ostream* out)  { *out << badCase.path; }

class BadModule : public ::testing::TestWithParam<BadModuleCase> {};

TEST_P (BadModule, IsRefusedWithAReason)
{
    VstModule module;
    EXPECT_FALSE (module.load (GetParam().path));
    EXPECT_FALSE (module.isLoaded());
    EXPECT_NE (module.getLastError().find (GetParam().errorContains), std::string::npos) << module.getLastError();

    // An effect may be built on a module that failed to load. It must refuse to open, give a
    // reason and report no parameters.
    VstEffect effect (module);
    EXPECT_FALSE (effect.open());
    EXPECT_FALSE (effect.getLastError().empty());
    EXPECT_EQ (effect.getNumParameters(), 0);
}

const BadModuleCase badModuleCases[] = {
    { "/nonexistent/Plugin.so", "Plugin.so" },
    { "/etc/hostname",          "hostname" },            // not a shared library at all
    { "libz.so.1",              "no VSTPluginMain" },    // a library without the entry
};

INSTANTIATE_TEST_SUITE_P (Modules, BadModule, ::testing::ValuesIn (badModuleCases));

} // namespace
