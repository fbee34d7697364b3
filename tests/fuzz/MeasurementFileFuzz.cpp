// The measurement-file reader over any bytes: tvkdump and the start-up's
// keeping of an unsaved data file read whatever a crash, a full disk or a
// user left. The full read and the memory-light scan must agree.
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementReader.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto path = FuzzFiles::Get().PutHost("m.tvk", data, size);
    CFile file;
    if (!file.OpenHost(path, CFile::modeRead))
        std::abort();
    MeasurementFile m;
    {
        CArchive ar(file, CArchive::load);
        m = ReadMeasurementFile(ar);
    }
    file.Seek(0, CFile::begin);
    MeasurementScan scan;
    {
        CArchive ar(file, CArchive::load);
        scan = ScanMeasurementFile(ar);
    }

    // Items are contiguous: the whole ones end where the damage starts.
    if (scan.error != m.error || scan.errorOffset != m.errorOffset || scan.ended != m.ended)
        std::abort();
    if (scan.wholeLength != (m.error.empty() ? size : m.errorOffset))
        std::abort();
    // Every item once; intervals before any start-of-test item make a test
    // of their own that has no item.
    std::uint64_t items = m.markers.size();
    for (const auto& t : m.tests)
        items += t.markers.size() + t.intervals.size();
    std::uint64_t tests = m.tests.size();
    if (scan.items > items + tests || scan.items + (tests > 0 ? 1 : 0) < items + tests)
        std::abort();
    return 0;
}
