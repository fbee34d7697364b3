/*
 * Works out a day's noise exposure and its uncertainty from measured levels. Work checks the whole
 * plan first, then takes one of two routes: task by task, where each task's energy is weighted by
 * its hours, or all samples pooled into one group for the job and day strategies. The helpers
 * above it assume at least one sample, which those checks guarantee. Departures from the measuring
 * rules don't stop the calculation; they are collected as text in shortfalls beside the figures.
 * Verdict is separate and only classifies a level handed to it.
 */
#include "analysis/Iso9612.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kDayHours = 8.0;             // T0
constexpr double kShortestSample = 5.0 / 60;  // a task's measurement lasts 5 min at least

// Averages energies, not decibels, so loud samples dominate: 80 and 90 dB give 10 lg((1e8 + 1e9) /
// 2) = 87.4 dB, not 85. An empty vector would divide 0 by 0.
double EnergyMean(const std::vector<CIso9612::Sample>& samples)
{
    double sum = 0;
    for (const CIso9612::Sample& s : samples)
        sum += std::pow(10.0, s.LAeq / 10.0);
    return 10.0 * std::log10(sum / static_cast<double>(samples.size()));
}

// The sample standard deviation of the levels (arithmetic, N - 1).
double Deviation(const std::vector<CIso9612::Sample>& samples)
{
    const double n = static_cast<double>(samples.size());
    // One sample has no deviation, and N - 1 would be a division by zero.
    if (samples.size() < 2)
        return 0;
    double mean = 0;
    for (const CIso9612::Sample& s : samples)
        mean += s.LAeq / n;
    double squares = 0;
    for (const CIso9612::Sample& s : samples)
        squares += (s.LAeq - mean) * (s.LAeq - mean);
    return std::sqrt(squares / (n - 1));
}

// Dereferences both iterators, so samples must not be empty.
double Spread(const std::vector<CIso9612::Sample>& samples)
{
    auto [low, high] = std::minmax_element(samples.begin(), samples.end(),
                                           [](const auto& a, const auto& b) { return a.LAeq < b.LAeq; });
    return high->LAeq - low->LAeq;
}

// snprintf cuts text that is too long for the buffer and still terminates it.
std::string Decimal(double v, int decimals)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// The sampling's uncertainty of an energy mean, carried through first
// order: each level's share of the energy times their spread s.
double EnergyMeanUncertainty(const std::vector<CIso9612::Sample>& samples, double s)
{
    double sum = 0;
    for (const CIso9612::Sample& x : samples)
        sum += std::pow(10.0, x.LAeq / 10.0);
    double weights = 0;
    for (const CIso9612::Sample& x : samples) {
        // The shares w add up to 1. With n equal levels each is 1/n and the result is s / sqrt(n);
        // when one level carries nearly all the energy, the result approaches s itself.
        const double w = std::pow(10.0, x.LAeq / 10.0) / sum;
        weights += w * w;
    }
    return s * std::sqrt(weights);
}

}  // namespace

bool CIso9612::Work(Strategy strategy, const std::vector<Task>& tasks, Result& out, std::string& error)
{
    if (tasks.empty()) {
        error = "the plan has no task";
        return false;
    }
    // Validation runs over every task before anything is calculated, and a failure returns with
    // out untouched.
    double dayHours = 0;
    for (const Task& t : tasks) {
        if (t.samples.empty()) {
            error = "task \"" + t.name + "\" has no measurement";
            return false;
        }
        // Written as negated comparisons so that NaN, for which every comparison is false, is
        // rejected too.
        if (!(t.hours > 0) || !(t.hoursUncertainty >= 0)) {
            error = "task \"" + t.name + "\": its hours must be above 0 and their uncertainty 0 or more";
            return false;
        }
        for (const Sample& s : t.samples)
            if (!std::isfinite(s.LAeq) || !(s.hours > 0)) {
                error = "task \"" + t.name + "\": a measurement without a level or a duration";
                return false;
            }
        dayHours += t.hours;
    }
    if (dayHours > 24.0) {
        error = "the tasks' durations add up to " + Decimal(dayHours, 2) + " h, past the 24 h of a day";
        return false;
    }
    // Built locally and copied to out at the end.
    Result r;
    if (strategy == Strategy::task) {
        double energy = 0;
        for (const Task& t : tasks) {
            TaskResult tr;
            tr.LAeq = EnergyMean(t.samples);
            // Spreads the task's energy over 8 hours: 85 dB for 4 h counts as 85 + 10 lg(0.5) =
            // 82.0 dB. These parts add up as energies, not as decibels.
            tr.LEX8h = tr.LAeq + 10.0 * std::log10(t.hours / kDayHours);
            tr.u1a = Deviation(t.samples) / std::sqrt(static_cast<double>(t.samples.size()));
            tr.u1b = t.hoursUncertainty;
            tr.spread = Spread(t.samples);
            energy += std::pow(10.0, tr.LEX8h / 10.0);
            r.tasks.push_back(tr);
        }
        r.LEX8h = 10.0 * std::log10(energy);
        // Needs a second pass, because each sensitivity below refers to the total level, known
        // only once every task has been added.
        double variance = 0;
        for (std::size_t m = 0; m < tasks.size(); ++m) {
            TaskResult& tr = r.tasks[m];
            // The task's share of the day's energy; over all tasks the c1a add up to 1. Two tasks
            // of equal energy get 0.5 each.
            tr.c1a = tasks[m].hours / kDayHours * std::pow(10.0, (tr.LAeq - r.LEX8h) / 10.0);
            // The change of the total level per hour of the task's duration; 4.34 is 10 / ln 10,
            // from differentiating 10 lg.
            tr.c1b = 4.34 * tr.c1a / tasks[m].hours;
            // Instrument and position enter each task's term, scaled by its share. A single task
            // with identical samples and exact hours gives 0.49 + 1.0 = 1.49 dB², so u is 1.22 dB
            // and U about 2.0 dB.
            tr.variance = tr.c1a * tr.c1a * (tr.u1a * tr.u1a + kInstrument * kInstrument + kPosition * kPosition) +
                tr.c1b * tr.c1b * tr.u1b * tr.u1b;
            variance += tr.variance;
            const std::string name = "task \"" + tasks[m].name + "\": ";
            if (tasks[m].samples.size() < 3)
                r.shortfalls.push_back(name + std::to_string(tasks[m].samples.size()) +
                                       " measurements; the standard asks for three or more per task");
            if (tr.spread >= 3.0)
                r.shortfalls.push_back(name + "its measurements spread " + Decimal(tr.spread, 1) +
                                       " dB; at 3 dB or more the standard asks for three more, or a task split");
            for (std::size_t i = 0; i < tasks[m].samples.size(); ++i) {
                const double hours = tasks[m].samples[i].hours;
                // A sample as long as the task passes however short it is: 3 min of a 3 min task
                // is accepted, 3 min of a 1 h task is reported.
                if (hours < kShortestSample && hours < tasks[m].hours)
                    r.shortfalls.push_back(name + "measurement " + std::to_string(i + 1) + " lasts " +
                                           Decimal(hours * 60.0, 1) +
                                           " min; the standard asks for 5 min or more, or the whole task");
            }
        }
        r.u = std::sqrt(variance);
    } else {
        // One group of samples over the effective day: the tasks' hours.
        std::vector<Sample> all;
        // Pooling drops the link between samples and tasks: a task's hours count only through
        // dayHours, and each sample weighs the same whatever its duration.
        for (const Task& t : tasks)
            all.insert(all.end(), t.samples.begin(), t.samples.end());
        const double level = EnergyMean(all);
        r.LEX8h = level + 10.0 * std::log10(dayHours / kDayHours);
        const double s = Deviation(all);
        r.c1u1 = EnergyMeanUncertainty(all, s);
        r.u = std::sqrt(r.c1u1 * r.c1u1 + kInstrument * kInstrument + kPosition * kPosition);
        // The pooled group is reported as a single entry in tasks. Its u1a holds the plain
        // deviation s, not s / sqrt(n) as in the task route, and its sensitivities stay 0; the
        // sampling's part of u is in c1u1.
        TaskResult whole;
        whole.LAeq = level;
        whole.LEX8h = r.LEX8h;
        whole.u1a = s;
        whole.spread = Spread(all);
        whole.variance = r.u * r.u;
        r.tasks.push_back(whole);
        double measured = 0;
        for (const Sample& x : all)
            measured += x.hours;
        if (strategy == Strategy::job) {
            if (all.size() < 5)
                r.shortfalls.push_back(std::to_string(all.size()) +
                                       " measurements; the job-based strategy asks for five or more");
            if (measured < 5.0)
                r.shortfalls.push_back("the measurements last " + Decimal(measured, 2) +
                                       " h together; the job-based strategy asks for 5 h or more");
        } else if (all.size() < 3) {
            r.shortfalls.push_back(std::to_string(all.size()) +
                                   " measurements; the full-day strategy asks for three whole days or more");
        }
        // Applies to both pooled strategies, job and day.
        if (s >= 3.0)
            r.shortfalls.push_back("the measurements spread with a standard deviation of " + Decimal(s, 1) +
                                   " dB; at 3 dB or more the standard asks for more of them");
    }
    // Shared by all strategies, so each branch must have set r.u by here.
    r.U = kCoverage * r.u;
    out = r;
    return true;
}

std::string CIso9612::Verdict(double LEX8h)
{
    // Tested from the highest value down, so the first match is the strictest one reached; a level
    // exactly on a value counts as reaching it. Only the level passed in is compared, with no
    // uncertainty added.
    if (LEX8h >= 87.0)
        return "at or above the exposure limit value of 87 dB(A) (which counts with hearing protection worn)";
    if (LEX8h >= 85.0)
        return "at or above the upper exposure action value of 85 dB(A)";
    if (LEX8h >= 80.0)
        return "at or above the lower exposure action value of 80 dB(A)";
    return "below the lower exposure action value of 80 dB(A)";
}
