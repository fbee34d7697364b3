// tvk7-analyze: the meter's analyzer over a recording.
#include "app/files/MeasurementItems.h"
#include "app/formats/IntervalCsv.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "tools/analyze/AnalysisRun.h"
#include "tools/analyze/AnalyzeOptions.h"
#include "tools/analyze/Recording.h"
#include "tools/analyze/Summary.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFailure = 2;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "tvk7-analyze: %s\n", message.c_str());
    return kFailure;
}

// A bar on stderr, redrawn when its percentage changes.
class Progress {
public:
    explicit Progress(std::int64_t total) : m_total(total), m_shown(::isatty(STDERR_FILENO) && total > 0) {}
    void Update(std::int64_t done)
    {
        if (!m_shown)
            return;
        int percent = static_cast<int>(100 * done / m_total);
        if (percent == m_percent)
            return;
        m_percent = percent;
        const int width = 40;
        int filled = percent * width / 100;
        std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################", width - filled,
                     "", percent);
        std::fflush(stderr);
    }
    void Finish()
    {
        if (m_shown && m_percent >= 0)
            std::fprintf(stderr, "\r%*s\r", 48, "");
    }

private:
    std::int64_t m_total;
    bool m_shown;
    int m_percent = -1;
};

// The measurement file: one test, its intervals, the end item.
class TvkOutput {
public:
    bool Open(const std::string& path, const AnalyzeOptions& o, std::string& error)
    {
        if (!m_file.OpenHost(path, CFile::modeCreate | CFile::modeReadWrite)) {
            error = m_file.LastError();
            return false;
        }
        m_archive = std::make_unique<CArchive>(m_file, CArchive::store);
        items::WriteStartOfTest(*m_archive, o.job, o.area, 1);
        return true;
    }
    bool Add(const IntervalRecord& r)
    {
        items::WriteInterval(*m_archive, r);
        return !m_archive->Failed();
    }
    bool Finish(std::string& error)
    {
        items::WriteEnd(*m_archive);
        bool ok = m_archive->Close();
        if (!ok)
            error = m_archive->LastError();
        if (!m_file.Close() && ok) {
            error = m_file.LastError();
            ok = false;
        }
        return ok;
    }
    const std::string& Error() const { return m_archive->LastError(); }

private:
    CFile m_file;
    std::unique_ptr<CArchive> m_archive;
};

// The shared level columns, with the run's dose-weighted average named as
// acousticians name it.
std::string CsvLevelHeader()
{
    std::string header = formats::LevelHeader();
    const std::string field = "avgLevel";
    auto at = header.find(field);
    if (at != std::string::npos)
        header.replace(at, field.size(), "Lavg");
    return header;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    auto options = AnalyzeOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "tvk7-analyze: %s\n\n%s", error.c_str(), AnalyzeOptions::Usage());
        return kFailure;
    }
    if (options->help) {
        std::fputs(AnalyzeOptions::Usage(), stdout);
        return 0;
    }

    Recording recording;
    if (!recording.Open(options->input, options->channel, error))
        return Fail(error);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> csv(nullptr, std::fclose);
    if (!options->csvPath.empty()) {
        csv.reset(std::fopen(options->csvPath.c_str(), "w"));
        if (!csv)
            return Fail(options->csvPath + ": cannot be created");
        std::fprintf(csv.get(), "interval,time_s,under,over,%s\n", CsvLevelHeader().c_str());
    }
    std::optional<TvkOutput> tvk;
    if (!options->tvkPath.empty()) {
        tvk.emplace();
        if (!tvk->Open(options->tvkPath, *options, error))
            return Fail(error);
    }

    AnalysisRun run(options->calibration, {options->criterion, options->threshold, options->exchangeRate});
    Progress progress(recording.Frames());
    std::vector<std::int16_t> chunk(kChunkSamples);
    std::size_t filled = 0;
    std::int64_t read = 0;
    for (;;) {
        std::size_t n = recording.Read(chunk.data() + filled, chunk.size() - filled);
        if (n == 0)
            break;
        filled += n;
        read += static_cast<std::int64_t>(n);
        if (filled < chunk.size())
            continue;
        filled = 0;
        const IntervalRecord& r = run.AddChunk(chunk.data());
        if (csv) {
            std::fprintf(csv.get(), "%d,%s,%d,%d,%s\n", run.Intervals(),
                         formats::FormatFloat(static_cast<float>(run.Intervals() * 0.1)).c_str(), r.under, r.over,
                         formats::LevelValues(r).c_str());
        }
        if (tvk && !tvk->Add(r))
            return Fail(options->tvkPath + ": " + tvk->Error());
        progress.Update(read);
    }
    progress.Finish();
    if (!recording.Error().empty())
        return Fail(options->input + ": " + recording.Error());

    if (filled > 0)
        std::fprintf(stderr, "tvk7-analyze: the last %zu samples (%.3f s) do not fill an interval and were dropped\n",
                     filled, static_cast<double>(filled) / Recording::kRequiredRate);
    if (csv && (std::fflush(csv.get()) != 0 || std::ferror(csv.get())))
        return Fail(options->csvPath + ": write failed");
    if (tvk && !tvk->Finish(error))
        return Fail(options->tvkPath + ": " + error);

    Summary summary = Summary::Of(run);
    std::fputs(options->json ? summary.ToJson().c_str() : summary.ToText().c_str(), stdout);
    return 0;
}
