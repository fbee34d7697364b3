#pragma once

#include "analysis/Dosimeter.h"

#include <vector>

class CLevelAnalyzer;

// The meter's four dosimeters over the run: the first keeps the run
// analyzer's own rule (the Dose screen's), the other three the rules the
// user chose. A rule chosen during a run takes effect when the run starts
// afresh, so that no dosimeter counts one run under two rules; before the
// first interval it takes effect at once.
class CDosimeterBank {
public:
    static constexpr std::size_t kCount = 4;

    CDosimeterBank();

    // The first dosimeter's rule: the analyzer's criterion, threshold and
    // exchange rate over the intervals' Leqs, for 8 hours.
    static DosimeterRule OwnRule(const CLevelAnalyzer& run);
    // Starts every dosimeter afresh, the first with `own`, the others with
    // the rules chosen last.
    void Start(const DosimeterRule& own);
    // Rules for dosimeters 2 to 4 (kCount - 1 of them; others are ignored).
    void Choose(const std::vector<DosimeterRule>& rules);
    void Add(const IntervalRecord& r);

    const std::vector<CDosimeter>& Dosimeters() const { return m_dosimeters; }
    const std::vector<DosimeterRule>& Chosen() const { return m_chosen; }

private:
    std::vector<DosimeterRule> m_chosen;
    std::vector<CDosimeter> m_dosimeters;
};
