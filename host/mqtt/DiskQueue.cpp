/*
 * Stores messages as checksummed records appended to numbered files and reads them back in order.
 * Push writes to the last segment and starts another when it is full. Next moves a read position
 * over the segments and removes nothing, while Rewind puts it back to the first unacknowledged
 * record. Files go whole, from the front: once acknowledged, or when Push needs the space. Calls
 * on an open queue take m_lock, which is not recursive, so the private helpers rely on their
 * caller holding it.
 */
#include "host/mqtt/DiskQueue.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace mqtt {

namespace {

constexpr std::uint64_t kMaxSegment = 16ull << 20;
constexpr std::size_t kHeader = 8;            // length, CRC-32
constexpr std::size_t kBodyHead = 8 + 1 + 2;  // seq, retain, topic length
constexpr std::uint32_t kMaxBody = 16u << 20;

// The reflected CRC-32 that zlib and PNG use. Each table entry is one byte value taken through
// eight shift steps, which leaves one lookup per byte.
std::uint32_t Crc32(const char* data, std::size_t n)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i)
        c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes the value in the machine's own byte order, and Get reads it back likewise, so a folder
// suits only machines of the same order. memcpy allows unaligned fields, such as the topic length
// at byte 9 of the body.
template <class T> void Put(std::string& out, T v)
{
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

template <class T> T Get(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// pread may return fewer bytes than asked, so this goes on until n have arrived. End of file
// counts as failure, which is how a record cut short shows.
bool ReadExactly(int fd, char* into, std::size_t n, std::uint64_t offset)
{
    while (n > 0) {
        ssize_t got = ::pread(fd, into, n, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        n -= std::size_t(got);
        offset += std::uint64_t(got);
    }
    return true;
}

bool WriteAll(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= std::size_t(put);
    }
    return true;
}

}  // namespace

// A segment gets an eighth of the limit, so that one drop costs only a part of the queue: a limit
// of 64 MiB gives 8 MiB, while 1 GiB would give 128 MiB and is held at 16 MiB.
DiskQueue::DiskQueue(std::filesystem::path folder, std::uint64_t limit)
    : m_folder(std::move(folder)),
      m_limit(limit),
      m_segmentLimit(std::clamp<std::uint64_t>(limit / 8, 4096, kMaxSegment))
{
}

DiskQueue::~DiskQueue()
{
    SaveAcknowledged();
    for (Segment& s : m_segments) {
        if (s.fd >= 0)
            ::close(s.fd);
    }
}

std::unique_ptr<DiskQueue> DiskQueue::Open(const std::filesystem::path& folder, std::uint64_t limitBytes,
                                           std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the queue folder " + folder.string() + ": " + ec.message();
        return nullptr;
    }
    std::unique_ptr<DiskQueue> q(new DiskQueue(folder, limitBytes));
    if (!q->Load(error))
        return nullptr;
    return q;
}

std::filesystem::path DiskQueue::SegmentPath(std::uint64_t first) const
{
    char name[32];
    std::snprintf(name, sizeof name, "%020llu.seg", static_cast<unsigned long long>(first));
    return m_folder / name;
}

bool DiskQueue::Load(std::string& error)
{
    {
        std::ifstream in(m_folder / "acked");
        unsigned long long acked = 0;
        if (in >> acked)
            m_acked = m_savedAcked = acked;
    }
    std::vector<std::uint64_t> firsts;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.size() == 24 && name.substr(20) == ".seg" && name.find_first_not_of("0123456789") == 20)
            firsts.push_back(std::stoull(name.substr(0, 20)));
    }
    if (ec) {
        error = "cannot read the queue folder " + m_folder.string() + ": " + ec.message();
        return false;
    }
    std::sort(firsts.begin(), firsts.end());
    // Numbering goes on after the acknowledged messages even with no segment left: with 120 in
    // "acked" and no segment files, the next message is 121.
    m_nextSeq = m_acked + 1;
    std::uint64_t lastKept = 0;
    for (std::uint64_t first : firsts) {
        Segment s;
        s.first = first;
        if (!Scan(s, error))
            return false;
        // A segment's name goes on numbering even when nothing of it is left.
        m_nextSeq = std::max(m_nextSeq, first);
        if (s.last < s.first || s.last <= m_acked || s.first <= lastKept) {
            // Empty, wholly acknowledged, or out of order with the one before.
            ::close(s.fd);
            std::filesystem::remove(SegmentPath(first), ec);
            continue;
        }
        m_nextSeq = std::max(m_nextSeq, s.last + 1);
        lastKept = s.last;
        m_segments.push_back(s);
    }
    // New messages go to a fresh segment, and the loaded ones are only read. From here on
    // m_segments has a front and a back, which other methods use without checking.
    if (!StartSegment(error))
        return false;
    m_read = FirstWaiting();
    return true;
}

// Finds the end of the good part by reading records from the start, each of which must carry the
// next number, counting from the one in the file's name.
bool DiskQueue::Scan(Segment& s, std::string& error)
{
    auto path = SegmentPath(s.first);
    s.fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (s.fd < 0) {
        error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    s.last = s.first - 1;
    std::uint64_t offset = 0;
    std::uint64_t expect = s.first;
    for (;;) {
        // ReadAt moves offset past an intact record even when its number is wrong, so the start is
        // kept as the place to cut.
        std::uint64_t at = offset;
        auto m = ReadAt(s, offset);
        if (!m || m->seq != expect) {
            offset = at;
            break;
        }
        s.last = m->seq;
        ++expect;
    }
    struct stat st {};
    if (::fstat(s.fd, &st) == 0 && std::uint64_t(st.st_size) > offset) {
        // A record cut short or damaged: what follows cannot be trusted.
        if (::ftruncate(s.fd, off_t(offset)) != 0) {
            error = "cannot cut back " + path.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    s.bytes = offset;
    return true;
}

// offset moves only when the whole record checks out, and callers rely on it staying put
// otherwise. A 3-byte topic and a 20-byte payload make a length of 11 + 3 + 20 = 34, and offset
// advances by 42.
std::optional<DiskQueue::Message> DiskQueue::ReadAt(const Segment& s, std::uint64_t& offset) const
{
    char head[kHeader];
    if (!ReadExactly(s.fd, head, kHeader, offset))
        return std::nullopt;
    auto length = Get<std::uint32_t>(head);
    auto crc = Get<std::uint32_t>(head + 4);
    // Checked before the body is allocated, since a damaged length could ask for almost 4 GiB.
    if (length < kBodyHead || length > kMaxBody)
        return std::nullopt;
    std::string body(length, '\0');
    if (!ReadExactly(s.fd, body.data(), length, offset + kHeader) || Crc32(body.data(), length) != crc)
        return std::nullopt;
    Message m;
    m.seq = Get<std::uint64_t>(body.data());
    m.retain = body[8] != 0;
    auto topicLength = Get<std::uint16_t>(body.data() + 9);
    if (kBodyHead + topicLength > length)
        return std::nullopt;
    m.topic = body.substr(kBodyHead, topicLength);
    m.payload = body.substr(kBodyHead + topicLength);
    offset += kHeader + length;
    return m;
}

// The name comes from m_nextSeq, so this must not be called while the last segment is empty: that
// one bears the same name, and the same file would be in the list twice.
bool DiskQueue::StartSegment(std::string& error)
{
    Segment s;
    s.first = m_nextSeq;
    s.last = s.first - 1;
    auto path = SegmentPath(s.first);
    s.fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (s.fd < 0) {
        error = "cannot make " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    m_segments.push_back(s);
    return true;
}

// There is no index, so records are read from the segment's start: with 12 acknowledged and a
// segment of 10 to 15, it passes 10, 11 and 12 and returns where 13 starts. With nothing waiting
// it returns the end of the last segment, where the next record will go.
DiskQueue::Position DiskQueue::FirstWaiting()
{
    for (Segment& s : m_segments) {
        if (s.last <= m_acked)
            continue;
        std::uint64_t offset = 0;
        for (;;) {
            std::uint64_t at = offset;
            auto m = ReadAt(s, offset);
            if (!m || m->seq > m_acked)
                return {s.first, at};
        }
    }
    return {m_segments.back().first, m_segments.back().bytes};
}

std::uint64_t DiskQueue::NextSeq() const
{
    std::lock_guard guard(m_lock);
    return m_nextSeq;
}

std::optional<std::uint64_t> DiskQueue::Push(const std::string& topic, const std::string& payload, bool retain,
                                             std::string& error)
{
    std::lock_guard guard(m_lock);
    if (topic.size() > 0xFFFF || kBodyHead + topic.size() + payload.size() > kMaxBody) {
        error = "a message of " + std::to_string(payload.size()) + " bytes is too large for the queue";
        return std::nullopt;
    }
    std::string body;
    body.reserve(kBodyHead + topic.size() + payload.size());
    Put<std::uint64_t>(body, m_nextSeq);
    body.push_back(retain ? 1 : 0);
    Put<std::uint16_t>(body, std::uint16_t(topic.size()));
    body += topic;
    body += payload;
    std::string record;
    record.reserve(kHeader + body.size());
    Put<std::uint32_t>(record, std::uint32_t(body.size()));
    Put<std::uint32_t>(record, Crc32(body.data(), body.size()));
    record += body;

    if (m_segments.back().bytes > 0 && m_segments.back().bytes + record.size() > m_segmentLimit) {
        if (!StartSegment(error))
            return std::nullopt;
    }
    // The segment being written is never dropped, so a record larger than m_limit is still stored
    // and the total then exceeds the limit.
    while (m_segments.size() > 1 && TotalBytes() + record.size() > m_limit)
        DropOldest();
    Segment& s = m_segments.back();
    if (!WriteAll(s.fd, record)) {
        error = "cannot write to " + SegmentPath(s.first).string() + ": " + std::strerror(errno);
        // Whatever part of it reached the file is cut off again.
        if (::ftruncate(s.fd, off_t(s.bytes)) != 0)
            error += " (and cannot cut it back)";
        return std::nullopt;
    }
    s.bytes += record.size();
    s.last = m_nextSeq;
    // The number is used up only on success; after a failed write the next message takes it.
    return m_nextSeq++;
}

std::uint64_t DiskQueue::TotalBytes() const
{
    std::uint64_t n = 0;
    for (const Segment& s : m_segments)
        n += s.bytes;
    return n;
}

// Needs at least two segments, as the read position may move to the new front. Only unacknowledged
// messages count: a segment of 10 to 19 with 12 acknowledged adds 19 - 13 + 1 = 7. Raising m_acked
// to 19 takes them out of Waiting, and a late acknowledgement of them does nothing.
void DiskQueue::DropOldest()
{
    Segment s = m_segments.front();
    m_segments.pop_front();
    if (s.last > m_acked)
        m_dropped += s.last - std::max(s.first, m_acked + 1) + 1;
    m_acked = std::max(m_acked, s.last);
    ::close(s.fd);
    std::error_code ec;
    std::filesystem::remove(SegmentPath(s.first), ec);
    if (m_read.segment == s.first) {
        m_read = {m_segments.front().first, 0};
    }
}

std::optional<DiskQueue::Message> DiskQueue::Next()
{
    std::lock_guard guard(m_lock);
    std::size_t i = 0;
    while (i < m_segments.size() && m_segments[i].first != m_read.segment)
        ++i;
    if (i == m_segments.size()) {
        // Dropped while its messages were out: go on with the oldest.
        i = 0;
        m_read = {m_segments.front().first, 0};
    }
    for (;;) {
        const Segment& s = m_segments[i];
        if (m_read.offset < s.bytes) {
            std::uint64_t offset = m_read.offset;
            auto m = ReadAt(s, offset);
            if (!m)
                return std::nullopt;
            m_read.offset = offset;
            return m;
        }
        // At the end of the last segment m_read stays where it is, so the next call finds a record
        // pushed in the meantime.
        if (++i == m_segments.size())
            return std::nullopt;
        m_read = {m_segments[i].first, 0};
    }
}

void DiskQueue::Rewind()
{
    std::lock_guard guard(m_lock);
    m_read = FirstWaiting();
}

void DiskQueue::Acknowledge(std::uint64_t seq)
{
    std::lock_guard guard(m_lock);
    if (seq <= m_acked)
        return;
    // A number not given out yet is cut to the newest one: with m_nextSeq at 21, 50 counts as 20.
    // Otherwise the subtraction in Waiting would wrap around.
    m_acked = std::min(seq, m_nextSeq - 1);
    RemoveAcknowledgedSegments();
}

void DiskQueue::RemoveAcknowledgedSegments()
{
    while (m_segments.size() > 1 && m_segments.front().last <= m_acked) {
        Segment s = m_segments.front();
        // The file stays while m_read points into it; a later Acknowledge removes it once Next has
        // moved on.
        if (m_read.segment == s.first)
            break;
        // Written down first: a segment gone takes its numbers with it.
        if (!SaveAcknowledgedLocked())
            break;
        m_segments.pop_front();
        ::close(s.fd);
        std::error_code ec;
        std::filesystem::remove(SegmentPath(s.first), ec);
    }
}

void DiskQueue::SaveAcknowledged()
{
    std::lock_guard guard(m_lock);
    SaveAcknowledgedLocked();
}

// The number goes to a second file, renamed over the first only when fully written, so a failed
// write leaves the old number in place. m_savedAcked follows after the rename, so the next call
// tries a failed save again.
bool DiskQueue::SaveAcknowledgedLocked()
{
    if (m_savedAcked == m_acked)
        return true;
    auto tmp = m_folder / "acked.new";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << m_acked << "\n";
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, m_folder / "acked", ec);
    if (ec)
        return false;
    m_savedAcked = m_acked;
    return true;
}

std::uint64_t DiskQueue::Dropped() const
{
    std::lock_guard guard(m_lock);
    return m_dropped;
}

std::uint64_t DiskQueue::Waiting() const
{
    std::lock_guard guard(m_lock);
    return m_nextSeq - 1 - m_acked;
}

std::uint64_t DiskQueue::Bytes() const
{
    std::lock_guard guard(m_lock);
    return TotalBytes();
}

}  // namespace mqtt
