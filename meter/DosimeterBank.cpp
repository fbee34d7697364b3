/*
 * Runs several dosimeters side by side over the same intervals, each under a rule of its own.
 * Start rebuilds the whole set from a given rule and the chosen ones, and Add feeds each interval
 * to all of them.
 */
#include "meter/DosimeterBank.h"

#include "analysis/LevelAnalyzer.h"
#include "storage/DosimeterSettingsFile.h"

CDosimeterBank::CDosimeterBank() : m_chosen(dosimeterfile::Defaults()) { Start(OwnRule(CLevelAnalyzer())); }

DosimeterRule CDosimeterBank::OwnRule(const CLevelAnalyzer& run)
{
    DosimeterRule own;
    own.name = "meter";
    own.criterion = run.Criterion();
    own.threshold = run.Threshold();
    // The analyzer counts rates other than 4 and 5 as 3.
    own.exchangeRate = run.ExchangeRate() == 4 || run.ExchangeRate() == 5 ? run.ExchangeRate() : 3;
    own.weighting = DosimeterRule::Weighting::leq;
    return own;
}

void CDosimeterBank::Start(const DosimeterRule& own)
{
    m_dosimeters.clear();
    m_dosimeters.emplace_back(own);
    for (const DosimeterRule& r : m_chosen)
        m_dosimeters.emplace_back(r);
}

void CDosimeterBank::Choose(const std::vector<DosimeterRule>& rules)
{
    // A list that is too short is refused whole, so the earlier choice stays rather than a mix of
    // old and new.
    if (rules.size() < kCount - 1)
        return;
    m_chosen.assign(rules.begin(), rules.begin() + static_cast<std::ptrdiff_t>(kCount - 1));
    if (m_dosimeters.front().Intervals() == 0)
        Start(m_dosimeters.front().Rule());
}

void CDosimeterBank::Add(const IntervalRecord& r)
{
    for (CDosimeter& d : m_dosimeters)
        d.Add(r);
}
