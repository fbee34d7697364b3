#pragma once

#include "analysis/Chunk.h"
#include "analysis/HistoryIndex.h"
#include "analysis/IntervalRecord.h"
#include "analysis/LevelAnalyzer.h"
#include "analysis/LevelHistogram.h"
#include "meter/ChunkObserver.h"
#include "meter/DosimeterBank.h"
#include "platform/kernel/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// A marker of the run: its number and the intervals taken before it.
struct RunMarker {
    std::int64_t afterIntervals = 0;
    int number = 0;
};

// What the acquisition thread shares with the user interface: the two
// analyzers, the histogram, the interval list and the flags between them.
struct CMeterCore {
    CMeterCore();
    ~CMeterCore() { FreeIntervals(DetachIntervals()); }
    CMeterCore(const CMeterCore&) = delete;
    CMeterCore& operator=(const CMeterCore&) = delete;

    // Written by the acquisition thread only.
    std::int16_t m_samples[kChunkSamples] = {};
    // The shut-down handshake: the interface sets 1, the loop answers 0 as
    // its last act, after which it touches nothing shared.
    std::atomic<std::uint32_t> m_stopRequest{0};
    CLevelAnalyzer m_runAnalyzer;
    CLevelAnalyzer m_monitorAnalyzer;
    std::atomic<float> m_currentLevel{0.0f};
    CLevelHistogram m_histogram;
    IntervalRecord* m_intervalList = nullptr;  // newest first, under m_listLock
    CriticalSection m_listLock;
    std::atomic<std::uint8_t> m_running{0};
    // Counts the restarts of the run. A chunk whose read began under an
    // older count belongs to the run before and is dropped.
    std::atomic<std::uint32_t> m_runGeneration{0};

    // Serialises the interface's changes of the analyzers and the histogram
    // with the processing of one chunk, and covers the linking of its
    // record, so that no record is made from a half-reset analyzer and none
    // analysed before a restart reaches the list after it. Held for one
    // chunk's analysis (tens of µs); m_listLock is only ever taken inside it.
    CriticalSection m_analysisLock;
    CLevelAnalyzer* m_lastFed = nullptr;  // under m_analysisLock
    // The extremes of the latest interval analysed, monitored or recorded,
    // and whether there has been one; under m_analysisLock.
    IntervalMaxima m_latestMaxima;
    bool m_hasMaxima = false;
    // The four dosimeters over the intervals taken from the list, under
    // m_analysisLock; they start afresh whenever the run analyzer does.
    CDosimeterBank m_dosimeters;

    // The A-weighted Leq of each of the newest chunks, monitored or
    // recorded, and whether it was out of the input's range: what a check of
    // a calibrator reads. Under m_analysisLock; a new constant empties it.
    static constexpr int kRecentChunks = 10;
    struct ChunkLevel {
        float laeq = 0.0f;
        bool outOfRange = false;
    };
    ChunkLevel m_recent[kRecentChunks];
    int m_recentCount = 0;
    int m_recentNext = 0;
    // The loop's side, under m_analysisLock.
    void NoteChunk(float laeq, bool outOfRange);
    // The interface's side: the newest chunks, oldest first; their count.
    int RecentChunks(ChunkLevel out[kRecentChunks]);

    // The analyzer to feed the next chunk, under m_analysisLock: one that
    // was not fed the chunk before takes over the filters of the one that
    // was, so that the filters hear the signal without a break whichever
    // of the two records it, and a test started in steady sound reads it
    // steady.
    CLevelAnalyzer& FeedNext(CLevelAnalyzer& next);

    // The interface's side of m_analysisLock.
    void SetCalibration(float offsetDb);  // both analyzers
    // Starts the run afresh: the run analyzer and the histogram reset and
    // the interval list emptied, in one step against the acquisition
    // thread, so that nothing of the run before is left anywhere.
    void RestartRun();
    // The dose rule of the run analyzer from its next reset on.
    void SetDoseParameters(float criterion, float threshold, int exchangeRate);
    // The dose rule the run analyzer counts with now, read against the
    // acquisition thread's resets.
    void RunDoseRule(float& criterion, float& threshold, int& exchangeRate);
    // Rules for dosimeters 2 to 4, in effect from the run's next start.
    void ChooseDosimeters(const std::vector<DosimeterRule>& rules);
    // Copies of the four dosimeters, and the rules chosen for 2 to 4.
    std::vector<CDosimeter> Dosimeters();
    std::vector<DosimeterRule> ChosenDosimeters();
    // The extremes of the latest interval, false before the first.
    bool LatestMaxima(IntervalMaxima& out);
    // The level exceeded during n % of the recorded intervals.
    float Percentile(float n);

    // Detaches the whole interval list (newest first); the caller owns it.
    // The dosimeters count the records taken, so that they count what the
    // view records and the data file keeps.
    IntervalRecord* TakeIntervals();
    static void FreeIntervals(IntervalRecord* newest);
    // Links a record at the head of the list; the list owns it then.
    void LinkInterval(IntervalRecord* record);

    // The run's history as the view took it into the data file: every
    // interval TakeIntervals gave and every marker noted, emptied when the
    // run restarts. Any thread; `read` runs under the history's own lock
    // and must be quick.
    void NoteMarker(int number);
    void ReadHistory(const std::function<void(const CHistoryIndex&, const std::vector<RunMarker>&)>& read);

    // The sound of a running test, for an observer (events and their
    // clips). Set before the acquisition thread starts; null: none.
    ChunkObserver* m_chunkObserver = nullptr;
    // The view's side: a test starts or goes on (after m_running is set),
    // and a marker set. The loop's side: the test that its chunks belong to,
    // read before m_running; and the test stopped, told once, with what
    // TestObserved gave before the loop saw m_running 0.
    void TestStarted(std::int32_t test, const std::string& dataPath);
    void MarkerTapped(int number);
    std::uint64_t TestObserved() const { return m_observedTest.load(); }
    void TestStoppedSeen(std::uint64_t observed);

private:
    CriticalSection m_historyLock;  // taken inside m_analysisLock, never around it
    CHistoryIndex m_history;
    std::vector<RunMarker> m_historyMarkers;
    // Which start of which test the observer hears: the count of starts in
    // the high half, the test's number in the low one; 0 while none runs
    // (a restart clears it, the loop when it finds the test stopped).
    std::atomic<std::uint64_t> m_observedTest{0};
    std::uint32_t m_testStarts = 0;  // the interface thread's

    // The list detached and counted nowhere (a restart, the end).
    IntervalRecord* DetachIntervals();
};
