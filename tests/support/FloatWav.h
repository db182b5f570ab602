/*
 * Converts between float channels, held as one vector each, and a RIFF file image. Writing builds
 * the whole file in a string, a 44-byte header and then the samples frame by frame, and stores it
 * in one go. Reading loads the whole file, walks its chunks, takes the layout from the format
 * chunk and fills the channels from the data chunk.
 */
#pragma once

// Just enough of the WAV format for the tests to hand our host audio and read back what
// it writes: 32-bit float samples, interleaved, any channel count.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct FloatWav
{
    int sampleRate = 44100;
    std::vector<std::vector<float>> channels;

    // The first channel sets the length and write() indexes the others by it, so they must be at
    // least as long.
    size_t numFrames() const { return channels.empty() ? 0 : channels[0].size(); }

    bool write (const std::string& path) const
    {
        const auto numChannels = (uint16_t) channels.size();
        const auto dataBytes = (uint32_t) (numFrames() * numChannels * 4);
        std::string bytes;

        auto put32 = [&] (uint32_t v) { for (int i = 0; i < 4; ++i) bytes += (char) ((v >> (8 * i)) & 0xff); };
        auto put16 = [&] (uint16_t v) { bytes += (char) (v & 0xff); bytes += (char) (v >> 8); };

        // The 36 is 4 bytes for WAVE, 24 for the format chunk and 8 for the data header. Two
        // channels of 3 frames give 24 data bytes and a RIFF size of 60.
        bytes += "RIFF"; put32 (36 + dataBytes); bytes += "WAVE";
        bytes += "fmt "; put32 (16); put16 (3); put16 (numChannels); put32 ((uint32_t) sampleRate);
        put32 ((uint32_t) sampleRate * numChannels * 4); put16 ((uint16_t) (numChannels * 4)); put16 (32);
        bytes += "data"; put32 (dataBytes);

        for (size_t i = 0; i < numFrames(); ++i)
            for (const auto& channel : channels)
            {
                uint32_t v;
                std::memcpy (&v, &channel[i], 4);
                put32 (v);
            }

        std::ofstream out (path, std::ios::binary);
        out << bytes;
        return out.good();
    }

    /** Reads a 32-bit float file; false for anything else. */
    bool read (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        const std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

        auto get32 = [&] (size_t at) { uint32_t v; std::memcpy (&v, bytes.data() + at, 4); return v; };
        auto get16 = [&] (size_t at) { uint16_t v; std::memcpy (&v, bytes.data() + at, 2); return v; };

        if (bytes.size() < 12 || bytes.compare (0, 4, "RIFF") != 0 || bytes.compare (8, 4, "WAVE") != 0)
            return false;

        int numChannels = 0, bits = 0;

        for (size_t at = 12; at + 8 <= bytes.size();)
        {
            const auto id = bytes.substr (at, 4);
            const auto size = (size_t) get32 (at + 4);
            const auto body = at + 8;

            if (body + size > bytes.size())
                return false;

            if (id == "fmt ")
            {
                numChannels = get16 (body + 2);
                sampleRate = (int) get32 (body + 4);
                bits = get16 (body + 14);
            }
            else if (id == "data")
            {
                // The format chunk must come first: until it is seen numChannels is 0 and the read
                // fails here.
                if (numChannels <= 0 || bits != 32)
                    return false;

                // Integer division drops a partial last frame: 20 bytes of stereo give 2 frames.
                const auto frames = size / (4 * (size_t) numChannels);
                channels.assign ((size_t) numChannels, std::vector<float> (frames));

                for (size_t i = 0; i < frames; ++i)
                    for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
                        std::memcpy (&channels[ch][i], bytes.data() + body + 4 * (i * (size_t) numChannels + ch), 4);

                return true;
            }

            // An odd-sized chunk is followed by a pad byte, so a body of 5 bytes advances by 6.
            at = body + size + (size & 1);
        }

        return false;
    }
};
