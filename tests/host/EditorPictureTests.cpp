// The editor as our host's screenshots show it, against pictures kept in the repository:
// the README's docs/editor.png and the editor at the four sizes, with and without the
// preferences panel, in tests/reference.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#ifdef QUENWIRTH_HOST_PATH

#include "HostEditorSupport.h"
#include "ReferencePicture.h"

namespace
{
    using namespace HostEditor;
    using ReferencePicture::Picture;

    const std::string readmePicture = std::string (QUENWIRTH_SOURCE_DIR) + "/docs/editor.png";

    // Anti-aliasing may move an edge pixel by a few levels; the stale README picture differed in
    // 1,377 pixels of its logo, most of them by far more.
    constexpr ReferencePicture::Tolerance readmeTolerance { 8, 40 };

    std::string readmeRegeneration()
    {
        return "if the editor was meant to change, take the README's picture afresh (as the README says) with\n"
               "    xvfb-run -a build/host/quenwirth-host editor build/Quenwirth_artefacts/Release/VST/Quenwirth.so"
               " --screenshot docs/editor.png\n"
               "or with QUENWIRTH_UPDATE_PICTURES=1, and look at it before committing it";
    }

    //==============================================================================
    /** Runs our host's editor command on an X server of the test's own and reads its screenshot. */
    class EditorScreenshot  : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_FALSE (display.getName().empty()) << "Xvfb did not start (scripts/setup.sh installs xvfb)";
        }

        void TearDown() override
        {
            std::remove (path.c_str());
        }

        /** The editor command with these options and --screenshot; the picture it wrote. */
        std::optional<Picture> shoot (std::vector<std::string> options)
        {
            options.insert (options.begin(), { "editor", QUENWIRTH_MODULE_PATH });
            options.insert (options.end(), { "--screenshot", path });

            HostProcess host (display.getName(), options);
            const auto shot = host.waitForLine ("screenshot ", std::chrono::seconds (60));
            EXPECT_EQ (host.wait (std::chrono::seconds (30)), 0);

            if (! shot.has_value())
            {
                ADD_FAILURE() << "no screenshot";
                return std::nullopt;
            }

            auto picture = ReferencePicture::read (path);
            EXPECT_TRUE (picture.has_value()) << path;
            return picture;
        }

        PrivateDisplay display;
        std::string path = testing::TempDir() + "quenwirth-picture-" + std::to_string (getpid()) + ".png";
    };

    //==============================================================================
    // At 600 x 250 the logos lie in (400, 0, 200, 83) and the size buttons, 112 x 32 at y 178,
    // start at x 75, 187, 299 and 411. A click on the panel's empty top-left corner hides it.
    constexpr std::pair<int, int> logos { 500, 40 }, hide { 5, 5 };

    struct Size
    {
        const char* name;
        std::pair<int, int> button;

        friend void PrintTo (const Size& size, std::ostream* os)    { *os << size.name; }
    };

    const Size sizes[] = {
        { "450x188", { 131, 194 } },
        { "600x250", { 243, 194 } },
        { "750x312", { 355, 194 } },
        { "900x375", { 467, 194 } },
    };

    class EditorPicture  : public EditorScreenshot,
                           public testing::WithParamInterface<std::tuple<Size, bool>>
    {
    };

    std::string pictureName (const testing::TestParamInfo<EditorPicture::ParamType>& info)
    {
        return std::string (std::get<1> (info.param) ? "Preferences" : "Editor") + std::get<0> (info.param).name;
    }
}

//==============================================================================
TEST_F (EditorScreenshot, TheReadmePictureIsTheDefaultEditorAsItIsNow)
{
    // As the README takes it: the editor command with its default wait.
    const auto picture = shoot ({});
    ASSERT_TRUE (picture.has_value());
    EXPECT_TRUE (ReferencePicture::matchesFile (*picture, readmePicture, readmeTolerance, readmeRegeneration()));
}

TEST_P (EditorPicture, MatchesItsReferencePicture)
{
    const auto [size, withPreferences] = GetParam();
    const auto isDefaultSize = std::string (size.name) == "600x250";

    // The default editor is the README's picture, held by the test above.
    if (isDefaultSize && ! withPreferences)
        GTEST_SKIP() << "docs/editor.png";

    std::vector<std::pair<int, int>> points { logos };

    if (! isDefaultSize)
        points.push_back (size.button);

    if (! withPreferences)
        points.push_back (hide);

    // Real clicks through the X server, then the screenshot well after the last one.
    std::vector<std::string> options;

    for (auto [x, y] : points)
        options.insert (options.end(), { "--click", std::to_string (x) + "," + std::to_string (y) });

    options.insert (options.end(), { "--after", "3" });

    const auto picture = shoot (options);
    ASSERT_TRUE (picture.has_value());

    const auto name = std::string (withPreferences ? "preferences-" : "editor-") + size.name;
    EXPECT_TRUE (ReferencePicture::matchesFile (*picture, ReferencePicture::pathOf (name)));
}

INSTANTIATE_TEST_SUITE_P (FourSizes, EditorPicture,
                          testing::Combine (testing::ValuesIn (sizes), testing::Bool()), pictureName);

//==============================================================================
TEST_F (EditorScreenshot, AKnobsCaptionReturnsToItsNameOnScreen)
{
    // The host moves Gain to +7 dB once the editor is open; two seconds later the caption must
    // be the knob's name again where the user sees it, not only in the knob's properties.
    const auto picture = shoot ({ "--set", "Gain=7", "--after", "4" });
    ASSERT_TRUE (picture.has_value());

    const auto reference = ReferencePicture::read (readmePicture);
    ASSERT_TRUE (reference.has_value());
    ASSERT_EQ (picture->width, 600);
    ASSERT_EQ (picture->height, 250);

    // The gain knob, (410, 171, 84, 70): centre (452, 206), solid disc of radius 23.8, in which the
    // caption stands; its value arc from twelve o'clock shows the new value.
    const double cx = 452.0, cy = 206.0, disc = 23.8;
    int differing = 0;

    for (int y = 182; y < 230; ++y)
        for (int x = 428; x < 476; ++x)
            if (std::hypot (x + 0.5 - cx, y + 0.5 - cy) < disc - 1.0)
                differing += ReferencePicture::channelDistance (picture->at (x, y), reference->at (x, y)) > 8 ? 1 : 0;

    EXPECT_LE (differing, 4) << "the gain knob's caption still differs from \"gain\" in " << differing << " pixels";

    // In the middle of the arc band (radius 31.1), 40 degrees clockwise from twelve o'clock.
    const auto arcX = (int) std::lround (cx + 31.1 * std::sin (40.0 * M_PI / 180.0));
    const auto arcY = (int) std::lround (cy - 31.1 * std::cos (40.0 * M_PI / 180.0));
    EXPECT_LE (ReferencePicture::channelDistance (picture->at (arcX, arcY), 0xFFFFBF00), 8) << "no value arc: Gain never moved";
}

#endif
