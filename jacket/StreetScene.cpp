/*
 * Lays down a bed of low-passed pink noise and adds vehicles that approach, pass and leave. Work
 * goes in short blocks: due vehicles are spawned, the bed is written, each vehicle is added on
 * top, and those out of reach are dropped. The bed assigns to the buffer and the vehicles add to
 * it, so the bed must come first. m_t is the clock for spawning, envelopes and the slow swell of
 * the traffic.
 */
#include "jacket/StreetScene.h"

#include "jacket/SceneTuning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kReach = 6.0;  // s each side of the closest approach
constexpr std::size_t kBlock = 32;

}  // namespace

StreetScene::StreetScene(std::uint64_t seed)
    : m_random(seed ^ 0x31),
      m_trafficNoise(seed ^ 0x32),
      m_trafficLow(Biquad::LowPass(1200.0, 0.707)),
      m_trafficRms(PressureOf(SceneTuning::kStreetTrafficDb))
{
    SetName("scene:street");
    m_modPhase = m_random.Uniform(0.0, 2.0 * std::numbers::pi);
    // Starting at -5 to -2 s puts the first closest approach 1 to 4 s into the scene.
    m_nextSpawn = -kReach + m_random.Uniform(1.0, 4.0);
}

void StreetScene::Spawn(double now)
{
    bool truck = m_random.Uniform() < 0.2;
    // A vehicle is made a full kReach before its closest approach, where its envelope is still
    // zero, so it enters without a step.
    double centre = now + kReach;
    double peak = PressureOf(SceneTuning::kStreetPassByDb + m_random.Uniform(-4.0, 4.0) + (truck ? 4.0 : 0.0));
    double cutoff = truck ? m_random.Uniform(600.0, 1000.0) : m_random.Uniform(1000.0, 2200.0);
    double engineHz = truck ? m_random.Uniform(35.0, 55.0) : m_random.Uniform(60.0, 110.0);
    // Braces evaluate their items from left to right, so tau is drawn before the noise seed and a
    // seed gives the same vehicles.
    m_vehicles.push_back(Vehicle{centre, m_random.Uniform(0.8, 2.0), peak, engineHz, truck ? 0.5 : 0.25,
                                 Random(m_random.Next()), Biquad::LowPass(cutoff, 0.707),
                                 Biquad::LowPass(cutoff * 1.5, 0.707), Oscillator(engineHz),
                                 Oscillator(engineHz * 2.0)});
    m_nextSpawn = now + m_random.Uniform(3.0, 9.0);
}

double StreetScene::Envelope(const Vehicle& v, double now)
{
    double x = (now - v.centre) / v.tau;
    // Intensity of a source passing at constant speed: 1 / (1 + x²); the
    // ends fade over a second so that it leaves without a step.
    double e = 1.0 / std::sqrt(1.0 + x * x);
    double fromEdge = kReach - std::fabs(now - v.centre);
    if (fromEdge < 1.0) {
        // The end of a block can lie past the reach; without the clamp, sin² would rise again
        // there.
        double w = std::max(0.0, fromEdge);
        e *= std::sin(0.5 * std::numbers::pi * w) * std::sin(0.5 * std::numbers::pi * w);
    }
    return e * v.peak;
}

void StreetScene::Generate(float* pascals, std::size_t count)
{
    for (std::size_t start = 0; start < count; start += kBlock) {
        std::size_t n = std::min(kBlock, count - start);
        double now = static_cast<double>(m_t) / kSampleRate;
        // Spawning at the due time rather than at `now` keeps the schedule off the block grid, and
        // the loop catches several due at once, as can happen at the start.
        while (now >= m_nextSpawn)
            Spawn(m_nextSpawn);
        double mod = std::pow(10.0, 1.5 * std::sin(2.0 * std::numbers::pi * now / 41.0 + m_modPhase) / 20.0);
        double traffic = m_trafficRms * mod;
        for (std::size_t i = 0; i < n; ++i)
            pascals[start + i] = static_cast<float>(traffic * m_trafficLow.Process(m_trafficNoise.Next()));

        // The envelope at the end of this block is the one the next block starts from, so the
        // straight line between them joins up.
        double later = static_cast<double>(m_t + static_cast<std::int64_t>(n)) / kSampleRate;
        for (Vehicle& v : m_vehicles) {
            double e0 = Envelope(v, now);
            double e1 = Envelope(v, later);
            // The engine note drops as the vehicle passes.
            double shift = 1.0 - 0.06 * std::tanh((now - v.centre) / v.tau);
            v.engine.SetFrequency(v.engineHz * shift);
            v.harmonic.SetFrequency(2.0 * v.engineHz * shift);
            // The squares of the two shares add up to 1, so a larger engine share takes its power
            // from the noise: 0.5 leaves about 0.87.
            double noiseShare = std::sqrt(1.0 - v.engineShare * v.engineShare);
            for (std::size_t i = 0; i < n; ++i) {
                double e = e0 + (e1 - e0) * static_cast<double>(i) / static_cast<double>(n);
                double rumble = v.low2.Process(v.low1.Process(v.noise.Gaussian()));
                double note = 0.8 * v.engine.Next() + 0.6 * v.harmonic.Next();
                pascals[start + i] += static_cast<float>(e * (noiseShare * rumble + v.engineShare * note));
            }
        }
        // Removed after mixing, once the envelope has reached zero, so nothing audible is cut off.
        std::erase_if(m_vehicles, [later](const Vehicle& v) { return later > v.centre + kReach; });
        m_t += static_cast<std::int64_t>(n);
    }
}
