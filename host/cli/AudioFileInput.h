#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

//==============================================================================
/**
    A mono or stereo audio file opened for reading block by block, checked first:
    each reason a file cannot be rendered (missing, unreadable, in a format the
    framework's readers do not take, more than two channels, empty, cut short)
    gets its own message.
*/
class AudioFileInput
{
public:
    AudioFileInput();
    ~AudioFileInput();

    /** On failure returns false and sets error to a one-line reason. */
    bool open (const juce::File& file, juce::String& error);

    double getSampleRate() const noexcept           { return sampleRate; }
    juce::int64 getLength() const noexcept          { return length; }

    /** Reads count samples from position into both channels of destination at 0 (a mono
        file feeds both). False when the file ends before them: it changed while being read.
    */
    bool read (juce::AudioBuffer<float>& destination, juce::int64 position, int count);

    static constexpr double maximumSampleRate = 768000.0;

private:
    class WatchedStream;

    juce::String checkLayout (const juce::String& name) const;
    juce::int64 countFramesPresent();
    bool isFramePresent (juce::int64 position);
    static juce::String describeUnreadable (const juce::File& file);

    juce::AudioFormatManager formats;
    std::unique_ptr<juce::AudioFormatReader> reader;
    WatchedStream* stream = nullptr;    // owned by reader
    juce::AudioBuffer<float> probe;
    double sampleRate = 0.0;
    juce::int64 length = 0;

    JUCE_DECLARE_NON_COPYABLE (AudioFileInput)
};
