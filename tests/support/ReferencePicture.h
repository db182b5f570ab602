#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/**
    Pictures kept in the repository that a rendering must match pixel by pixel,
    within what anti-aliasing can change.

    Each picture was checked once, by eye and by measuring, against the numbers the
    drawing is meant to have; a later rendering that differs fails with the place of
    the difference and a copy of what it rendered. When a change of the drawing is
    meant, the pictures are rewritten by running the tests with
    QUENWIRTH_UPDATE_PICTURES=1 (see howToRegenerate), and each rewritten picture must
    be looked at again before it is committed.
*/
namespace ReferencePicture
{
    /** An image as 0xAARRGGBB values, row by row. */
    struct Picture
    {
        int width = 0, height = 0;
        std::vector<uint32_t> argb;

        uint32_t at (int x, int y) const    { return argb[(size_t) y * (size_t) width + (size_t) x]; }
    };

    std::optional<Picture> read (const std::string& path);
    bool write (const Picture&, const std::string& path);

    /** The largest difference between two colours in any of A, R, G and B. */
    int channelDistance (uint32_t, uint32_t);

    /** How far a rendering may stray: how much a channel of a pixel may change, and how
        many pixels may change by more than that.
    */
    struct Tolerance
    {
        int perChannel = 8;
        int pixels = 4;
    };

    /** Where the repository keeps a reference picture of that name (tests/reference/NAME.png). */
    std::string pathOf (const std::string& name);

    /** The command that rewrites the pictures, for failure messages. */
    std::string howToRegenerate();

    /** Whether this run rewrites the pictures instead of comparing (QUENWIRTH_UPDATE_PICTURES=1). */
    bool isUpdating();

    /** Passes when the picture matches the file within the tolerance; when updating,
        writes the picture to the file instead unless it matches. A failure names how many pixels differ and
        where, and keeps the rendering beside the test's temporary files.
    */
    testing::AssertionResult matchesFile (const Picture&, const std::string& referencePath, Tolerance = {},
                                          const std::string& regenerate = howToRegenerate());

    /** How many pixels of two pictures of one size differ by more than the tolerance. */
    int countDifferences (const Picture&, const Picture&, int perChannel);
}
