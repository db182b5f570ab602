/*
 * Paints a rotary slider from back to front: a shaded disc, a plain disc carrying the caption, the
 * track arc and the value arc. Sizes derive from the shorter side, so the knob stays round and
 * centred in any rectangle. The caption and the arc's starting point come from the slider's
 * properties, with the slider's name and a one-sided arc as defaults.
 */
#include "KnobLook.h"

//==============================================================================
KnobLook::KnobLook()
    : knobColour (grey47),
      valueArcColour (findColour (juce::Slider::thumbColourId))
{
}

KnobLook::~KnobLook() = default;

//==============================================================================
void KnobLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                 float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto& properties = slider.getProperties();
    const bool bidirectional = properties.getWithDefault ("IsBidirect", false);
    const auto text = properties.getWithDefault ("knobText", slider.getName()).toString();

    const auto side = (float) juce::jmin (width, height);
    const auto r = side * 0.5f;
    const auto cx = (float) width * 0.5f + (float) x;
    const auto cy = (float) height * 0.5f + (float) y;

    const auto r1 = r * 0.74f;
    g.setGradientFill ({ knobColour.brighter (0.3f), cx - r1, cy - r1,
                         knobColour.darker (1.0f), cx + r1, cy + r1, false });
    g.fillEllipse (cx - r1, cy - r1, 2.0f * r1, 2.0f * r1);

    // The smaller disc leaves a ring of the gradient visible as a rim. With a side of 100, the
    // radii are 37 and 34, so the rim is 3 wide.
    const auto r2 = r * 0.68f;
    const juce::Rectangle<float> solidDisc { cx - r2, cy - r2, 2.0f * r2, 2.0f * r2 };
    g.setColour (knobColour);
    g.fillEllipse (solidDisc);

    // A disabled knob keeps its caption readable but dimmed.
    g.setColour (slider.isEnabled() ? grey204 : grey204.withAlpha (0.5f));
    g.setFont (side * 0.25f);
    g.drawFittedText (text, solidDisc.reduced (3.0f, 0.0f).toNearestInt(), juce::Justification::centred, 1);

    const auto ra = r * 0.95f;
    const auto thickness = ra * 0.15f;
    // A stroke spreads to both sides of its path, so the path is pulled in by half the thickness
    // to put the outer edge at ra.
    const auto arcRadius = ra - thickness * 0.5f;
    const juce::PathStrokeType stroke { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt };

    juce::Path track;
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (knobColour);
    g.strokePath (track, stroke);

    if (! slider.isEnabled())
        return;

    const auto sweep = rotaryEndAngle - rotaryStartAngle;
    const auto fromAngle = bidirectional ? 0.0f : rotaryStartAngle;
    // Angles run clockwise from twelve o'clock. With JUCE's default range of 1.2 pi to 2.8 pi, a
    // position of 0.75 gives 0.4 pi when bidirectional; 0.25 gives -0.4 pi. This matches the track
    // only while the range is symmetrical about twelve o'clock.
    const auto toAngle = bidirectional ? (sliderPos - 0.5f) * sweep : rotaryStartAngle + sliderPos * sweep;

    juce::Path valueArc;
    valueArc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, fromAngle, toAngle, true);
    g.setColour (valueArcColour);
    g.strokePath (valueArc, stroke);
}
