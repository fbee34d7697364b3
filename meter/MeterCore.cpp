/*
 * Passes measurement data between an acquisition loop and the user interface under three locks.
 * Interval records are linked at the head of a list; TakeIntervals detaches them, counts them in
 * the dosimeters and the history, and hands them to the caller. RestartRun clears that state in
 * one locked step. Where locks nest, m_analysisLock is taken first, with m_listLock or
 * m_historyLock inside it. A separate atomic value tells which start of a test the observer is
 * hearing.
 */
#include "meter/MeterCore.h"

CMeterCore::CMeterCore()
{
    // The floor the loop sets at its start, already there for the screens
    // while no jacket has been seen.
    m_histogram.ResetBase(kHistogramBase);
}

CLevelAnalyzer& CMeterCore::FeedNext(CLevelAnalyzer& next)
{
    // The first chunk has no predecessor, and an analyzer fed twice running already holds the
    // right filter state.
    if (m_lastFed && m_lastFed != &next)
        next.ContinueSignalOf(*m_lastFed);
    m_lastFed = &next;
    return next;
}

void CMeterCore::SetCalibration(float offsetDb)
{
    CriticalSection::Lock lock(m_analysisLock);
    m_monitorAnalyzer.SetCalibration(offsetDb);
    m_runAnalyzer.SetCalibration(offsetDb);
    m_dosimeters.Start(CDosimeterBank::OwnRule(m_runAnalyzer));
    // Levels under the old constant are dropped; m_recentNext may stay where it is, since
    // RecentChunks counts back from it.
    m_recentCount = 0;
}

void CMeterCore::NoteChunk(float laeq, bool outOfRange)
{
    m_recent[m_recentNext] = ChunkLevel{laeq, outOfRange};
    m_recentNext = (m_recentNext + 1) % kRecentChunks;
    if (m_recentCount < kRecentChunks)
        ++m_recentCount;
}

int CMeterCore::RecentChunks(ChunkLevel out[kRecentChunks])
{
    CriticalSection::Lock lock(m_analysisLock);
    // Counts back from the next write place; adding kRecentChunks keeps the dividend from going
    // negative. With m_recentNext 1 and m_recentCount 3, the places read are 8, 9 and 0.
    for (int n = 0; n < m_recentCount; ++n)
        out[n] = m_recent[(m_recentNext - m_recentCount + n + kRecentChunks) % kRecentChunks];
    return m_recentCount;
}

void CMeterCore::RestartRun()
{
    IntervalRecord* taken;
    {
        CriticalSection::Lock lock(m_analysisLock);
        m_runGeneration.fetch_add(1);
        m_runAnalyzer.Reset();
        m_dosimeters.Start(CDosimeterBank::OwnRule(m_runAnalyzer));
        m_histogram.Clear();
        taken = DetachIntervals();
        CriticalSection::Lock history(m_historyLock);
        m_history.Clear();
        m_historyMarkers.clear();
    }
    // The run begins afresh: its events with the next start.
    m_observedTest.store(0);
    // Deleted after the locks are released, so a long list does not hold up the acquisition
    // thread.
    FreeIntervals(taken);
}

void CMeterCore::TestStarted(std::int32_t test, const std::string& dataPath)
{
    if (!m_chunkObserver)
        return;
    // Told before the loop can hand over a chunk of this start.
    m_chunkObserver->TestStarted(test, dataPath);
    ++m_testStarts;
    // Zero is skipped when the count wraps, because start 0 of test 0 would read as no test
    // running.
    if (m_testStarts == 0)
        m_testStarts = 1;
    // The unsigned cast keeps a negative test number out of the high half. Start 2 of test 5 gives
    // 0x0000000200000005.
    m_observedTest.store(static_cast<std::uint64_t>(m_testStarts) << 32 | static_cast<std::uint32_t>(test));
}

void CMeterCore::MarkerTapped(int number)
{
    if (m_chunkObserver && m_observedTest.load() != 0)
        m_chunkObserver->MarkerTapped(number);
}

void CMeterCore::TestStoppedSeen(std::uint64_t observed)
{
    // A start since `observed` was read keeps its own value.
    if (observed != 0 && m_chunkObserver && m_observedTest.compare_exchange_strong(observed, 0))
        m_chunkObserver->TestStopped();
}

void CMeterCore::SetDoseParameters(float criterion, float threshold, int exchangeRate)
{
    CriticalSection::Lock lock(m_analysisLock);
    m_runAnalyzer.SetDoseParameters(criterion, threshold, exchangeRate);
}

void CMeterCore::ChooseDosimeters(const std::vector<DosimeterRule>& rules)
{
    CriticalSection::Lock lock(m_analysisLock);
    m_dosimeters.Choose(rules);
}

std::vector<CDosimeter> CMeterCore::Dosimeters()
{
    CriticalSection::Lock lock(m_analysisLock);
    return m_dosimeters.Dosimeters();
}

std::vector<DosimeterRule> CMeterCore::ChosenDosimeters()
{
    CriticalSection::Lock lock(m_analysisLock);
    return m_dosimeters.Chosen();
}

bool CMeterCore::LatestMaxima(IntervalMaxima& out)
{
    CriticalSection::Lock lock(m_analysisLock);
    out = m_latestMaxima;
    return m_hasMaxima;
}

float CMeterCore::Percentile(float n)
{
    CriticalSection::Lock lock(m_analysisLock);
    return m_histogram.Percentile(n);
}

IntervalRecord* CMeterCore::TakeIntervals()
{
    CriticalSection::Lock lock(m_analysisLock);
    IntervalRecord* newest = DetachIntervals();
    // The list runs newest first, so this walks to its end and the loop below returns along prev,
    // giving the dosimeters and the history the intervals in the order they were linked.
    const IntervalRecord* oldest = newest;
    while (oldest && oldest->next)
        oldest = oldest->next;
    CriticalSection::Lock history(m_historyLock);
    for (const IntervalRecord* r = oldest; r; r = r->prev) {
        m_dosimeters.Add(*r);
        m_history.Add(*r);
    }
    return newest;
}

void CMeterCore::NoteMarker(int number)
{
    CriticalSection::Lock lock(m_historyLock);
    m_historyMarkers.push_back(RunMarker{m_history.Intervals(), number});
}

void CMeterCore::ReadHistory(const std::function<void(const CHistoryIndex&, const std::vector<RunMarker>&)>& read)
{
    CriticalSection::Lock lock(m_historyLock);
    // Since m_historyLock is held here, read must not call anything that takes m_analysisLock,
    // such as TakeIntervals: that would reverse the lock order and could deadlock.
    read(m_history, m_historyMarkers);
}

IntervalRecord* CMeterCore::DetachIntervals()
{
    CriticalSection::Lock lock(m_listLock);
    IntervalRecord* head = m_intervalList;
    m_intervalList = nullptr;
    return head;
}

void CMeterCore::FreeIntervals(IntervalRecord* newest)
{
    while (newest) {
        IntervalRecord* older = newest->next;
        delete newest;
        newest = older;
    }
}

void CMeterCore::LinkInterval(IntervalRecord* record)
{
    CriticalSection::Lock lock(m_listLock);
    record->next = m_intervalList;
    record->prev = nullptr;
    if (m_intervalList)
        m_intervalList->prev = record;
    m_intervalList = record;
}

void CMeterCore::RunDoseRule(float& criterion, float& threshold, int& exchangeRate)
{
    CriticalSection::Lock lock(m_analysisLock);
    criterion = m_runAnalyzer.Criterion();
    threshold = m_runAnalyzer.Threshold();
    exchangeRate = m_runAnalyzer.ExchangeRate();
}
