/*
 * Resets and calibrates under the analysis lock but detaches the interval list under the list lock
 * alone, so taking records need not wait for an analysis.
 */
#include "app/MeterCore.h"

void CMeterCore::ResetRun()
{
    CriticalSection::Lock lock(m_analysisLock);
    m_runAnalyzer.Reset();
    m_histogram.Clear();
}

void CMeterCore::SetCalibration(float offsetDb)
{
    CriticalSection::Lock lock(m_analysisLock);
    m_monitorAnalyzer.SetCalibration(offsetDb);
    m_runAnalyzer.SetCalibration(offsetDb);
}

IntervalRecord* CMeterCore::TakeIntervals()
{
    CriticalSection::Lock lock(m_listLock);
    IntervalRecord* head = m_intervalList;
    m_intervalList = nullptr;
    return head;
}

void CMeterCore::FreeIntervals(IntervalRecord* newest)
{
    // The link is read before its record is deleted; null frees nothing.
    while (newest) {
        IntervalRecord* older = newest->next;
        delete newest;
        newest = older;
    }
}
