/*
 * Each block is pulled from the wrapped source, scaled in place by the gain, then run through the
 * correction filter over the same buffer if there is one.
 */
#include "jacket/MicSource.h"

MicSource::MicSource(std::string name, std::unique_ptr<SignalSource> inner, double gain,
                     std::unique_ptr<PressureFilter> filter)
    : m_inner(std::move(inner)), m_gain(gain), m_filter(std::move(filter))
{
    SetName(std::move(name));
}

void MicSource::Generate(float* pascals, std::size_t count)
{
    m_inner->Generate(pascals, count);
    const auto gain = static_cast<float>(m_gain);
    for (std::size_t i = 0; i < count; ++i)
        pascals[i] *= gain;
    if (m_filter)
        m_filter->Apply(pascals, count);
}
