/*
 * Picks the dosimeters to run: those given in the options, unchanged, or else a single rule built
 * from the run's criterion, threshold and exchange rate.
 */
#include "tools/analyze/DosimeterChoice.h"

std::vector<DosimeterRule> DosimetersOf(const AnalyzeOptions& o)
{
    if (!o.dosimeters.empty())
        return o.dosimeters;
    DosimeterRule own;
    own.name = "meter";
    own.criterion = o.criterion;
    own.threshold = o.threshold;
    // The analyzer counts rates other than 4 and 5 as 3.
    own.exchangeRate = o.exchangeRate == 4 || o.exchangeRate == 5 ? o.exchangeRate : 3;
    own.weighting = DosimeterRule::Weighting::leq;
    return {own};
}
