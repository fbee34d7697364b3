/*
 * Runs a plan from file to printed result. The plan is read and the HTML target compared with the
 * inputs before anything is measured; then the samples are gathered task by task, worked into a
 * result, and rendered. The first failure ends the run with its exit code, and shortfalls only
 * warn. The HTML goes out before standard output, so a fiche that cannot be written leaves no
 * printed result.
 */
#include "tools/analyze/PlanRun.h"

#include "tools/analyze/Iso9612Report.h"
#include "tools/cli/Diagnostics.h"
#include "tools/cli/ExitCodes.h"
#include "tools/cli/FileIdentity.h"
#include "tools/cli/OutputFile.h"

#include <cstdio>

namespace {

bool WriteHtml(const std::string& target, const std::string& html, std::string& error)
{
    cli::OutputFile out;
    if (!out.Open(target, error))
        return false;
    // Writes to the path that OutputFile provides; Commit is reached only after a complete write
    // and a successful close.
    std::FILE* f = std::fopen(out.WritePath().c_str(), "w");
    if (!f) {
        error = out.Name() + ": cannot be created";
        return false;
    }
    bool ok = std::fwrite(html.data(), 1, html.size(), f) == html.size();
    // The call stands left of && so that it runs even after a failed write; otherwise the file
    // would stay open. Buffered data can fail to reach the disk as late as the flush or the close.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        error = out.Name() + ": write failed";
        return false;
    }
    return out.Commit(error);
}

// The plan or one of its measurements that the fiche would replace.
std::optional<std::string> ReplacedInput(const std::string& html, const MeasurementPlan& plan, const std::string& path)
{
    using cli::FileIdentity;
    // Compares file identities instead of path texts, since two spellings can name one file.
    const FileIdentity out = FileIdentity::Of(html, FileIdentity::Role::output);
    if (out.SameAs(FileIdentity::Of(path, FileIdentity::Role::input)))
        return "the plan";
    for (const MeasurementPlan::Task& t : plan.tasks)
        for (const MeasurementPlan::Measurement& m : t.measurements)
            if (out.SameAs(FileIdentity::Of(m.path, FileIdentity::Role::input)))
                return "a measurement of task \"" + t.name + "\"";
    return std::nullopt;
}

}  // namespace

int RunIso9612(const AnalyzeOptions& o, const cli::Diagnostics& say)
{
    std::string error;
    std::optional<MeasurementPlan> plan = MeasurementPlan::Read(o.planPath, error);
    if (!plan)
        return say.Fail(error);
    if (!o.htmlPath.empty())
        if (std::optional<std::string> input = ReplacedInput(o.htmlPath, *plan, o.planPath))
            return say.Usage("--html " + o.htmlPath + " is " + *input + "; an output never replaces an input");
    Iso9612Report report;
    report.planPath = o.planPath;
    report.plan = *plan;
    std::vector<CIso9612::Task> tasks;
    for (const MeasurementPlan::Task& t : plan->tasks) {
        CIso9612::Task task{t.name, t.hours, t.hoursUncertainty, {}};
        for (const MeasurementPlan::Measurement& m : t.measurements) {
            std::optional<CIso9612::Sample> sample = MeasurementPlan::Measure(m, error);
            if (!sample)
                return say.Fail("task \"" + t.name + "\": " + error);
            task.samples.push_back(*sample);
        }
        // Kept in the plan's order, one list per task, as the report indexes both by the same
        // number.
        report.samples.push_back(task.samples);
        tasks.push_back(task);
    }
    if (!CIso9612::Work(plan->strategy, tasks, report.result, error))
        return say.Fail(o.planPath + ": " + error);
    for (const std::string& s : report.result.shortfalls)
        say.Warn(s);
    if (!o.htmlPath.empty() && !WriteHtml(o.htmlPath, report.ToHtml(), error))
        return say.Fail(error);
    const std::string text = o.json ? report.ToJson() : report.ToText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Output to stdout is buffered, so a full disk or a closed pipe may show only at this flush.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return say.Fail("standard output: write failed");
    return cli::kSuccess;
}
