// Our host's editor window against a plug-in no one here wrote: ZamComp's editor
// (zam-plugins) must open in our X11 window at the size it asks for and draw there.

#include "EditorWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

namespace
{
constexpr const char* zamCompPath = "/usr/lib/vst/ZamComp-vst.so";

class ThirdPartyEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display (the test script runs the suite under Xvfb)";

        if (! std::ifstream (zamCompPath).good())
            GTEST_SKIP() << "ZamComp is not installed (zam-plugins)";

        std::string error;
        ASSERT_TRUE (window.connect ({}, error)) << error;
        ASSERT_TRUE (module.load (zamCompPath)) << module.getLastError();
        ASSERT_TRUE (effect.open()) << effect.getLastError();
    }

    void idleFor (std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;

        while (std::chrono::steady_clock::now() < end && window.dispatchEvents())
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    // Declared first, destroyed last: the display outlives the plug-in's editor.
    EditorWindow window;
    VstModule module;
    VstEffect effect { module };
};

TEST_F (ThirdPartyEditor, OpensAtItsOwnSizeAndDrawsIntoOurWindow)
{
    const auto size = effect.getEditorRect();
    ASSERT_TRUE (size.has_value());

    std::string error;
    ASSERT_TRUE (window.open (effect, "ZamComp", error)) << error;
    EXPECT_TRUE (effect.isEditorOpen());
    EXPECT_EQ (window.getWidth(), size->width);
    EXPECT_EQ (window.getHeight(), size->height);

    // A drawn editor has knobs, labels and meters: many colours, not a blank parent
    // window. Drawing may take a while on a loaded machine, so keep idling until then.
    EditorWindow::Image image;
    size_t numColours = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (numColours <= 50 && std::chrono::steady_clock::now() < deadline)
    {
        idleFor (std::chrono::milliseconds (100));
        image = window.capture();
        numColours = std::set<uint32_t> (image.argb.begin(), image.argb.end()).size();
    }

    ASSERT_EQ (image.width, size->width);
    ASSERT_EQ (image.height, size->height);
    EXPECT_GT (numColours, 50u);

    window.close();
    EXPECT_FALSE (effect.isEditorOpen());
    EXPECT_FALSE (window.isOpen());
}

TEST_F (ThirdPartyEditor, ReopensAfterClosingAndResizesOnRequest)
{
    std::string error;

    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (window.open (effect, "ZamComp", error)) << error;
        idleFor (std::chrono::milliseconds (200));
        window.close();
    }

    ASSERT_TRUE (window.open (effect, "ZamComp", error)) << error;

    // What the host does when a plug-in sends audioMasterSizeWindow.
    ASSERT_TRUE (window.resize (640, 200));
    idleFor (std::chrono::milliseconds (200));
    const auto image = window.capture();
    EXPECT_EQ (image.width, 640);
    EXPECT_EQ (image.height, 200);
    EXPECT_FALSE (window.resize (0, 200));

    window.close();
}
} // namespace
