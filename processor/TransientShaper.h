#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

//==============================================================================
/**
    The transient engine: five envelope stages follow the undelayed input and
    drive two gain curves, one for the attack of each hit and one for its
    sustain, which are applied to the input delayed by the lookahead.

    Both channels receive the same factors, taken from the louder sample.
    Everything per sample is single precision; the fields are public so that
    the signal chain and the tests can see the engine's state.
*/
class TransientShaper
{
public:
    //==============================================================================
    /** A gain curve sampled at envelope values 0, 0.01, ... 99.99. */
    struct ShapeCurve
    {
        static constexpr int tableSize = 10000;

        void rebuild();
        float lookup (float value) const;

        float table[tableSize] {};
        float exponent = 0.0f;
    };

    /** A one-pole follower with a peak hold in front of it. */
    struct EnvelopeStage
    {
        void setTimes (double rate, float attackMs, float releaseMs, float holdMs);
        float processSmoothRelease (float input);
        float processSmoothAttack (float input);

        float attackCoeff = 0.0f;
        float oneMinusAttackCoeff = 0.0f;
        float envelope = 0.0f;
        float releaseCoeff = 0.0f;
        float oneMinusReleaseCoeff = 0.0f;
        float holdCoeff = 0.0f;
        float peak = 0.0f;

    private:
        void hold (float input);
    };

    /** A delay of exactly maxIndex samples. */
    struct LookaheadDelay
    {
        LookaheadDelay();

        void prepare (int lookahead);
        float process (float input);

        int maxIndex = 0;
        int writeIndex = 0;
        std::vector<float> buffer;
    };

    //==============================================================================
    /** Sets the rate and the lookahead; keeps envelopes and delay contents. Not for the audio thread. */
    void prepare (double newSampleRate, int lookahead);

    /** Hands over new amounts (each -1 to 1); the next block refreshes the curves and times. */
    void setParameters (float attack, float sustain, float speed);

    void process (const juce::dsp::ProcessContextReplacing<float>& context);
    void processSample (float& left, float& right);

    //==============================================================================
    double sampleRate = 0.0;
    int lookaheadSamples = 0;
    float attackExponent = 0.0f;
    float sustainExponent = 0.0f;
    float attackAmount = 0.0f;
    float sustainAmount = 0.0f;
    ShapeCurve attackCurve;
    ShapeCurve sustainCurve;
    EnvelopeStage levelEnvelope;
    EnvelopeStage attackReference;
    EnvelopeStage attackEnvelope;
    EnvelopeStage sustainReference;
    EnvelopeStage sustainEnvelope;
    LookaheadDelay leftDelay;
    LookaheadDelay rightDelay;
    std::atomic<float> pendingAttack { 0.0f };
    std::atomic<float> pendingSustain { 0.0f };
    std::atomic<float> pendingSpeed { 0.0f };
    std::atomic<bool> pendingChanged { true };

private:
    //==============================================================================
    /** Samples taken through the stages together; small enough for the stack. */
    static constexpr int chunkSize = 64;

    void refresh();
    void processChunk (float* left, float* right, int numSamples);
};
