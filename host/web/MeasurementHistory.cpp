#include "host/web/MeasurementHistory.h"

#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementItemReader.h"

namespace web {
namespace {

// Read in large blocks: a week's file is two gigabytes.
constexpr std::size_t kReadBlock = 1024 * 1024;
// The cancel flag is looked at this often.
constexpr std::uint64_t kCancelEvery = 4096;

}  // namespace

bool WalkMeasurement(const std::filesystem::path& file, bool growing, const MeasurementWalk& walk,
                     const std::atomic<bool>& cancel, WalkEnd& end, std::string& error)
{
    CFile f;
    if (!f.OpenHost(file, CFile::modeRead | CFile::shareDenyNone)) {
        error = "the measurement cannot be read: " + f.LastError();
        return false;
    }
    const std::uint64_t length = std::uint64_t(std::max<std::int64_t>(0, f.GetLength()));
    CArchive ar(f, CArchive::load, kReadBlock);
    MeasurementItemReader reader(ar);
    MeasurementItemReader::Item item;
    bool inTest = false;
    std::int32_t test = 0;
    std::int64_t intervals = 0;
    std::uint64_t items = 0;
    for (;;) {
        if (++items % kCancelEvery == 0 && cancel.load(std::memory_order_relaxed)) {
            end.cancelled = true;
            return true;
        }
        if (growing && reader.WholeLength() >= length)
            return true;
        std::string damage;
        MeasurementItemReader::Step step = reader.Next(item, damage);
        if (step == MeasurementItemReader::Step::End)
            return true;
        if (step == MeasurementItemReader::Step::Damaged) {
            if (!growing) {
                end.damage = damage;
                end.damageOffset = item.offset;
            }
            return true;
        }
        switch (item.kind) {
        case MeasurementItemReader::Kind::StartOfTest:
            if (!inTest || item.number != test) {
                inTest = true;
                test = item.number;
                intervals = 0;
                if (walk.test)
                    walk.test(test);
            }
            break;
        case MeasurementItemReader::Kind::Interval:
            if (!inTest) {
                inTest = true;
                test = 0;
                intervals = 0;
                if (walk.test)
                    walk.test(0);
            }
            if (walk.interval)
                walk.interval(item.record, intervals);
            ++intervals;
            break;
        case MeasurementItemReader::Kind::Marker:
            // One set before any test has no place in a test's history.
            if (inTest && walk.marker)
                walk.marker(item.marker, intervals);
            break;
        case MeasurementItemReader::Kind::EndItem:
            break;
        }
    }
}

std::size_t MeasurementHistory::Bytes() const
{
    return sizeof *this + test.index.Bytes() + test.markers.size() * sizeof(HistoryMarker);
}

std::optional<MeasurementHistory> ReadMeasurementHistory(const std::filesystem::path& file, bool growing,
                                                         std::optional<std::int32_t> test,
                                                         const std::atomic<bool>& cancel, std::string& error)
{
    MeasurementHistory history;
    bool taking = false;
    MeasurementWalk walk;
    walk.test = [&](std::int32_t number) {
        taking = !test || number == *test;
        if (!taking)
            return;
        // A later test of that number is the one: the file's last.
        history.found = true;
        history.test.test = number;
        history.test.index.Clear();
        history.test.markers.clear();
    };
    walk.interval = [&](const IntervalRecord& r, std::int64_t) {
        if (taking)
            history.test.index.Add(r);
    };
    walk.marker = [&](int number, std::int64_t intervals) {
        if (taking)
            history.test.markers.push_back({double(intervals) * CHistoryIndex::kIntervalSeconds, number});
    };
    if (!WalkMeasurement(file, growing, walk, cancel, history.end, error))
        return std::nullopt;
    if (history.end.cancelled) {
        error = "the server is stopping";
        return std::nullopt;
    }
    return history;
}

bool ScanTest(const std::filesystem::path& file, bool growing, std::optional<std::int32_t> test,
              const std::function<void(std::int32_t test)>& begin,
              const std::function<void(const IntervalRecord& r, std::int64_t index)>& add,
              const std::atomic<bool>& cancel, bool& found, WalkEnd& end, std::string& error)
{
    bool taking = false;
    found = false;
    MeasurementWalk walk;
    walk.test = [&](std::int32_t number) {
        taking = !test || number == *test;
        if (taking) {
            found = true;
            begin(number);
        }
    };
    walk.interval = [&](const IntervalRecord& r, std::int64_t index) {
        if (taking)
            add(r, index);
    };
    if (!WalkMeasurement(file, growing, walk, cancel, end, error))
        return false;
    if (end.cancelled) {
        error = "the server is stopping";
        return false;
    }
    return true;
}

}  // namespace web
