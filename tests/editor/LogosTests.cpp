/*
 * Checks the two logos in two stages: first the embedded SVG data by itself, then the Logos
 * component that places both drawables. Expected rectangles for two component sizes sit in one
 * table, which the drawing test and the placement test share. A logo is reached through its view
 * box, and its place is read either from the drawable's transform or by counting pixels in a
 * snapshot. No window is opened: setting the component's size is enough to lay it out and draw it.
 */
#include <gtest/gtest.h>

#include <BinaryData.h>

#include "Logos.h"

namespace
{
    const juce::Rectangle<float> productViewBox { 0.0f, 0.0f, 160.0f, 20.0f };
    const juce::Rectangle<float> makerViewBox   { 0.0f, 0.0f, 600.0f, 160.0f };

    // Starts like an SVG but never closes its tag, so no XML document comes out of it. It is an
    // array and not a pointer so that sizeof gives its length.
    const char unparseable[] = "<svg this is not an image";

    // The logos tell themselves apart by the view box of their artwork.
    juce::Drawable* findLogo (juce::Component& logos, juce::Rectangle<float> viewBox)
    {
        // The view boxes are compared exactly as floats. That works while fitting changes a
        // drawable's transform and leaves its content area alone, since the layout tests search
        // after setSize.
        for (auto* child : logos.getChildren())
            if (auto* composite = dynamic_cast<juce::DrawableComposite*> (child))
                if (composite->getContentArea() == viewBox)
                    return composite;

        return nullptr;
    }

    // The drawable bounds are in the artwork's own units, so the transform has to be applied to
    // get the place within Logos. The component's own bounds would not do, because they are whole
    // pixels and the checks work to a hundredth.
    juce::Rectangle<float> placedBounds (const juce::Drawable& logo)
    {
        return logo.getDrawableBounds().transformedBy (logo.getTransform());
    }

    // Fitted centred: inside the target, centred on it, and filling it in one direction.
    void expectFittedInto (const juce::Drawable& logo, juce::Rectangle<int> target)
    {
        const auto placed = placedBounds (logo);
        const auto area = target.toFloat();
        // Absorbs the float rounding of the transform and nothing more; being one whole pixel off
        // still fails.
        constexpr float tolerance = 0.01f;

        EXPECT_GE (placed.getX(), area.getX() - tolerance) << placed.toString();
        EXPECT_GE (placed.getY(), area.getY() - tolerance) << placed.toString();
        EXPECT_LE (placed.getRight(), area.getRight() + tolerance) << placed.toString();
        EXPECT_LE (placed.getBottom(), area.getBottom() + tolerance) << placed.toString();
        EXPECT_NEAR (placed.getCentreX(), area.getCentreX(), tolerance) << placed.toString();
        EXPECT_NEAR (placed.getCentreY(), area.getCentreY(), tolerance) << placed.toString();
        // A fit that keeps the proportions fills the width or the height, depending on the
        // artwork's shape, so one match is enough. Without this check a logo that is centred but
        // far too small would pass.
        EXPECT_TRUE (std::abs (placed.getWidth() - area.getWidth()) < tolerance
                      || std::abs (placed.getHeight() - area.getHeight()) < tolerance)
            << placed.toString() << " in " << target.toString();
    }

    // A size for Logos and where each logo belongs at that size, in the coordinates of Logos
    // itself.
    struct LayoutCase
    {
        int width, height;
        juce::Rectangle<int> product, maker;
    };

    // Both rectangles are centred across the width: 12 + 176 + 12 and 4 + 192 + 4 give 200, 18 +
    // 265 + 18 and 6 + 289 + 6 give 301. The product ends above the maker, at 38 against 46 and at
    // 56 against 68, so they share no pixel. The ink total in the drawing test depends on that.
    const LayoutCase layoutCases[] =
    {
        { 200,  83, { 12, 12, 176, 26 }, { 4, 46, 192, 25 } },   // editor 600 x 250
        { 301, 125, { 18, 18, 265, 38 }, { 6, 68, 289, 38 } },   // editor 900 x 375
    };

    // The right and bottom edges are exclusive, as in juce::Rectangle, so an area of 176 x 26
    // looks at exactly 4576 pixels.
    int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> test)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (test (image.getPixelAt (x, y)))
                    ++count;

        return count;
    }

    // Faint edge pixels count as ink too, so one stray pixel outside the rectangles is enough to
    // upset the totals.
    bool isInk (juce::Colour c)    { return c.getAlpha() > 0; }

    // Needs a nearly solid pixel and at most 23 steps of difference in each channel. The two logo
    // colours, 0xCCCCCC and 0xFFBF00, are 51 apart in red, 13 in green and 204 in blue, so no
    // pixel can be near both.
    bool isNear (juce::Colour c, juce::uint32 argb)
    {
        const juce::Colour target (argb);
        return c.getAlpha() > 0xF0
            && std::abs (c.getRed()   - target.getRed())   < 24
            && std::abs (c.getGreen() - target.getGreen()) < 24
            && std::abs (c.getBlue()  - target.getBlue())  < 24;
    }
}

//==============================================================================
TEST (LogoArtwork, IsBuiltInAtItsSizes)
{
    // The byte counts pin the exact files: artwork that is saved again can look the same and still
    // fail here, and then both numbers need updating.
    EXPECT_EQ (BinaryData::QuenwirthLogo_svgSize, 7407);
    EXPECT_EQ (BinaryData::DornveldLabsLogo_svgSize, 13842);
}

TEST (LogoArtwork, AreSvgDocumentsOfTheirForm)
{
    struct Form { const char* data; int size; const char* viewBox; int paths; int groups; };

    const Form forms[] =
    {
        { BinaryData::QuenwirthLogo_svg,    BinaryData::QuenwirthLogo_svgSize,    "0 0 160 20",  1,  0 },
        { BinaryData::DornveldLabsLogo_svg, BinaryData::DornveldLabsLogo_svgSize, "0 0 600 160", 15, 20 },
    };

    for (const auto& form : forms)
    {
        // The limit counts characters, not bytes. UTF-8 text never has more characters than bytes,
        // so the byte size is large enough for the whole document.
        const juce::String text (juce::CharPointer_UTF8 (form.data), (size_t) form.size);
        SCOPED_TRACE (form.viewBox);

        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\""));
        EXPECT_TRUE (text.contains ("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\""));

        const auto svg = juce::parseXML (text);
        ASSERT_NE (svg, nullptr);
        EXPECT_TRUE (svg->hasTagName ("svg"));
        EXPECT_EQ (svg->getStringAttribute ("version"), "1.1");
        EXPECT_EQ (svg->getStringAttribute ("width"), "100%");
        EXPECT_EQ (svg->getStringAttribute ("height"), "100%");
        EXPECT_EQ (svg->getStringAttribute ("viewBox"), form.viewBox);

        int paths = 0, groups = 0;
        // A std::function because the lambda calls itself and has to be able to name itself. It
        // counts elements at any depth below the root; the svg element itself is not looked at.
        std::function<void (const juce::XmlElement&)> count = [&] (const juce::XmlElement& e)
        {
            for (auto* child : e.getChildIterator())
            {
                paths  += child->hasTagName ("path") ? 1 : 0;
                groups += child->hasTagName ("g") ? 1 : 0;
                count (*child);
            }
        };
        count (*svg);

        EXPECT_EQ (paths, form.paths);
        EXPECT_EQ (groups, form.groups);
    }
}

TEST (LogoArtwork, ParsesAsDrawablesWithTheirViewBoxes)
{
    const auto product = juce::Drawable::createFromImageData (BinaryData::QuenwirthLogo_svg,
                                                              (size_t) BinaryData::QuenwirthLogo_svgSize);
    const auto maker = juce::Drawable::createFromImageData (BinaryData::DornveldLabsLogo_svg,
                                                            (size_t) BinaryData::DornveldLabsLogo_svgSize);

    // A failed parse gives a null pointer and the cast passes null on, so the asserts below catch
    // both unreadable data and a drawable of another type.
    auto* productComposite = dynamic_cast<juce::DrawableComposite*> (product.get());
    auto* makerComposite = dynamic_cast<juce::DrawableComposite*> (maker.get());
    ASSERT_NE (productComposite, nullptr);
    ASSERT_NE (makerComposite, nullptr);

    EXPECT_EQ (productComposite->getContentArea(), productViewBox);
    EXPECT_EQ (makerComposite->getContentArea(), makerViewBox);
    // A view box can be present with no shapes in it, and then there would be nothing to fit into
    // a rectangle.
    EXPECT_FALSE (product->getDrawableBounds().isEmpty());
    EXPECT_FALSE (maker->getDrawableBounds().isEmpty());
}

TEST (LogoArtwork, DrawsGreyAndAmberOnlyInsideTheLogosRectangles)
{
    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));

        Logos logos;
        logos.setSize (c.width, c.height);
        // At scale 1 a pixel of the image is a pixel of Logos, so the layout rectangles can be
        // used on the image directly.
        const auto image = logos.createComponentSnapshot (logos.getLocalBounds(), true, 1.0f);

        for (auto area : { c.product, c.maker })
        {
            SCOPED_TRACE (area.toString());
            // At least a tenth must be covered: more than 457 of the 4576 pixels in a product
            // rectangle of 176 x 26.
            EXPECT_GT (countPixels (image, area, isInk), area.getWidth() * area.getHeight() / 10);
            EXPECT_GT (countPixels (image, area, [] (juce::Colour p) { return isNear (p, 0xFFCCCCCC); }), 20);
            EXPECT_GT (countPixels (image, area, [] (juce::Colour p) { return isNear (p, 0xFFFFBF00); }), 20);

            // Two flat colours: apart from edges, no solid pixel lies between them.
            const auto solid = countPixels (image, area, [] (juce::Colour p) { return p.getAlpha() > 0xF0; });
            const auto between = countPixels (image, area, [] (juce::Colour p)
            {
                return p.getAlpha() > 0xF0 && ! isNear (p, 0xFFCCCCCC) && ! isNear (p, 0xFFFFBF00);
            });
            // Fewer than one solid pixel in twenty may be of another colour: with 1000 solid
            // pixels, 49 pass and 50 fail.
            EXPECT_LT (between * 20, solid) << between << " of " << solid;
        }

        const auto all = countPixels (image, logos.getLocalBounds(), isInk);
        EXPECT_EQ (all, countPixels (image, c.product, isInk) + countPixels (image, c.maker, isInk))
            << "ink outside the two rectangles";
    }
}

//==============================================================================
TEST (Logos, TakeNoClicksSoTheyReachTheEditor)
{
    juce::Component editor;
    Logos logos;
    editor.setSize (600, 250);
    editor.setVisible (true);
    // Both components have to be visible, because getComponentAt passes over hidden ones and the
    // check would then prove nothing.
    editor.addAndMakeVisible (logos);
    logos.setBounds (400, 0, 200, 83);

    // With Logos at x 400 these points are (100, 25) and (100, 58) inside it, the middles of the
    // product and maker rectangles, where a click would most likely be caught.
    EXPECT_EQ (editor.getComponentAt (500, 25), &editor);
    EXPECT_EQ (editor.getComponentAt (500, 58), &editor);
}

TEST (Logos, FitTheProductAboveTheMaker)
{
    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));

        Logos logos;
        logos.setSize (c.width, c.height);

        auto* product = findLogo (logos, productViewBox);
        auto* maker = findLogo (logos, makerViewBox);
        ASSERT_NE (product, nullptr);
        ASSERT_NE (maker, nullptr);
        EXPECT_TRUE (product->isVisible());
        EXPECT_TRUE (maker->isVisible());

        expectFittedInto (*product, c.product);
        expectFittedInto (*maker, c.maker);
    }
}

TEST (Logos, KeepTheirPlaceWhenTheirRectangleIsEmpty)
{
    Logos logos;
    logos.setSize (200, 83);

    auto* product = findLogo (logos, productViewBox);
    auto* maker = findLogo (logos, makerViewBox);
    ASSERT_NE (product, nullptr);
    ASSERT_NE (maker, nullptr);

    const auto productTransform = product->getTransform();
    const auto makerTransform = maker->getTransform();

    // One pixel high: both rectangles are empty.
    logos.setSize (200, 1);
    // An empty target gives no usable scale, so each logo keeps the transform from the last size
    // that had room.
    EXPECT_EQ (product->getTransform(), productTransform);
    EXPECT_EQ (maker->getTransform(), makerTransform);

    // Ten wide: the product's inset swallows its rectangle, the maker's still has 2 x 25.
    logos.setSize (10, 83);
    // The height is 83 again, so the insets are those of the first layout case: 10 - 2 x 12 is
    // negative, while 10 - 2 x 4 leaves the maker 2 pixels.
    EXPECT_EQ (product->getTransform(), productTransform);
    EXPECT_NE (maker->getTransform(), makerTransform);
    expectFittedInto (*maker, { 4, 46, 2, 25 });
}

TEST (Logos, LeaveOutALogoWhoseDataDoesNotParse)
{
    struct Case { bool productParses; juce::Rectangle<float> shown; juce::Rectangle<int> target; };

    const Case cases[] =
    {
        { false, makerViewBox,   { 4, 46, 192, 25 } },
        { true,  productViewBox, { 12, 12, 176, 26 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.productParses ? "maker data broken" : "product data broken");

        const void* productData = c.productParses ? (const void*) BinaryData::QuenwirthLogo_svg : unparseable;
        // sizeof includes the terminating zero, so 26 bytes are handed over for 25 characters.
        const auto productSize = c.productParses ? (size_t) BinaryData::QuenwirthLogo_svgSize : sizeof (unparseable);
        const void* makerData = c.productParses ? (const void*) unparseable : BinaryData::DornveldLabsLogo_svg;
        const auto makerSize = c.productParses ? sizeof (unparseable) : (size_t) BinaryData::DornveldLabsLogo_svgSize;

        Logos logos (productData, productSize, makerData, makerSize);
        logos.setSize (200, 83);

        // A logo that fails to parse adds no child at all, not a hidden or empty one.
        ASSERT_EQ (logos.getNumChildComponents(), 1);
        auto* shown = findLogo (logos, c.shown);
        ASSERT_NE (shown, nullptr);
        EXPECT_TRUE (shown->isVisible());
        expectFittedInto (*shown, c.target);

        const auto image = logos.createComponentSnapshot (logos.getLocalBounds(), true, 1.0f);
        EXPECT_GT (countPixels (image, c.target, isInk), 0);
        // The remaining logo stays in its usual rectangle and does not spread into the free one.
        EXPECT_EQ (countPixels (image, logos.getLocalBounds(), isInk), countPixels (image, c.target, isInk));
    }
}
