// Our host against a deliberately awkward module of our own (tests/fixtures): the
// answers the host gives through its callback, what it records, and how it copes
// with bad answers from a plug-in.

#include "FakeVstPlugin.h"
#include "VstEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <map>

#ifdef QUENWIRTH_FAKE_PLUGIN_PATH

namespace
{
// Compares two views of the same calls: what VstEffect returned or recorded, and what the plug-in
// noted about the answers it got. SetUp loads the module, opens the effect, then reaches into the
// same library for a pointer to those notes. A test drives the effect, which makes the plug-in
// call back, and then reads both sides. Each test gets a new fixture object, so recorded events
// and size requests start empty.
class HostCallback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (module.load (QUENWIRTH_FAKE_PLUGIN_PATH)) << module.getLastError();
        ASSERT_TRUE (effect.open()) << effect.getLastError();

        // The same library again, to read what the plug-in saw.
        handle = dlopen (QUENWIRTH_FAKE_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        // A failed assertion leaves SetUp at once and skips the test body, but TearDown still
        // runs.
        ASSERT_NE (handle, nullptr);
        auto function = reinterpret_cast<FakePluginObservationsFunction> (dlsym (handle, "fakePluginObservations"));
        ASSERT_NE (function, nullptr);
        // The pointer leads into the library's own data, so it shows later calls too, and holds
        // only while the library stays loaded.
        observations = function();
    }

    // May follow a SetUp that stopped early, so close() can meet an effect that never opened, and
    // the handle can be null.
    void TearDown() override
    {
        effect.close();

        if (handle != nullptr)
            dlclose (handle);
    }

    VstModule module;
    // Built from the module, so it must stay declared below it: members are destroyed in reverse
    // order, the effect first.
    VstEffect effect { module };
    void* handle = nullptr;
    const FakePluginObservations* observations = nullptr;
};

TEST_F (HostCallback, TellsThePluginWhoTheHostIs)
{
    EXPECT_EQ (module.getEntryName(), "VSTPluginMain");
    EXPECT_EQ (observations->versionAnswer, 2400);
    EXPECT_STREQ (observations->vendor, VstEffect::hostVendor);
    EXPECT_STREQ (observations->product, VstEffect::hostProduct);
    EXPECT_EQ (observations->vendorVersion, VstEffect::hostVersion);
}

TEST_F (HostCallback, AnswersWithTheRateAndBlockSizeItPreparedAndRecordsChangedIo)
{
    effect.setSampleRate (96000.0);
    effect.setBlockSize (333);
    effect.resume();

    EXPECT_EQ (observations->sampleRate, 96000);
    EXPECT_EQ (observations->blockSize, 333);
    EXPECT_EQ (effect.getInitialDelay(), 77);

    // Once under the interface's number and once under fst-dev's placeholder.
    EXPECT_EQ (observations->ioChangedAnswer, 1);
    EXPECT_EQ (effect.getNumIoChanged(), 2);
    EXPECT_EQ (effect.getNumUpdateDisplay(), 1);
}

TEST_F (HostCallback, RecordsEveryAutomationCallFromEveryThread)
{
    effect.resume();
    const auto events = effect.getAutomationEvents();
    // Four threads with 250 calls each; a lost or doubled call changes the total.
    ASSERT_EQ (events.size(), 4u * 250u);

    // Each thread's calls arrive complete and in that thread's order.
    std::map<int, float> last;

    // The index tells the threads apart. Their events may interleave freely, but within one index
    // each value must exceed the one before, so a repeat or a swap fails.
    for (const auto& event : events)
    {
        ASSERT_GE (event.index, 0);
        ASSERT_LT (event.index, 4);

        if (last.count (event.index) != 0)
        {
            EXPECT_GT (event.value, last[event.index]);
        }

        last[event.index] = event.value;
    }

    EXPECT_FLOAT_EQ (last[3], 249.0f / 250.0f);

    effect.clearAutomationEvents();
    EXPECT_TRUE (effect.getAutomationEvents().empty());
}

TEST_F (HostCallback, RecordsSizeRequestsAndAnswersWhetherItResized)
{
    ASSERT_TRUE (effect.openEditor (0));
    EXPECT_EQ (observations->canDoSizeWindow, 1);
    EXPECT_EQ (observations->sizeWindowAnswer, 0);      // no window to resize
    effect.closeEditor();

    // The first opening had no callback and was answered 0. Now the callback's true becomes the
    // answer 1.
    std::vector<VstEffect::Size> resized;
    effect.onSizeWindow = [&] (int width, int height) { resized.push_back ({ width, height }); return true; };

    ASSERT_TRUE (effect.openEditor (0));
    EXPECT_EQ (observations->sizeWindowAnswer, 1);
    effect.closeEditor();

    ASSERT_EQ (resized.size(), 1u);
    EXPECT_EQ (resized[0].width, 321);
    EXPECT_EQ (resized[0].height, 123);

    const auto requests = effect.getSizeRequests();
    // Both openings are recorded, the refused one included, while the callback saw only the
    // second.
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[1].width, 321);
    EXPECT_EQ (requests[1].height, 123);
}

TEST_F (HostCallback, CopesWithBadAnswers)
{
    EXPECT_EQ (effect.getEffectName(), std::string (511, 'x'));    // unterminated, cut at the buffer's end
    EXPECT_EQ (effect.getVendorString(), "Fake Vendor");
    EXPECT_EQ (effect.getParameterName (0), "Level");
    EXPECT_EQ (effect.getParameterName (1), "");
    EXPECT_FALSE (effect.getEditorRect().has_value());
    EXPECT_TRUE (effect.getChunk (false).empty());                  // negative size
    EXPECT_TRUE (effect.getChunk (true).empty());                   // size without data
    EXPECT_FALSE (effect.setParameterFromText (0, "0.5"));
    EXPECT_EQ (effect.canDo ("bypass"), 1);
    EXPECT_EQ (effect.canDo (nullptr), 0);
    EXPECT_EQ (effect.getNumPrograms(), 0);
    EXPECT_EQ (effect.findParameter ("Level"), 0);
    EXPECT_EQ (effect.findParameter ("Nothing"), -1);

    // Four characters and the terminator.
    char code[5];
    EXPECT_STREQ (VstAbi::fourCharacterCode (effect.getUniqueId(), code), "Fake");
    // Bytes 1 to 4 are not printable, so each turns into a question mark.
    EXPECT_STREQ (VstAbi::fourCharacterCode (0x01020304, code), "????");
}

TEST_F (HostCallback, ClearsTheOutputsOfAPluginThatCannotProcess)
{
    // The module has neither processReplacing nor the old process call.
    std::vector<float> left (64, 1.0f), right (64, 1.0f), outLeft (64, std::nanf ("")), outRight (64, std::nanf (""));
    float* inputs[] = { left.data(), right.data() };
    float* outputs[] = { outLeft.data(), outRight.data() };

    effect.resume();
    effect.processReplacing (inputs, outputs, 64);

    for (int i = 0; i < 64; ++i)
    {
        // The outputs began as NaN, which equals nothing, and the inputs are 1.0, so neither
        // untouched nor copied samples can pass as 0.
        ASSERT_EQ (outLeft[(size_t) i], 0.0f);
        ASSERT_EQ (outRight[(size_t) i], 0.0f);
    }
}
} // namespace

#endif
