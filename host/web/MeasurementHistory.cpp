/*
 * Walks a measurement file item by item and reports its tests, intervals and markers through
 * callbacks. WalkMeasurement opens the file and runs Walk; ReadMeasurementHistory and ScanTest are
 * both built on it and differ in what their callbacks keep. A WalkPlace carries the state between
 * walks of a growing file. WalkMeasurement goes on from a place without checking it, so StillHolds
 * has to be asked first, and a fresh place used if it says no.
 */
#include "host/web/MeasurementHistory.h"

#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementItemReader.h"

#include <sys/stat.h>

namespace web {
namespace {

// Read in large blocks: a week's file is two gigabytes.
constexpr std::size_t kReadBlock = 1024 * 1024;
// The cancel flag is looked at this often.
constexpr std::uint64_t kCancelEvery = 4096;
// Bytes of a place's fingerprint: more than a level's four.
constexpr std::uint64_t kFingerprint = 32;

std::uint64_t InodeOf(const std::filesystem::path& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? std::uint64_t(st.st_ino) : 0;
}

// For offset 100 these are the 32 bytes from 68 to 99, for offset 10 the first 10. A failed seek
// or a short read gives an empty string. Moves the file's position.
std::string BytesBefore(CFile& f, std::uint64_t offset)
{
    const std::uint64_t from = offset > kFingerprint ? offset - kFingerprint : 0;
    std::string bytes(offset - from, '\0');
    if (f.Seek(std::int64_t(from), CFile::begin) < 0 || f.Read(bytes.data(), bytes.size()) != bytes.size())
        return {};
    return bytes;
}

// length and the reader's offsets count from where this walk began, not from the start of the
// file; base is the difference. inTest, test and intervals come in as the last walk left them and
// go out for the next one.
void Walk(MeasurementItemReader& reader, bool growing, std::uint64_t length, std::uint64_t base,
          const MeasurementWalk& walk, const std::atomic<bool>& cancel, WalkEnd& end, bool& inTest, std::int32_t& test,
          std::int64_t& intervals)
{
    MeasurementItemReader::Item item;
    std::uint64_t items = 0;
    for (;;) {
        if (++items % kCancelEvery == 0 && cancel.load(std::memory_order_relaxed)) {
            end.cancelled = true;
            return;
        }
        // Asked before each item, so that a file appended to during the walk cannot keep it going:
        // later items are left to the next walk.
        if (growing && reader.WholeLength() >= length)
            return;
        std::string damage;
        MeasurementItemReader::Step step = reader.Next(item, damage);
        if (step == MeasurementItemReader::Step::End)
            return;
        if (step == MeasurementItemReader::Step::Damaged) {
            // In a growing file the item may just not be written to its end yet, so the walk stops
            // without reporting damage.
            if (!growing) {
                end.damage = damage;
                end.damageOffset = base + item.offset;
            }
            return;
        }
        switch (item.kind) {
        case MeasurementItemReader::Kind::StartOfTest:
            // Starts numbered 5, 5, 6 give two tests. If ten intervals came before the second 5,
            // the next one has index 10, as the count is not reset.
            if (!inTest || item.number != test) {
                inTest = true;
                test = item.number;
                intervals = 0;
                if (walk.test)
                    walk.test(test);
            }
            break;
        case MeasurementItemReader::Kind::Interval:
            // Test 0 opened here is a test like the others: a start item numbered 0 right after it
            // continues it.
            if (!inTest) {
                inTest = true;
                test = 0;
                intervals = 0;
                if (walk.test)
                    walk.test(0);
            }
            // Passed before the count goes up, so the first interval has index 0; a marker after
            // it gets 1.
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

}  // namespace

bool StillHolds(const std::filesystem::path& file, const WalkPlace& place)
{
    if (place.offset == 0)
        return true;
    CFile f;
    // The cheap tests come first: another inode means the file was replaced, and a shorter length
    // that it was cut. Only then are the bytes before the place compared, which catches a file
    // rewritten under the same inode.
    if (InodeOf(file) != place.inode || !f.OpenHost(file, CFile::modeRead | CFile::shareDenyNone) ||
        std::uint64_t(std::max<std::int64_t>(0, f.GetLength())) < place.offset)
        return false;
    return BytesBefore(f, place.offset) == place.before;
}

bool WalkMeasurement(const std::filesystem::path& file, bool growing, const MeasurementWalk& walk,
                     const std::atomic<bool>& cancel, WalkEnd& end, std::string& error, WalkPlace* place)
{
    CFile f;
    if (!f.OpenHost(file, CFile::modeRead | CFile::shareDenyNone)) {
        error = "the measurement cannot be read: " + f.LastError();
        return false;
    }
    const std::uint64_t length = std::uint64_t(std::max<std::int64_t>(0, f.GetLength()));
    const std::uint64_t base = place ? place->offset : 0;
    // The position has to be set before the archive is made, as the archive reads on from it.
    if (base > 0 && f.Seek(std::int64_t(base), CFile::begin) < 0) {
        error = "the measurement cannot be read: " + f.LastError();
        return false;
    }
    bool inTest = place && place->inTest;
    std::int32_t test = place ? place->test : 0;
    std::int64_t intervals = place ? place->intervals : 0;
    std::uint64_t whole = 0;
    {
        // The archive reads ahead in blocks, so the file's position does not tell where the last
        // whole item ended; the reader's count does. The inner scope ends the archive before the
        // file is used again below.
        CArchive ar(f, CArchive::load, kReadBlock);
        MeasurementItemReader reader(ar);
        // min keeps the unsigned difference from wrapping: with length 50 and base 80 it is 0, and
        // a growing walk stops at once.
        Walk(reader, growing, length - std::min(length, base), base, walk, cancel, end, inTest, test, intervals);
        whole = reader.WholeLength();
    }
    // A cancelled walk moves the place too: its callbacks have had the items up to here, and going
    // on from the old place would give them twice.
    if (place) {
        place->offset = base + whole;
        place->inTest = inTest;
        place->test = test;
        place->intervals = intervals;
        place->inode = InodeOf(file);
        place->before = BytesBefore(f, place->offset);
    }
    return true;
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
        // With no test asked for, every test is taken and clears the one before it, so the last
        // remains. If 3 is asked for and the file has 3, 4, 3, the second 3 replaces the first.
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
        // The marker's time is that of the intervals before it; one set before the first interval
        // is at 0.
        if (taking)
            history.test.markers.push_back({double(intervals) * CHistoryIndex::kIntervalSeconds, number});
    };
    if (!WalkMeasurement(file, growing, walk, cancel, history.end, error))
        return std::nullopt;
    // Only cancelling gives up the history. Damage stays in history.end, beside what was read
    // before it.
    if (history.end.cancelled) {
        error = "the server is stopping";
        return std::nullopt;
    }
    return history;
}

bool ScanTest(const std::filesystem::path& file, bool growing, std::optional<std::int32_t> test,
              const std::function<void(std::int32_t test)>& begin,
              const std::function<void(const IntervalRecord& r, std::int64_t index)>& add,
              const std::atomic<bool>& cancel, ScanPlace& place, WalkEnd& end, std::string& error)
{
    MeasurementWalk walk;
    walk.test = [&](std::int32_t number) {
        // Kept in the place and not in a local: a walk resumed inside a test does not announce
        // that test again, so its further intervals rely on the answer given here.
        place.taking = !test || number == *test;
        if (place.taking) {
            place.found = true;
            begin(number);
        }
    };
    walk.interval = [&](const IntervalRecord& r, std::int64_t index) {
        if (place.taking)
            add(r, index);
    };
    if (!WalkMeasurement(file, growing, walk, cancel, end, error, &place.walk))
        return false;
    // The place has already moved and add has had its intervals, so a caller that goes on from
    // this place must keep what it gathered.
    if (end.cancelled) {
        error = "the server is stopping";
        return false;
    }
    return true;
}

}  // namespace web
