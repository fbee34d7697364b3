// tvk7-analyze: the meter's analyzer over a recording.
#include "analysis/MicCorrection.h"
#include "formats/IntervalCsv.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementItems.h"
#include "tools/analyze/AnalysisRun.h"
#include "tools/analyze/AnalyzeOptions.h"
#include "tools/analyze/Batch.h"
#include "tools/analyze/CalibratorCheckReport.h"
#include "tools/analyze/CalibratorReading.h"
#include "tools/analyze/DosimeterChoice.h"
#include "tools/analyze/PlanRun.h"
#include "tools/analyze/Recording.h"
#include "tools/analyze/RunSettings.h"
#include "tools/analyze/SettingsCalibration.h"
#include "tools/analyze/Summary.h"
#include "tools/cli/Diagnostics.h"
#include "tools/cli/ExitCodes.h"
#include "tools/cli/FileIdentity.h"
#include "tools/cli/OutputFile.h"
#include "tools/cli/TemporaryFiles.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

const cli::Diagnostics g_say("tvk7-analyze");

// A bar on stderr, redrawn when its percentage changes.
class Progress {
public:
    // The bar is drawn only when stderr is a terminal, so redirected messages hold no carriage
    // returns. The test for a positive total also keeps Update from dividing by zero.
    explicit Progress(std::int64_t total) : m_total(total), m_shown(::isatty(STDERR_FILENO) && total > 0) {}
    void Update(std::int64_t done)
    {
        if (!m_shown)
            return;
        // done is capped at the total, so a count that runs past it still shows 100% and the bar
        // never grows beyond its width.
        int percent = static_cast<int>(100 * std::min(done, m_total) / m_total);
        if (percent == m_percent)
            return;
        m_percent = percent;
        const int width = 40;
        // Integer division rounds down: at 37% this gives 37 * 40 / 100 = 14 marks, and the format
        // pads the other 26 columns with blanks.
        int filled = percent * width / 100;
        std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################", width - filled,
                     "", percent);
        std::fflush(stderr);
    }
    void Finish()
    {
        // A drawn bar takes 47 columns (two brackets, 40 marks, a space and four for the
        // percentage), so 48 blanks wipe it and the next message starts on a clean line. Nothing
        // is wiped when no bar was drawn.
        if (m_shown && m_percent >= 0)
            std::fprintf(stderr, "\r%*s\r", 48, "");
    }

private:
    std::int64_t m_total;
    bool m_shown;
    // Starts at -1 so that the first update draws even at 0%; Finish reads it as "nothing drawn
    // yet".
    int m_percent = -1;
};

// A message of the platform's files names the temporary file; the user
// knows the target. The reason is put in the lower case of a message's tail.
std::string AboutTarget(const std::string& message, const cli::OutputFile& out)
{
    // Only a prefix that matches the whole write path is cut off; any other message is kept in
    // full after the target's name. For a target out.tvk, "<write path>: Disk full" becomes
    // "out.tvk: disk full".
    const std::string prefix = out.WritePath().string() + ": ";
    std::string reason = message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
    if (!reason.empty())
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return out.Name() + ": " + reason;
}

// The table of intervals, its first line the settings used.
class CsvOutput {
public:
    // Writes the settings line and the column header at once, so settings must be complete before
    // this call. The other methods, Commit apart, use the stream opened here and need it to have
    // succeeded.
    bool Open(const std::string& target, const RunSettings& settings, std::string& error)
    {
        if (!m_out.Open(target, error))
            return false;
        m_file.reset(std::fopen(m_out.WritePath().c_str(), "w"));
        if (!m_file) {
            error = m_out.Name() + ": cannot be created";
            return false;
        }
        Put(settings.CommentLine());
        Put(formats::IntervalCsvHeader());
        return true;
    }
    // Reports no failure itself: a failed write leaves the stream's error flag set, and Close
    // turns that into the error.
    void Add(std::int64_t interval, const IntervalRecord& r, const IntervalMaxima& m)
    {
        Put(formats::IntervalCsvRow(interval, r, m));
    }
    bool Close(std::string& error)
    {
        // The flush brings out errors of data still buffered, and the flag covers earlier rows.
        // Both are asked before fclose, after which the stream may not be touched.
        bool ok = std::fflush(m_file.get()) == 0 && !std::ferror(m_file.get());
        // fclose stands first in the condition so that it runs even after a failed flush.
        // release() gives up ownership beforehand, which keeps the destructor from closing the
        // stream a second time.
        ok = std::fclose(m_file.release()) == 0 && ok;
        if (!ok)
            error = m_out.Name() + ": write failed";
        return ok;
    }
    bool Commit(std::string& error) { return m_out.Commit(error); }

private:
    void Put(const std::string& line) { std::fwrite(line.data(), 1, line.size(), m_file.get()); }

    cli::OutputFile m_out;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file{nullptr, std::fclose};
};

// The measurement file: one test, its intervals, the end item.
class TvkOutput {
public:
    bool Open(const std::string& target, const AnalyzeOptions& o, std::string& error)
    {
        if (!m_out.Open(target, error))
            return false;
        if (!m_file.OpenHost(m_out.WritePath(), CFile::modeCreate | CFile::modeWrite)) {
            error = AboutTarget(m_file.LastError(), m_out);
            return false;
        }
        // The archive works on m_file, so the file has to be open before it is made. The
        // start-of-test item must come ahead of the intervals that Add appends.
        m_archive = std::make_unique<CArchive>(m_file, CArchive::store);
        items::WriteStartOfTest(*m_archive, o.job, o.area, 1);
        return true;
    }
    bool Add(const IntervalRecord& r, std::string& error)
    {
        items::WriteInterval(*m_archive, r);
        // The archive's failure state is asked after each interval, so a failed write stops the
        // run early instead of showing up only in Close.
        if (!m_archive->Failed())
            return true;
        error = AboutTarget(m_archive->LastError(), m_out);
        return false;
    }
    bool Close(std::string& error)
    {
        items::WriteEnd(*m_archive);
        // The archive is closed before the file beneath it, since it may still have data to hand
        // down.
        bool ok = m_archive->Close();
        if (!ok)
            error = AboutTarget(m_archive->LastError(), m_out);
        // The file is closed whatever the archive reported, but its message is taken only if the
        // archive closed well, so the first failure is the one the user reads.
        if (!m_file.Close() && ok) {
            error = AboutTarget(m_file.LastError(), m_out);
            ok = false;
        }
        return ok;
    }
    bool Commit(std::string& error) { return m_out.Commit(error); }

private:
    cli::OutputFile m_out;
    CFile m_file;
    // Declared after m_file so that it is destroyed first, while the file it refers to still
    // exists.
    std::unique_ptr<CArchive> m_archive;
};

// Why the command line must not run: an output that would replace one of
// the inputs, two outputs into one file, standard input read twice.
std::optional<std::string> Clash(const AnalyzeOptions& o)
{
    using cli::FileIdentity;
    // what is the wording the messages use for the file, path the name as the user gave it.
    struct Named {
        std::string what, path;
    };
    std::vector<Named> inputs;
    if (!o.input.empty())
        inputs.push_back({"the input recording", o.input});
    if (!o.calibratorPath.empty())
        inputs.push_back({"the calibrator recording", o.calibratorPath});
    if (!o.checkPath.empty())
        inputs.push_back({"the recording checked", o.checkPath});
    if (!o.settingsPath.empty())
        inputs.push_back({"the settings file", o.settingsPath});
    if (!o.micPath.empty())
        inputs.push_back({"the microphone file", o.micPath});
    std::vector<Named> outputs;
    if (!o.csvPath.empty())
        outputs.push_back({"--csv", o.csvPath});
    if (!o.tvkPath.empty())
        outputs.push_back({"--tvk", o.tvkPath});

    // Counted over all inputs, since a stream read to its end by one reader has nothing left for
    // the next: a recording and a settings file both given as "-" are refused.
    int fromStdin = 0;
    for (const auto& in : inputs)
        fromStdin += in.path == "-" ? 1 : 0;
    if (fromStdin > 1)
        return std::string("standard input is named for more than one input; it can be read once");
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        FileIdentity out = FileIdentity::Of(outputs[i].path, FileIdentity::Role::output);
        for (const auto& in : inputs)
            if (out.SameAs(FileIdentity::Of(in.path, FileIdentity::Role::input)))
                return outputs[i].what + " " + outputs[i].path + " is " + in.what +
                    "; an output never replaces an input";
        // Starting at i + 1 compares each pair once. Equal text is a clash by itself, which also
        // covers two outputs both given as "-", whatever their identities say.
        for (std::size_t k = i + 1; k < outputs.size(); ++k)
            if (outputs[i].path == outputs[k].path ||
                out.SameAs(FileIdentity::Of(outputs[k].path, FileIdentity::Role::output)))
                return outputs[i].what + " and " + outputs[k].what + " name the same file, " + outputs[k].path;
    }
    return std::nullopt;
}

}  // namespace

// Settles the whole configuration first (calibration, microphone, recording), then opens the
// outputs, feeds the recording through the analysis chunk by chunk, puts the outputs in place and
// prints the summary last. Batches, plans and calibrator checks branch off early and never reach
// that loop. A single error string is shared by the steps, each of which fills it before main
// gives up.
int main(int argc, char** argv)
{
    std::string error;
    auto options = AnalyzeOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options)
        return g_say.Usage(error);
    if (options->help) {
        std::fputs(AnalyzeOptions::Usage(), stdout);
        return cli::kSuccess;
    }
    if (options->version)
        return g_say.Version();
    // Batches leave before the checks below, which concern a run over a single recording; that is
    // why --json=DIR can be refused right after.
    if (batch::IsBatch(*options))
        return batch::Run(*options, g_say);
    if (!options->jsonDir.empty())
        return g_say.Usage(
            "--json=DIR is for a batch (several inputs or a folder); one summary goes to standard output");
    if (auto clash = Clash(*options))
        return g_say.Usage(*clash);
    // Installed before any output is opened, so an interrupted run has its temporary files removed
    // from the start. Plan runs come after it and are covered too.
    cli::TemporaryFiles::RemoveOnSignals();
    if (!options->planPath.empty())
        return RunIso9612(*options, g_say);

    // Filled in stages from here on. The CSV's first line is made from it, so every field that
    // line may show must be set before the CSV is opened.
    RunSettings settings;
    settings.calibration = options->calibration;
    settings.calSource = options->calSource;
    // Only two sources need a file read here: a settings file or a calibrator recording. For the
    // others the value taken from the options stands, unless the recording's own note replaces it
    // further down.
    if (options->calSource == AnalyzeOptions::CalSource::settings) {
        auto fromSettings = SettingsCalibration::Read(options->settingsPath, error);
        if (!fromSettings)
            return g_say.Fail(error);
        if (!fromSettings->warning.empty())
            g_say.Warn(fromSettings->warning);
        settings.calibration = fromSettings->calibration;
        settings.settingsInput = fromSettings->input;
        settings.calFile = options->settingsPath == "-" ? "standard input" : options->settingsPath;
    } else if (options->calSource == AnalyzeOptions::CalSource::calibrator) {
        auto reading =
            CalibratorReading::Measure(options->calibratorPath, options->calibratorDb, options->channel, error);
        if (!reading)
            return g_say.Fail(error);
        settings.calibration = reading->calibration;
        settings.calibratorDb = options->calibratorDb;
        settings.calFile = options->calibratorPath == "-" ? "standard input" : options->calibratorPath;
    }

    if (!options->checkPath.empty()) {
        // The channel is normally copied from the opened recording, which this branch never
        // reaches, so the requested one is set by hand.
        settings.channel = options->channel;
        auto check = CalibratorCheckReport::Make(options->checkPath, options->checkDb, settings, error);
        if (!check)
            return g_say.Fail(error);
        const std::string text = options->json ? check->ToJson() : check->ToText();
        std::fwrite(text.data(), 1, text.size(), stdout);
        // stdout is buffered, so a full disk or closed pipe may show only at the flush; without
        // this check the tool would report success for lost output.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return g_say.Fail("standard output: write failed");
        return cli::kSuccess;
    }

    // The microphone's correction, fitted before the recording is read.
    std::optional<MicCorrection> mic;
    if (!options->micPath.empty()) {
        std::optional<MicResponse> response = MicResponse::Load(options->micPath, error);
        if (!response)
            return g_say.Fail(error);
        // The file's sensitivity factor is passed with its sign turned: -1.5 dB becomes +1.5. A
        // file without one gives 0.0.
        mic.emplace(*response, response->sensFactorDb ? -*response->sensFactorDb : 0.0);
    }

    Recording recording;
    if (!recording.Open(options->input, options->channel, error))
        return g_say.Fail(error);
    // An event's clip reads as the meter read it unless told otherwise.
    if (options->calSource == AnalyzeOptions::CalSource::standard && recording.NoteCalibration()) {
        settings.calibration = static_cast<float>(*recording.NoteCalibration());
        settings.calSource = AnalyzeOptions::CalSource::clip;
    }
    settings.input = recording.Name();
    settings.channel = recording.Channel();
    settings.channels = recording.Channels();
    settings.sampleRate = recording.FileRate();
    settings.resampled = recording.Resampled();
    settings.exchangeRate = options->exchangeRate;
    settings.criterion = options->criterion;
    settings.threshold = options->threshold;

    // Opened only once the recording has proved readable, so a bad input fails before any output
    // is begun.
    std::optional<CsvOutput> csv;
    if (!options->csvPath.empty()) {
        csv.emplace();
        if (!csv->Open(options->csvPath, settings, error))
            return g_say.Fail(error);
    }
    std::optional<TvkOutput> tvk;
    if (!options->tvkPath.empty()) {
        tvk.emplace();
        if (!tvk->Open(options->tvkPath, *options, error))
            return g_say.Fail(error);
    }

    AnalysisRun run(settings.calibration, {options->criterion, options->threshold, options->exchangeRate},
                    DosimetersOf(*options));
    Progress progress(recording.Frames());
    std::vector<std::int16_t> chunk(kChunkSamples);
    std::size_t filled = 0;
    std::int64_t read = 0;
    // Read may return fewer samples than asked for, so pieces are gathered in chunk until it is
    // full. With a chunk of 1000, reads of 600 and 400 make one interval: the first leaves filled
    // at 600 and asks for 400 more. Only full chunks are analysed.
    for (;;) {
        std::size_t n = recording.Read(chunk.data() + filled, chunk.size() - filled);
        if (n == 0)
            break;
        filled += n;
        read += static_cast<std::int64_t>(n);
        if (filled < chunk.size())
            continue;
        filled = 0;
        // The correction works in place and must come before AddChunk, so that the levels are
        // computed from corrected samples.
        if (mic)
            mic->ProcessCounts(chunk.data(), chunk.size());
        const IntervalRecord& r = run.AddChunk(chunk.data());
        // Asked after AddChunk, so the interval count already includes this chunk and the first
        // row is numbered from the count after one interval.
        if (csv)
            csv->Add(run.Intervals(), r, run.LastMaxima());
        if (tvk && !tvk->Add(r, error))
            return g_say.Fail(error);
        progress.Update(read);
    }
    progress.Finish();
    // Read returning 0 ends the loop for a failure as well as for the end of the data; this tells
    // them apart before either output is put in place.
    if (!recording.Error().empty())
        return g_say.Fail(recording.Name() + ": " + recording.Error());
    // Both outputs whole before either replaces an old file.
    if ((csv && !csv->Close(error)) || (tvk && !tvk->Close(error)))
        return g_say.Fail(error);
    if ((csv && !csv->Commit(error)) || (tvk && !tvk->Commit(error)))
        return g_say.Fail(error);

    // What is left in chunk never went through the analysis, so it is in neither the outputs nor
    // the summary. At a rate of 48000, 12000 leftover samples would be reported as 0.250 s.
    if (filled > 0) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(filled) / Recording::kRequiredRate);
        g_say.Warn("the last " + std::to_string(filled) + " samples (" + seconds +
                   " s) do not fill an interval and were dropped");
    }
    if (recording.Truncated())
        g_say.Warn(recording.Name() + ": cut short: it declares " + std::to_string(recording.DeclaredFrames()) +
                   " frames and holds " + std::to_string(recording.FramesRead()) + "; what it holds was analysed");
    if (recording.NonFiniteSamples() > 0)
        g_say.Warn(std::to_string(recording.NonFiniteSamples()) + " samples of channel " +
                   std::to_string(recording.Channel()) +
                   " were NaN or infinite; NaN was read as 0, an infinity as full scale");
    if (run.OverIntervals() > 0)
        g_say.Warn(std::to_string(run.OverIntervals()) + " of " + std::to_string(run.Intervals()) +
                   " intervals were overloaded (a sample beyond 31000); their levels are not to be trusted");

    // The truncation and frame counts are added by hand because Of receives only the run, the
    // settings and the number of non-finite samples.
    Summary summary = Summary::Of(run, settings, recording.NonFiniteSamples());
    summary.truncated = recording.Truncated();
    summary.framesDeclared = recording.DeclaredFrames();
    summary.framesRead = recording.FramesRead();
    const std::string text = options->json ? summary.ToJson() : summary.ToText();
    // When the table or the measurement file goes to standard output, the summary moves to stderr
    // so that its text does not end up inside that data.
    const bool stdoutTaken = options->csvPath == "-" || options->tvkPath == "-";
    std::FILE* to = stdoutTaken ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), to);
    if (std::fflush(to) != 0 || std::ferror(to))
        return g_say.Fail(std::string(stdoutTaken ? "standard error" : "standard output") + ": write failed");
    return cli::kSuccess;
}
