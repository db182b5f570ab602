/*
 * Checks the text overlay's mouse behaviour and the glyphs it paints, without comparing pixels.
 * drawOverlay() paints an overlay through a renderer that notes each glyph, and glyphsOf() gives
 * the glyph numbers a font yields for a text, so the tests can hold the two lists against each
 * other. The expected sizes and positions follow from a font height of 0.4 times the overlay's
 * height.
 */
#include <gtest/gtest.h>

#include "QuenwirthAudioProcessorEditor.h"

namespace
{
    struct DrawnGlyph
    {
        int glyph;
        float x, y, fontHeight;
        juce::Colour colour;
    };

    /** The software renderer, noting every glyph with the font and colour it is drawn in. */
    class GlyphRecorder  : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

        // drawGlyph() is not told a colour, so the last fill is kept here. The base class must get
        // the call too, or it would go on drawing with its old fill.
        void setFill (const juce::FillType& newFill) override
        {
            fill = newFill;
            juce::LowLevelGraphicsSoftwareRenderer::setFill (newFill);
        }

        void drawGlyph (int glyph, const juce::AffineTransform& t) override
        {
            // The translation of the transform is where the glyph's origin lands, with y on the
            // baseline.
            glyphs.push_back ({ glyph, t.getTranslationX(), t.getTranslationY(), getFont().getHeight(), fill.colour });
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
        }

        std::vector<DrawnGlyph> glyphs;

    private:
        juce::FillType fill;
    };

    std::vector<DrawnGlyph> drawOverlay (int width, int height)
    {
        QuenwirthAudioProcessorEditor::TextOverlay overlay;
        overlay.setSize (width, height);

        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        GlyphRecorder recorder (image);
        juce::Graphics g (recorder);
        overlay.paint (g);
        return recorder.glyphs;
    }

    std::vector<int> glyphsOf (const juce::Font& font, const juce::String& text)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getGlyphPositions (text, glyphs, offsets);
        return { glyphs.begin(), glyphs.end() };
    }
}

//==============================================================================
TEST (TextOverlay, IgnoresClicks)
{
    QuenwirthAudioProcessorEditor::TextOverlay overlay;
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);

    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (TextOverlay, WritesFilterCentredAlongTheTopAtTwoFifthsOfItsHeight)
{
    // A height of 50 gives 50 * 0.4 = 20, the font height expected below.
    const auto drawn = drawOverlay (400, 50);
    const juce::Font font (20.0f);
    const auto expected = glyphsOf (font, "filter");

    ASSERT_EQ (drawn.size(), expected.size());

    for (size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_EQ (drawn[i].glyph, expected[i]);
        EXPECT_EQ (drawn[i].fontHeight, 20.0f);
        EXPECT_EQ (drawn[i].colour.getARGB(), 0xCCFFFFFFu);
        EXPECT_FLOAT_EQ (drawn[i].y, font.getAscent()); // baseline one ascent below the top
    }

    const auto textWidth = font.getStringWidthFloat ("filter");
    // The width the text leaves free is split evenly, so half of it lies before the first glyph.
    EXPECT_NEAR (drawn.front().x, (400.0f - textWidth) * 0.5f, 0.01f);
}

TEST (TextOverlay, FontFollowsTheHeight)
{
    for (auto height : { 38, 62, 75 })
    {
        const auto drawn = drawOverlay (600, height);
        ASSERT_FALSE (drawn.empty());
        EXPECT_FLOAT_EQ (drawn.front().fontHeight, (float) height * 0.4f) << height;
    }
}

TEST (TextOverlay, EndsInAnEllipsisWhenNarrowerThanTheWord)
{
    const juce::Font font (20.0f);
    const auto dot = glyphsOf (font, ".").front();
    // Seven tenths of the word's width cannot hold the word, but should leave room for a letter
    // before the dots.
    const auto width = juce::roundToInt (font.getStringWidthFloat ("filter") * 0.7f);

    const auto drawn = drawOverlay (width, 50);
    // The loop below starts at size() - 3, which is unsigned and would wrap round with fewer than
    // three glyphs.
    ASSERT_GE (drawn.size(), 3u);
    // Fewer than nine glyphs means that at least one of the six letters gave way to the three
    // dots.
    ASSERT_LT (drawn.size(), 6u + 3u);

    for (auto i = drawn.size() - 3; i < drawn.size(); ++i)
        EXPECT_EQ (drawn[i].glyph, dot) << i;

    // What is left of the word comes first, from its start.
    const auto word = glyphsOf (font, "filter");
    EXPECT_EQ (drawn.front().glyph, word.front());
}
