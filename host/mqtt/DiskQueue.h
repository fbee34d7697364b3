#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mqtt {

// The messages the broker has not acknowledged yet, in order, in a folder
// of segment files, so that they outlive an outage of the broker and a
// restart of the program. Bounded: once full, the oldest segment is dropped
// and its messages counted. Each message gets the next sequence number,
// which goes on across restarts.
//
// A segment is named after the first sequence number it holds; each record
// is its length, a CRC-32 of its body, then the body. A record cut short by
// a crash, or damaged, ends its segment when the folder is opened. What was
// acknowledged is kept in the file "acked", rewritten now and then: after a
// crash a few acknowledged messages may be sent again, never one lost.
//
// Push is called from one thread, the rest from another; a lock covers both.
class DiskQueue {
public:
    struct Message {
        std::uint64_t seq = 0;
        bool retain = false;
        std::string topic;
        std::string payload;
    };

    // Opens (making it when missing) the folder, keeping at most limitBytes
    // of segments.
    static std::unique_ptr<DiskQueue> Open(const std::filesystem::path& folder, std::uint64_t limitBytes,
                                           std::string& error);
    ~DiskQueue();
    DiskQueue(const DiskQueue&) = delete;
    DiskQueue& operator=(const DiskQueue&) = delete;

    // The sequence number the next message will take.
    std::uint64_t NextSeq() const;
    // Appends a message; its sequence number, or nothing when it could not be
    // written (error says why). Drops the oldest segment first when full.
    std::optional<std::uint64_t> Push(const std::string& topic, const std::string& payload, bool retain,
                                      std::string& error);
    // The next message not handed out since the last Rewind, or nothing.
    std::optional<Message> Next();
    // Hands out again from the oldest message not acknowledged.
    void Rewind();
    // Every message up to seq is acknowledged: it leaves the queue.
    void Acknowledge(std::uint64_t seq);
    // Writes down what was acknowledged now.
    void SaveAcknowledged();

    // Messages dropped because the queue was full, since it was opened.
    std::uint64_t Dropped() const;
    // Messages waiting (not acknowledged) and the bytes the segments take.
    std::uint64_t Waiting() const;
    std::uint64_t Bytes() const;

private:
    struct Segment {
        std::uint64_t first = 0;  // sequence number of its first record
        std::uint64_t last = 0;   // of its last record; first - 1 while empty
        std::uint64_t bytes = 0;
        int fd = -1;
    };
    struct Position {
        std::uint64_t segment = 0;  // the first sequence number of its segment
        std::uint64_t offset = 0;
    };

    DiskQueue(std::filesystem::path folder, std::uint64_t limit);
    bool Load(std::string& error);
    bool Scan(Segment& s, std::string& error);
    bool StartSegment(std::string& error);
    void DropOldest();
    void RemoveAcknowledgedSegments();
    std::filesystem::path SegmentPath(std::uint64_t first) const;
    // Reads the record at pos of s; nothing at the segment's end.
    std::optional<Message> ReadAt(const Segment& s, std::uint64_t& offset) const;
    // Where the oldest message not acknowledged starts.
    Position FirstWaiting();
    std::uint64_t TotalBytes() const;
    bool SaveAcknowledgedLocked();

    mutable std::mutex m_lock;
    std::filesystem::path m_folder;
    std::uint64_t m_limit;
    std::uint64_t m_segmentLimit;
    std::deque<Segment> m_segments;
    std::uint64_t m_nextSeq = 1;
    std::uint64_t m_acked = 0;       // every message up to here is acknowledged
    std::uint64_t m_savedAcked = 0;  // what the file "acked" says
    std::uint64_t m_dropped = 0;
    Position m_read;  // the next record to hand out
};

}  // namespace mqtt
