/*
 * Turns a JSON plan into tasks with resolved measurement paths, and turns one such measurement
 * into a level and a duration. Read checks the whole plan and stops at the first problem, without
 * opening the measurements, so mistakes in the plan show before any long analysis. Measure is then
 * called for each measurement and chooses by the kind of file: stored intervals are averaged by
 * energy, while a recording is run through the analyzer. The helpers return a short reason, to
 * which Read adds the task and the plan's path.
 */
#include "tools/analyze/MeasurementPlan.h"

#include "formats/JsonValue.h"
#include "formats/MeasurementSidecarData.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementReader.h"
#include "storage/PersistedSettings.h"
#include "tools/analyze/AnalysisRun.h"
#include "tools/analyze/Recording.h"
#include "tools/cli/StoredFileKind.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using formats::JsonValue;

// Plans are small; a file much larger is not one.
constexpr std::uintmax_t kLargestPlan = 1 << 20;

// Returns true for an optional member that is absent and leaves out as it was, so the uncertainty
// keeps its default of 0. The error is only the end of a sentence; Read puts the task's name
// before it.
bool Number(const JsonValue& task, const char* key, bool required, double& out, std::string& error)
{
    const JsonValue* v = task.Find(key);
    if (!v) {
        if (required)
            error = std::string("has no \"") + key + "\"";
        return !required;
    }
    if (v->type() != JsonValue::Type::Number || !std::isfinite(v->AsNumber()) || v->AsNumber() < 0) {
        error = std::string("\"") + key + "\" must be a number of hours, 0 or more";
        return false;
    }
    out = v->AsNumber();
    return true;
}

// Several estimates of a task's hours a day: their mean, and the standard
// uncertainty of that mean from their spread.
bool Estimates(const JsonValue& list, MeasurementPlan::Task& task, std::string& error)
{
    const std::vector<JsonValue>& items = list.Items();
    if (list.type() != JsonValue::Type::Array || items.size() < 2) {
        error = "\"hoursEstimates\" must be an array of two estimates or more";
        return false;
    }
    double sum = 0;
    for (const JsonValue& v : items) {
        // Each estimate must be above 0, whereas a plain "hours" may be 0.
        if (v.type() != JsonValue::Type::Number || !std::isfinite(v.AsNumber()) || v.AsNumber() <= 0) {
            error = "\"hoursEstimates\" must hold numbers of hours above 0";
            return false;
        }
        sum += v.AsNumber();
    }
    const double n = static_cast<double>(items.size());
    task.hours = sum / n;
    double squares = 0;
    for (const JsonValue& v : items)
        squares += (v.AsNumber() - task.hours) * (v.AsNumber() - task.hours);
    // The sample variance divided by n, under the root. Estimates of 2, 3 and 4 h have mean 3 and
    // squares 2, which gives sqrt(2 / (3 * 2)) = 0.58 h. The check for two items or more keeps n -
    // 1 from being 0.
    task.hoursUncertainty = std::sqrt(squares / (n * (n - 1)));
    return true;
}

bool ReadMeasurement(const JsonValue& v, const std::filesystem::path& folder, MeasurementPlan::Measurement& m,
                     std::string& error)
{
    // A bare string is its own path; for an object the pointer moves to the "path" member, which
    // may be missing. The test after the block covers both forms.
    const JsonValue* path = &v;
    if (v.IsObject()) {
        if (!v.OnlyMembers({"path", "cal"}, error))
            return false;
        path = v.Find("path");
        // Without "cal" the field stays unset rather than taking a default here, because Measure
        // must tell a given constant from none.
        if (const JsonValue* cal = v.Find("cal")) {
            if (cal->type() != JsonValue::Type::Number || std::fabs(cal->AsNumber()) > 1000) {
                error = "\"cal\" must be a calibration constant in dB";
                return false;
            }
            m.cal = static_cast<float>(cal->AsNumber());
        }
    }
    if (!path || path->type() != JsonValue::Type::String || path->AsString().empty()) {
        error = "a measurement is a path, or an object with \"path\" and \"cal\"";
        return false;
    }
    std::filesystem::path p = path->AsString();
    // The path is tidied as text alone, without looking at the disk: in a plan under "plans",
    // "../rec/a.wav" becomes "rec/a.wav".
    m.path = (p.is_absolute() ? p : folder / p).lexically_normal().string();
    return true;
}

std::optional<CIso9612::Sample> MeasureFile(const std::string& path, std::string& error)
{
    CFile file;
    if (!file.OpenHost(path, CFile::modeRead)) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    CArchive ar(file, CArchive::load);
    MeasurementFile m = ReadMeasurementFile(ar);
    if (!m.error.empty()) {
        error = path + ": offset " + std::to_string(m.errorOffset) + ": " + m.error;
        return std::nullopt;
    }
    // The spans kept beside the file are no part of the sample, as tvkdump
    // leaves them out of its figures.
    std::optional<formats::MeasurementSidecarData> sidecar = formats::ReadSidecarBeside(path, error);
    if (!sidecar)
        return std::nullopt;
    double energy = 0;
    std::size_t intervals = 0;
    for (const MeasurementFile::Test& t : m.tests) {
        // Spans are looked up by the test's number, and their interval indexes start again from 0
        // in each test.
        const ExcludedSpans excluded = sidecar->SpansOf(t.number);
        for (std::size_t i = 0; i < t.intervals.size(); ++i) {
            if (excluded.Excludes(static_cast<std::int64_t>(i)))
                continue;
            // Levels are averaged as energies, not as decibels: 80 and 90 dB give (10^8 + 10^9) /
            // 2, which is 87.4 dB and not 85. Each interval has the same weight, so longer tests
            // count for more.
            energy += std::pow(10.0, static_cast<double>(t.intervals[i].levelA.eqs) / 10.0);
            ++intervals;
        }
    }
    // Stops before a division by zero, and words the error by whether excluded spans could be the
    // cause.
    if (intervals == 0) {
        error = path +
            (sidecar->excluded.empty() ? ": a measurement file without intervals"
                                       : ": a measurement file without intervals outside its excluded spans");
        return std::nullopt;
    }
    const double n = static_cast<double>(intervals);
    // The duration counts the kept intervals only, so excluded spans shorten the sample as well as
    // leaving its level.
    return CIso9612::Sample{10.0 * std::log10(energy / n), n * CDosimeter::kIntervalHours};
}

std::optional<CIso9612::Sample> MeasureRecording(const std::string& path, float cal, std::string& error)
{
    Recording recording;
    if (!recording.Open(path, 0, error))
        return std::nullopt;
    AnalysisRun run(cal, {});
    std::vector<std::int16_t> chunk(kChunkSamples);
    std::size_t filled = 0;
    for (;;) {
        // Read may give fewer samples than asked, so the chunk is filled over several calls and
        // handed on only when full. Samples left over at the end that do not fill a chunk are
        // dropped.
        std::size_t n = recording.Read(chunk.data() + filled, chunk.size() - filled);
        if (n == 0)
            break;
        filled += n;
        if (filled < chunk.size())
            continue;
        filled = 0;
        run.AddChunk(chunk.data());
    }
    // Read returns 0 for the end and for a failure alike; only the error text tells them apart, so
    // a recording that broke off is not reported as a shorter one.
    if (!recording.Error().empty()) {
        error = recording.Name() + ": " + recording.Error();
        return std::nullopt;
    }
    if (run.Intervals() == 0) {
        error = recording.Name() + ": shorter than one 100 ms interval";
        return std::nullopt;
    }
    // The last interval's running A-weighted Leq covers the run up to its end, so no averaging is
    // needed here.
    return CIso9612::Sample{run.Last().levelA.eq, run.Intervals() * CDosimeter::kIntervalHours};
}

}  // namespace

std::optional<MeasurementPlan> MeasurementPlan::Read(const std::string& path, std::string& error)
{
    std::error_code ec;
    // With an error code a missing file is reported through ec instead of an exception. The size
    // is checked before any of the text is loaded.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    if (size > kLargestPlan) {
        error = path + ": larger than a measurement plan";
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    std::optional<JsonValue> doc = JsonValue::ParseObject(text, why);
    // Gives each later error the plan's path and returns the empty result, so a failing check
    // needs one statement.
    auto fail = [&](const std::string& what) {
        error = path + ": " + what;
        return std::nullopt;
    };
    // Members with other names are refused, so a misspelt key stops the plan instead of being
    // silently ignored.
    if (!doc || !doc->OnlyMembers({"strategy", "tasks"}, why))
        return fail(why);
    MeasurementPlan plan;
    static const char* const kStrategies[] = {"task", "job", "day"};
    std::optional<std::size_t> strategy = doc->Choice("strategy", kStrategies, why);
    if (!strategy)
        return fail(why);
    // The position in kStrategies is cast straight to the enumeration, so both must keep the same
    // order.
    plan.strategy = static_cast<CIso9612::Strategy>(*strategy);
    const JsonValue* tasks = doc->Find("tasks");
    if (!tasks || tasks->type() != JsonValue::Type::Array || tasks->Items().empty())
        return fail("\"tasks\" must be an array of one task or more");
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (const JsonValue& t : tasks->Items()) {
        // Tasks are counted from 1 in messages until the name is known; after that the name is
        // used.
        const std::string which = "task " + std::to_string(plan.tasks.size() + 1);
        if (!t.IsObject() ||
            !t.OnlyMembers({"name", "hours", "hoursUncertainty", "hoursEstimates", "measurements"}, why))
            return fail(which + ": " + (t.IsObject() ? why : std::string("must be an object")));
        Task task;
        const JsonValue* name = t.Find("name");
        if (!name || name->type() != JsonValue::Type::String)
            return fail(which + ": has no \"name\"");
        task.name = name->AsString();
        const std::string named = "task \"" + task.name + "\": ";
        // The estimates set both the hours and their uncertainty, so either of the plain members
        // beside them would contradict them and is refused.
        if (const JsonValue* estimates = t.Find("hoursEstimates")) {
            if (t.Find("hours") || t.Find("hoursUncertainty"))
                return fail(named + "\"hoursEstimates\" or \"hours\" and \"hoursUncertainty\", not both");
            if (!Estimates(*estimates, task, why))
                return fail(named + why);
        } else if (!Number(t, "hours", true, task.hours, why) ||
                   !Number(t, "hoursUncertainty", false, task.hoursUncertainty, why)) {
            return fail(named + why);
        }
        const JsonValue* list = t.Find("measurements");
        if (!list || list->type() != JsonValue::Type::Array || list->Items().empty())
            return fail(named + "has no measurement");
        for (const JsonValue& m : list->Items()) {
            Measurement measurement;
            if (!ReadMeasurement(m, folder, measurement, why))
                return fail(named + why);
            task.measurements.push_back(measurement);
        }
        plan.tasks.push_back(task);
    }
    return plan;
}

std::optional<CIso9612::Sample> MeasurementPlan::Measure(const Measurement& m, std::string& error)
{
    if (cli::KindOfStoredFile(m.path) == cli::StoredFileKind::measurement) {
        if (m.cal) {
            error = m.path + ": a measurement file holds calibrated levels; \"cal\" is for recordings";
            return std::nullopt;
        }
        return MeasureFile(m.path, error);
    }
    // Recording::Open takes "-" as standard input, and a plan in the current folder can yield that
    // very path; unless a file has that name, it is refused here like any other missing file.
    if (!std::filesystem::exists(m.path)) {
        error = m.path + ": no such file";
        return std::nullopt;
    }
    return MeasureRecording(m.path, m.cal.value_or(static_cast<float>(PersistedSettings::kDefaultCalibration)), error);
}

// The inverse of kStrategies in Read: a strategy's name given here is the word that a plan uses
// for it.
const char* MeasurementPlan::StrategyName(CIso9612::Strategy s)
{
    switch (s) {
    case CIso9612::Strategy::job:
        return "job";
    case CIso9612::Strategy::day:
        return "day";
    case CIso9612::Strategy::task:
        break;
    }
    return "task";
}
