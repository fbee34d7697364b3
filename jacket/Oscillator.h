#pragma once

// A sine of unit amplitude by rotation of a phasor, renormalised now and
// then so that its amplitude does not wander over hours.
class Oscillator {
public:
    Oscillator() = default;
    Oscillator(double hz, double rate = 44100.0, double phase = 0.0);

    double Next()
    {
        double s = m_sin;
        double c = m_cos;
        m_sin = s * m_stepCos + c * m_stepSin;
        m_cos = c * m_stepCos - s * m_stepSin;
        if (++m_count == 4096)
            Renormalise();
        return s;
    }
    // A new frequency from the present phase on.
    void SetFrequency(double hz, double rate = 44100.0);

private:
    void Renormalise();

    double m_sin = 0.0, m_cos = 1.0;
    double m_stepSin = 0.0, m_stepCos = 1.0;
    int m_count = 0;
};
