#pragma once

#include "jacket/Biquad.h"
#include "jacket/Oscillator.h"
#include "jacket/PinkNoise.h"
#include "jacket/Random.h"
#include "jacket/SignalSource.h"

#include <vector>

// `scene:street`: a kerbside, about 70 dBA: the steady roar of traffic
// further off and vehicles passing by every few seconds, each rising to its
// maximum and falling away, its engine note dropping as it passes.
class StreetScene : public SignalSource {
public:
    explicit StreetScene(std::uint64_t seed);
    void Generate(float* pascals, std::size_t count) override;

private:
    struct Vehicle {
        double centre;  // s, time of closest approach
        double tau;     // s, closest distance over speed
        double peak;    // Pa at closest approach
        double engineHz;
        double engineShare;  // of the amplitude in the engine note
        Random noise;
        Biquad low1, low2;
        Oscillator engine, harmonic;
    };
    void Spawn(double now);
    static double Envelope(const Vehicle& v, double now);

    Random m_random;
    PinkNoise m_trafficNoise;
    Biquad m_trafficLow;
    double m_trafficRms;
    double m_modPhase;
    std::vector<Vehicle> m_vehicles;
    double m_nextSpawn = 0.0;  // s
    std::int64_t m_t = 0;
};
