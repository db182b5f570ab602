/*
 * Opens an audio file through the framework's readers and finds out before any rendering whether
 * its samples are really there. A stream wrapper sits between file and reader and flags short
 * reads; opening checks the layout, then uses that flag to count the frames the file holds. Block
 * reads rely on the same flag, so it is cleared before each one. Reading needs a successful open
 * first, because the reader and the stream pointer are null until then.
 */
#include "AudioFileInput.h"

//==============================================================================
/** Passes reads through and notes when one comes back short: the framework's readers
    fill what is missing with silence and say nothing.
*/
class AudioFileInput::WatchedStream : public juce::InputStream
{
public:
    explicit WatchedStream (std::unique_ptr<juce::InputStream> source) : input (std::move (source)) {}

    juce::int64 getTotalLength() override           { return input->getTotalLength(); }
    bool isExhausted() override                     { return input->isExhausted(); }
    juce::int64 getPosition() override              { return input->getPosition(); }
    bool setPosition (juce::int64 position) override { return input->setPosition (position); }

    int read (void* destination, int numBytes) override
    {
        const auto numRead = input->read (destination, numBytes);
        // Sticky: one short read marks the whole request, even if later reads are full, until
        // AudioFileInput clears the flag.
        cameShort = cameShort || numRead < numBytes;
        return numRead;
    }

    bool cameShort = false;

private:
    std::unique_ptr<juce::InputStream> input;
};

//==============================================================================
namespace
{
    juce::String seconds (juce::int64 samples, double sampleRate)
    {
        // Two decimals: 66150 samples at 44100 Hz give "1.50 s".
        return juce::String ((double) samples / sampleRate, 2) + " s";
    }

    // Goes from the highest byte down, so the bytes 0x10 0x02 become 0x0210. Callers check that
    // the bytes lie within the block and ask for at most 4, the width of the result.
    juce::uint32 littleEndian (const juce::MemoryBlock& bytes, size_t at, int numBytes)
    {
        juce::uint32 value = 0;

        for (int i = numBytes; --i >= 0;)
            value = (value << 8) | (juce::uint8) bytes[at + (size_t) i];

        return value;
    }
}

//==============================================================================
AudioFileInput::AudioFileInput()
{
    formats.registerBasicFormats();
}

AudioFileInput::~AudioFileInput() = default;

bool AudioFileInput::open (const juce::File& file, juce::String& error)
{
    const auto name = file.getFullPathName();

    if (! file.exists())
    {
        error = "no such file: " + name;
        return false;
    }

    // exists() is true for a directory as well, so this needs its own test.
    if (file.isDirectory())
    {
        error = name + " is a directory, not an audio file";
        return false;
    }

    auto fileStream = std::make_unique<juce::FileInputStream> (file);

    if (fileStream->failedToOpen())
    {
        error = "cannot open " + name + ": " + fileStream->getStatus().getErrorMessage();
        return false;
    }

    auto watched = std::make_unique<WatchedStream> (std::move (fileStream));
    // The reader takes ownership of the stream, yet the flag must stay reachable; this pointer is
    // valid only as long as the reader lives.
    auto* watchedStream = watched.get();
    reader.reset (formats.createReaderFor (std::move (watched)));

    if (reader == nullptr)
    {
        error = name + " is in a format this host does not read (" + describeUnreadable (file)
                + "); it reads WAV and AIFF files of 8- to 32-bit integer or 32-bit float samples";
        return false;
    }

    stream = watchedStream;
    sampleRate = reader->sampleRate;
    length = reader->lengthInSamples;
    error = checkLayout (name);

    if (error.isEmpty())
    {
        // Counted only once the layout has passed: the first look is at frame length - 1, which
        // needs a length above 0.
        const auto present = countFramesPresent();

        if (present < length)
            error = name + " is cut short: its header announces " + juce::String (length) + " samples ("
                    + seconds (length, sampleRate) + ") but the file holds " + juce::String (present) + " ("
                    + seconds (present, sampleRate) + ")";
    }

    return error.isEmpty();
}

juce::String AudioFileInput::checkLayout (const juce::String& name) const
{
    if (reader->numChannels > 2)
        return name + " has " + juce::String (reader->numChannels)
               + " channels, and the effect is stereo: give a mono or stereo file";

    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (! (sampleRate >= 1.0 && sampleRate <= maximumSampleRate))
        return name + " has an unusable sample rate (" + juce::String (sampleRate) + " Hz; this host takes up to 768000)";

    if (length <= 0)
        return name + " holds no audio";

    return {};
}

//==============================================================================
bool AudioFileInput::isFramePresent (juce::int64 position)
{
    probe.setSize ((int) reader->numChannels, 1, false, false, true);
    // Clears what header parsing or an earlier look left behind. A frame cut in the middle also
    // reads short and so counts as missing.
    stream->cameShort = false;
    reader->read (&probe, 0, 1, position, true, true);
    return ! stream->cameShort;
}

juce::int64 AudioFileInput::countFramesPresent()
{
    if (isFramePresent (length - 1))
        return length;

    // The first missing frame, by halving: each look reads one frame.
    juce::int64 low = 0, high = length - 1;

    // Frames below low are present and frame high is missing, given that only the end of the file
    // is cut off. With 8 frames announced and 5 held, low and high go 0-7, 4-7, 4-5, 5-5, and the
    // answer is 5.
    while (low < high)
    {
        const auto middle = low + (high - low) / 2;

        if (isFramePresent (middle))
            low = middle + 1;
        else
            high = middle;
    }

    return low;
}

bool AudioFileInput::read (juce::AudioBuffer<float>& destination, juce::int64 position, int count)
{
    // With both channels asked for, the reader doubles a mono file's one.
    stream->cameShort = false;
    reader->read (&destination, 0, count, position, true, true);
    return ! stream->cameShort;
}

//==============================================================================
juce::String AudioFileInput::describeUnreadable (const juce::File& file)
{
    // Enough of a WAV header to name what is in it; anything else is just unknown.
    juce::MemoryBlock bytes;
    juce::FileInputStream in (file);

    if (in.openedOk())
        in.readIntoMemoryBlock (bytes, 4096);

    // Takes four bytes without a bounds check, so each use stands behind a size test; in the
    // condition below, the test for 12 bytes must come first.
    const auto text = [&bytes] (size_t at) { return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()) + at, 4); };

    if (bytes.getSize() < 12 || (text (0) != "RIFF" && text (0) != "RF64") || text (8) != "WAVE")
        return bytes.getSize() == 0 ? "an empty file" : "not a WAV or AIFF file";

    // Walks the chunks that follow the 12-byte RIFF header. A format chunk beyond the 4096 bytes
    // read counts as not found.
    for (size_t at = 12; at + 8 <= bytes.getSize();)
    {
        const auto size = littleEndian (bytes, at + 4, 4);

        if (text (at) == "fmt " && at + 24 <= bytes.getSize())
        {
            auto format = littleEndian (bytes, at + 8, 2);
            // A chunk's body starts 8 bytes in, after its id and size, and the bit depth is at
            // offset 14 of the body, hence 22.
            const auto bits = littleEndian (bytes, at + 22, 2);

            if (format == 0xfffe && at + 34 <= bytes.getSize())
                format = littleEndian (bytes, at + 32, 2);   // the sub-format of an extensible header

            // Other codes are shown as numbers: code 7 with 8 bits reads "8-bit format 7,
            // samples".
            const auto kind = format == 3 ? "float" : (format == 1 ? "integer" : "format " + juce::String (format) + ",");
            return "a WAV file of " + juce::String (bits) + "-bit " + kind + " samples";
        }

        // Chunks are padded to an even length that the size field leaves out: a size of 5 moves on
        // by 14.
        at += 8 + (size_t) size + (size & 1);
    }

    return "a WAV file without a usable format chunk";
}
