/*
 * Makes a meter state reachable through a global pointer set by its constructor, so TheMeter needs
 * such an object to exist.
 */
#include "meter/MeterState.h"

namespace {
CMeterState* g_meter = nullptr;
}

CMeterState::CMeterState()
    : m_doseCriterion(m_runAnalyzer.Criterion()),
      m_doseThreshold(m_runAnalyzer.Threshold()),
      m_doseExchangeRate(m_runAnalyzer.ExchangeRate())
{
    g_meter = this;
}

CMeterState::~CMeterState()
{
    delete m_newestRecord;
    if (g_meter == this)
        g_meter = nullptr;
}

void CMeterState::KeepNewest(IntervalRecord* record)
{
    // Without this, the record being kept would be deleted.
    if (record == m_newestRecord)
        return;
    delete m_newestRecord;
    m_newestRecord = record;
}

CMeterState& TheMeter() { return *g_meter; }
