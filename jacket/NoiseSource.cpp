/*
 * Scales unit-RMS noise by a pressure worked out once from the level, so 94 dB gives about 1 Pa
 * RMS; both generators are seeded, but Generate draws from the chosen one alone.
 */
#include "jacket/NoiseSource.h"

NoiseSource::NoiseSource(std::string name, Colour colour, double db, std::uint64_t seed)
    : m_colour(colour), m_rms(PressureOf(db)), m_pink(seed), m_white(seed)
{
    SetName(std::move(name));
}

void NoiseSource::Generate(float* pascals, std::size_t count)
{
    if (m_colour == Colour::Pink) {
        for (std::size_t i = 0; i < count; ++i)
            pascals[i] = static_cast<float>(m_rms * m_pink.Next());
    } else {
        for (std::size_t i = 0; i < count; ++i)
            pascals[i] = static_cast<float>(m_rms * m_white.Gaussian());
    }
}
