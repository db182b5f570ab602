#include "Filter.h"

#include "ParameterIds.h"
#include "QuenwirthAudioProcessor.h"

#include <optional>

//==============================================================================
namespace
{
    // The log range's conversions move a value by a few float steps at most; a few more for safety.
    constexpr int maxSteps = 16;

    float stepToward (float value, bool up)
    {
        return std::nextafter (value, up ? std::numeric_limits<float>::max() : 0.0f);
    }

    /** The value nearest to start, a few float steps either way, for which the test holds. */
    template <typename Test>
    std::optional<float> nearestWhere (float start, Test&& test)
    {
        for (int distance = 0; distance <= maxSteps; ++distance)
        {
            for (auto up : { false, true })
            {
                auto value = start;

                for (int i = 0; i < distance; ++i)
                    value = stepToward (value, up);

                if (test (value))
                    return value;
            }
        }

        return {};
    }

    /** Steps from start the given way until the test holds, a few steps at most. */
    template <typename Test>
    float stepUntil (float start, bool up, Test&& test)
    {
        auto value = start;

        for (int i = 0; i < maxSteps && ! test (value); ++i)
            value = stepToward (value, up);

        return value;
    }

    /** A slider value that its attachment turns into exactly the target in the parameter, or else
        the nearest that stays on the target's side: at or below it for BandStart (pushed down), at
        or above it for BandEnd (pushed up).
    */
    double valueLandingOn (const juce::AudioParameterFloat& p, double targetValue, bool pushedUp)
    {
        const auto target = (float) targetValue;
        const auto landing = [&p] (float v) { return p.convertFrom0to1 (p.convertTo0to1 (v)); };

        if (auto exact = nearestWhere (target, [&] (float v) { return landing (v) == target; }))
            return *exact;

        return stepUntil (target, pushedUp, [&] (float v) { return pushedUp ? landing (v) >= target : landing (v) <= target; });
    }

    /** The normalised value that gives exactly the target, or else the nearest on the target's side. */
    float normalisedLandingOn (const juce::AudioParameterFloat& p, float target, bool pushedUp)
    {
        const auto start = p.convertTo0to1 (target);

        if (auto exact = nearestWhere (start, [&] (float n) { return p.convertFrom0to1 (n) == target; }))
            return *exact;

        return stepUntil (start, pushedUp, [&] (float n) { return pushedUp ? p.convertFrom0to1 (n) >= target
                                                                           : p.convertFrom0to1 (n) <= target; });
    }

    /** Whether two values lie no more than a few float steps apart. */
    bool areSteps (float a, float b)
    {
        const auto high = juce::jmax (a, b);
        return stepUntil (juce::jmin (a, b), true, [high] (float v) { return v >= high; }) >= high;
    }
}

//==============================================================================
Filter::Filter (QuenwirthAudioProcessor& processor)
    : parameters (&processor.parameters)
{
    setMouseClickGrabsKeyboardFocus (false);

    bandStart.setName (ParameterIds::bandStart);
    bandStart.onValueChange = [this] { onBandStartChanged(); };
    addAndMakeVisible (bandStart);

    bandEnd.setName (ParameterIds::bandEnd);
    bandEnd.onValueChange = [this] { onBandEndChanged(); };
    addAndMakeVisible (bandEnd);

    startParameter = dynamic_cast<juce::AudioParameterFloat*> (parameters->getParameter (ParameterIds::bandStart));
    endParameter = dynamic_cast<juce::AudioParameterFloat*> (parameters->getParameter (ParameterIds::bandEnd));

    createAttachments();
}

// The attachments are declared after the sliders, so they are destroyed first, while the sliders
// they listen to still exist.
Filter::~Filter() = default;

//==============================================================================
void Filter::paint (juce::Graphics& g)
{
    auto& look = getLookAndFeel();
    g.fillAll (look.isColourSpecified (juce::ResizableWindow::backgroundColourId)
                   ? look.findColour (juce::ResizableWindow::backgroundColourId)
                   : juce::Colours::black);

    g.setColour (findColour (juce::Slider::thumbColourId).withAlpha (0.4f));
    g.fillRect (bandArea);
}

void Filter::resized()
{
    const auto c = juce::roundToInt (getWidth() * 0.04);

    // The tint is inset on four sides, the sliders only left and right, so they keep the full
    // height. A width of 500 gives an inset of 20.
    bandArea = getLocalBounds().reduced (c);
    bandStart.setBounds (getLocalBounds().reduced (c, 0));
    bandEnd.setBounds (getLocalBounds().reduced (c, 0));
}

//==============================================================================
void Filter::createAttachments()
{
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    attachments.clear();
    attachments.push_back (std::make_unique<SliderAttachment> (*parameters, ParameterIds::bandStart, bandStart));

    // Attaching BandStart ran its handler while BandEnd still had the slider's default range:
    // that push moves no parameter.
    lastPushed = nullptr;

    attachments.push_back (std::make_unique<SliderAttachment> (*parameters, ParameterIds::bandEnd, bandEnd));

    // An attachment shows its parameter's normalised value taken back to a plain one, which can be a
    // step off the value the parameter holds.
    for (auto [slider, parameter] : { std::pair (&bandStart, startParameter), std::pair (&bandEnd, endParameter) })
        if (parameter != nullptr && slider->getValue() != (double) parameter->get())
            slider->setValue (parameter->get(), juce::sendNotificationSync);

    // 0 Hz lies outside the range, so neither a double-click nor a modifier click resets a limit.
    bandStart.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
    bandEnd.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
}

// The pushed slider notifies later, so its own handler finds the two equal and stops there.
void Filter::onBandStartChanged()
{
    passOnToParameter (bandStart, startParameter);

    if (bandStart.getValue() >= bandEnd.getValue())
        push (bandEnd, endParameter, bandStart.getValue());

    triggerAsyncUpdate();
}

void Filter::onBandEndChanged()
{
    passOnToParameter (bandEnd, endParameter);

    if (bandStart.getValue() >= bandEnd.getValue())
        push (bandStart, startParameter, bandEnd.getValue());

    triggerAsyncUpdate();
}

void Filter::push (StartEndSlider& pushed, juce::AudioParameterFloat* parameter, double target)
{
    // Equal limits stay as they are: the framework ignores a value the slider holds.
    if (pushed.getValue() == target || parameter == nullptr)
    {
        pushed.setValue (target, juce::sendNotificationAsync);
        return;
    }

    lastPushed = &pushed;
    pushed.setValue (valueLandingOn (*parameter, target, &pushed == &bandEnd), juce::sendNotificationAsync);
}

// The attachment leaves the parameter alone when the slider's value has the normalised value
// that the parameter holds, even where the two plain values differ by a step.
void Filter::passOnToParameter (StartEndSlider& slider, juce::AudioParameterFloat* parameter)
{
    if (parameter != nullptr && attachments.size() == 2 && slider.getValue() != (double) parameter->get())
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) slider.getValue()));
}

// Runs after the pushes that were pending when it was asked for. Where no slider value lands on
// the target exactly, a push ends a step short of it, or even past it when the pushed parameter
// already held the target's normalised value.
void Filter::handleAsyncUpdate()
{
    // Only a push of the panel's own: a change from another thread may not have reached the sliders yet.
    auto* pushed = std::exchange (lastPushed, nullptr);

    if (pushed == nullptr || startParameter == nullptr || endParameter == nullptr)
        return;

    const auto start = startParameter->get();
    const auto end = endParameter->get();

    if (! (start > end || (start != end && areSteps (start, end))))
        return;

    if (pushed == &bandEnd)
        endParameter->setValueNotifyingHost (normalisedLandingOn (*endParameter, start, true));
    else
        startParameter->setValueNotifyingHost (normalisedLandingOn (*startParameter, end, false));
}
