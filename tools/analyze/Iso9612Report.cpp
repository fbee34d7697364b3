/*
 * Renders one worked plan as aligned text, JSON or a self-contained HTML page, each built up as a
 * string from the same four fields. The renderers walk the plan's tasks by index and use that
 * index for the samples as well, so there must be one sample list per task, in plan order and no
 * longer than the task's list of measurements. For a task-based plan the result must also hold one
 * entry per task; for the other strategies just its first entry is read, as the figures of the
 * whole plan. Nothing is computed here beyond unit changes and adding U to the level.
 */
#include "tools/analyze/Iso9612Report.h"

#include "formats/JsonWriter.h"

#include <cstdio>

namespace {

// Rounds to a fixed number of decimals, so 0.5 with 2 decimals gives "0.50". snprintf bounds the
// write by the buffer, so a text over 47 characters is cut rather than overrunning it.
std::string Fixed(double v, int decimals)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Works character by character in one pass, so an ampersand that it writes itself is not escaped
// again: "a<b" becomes "a&lt;b". Single quotes pass unchanged, so the result suits element text
// and attributes in double quotes.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The task case leaves the switch for the final return, which also serves a value outside the
// enumeration. With no default label, a compiler can warn when a new strategy is not handled.
const char* StrategyText(CIso9612::Strategy s)
{
    switch (s) {
    case CIso9612::Strategy::job:
        return "job-based";
    case CIso9612::Strategy::day:
        return "full-day";
    case CIso9612::Strategy::task:
        break;
    }
    return "task-based";
}

// Guards the reads of result.tasks[m]: the renderers index the result by task only when this is
// true.
bool TaskBased(const MeasurementPlan& plan) { return plan.strategy == CIso9612::Strategy::task; }

}  // namespace

std::string Iso9612Report::ToText() const
{
    const CIso9612::Result& r = result;
    std::string t = "  Plan           " + planPath + " (" + StrategyText(plan.strategy) + ")\n";
    for (std::size_t m = 0; m < plan.tasks.size(); ++m) {
        const MeasurementPlan::Task& task = plan.tasks[m];
        t += "  Task           " + task.name + ": " + Fixed(task.hours, 2) + " h (u " +
            Fixed(task.hoursUncertainty, 2) + " h), " + std::to_string(samples[m].size()) + " measurements\n";
        // Sample i belongs to measurement i of the same task. Its duration is held in hours and
        // shown in minutes, so 0.25 h prints as 15.00 min.
        for (std::size_t i = 0; i < samples[m].size(); ++i)
            t += "                   " + task.measurements[i].path + ": LAeq " + Fixed(samples[m][i].LAeq, 2) +
                " dB over " + Fixed(samples[m][i].hours * 60.0, 2) + " min\n";
        if (TaskBased(plan)) {
            const CIso9612::TaskResult& tr = r.tasks[m];
            t += "                 LAeq " + Fixed(tr.LAeq, 2) + " dB, LEX,8h share " + Fixed(tr.LEX8h, 2) +
                " dB; c1a " + Fixed(tr.c1a, 3) + ", c1b " + Fixed(tr.c1b, 3) + " dB/h, u1a " + Fixed(tr.u1a, 2) +
                " dB, u1b " + Fixed(tr.u1b, 2) + " h; contribution " + Fixed(tr.variance, 3) + " dB²\n";
        }
    }
    // For job and full-day plans the first result entry stands for all the measurements together,
    // and its u1a is shown as their standard deviation.
    if (!TaskBased(plan))
        t += "  Measurements   LAeq " + Fixed(r.tasks[0].LAeq, 2) + " dB, standard deviation " +
            Fixed(r.tasks[0].u1a, 2) + " dB, c1u1 " + Fixed(r.c1u1, 2) + " dB\n";
    t += "  LEX,8h         " + Fixed(r.LEX8h, 1) + " dB(A)\n";
    t += "  u              " + Fixed(r.u, 1) + " dB (instrument 0.7 dB, microphone position 1.0 dB)\n";
    // The sum is taken before rounding, so its last digit can differ from the sum of the two
    // printed terms: 84.94 and 2.34 print as 84.9 + 2.3 = 87.3.
    t += "  U              " + Fixed(r.U, 1) + " dB (1.65 u): LEX,8h " + Fixed(r.LEX8h, 1) + " + " + Fixed(r.U, 1) +
        " = " + Fixed(r.LEX8h + r.U, 1) + " dB(A)\n";
    // The verdicts are judged on the unrounded levels, first without and then with U, so a level
    // just below a limit can print as the limit itself.
    t += "  EU values      " + CIso9612::Verdict(r.LEX8h) + "; with U, " + CIso9612::Verdict(r.LEX8h + r.U) + "\n";
    for (const std::string& s : r.shortfalls)
        t += "  More needed    " + s + "\n";
    return t;
}

std::string Iso9612Report::ToJson() const
{
    const CIso9612::Result& r = result;
    formats::JsonWriter j;
    // Writes the plan file's own word for the strategy, such as "task", not the "task-based" of
    // the text and HTML.
    j.BeginObject().Member("plan", planPath).Member("strategy", MeasurementPlan::StrategyName(plan.strategy));
    // Numbers go to the writer unrounded, unlike in the text and the HTML, so a reader of the JSON
    // can do its own rounding.
    j.Member("LEX8h", r.LEX8h).Member("u", r.u).Member("U", r.U);
    j.Member("verdict", CIso9612::Verdict(r.LEX8h)).Member("verdictWithU", CIso9612::Verdict(r.LEX8h + r.U));
    if (!TaskBased(plan))
        j.Member("LAeq", r.tasks[0].LAeq).Member("standardDeviation", r.tasks[0].u1a).Member("c1u1", r.c1u1);
    j.Key("tasks").BeginArray();
    for (std::size_t m = 0; m < plan.tasks.size(); ++m) {
        const MeasurementPlan::Task& task = plan.tasks[m];
        j.BeginObject().Member("name", task.name).Member("hours", task.hours);
        j.Member("hoursUncertainty", task.hoursUncertainty);
        // "hours" here is the length of the measured sample, while the "hours" of the enclosing
        // task is the time a day given by the plan.
        j.Key("measurements").BeginArray();
        for (std::size_t i = 0; i < samples[m].size(); ++i)
            j.BeginObject()
                .Member("path", task.measurements[i].path)
                .Member("LAeq", samples[m][i].LAeq)
                .Member("hours", samples[m][i].hours)
                .EndObject();
        j.EndArray();
        if (TaskBased(plan)) {
            const CIso9612::TaskResult& tr = r.tasks[m];
            j.Member("LAeq", tr.LAeq).Member("LEX8h", tr.LEX8h).Member("c1a", tr.c1a).Member("c1b", tr.c1b);
            j.Member("u1a", tr.u1a).Member("u1b", tr.u1b).Member("contribution", tr.variance);
        }
        j.EndObject();
    }
    j.EndArray().Key("shortfalls").BeginArray();
    for (const std::string& s : r.shortfalls)
        j.String(s);
    return j.EndArray().EndObject().Take() + "\n";
}

std::string Iso9612Report::ToHtml() const
{
    const CIso9612::Result& r = result;
    std::string h = "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                    "<title>Daily noise exposure</title>\n"
                    "<style>body{font:14px sans-serif;margin:2em}table{border-collapse:collapse}"
                    "td,th{border:1px solid #999;padding:2px 6px;text-align:right}"
                    "td:first-child,th:first-child{text-align:left}.result{font-size:18px}</style>\n"
                    "</head>\n<body>\n<h1>Daily noise exposure (ISO 9612)</h1>\n";
    h += "<p>Plan " + Escaped(planPath) + ", " + StrategyText(plan.strategy) + " strategy.</p>\n";
    h += "<table>\n<tr><th>Task</th><th>Hours</th><th>u1b (h)</th><th>Measurements</th><th>LAeq (dB)</th>";
    // These five headings must stay in step with the cells that the task-based branch adds to each
    // row below. A task-based row has ten cells, the others five.
    if (TaskBased(plan))
        h += "<th>LEX,8h share (dB)</th><th>c1a</th><th>c1b (dB/h)</th><th>u1a (dB)</th><th>Contribution (dB²)</th>";
    h += "</tr>\n";
    for (std::size_t m = 0; m < plan.tasks.size(); ++m) {
        const MeasurementPlan::Task& task = plan.tasks[m];
        // Joins the task's sample levels in one cell, as in "84.2, 85.1"; the separator is left
        // out while the text is still empty.
        std::string levels;
        for (const CIso9612::Sample& s : samples[m])
            levels += (levels.empty() ? "" : ", ") + Fixed(s.LAeq, 1);
        h += "<tr><td>" + Escaped(task.name) + "</td><td>" + Fixed(task.hours, 2) + "</td><td>" +
            Fixed(task.hoursUncertainty, 2) + "</td><td>" + levels + "</td>";
        if (TaskBased(plan)) {
            const CIso9612::TaskResult& tr = r.tasks[m];
            h += "<td>" + Fixed(tr.LAeq, 1) + "</td><td>" + Fixed(tr.LEX8h, 1) + "</td><td>" + Fixed(tr.c1a, 3) +
                "</td><td>" + Fixed(tr.c1b, 3) + "</td><td>" + Fixed(tr.u1a, 2) + "</td><td>" + Fixed(tr.variance, 3) +
                "</td>";
        } else {
            // Without a result per task the LAeq cell stays empty, but it is still written so that
            // the row has as many cells as the header.
            h += "<td></td>";
        }
        h += "</tr>\n";
    }
    h += "</table>\n<p class=\"result\">L<sub>EX,8h</sub> = " + Fixed(r.LEX8h, 1) + " dB(A), u = " + Fixed(r.u, 1) +
        " dB, U = " + Fixed(r.U, 1) + " dB (1.65 u)</p>\n";
    // Texts that come from the plan or from CIso9612 pass through Escaped; formatted numbers and
    // the strategy text hold no markup characters and go in directly.
    h += "<p>" + Escaped(CIso9612::Verdict(r.LEX8h)) + "; with U added, " + Escaped(CIso9612::Verdict(r.LEX8h + r.U)) +
        ".</p>\n";
    if (!r.shortfalls.empty()) {
        h += "<h2>More measurements needed</h2>\n<ul>\n";
        for (const std::string& s : r.shortfalls)
            h += "<li>" + Escaped(s) + "</li>\n";
        h += "</ul>\n";
    }
    return h + "</body>\n</html>\n";
}
