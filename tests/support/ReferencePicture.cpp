/*
 * Checks a rendering held in memory against a PNG file and explains a mismatch in the test's
 * failure message. matchesFile leads: it reads the reference, then either rewrites it in update
 * mode or saves the rendering to the temporary directory and compares pixel by pixel with
 * channelDistance. Pixels go through libpng's simplified API in one layout for reading and
 * writing, so the colour values can be compared directly. Nothing is kept between calls; the mode
 * is read from the environment each time.
 */
#include "ReferencePicture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ReferencePicture
{
namespace
{
    std::string baseName (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        return slash == std::string::npos ? path : path.substr (slash + 1);
    }

    std::string hex (uint32_t colour)
    {
        char text[16];
        std::snprintf (text, sizeof (text), "0x%08X", colour);
        return text;
    }
}

//==============================================================================
std::optional<Picture> read (const std::string& path)
{
    png_image image {};
    // libpng refuses a png_image whose version is not set, and the other fields must start at
    // zero.
    image.version = PNG_IMAGE_VERSION;

    if (! png_image_begin_read_from_file (&image, path.c_str()))
        return std::nullopt;

    // Set after the header is read, which fills in the file's own format, and before the pixels
    // are, so that libpng converts other PNG layouts to four bytes per pixel.
    image.format = PNG_FORMAT_BGRA; // bytes B, G, R, A: one little-endian 0xAARRGGBB per pixel
    Picture picture;
    picture.width = (int) image.width;
    picture.height = (int) image.height;
    // The buffer must have its full size before the finishing call, which writes straight into it.
    picture.argb.resize ((size_t) picture.width * (size_t) picture.height);

    // A row stride of 0 means rows without padding, as Picture::at expects.
    if (! png_image_finish_read (&image, nullptr, picture.argb.data(), 0, nullptr))
        return std::nullopt;

    return picture;
}

bool write (const Picture& picture, const std::string& path)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32) picture.width;
    image.height = (png_uint_32) picture.height;
    image.format = PNG_FORMAT_BGRA;

    return png_image_write_to_file (&image, path.c_str(), 0, picture.argb.data(), 0, nullptr) != 0;
}

int channelDistance (uint32_t a, uint32_t b)
{
    int d = 0;

    // The bytes become int before the subtraction, so a negative difference does not wrap.
    // 0xFF102030 against 0xFF142010 differs by 32 in B, 0 in G, 4 in R and 0 in A, which gives 32.
    for (int shift = 0; shift < 32; shift += 8)
        d = std::max (d, std::abs ((int) ((a >> shift) & 0xFF) - (int) ((b >> shift) & 0xFF)));

    return d;
}

int countDifferences (const Picture& a, const Picture& b, int perChannel)
{
    int count = 0;

    // Pairs pixels by index up to the shorter picture, so callers compare width and height first:
    // 2 x 8 and 4 x 4 hold equally many pixels in different places.
    for (size_t i = 0; i < std::min (a.argb.size(), b.argb.size()); ++i)
        count += channelDistance (a.argb[i], b.argb[i]) > perChannel ? 1 : 0;

    return count;
}

//==============================================================================
std::string pathOf (const std::string& name)
{
    return std::string (QUENWIRTH_SOURCE_DIR) + "/tests/reference/" + name + ".png";
}

std::string howToRegenerate()
{
    return "if the drawing was meant to change, rewrite the pictures with\n"
           "    QUENWIRTH_UPDATE_PICTURES=1 xvfb-run -a -s \"-screen 0 1280x1024x24\" ctest --test-dir build -R Picture\n"
           "then look at every rewritten picture (git diff --stat tests/reference docs) before committing it";
}

bool isUpdating()
{
    // Only the exact value 1 turns updating on; unset, 0 or true leaves the run comparing.
    const auto* update = std::getenv ("QUENWIRTH_UPDATE_PICTURES");
    return update != nullptr && std::string (update) == "1";
}

testing::AssertionResult matchesFile (const Picture& actual, const std::string& referencePath, Tolerance tolerance,
                                      const std::string& regenerate)
{
    // Empty when the file is absent or unreadable, which counts as a mismatch when updating and as
    // a failure otherwise.
    const auto reference = read (referencePath);

    // Only a picture that no longer matches is rewritten, so the others keep their files as they are.
    if (isUpdating()
         && ! (reference.has_value() && reference->width == actual.width && reference->height == actual.height
               && countDifferences (actual, *reference, tolerance.perChannel) <= tolerance.pixels))
    {
        if (write (actual, referencePath))
            return testing::AssertionSuccess() << "rewrote " << referencePath;

        return testing::AssertionFailure() << "cannot write " << referencePath;
    }

    // Written before the checks, so that each failure below can name it; a passing comparison
    // leaves it too.
    const auto kept = testing::TempDir() + "rendered-" + baseName (referencePath);
    write (actual, kept);

    if (! reference.has_value())
        return testing::AssertionFailure() << "no reference picture " << referencePath << " (the rendering is in " << kept
                                           << ")\n" << regenerate;

    // Must come before the pixel loop, since at() does no range check.
    if (reference->width != actual.width || reference->height != actual.height)
        return testing::AssertionFailure() << "rendered " << actual.width << " x " << actual.height << ", but "
                                           << referencePath << " is " << reference->width << " x " << reference->height
                                           << " (the rendering is in " << kept << ")\n" << regenerate;

    // The edges start outside the picture, so the first differing pixel sets all four. Differences
    // at (3, 4) and (7, 2) give x 3 to 7 and y 2 to 4.
    int count = 0, worst = 0, left = actual.width, top = actual.height, right = -1, bottom = -1;
    int worstX = 0, worstY = 0;

    for (int y = 0; y < actual.height; ++y)
    {
        for (int x = 0; x < actual.width; ++x)
        {
            const auto d = channelDistance (actual.at (x, y), reference->at (x, y));

            // The limit itself still passes: with 8 allowed, a distance of 8 is skipped and 9
            // counts.
            if (d <= tolerance.perChannel)
                continue;

            ++count;
            left = std::min (left, x);
            top = std::min (top, y);
            right = std::max (right, x);
            bottom = std::max (bottom, y);

            // On a tie the first pixel in row order stays the one reported.
            if (d > worst)
            {
                worst = d;
                worstX = x;
                worstY = y;
            }
        }
    }

    if (count <= tolerance.pixels)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << count << " pixels differ from " << referencePath << " by more than "
                                       << tolerance.perChannel << " in a channel (" << tolerance.pixels
                                       << " may), within x " << left << " to " << right << " and y " << top << " to "
                                       << bottom << "; the most at (" << worstX << ", " << worstY << "): "
                                       << hex (actual.at (worstX, worstY)) << " against "
                                       << hex (reference->at (worstX, worstY)) << ". The rendering is in " << kept
                                       << "\n" << regenerate;
}
}
