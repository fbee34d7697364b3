#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Recordings as bytes, for the tests of the jacket panel and of uploads.
namespace samples {

inline void PutU32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}
inline void PutU16(std::string& s, std::uint16_t v)
{
    s += char(v & 0xFF);
    s += char(v >> 8);
}

// A mono WAV file: 32-bit float (format 3) or 16-bit PCM samples.
inline std::string Wav(std::uint32_t rate, const std::vector<float>& samples, bool asFloat)
{
    std::string data;
    for (float f : samples) {
        if (asFloat) {
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            PutU32(data, bits);
        } else {
            PutU16(data, std::uint16_t(std::int16_t(f * 32767)));
        }
    }
    std::uint16_t bytesPerSample = asFloat ? 4 : 2;
    std::string fmt;
    PutU16(fmt, asFloat ? 3 : 1);
    PutU16(fmt, 1);
    PutU32(fmt, rate);
    PutU32(fmt, rate * bytesPerSample);
    PutU16(fmt, bytesPerSample);
    PutU16(fmt, std::uint16_t(8 * bytesPerSample));
    std::string wav = "RIFF";
    PutU32(wav, std::uint32_t(4 + 8 + fmt.size() + 8 + data.size()));
    wav += "WAVEfmt ";
    PutU32(wav, std::uint32_t(fmt.size()));
    wav += fmt + "data";
    PutU32(wav, std::uint32_t(data.size()));
    return wav + data;
}

}  // namespace samples
