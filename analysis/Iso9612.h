#pragma once

#include <string>
#include <vector>

// The daily noise exposure level LEX,8h of a measurement plan with its
// uncertainty, the way ISO 9612 works it: the energy of each task's (or
// the job's, or the day's) samples spread over 8 hours, the combined
// standard uncertainty u from the sampling, the durations, the instrument
// (0.7 dB, class 1) and the microphone position (1.0 dB), and the expanded
// uncertainty U = 1.65 u.
class CIso9612 {
public:
    enum class Strategy { task, job, day };
    static constexpr double kInstrument = 0.7;  // u2, dB
    static constexpr double kPosition = 1.0;    // u3, dB
    static constexpr double kCoverage = 1.65;   // U = 1.65 u: one-sided 95 %

    struct Sample {
        double LAeq = 0;   // dB
        double hours = 0;  // its duration
    };
    struct Task {
        std::string name;
        double hours = 0;             // per day
        double hoursUncertainty = 0;  // u1b, the standard uncertainty of `hours`
        std::vector<Sample> samples;
    };
    struct TaskResult {
        double LAeq = 0;   // energy mean of its samples
        double LEX8h = 0;  // its share of the day: LAeq + 10 lg(T / 8 h)
        double c1a = 0, c1b = 0, u1a = 0, u1b = 0;
        double variance = 0;  // its term of u², dB²
        double spread = 0;    // highest less lowest sample, dB
    };
    struct Result {
        double LEX8h = 0;
        double u = 0;
        double U = 0;
        double c1u1 = 0;  // job-based and full-day: the sampling's share of u
        std::vector<TaskResult> tasks;
        // Where the plan falls short of what the standard asks.
        std::vector<std::string> shortfalls;
    };

    // Nothing, with the reason, for a plan that cannot be worked: no task,
    // a task without samples or hours, durations past 24 h.
    static bool Work(Strategy strategy, const std::vector<Task>& tasks, Result& out, std::string& error);
    // The EU action and limit values the result reaches (80, 85, 87 dB(A)).
    static std::string Verdict(double LEX8h);
};
