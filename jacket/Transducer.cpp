/*
 * Turns the model's decibel figures into linear factors once, at construction: a trim of -0.3 dB
 * gives about 349.9 counts per pascal.
 */
#include "jacket/Transducer.h"

#include "jacket/SignalSource.h"

#include <cmath>

// The noise term is computed from m_sensitivity, so that member must stay declared before
// m_noiseCounts.
Transducer::Transducer(const Model& model, std::uint64_t seed)
    : m_model(&model),
      m_sensitivity(kReferenceSensitivity * std::pow(10.0, model.trimDb / 20.0)),
      m_noiseCounts(model.selfNoiseDb < 0.0 ? 0.0 : SignalSource::PressureOf(model.selfNoiseDb) * m_sensitivity),
      m_noise(seed)
{
}
