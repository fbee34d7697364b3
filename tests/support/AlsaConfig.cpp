/*
 * Builds an ALSA configuration with made-up capture devices, so that tests can record known sine
 * tones without hardware. The Add methods write one second of samples per device to a raw file and
 * collect the matching definitions in m_text. Nothing takes effect until Apply writes that text
 * out and points ALSA_CONFIG_PATH at it, so devices must be added before Apply. The destructor
 * puts the variable back.
 */
#include "tests/support/AlsaConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>

namespace {

// One sample of full scale 1 in the device's format, little-endian.
void Encode(const std::string& format, double v, std::string& out)
{
    // Emits the lowest byte first and drops the bits above the given width, which is how S24_3LE
    // gets three bytes out of a 32-bit value.
    auto put = [&out](std::uint64_t bits, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    };
    if (format == "FLOAT_LE") {
        float f = static_cast<float>(v);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        put(bits, 4);
    } else if (format == "S32_LE") {
        put(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 2147483647.0))), 4);
    } else if (format == "S24_LE") {
        // The mask clears the sign bits from the unused fourth byte: -0.5 becomes -4194304, or
        // 0xFFC00000, and is stored as 0x00C00000.
        put(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 8388607.0))) & 0xFFFFFF, 4);
    } else if (format == "S24_3LE") {
        put(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 8388607.0))), 3);
    } else if (format == "MU_LAW") {
        put(0xFF, 1);  // silence: a format the meter does not read
    } else {
        ASSERT_EQ(format, "S16_LE");
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0))), 2);
    }
}

}  // namespace

AlsaConfig::AlsaConfig()
{
    if (const char* previous = std::getenv("ALSA_CONFIG_PATH")) {
        // Tells a variable set to nothing from one not set at all, which the destructor must
        // remove again.
        m_hadPrevious = true;
        m_previous = previous;
    }
    m_text = "pcm_type.tvktest { lib \"" TVK_TEST_CAPTURE_PLUGIN "\" }\n";
}

AlsaConfig::~AlsaConfig()
{
    if (m_hadPrevious)
        ::setenv("ALSA_CONFIG_PATH", m_previous.c_str(), 1);
    else
        ::unsetenv("ALSA_CONFIG_PATH");
}

std::filesystem::path AlsaConfig::Presence(const std::string& name) const { return m_dir.path() / (name + ".present"); }

void AlsaConfig::AddDevice(const Device& d, unsigned channel, double hz, double peak)
{
    std::string frames;
    for (unsigned i = 0; i < d.rate; ++i)
        for (unsigned c = 0; c < d.channels; ++c) {
            // Only the chosen channel carries the wanted tone. The others get 3000 Hz at half
            // scale, so reading the wrong channel shows.
            const double v = c == channel ? peak * std::sin(2.0 * std::numbers::pi * hz * i / d.rate)
                                          : 0.5 * std::sin(2.0 * std::numbers::pi * 3000.0 * i / d.rate);
            Encode(d.format, v, frames);
        }
    const auto raw = m_dir.path() / (d.name + ".raw");
    std::ofstream(raw, std::ios::binary) << frames;
    m_text += "pcm." + d.name + " {\n  type tvktest\n  infile \"" + raw.string() + "\"\n  rate " +
        std::to_string(d.rate) + "\n  format " + d.format + "\n  channels " + std::to_string(d.channels) + "\n";
    if (d.xrunAfter > 0)
        m_text += "  xrun_after " + std::to_string(d.xrunAfter) + "\n";
    if (d.watched) {
        std::ofstream(Presence(d.name)) << "plugged in\n";
        m_text += "  present \"" + Presence(d.name).string() + "\"\n";
    }
    m_text += "  hint { show on description \"test capture " + d.name + "\" }\n}\n";
}

// Uses ALSA's own file plugin over a null slave. The definition states no rate or channel count:
// the samples are mono FLOAT_LE at 44100 Hz, and the reader must open the device that way.
void AlsaConfig::AddFileDevice(const std::string& name, double hz, double peak)
{
    std::string frames;
    for (unsigned i = 0; i < 44100; ++i)
        Encode("FLOAT_LE", peak * std::sin(2.0 * std::numbers::pi * hz * i / 44100), frames);
    const auto raw = m_dir.path() / (name + ".raw");
    std::ofstream(raw, std::ios::binary) << frames;
    m_text += "pcm." + name + " {\n  type file\n  slave.pcm { type null }\n  infile \"" + raw.string() +
        "\"\n  file \"/dev/null\"\n  format raw\n}\n";
}

void AlsaConfig::Add(const std::string& text) { m_text += text; }

void AlsaConfig::Apply()
{
    const auto path = m_dir.path() / "asound.conf";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the variable names it.
    std::ofstream(path) << m_text;
    ::setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
}
