#include "tools/analyze/AnalyzeOptions.h"

#include "analysis/CalibratorRule.h"
#include "tools/cli/ArgumentList.h"
#include "tools/cli/DecimalNumber.h"
#include "tools/survey/SurveyOptions.h"

#include <cmath>

namespace {

// The bound lies far inside the range of float, so a level that passes it cannot overflow when
// Level narrows it from double.
constexpr double kLargestLevel = 1e6;

// Reads the value of the current option as a level in dB. out is written last, after the checks,
// so a failed call leaves it as it was. The limit applies to the magnitude, so negative levels are
// accepted too.
bool Level(cli::ArgumentList& args, float& out, std::string& error)
{
    std::string text;
    double v = 0;
    if (!args.Value(text, error, true))
        return false;
    if (!cli::ParseDecimal(text, v)) {
        error = args.Current() + ": \"" + text + "\" is not a decimal number";
        return false;
    }
    if (std::fabs(v) > kLargestLevel) {
        error = args.Current() + ": " + text + " dB is out of range";
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// FILE or FILE:DB; a tail after the last colon that is no decimal number
// belongs to the file name.
bool Calibrator(const std::string& option, const std::string& text, std::string& path, float& level, std::string& error)
{
    path = text;
    auto colon = text.rfind(':');
    double db = 0;
    if (colon != std::string::npos && cli::ParseDecimal(std::string_view(text).substr(colon + 1), db)) {
        if (!(db > 0 && db < 200)) {
            error = option + ": a calibrator of " + text.substr(colon + 1) + " dB? (it is 94 or 114, say)";
            return false;
        }
        path = text.substr(0, colon);
        level = static_cast<float>(db);
    }
    if (path.empty()) {
        error = option + " needs a file name before the colon";
        return false;
    }
    return true;
}

}  // namespace

const char* AnalyzeOptions::Usage()
{
    return "usage: tvk7-analyze INPUT [options]\n"
           "\n"
           "Analyses a recording as the meter does, in 100 ms intervals, and prints a\n"
           "summary. INPUT is any file libsndfile reads, or - for standard input. A\n"
           "recording at a rate other than 44 100 Hz is converted to it first\n"
           "(soxr, very high quality).\n"
           "\n"
           "Several inputs, or a folder (its files whose extension libsndfile knows),\n"
           "are a batch: the files are analysed at once, each on its own core, their\n"
           "summaries printed in turn; --csv and --tvk then name a folder, which gets\n"
           "NAME.csv and NAME.tvk for each input NAME.EXT (--period-csv NAME.periods.csv).\n"
           "--exclude spans count from the start of each file. One that fails is\n"
           "reported and the others go on.\n"
           "\n"
           "Calibration, one of (default: --cal 42.8):\n"
           "  --cal DB              the calibration constant in dB\n"
           "  --cal-from FILE[:DB]  the constant that makes FILE, a recording of an\n"
           "                        acoustic calibrator of DB dB (default 94), read DB: DB\n"
           "                        less the A-weighted Leq of its steady part at constant\n"
           "                        0, the start-up left out\n"
           "  --settings PATH       the constant of the selected input in a meter's\n"
           "                        settings.dat\n"
           "Check, in place of INPUT:\n"
           "  --check-against FILE[:DB]  reads FILE, a recording of a calibrator of DB dB\n"
           "                        (default 94; 80 to 130), with the constant above, and\n"
           "                        says the difference: the Leq of its steady part (as\n"
           "                        --cal-from finds it) less DB. A steady part whose\n"
           "                        intervals spread more than 0.1 dB is refused as unsteady\n"
           "Analysis:\n"
           "  --channel N           the channel measured, counted from 0 (default 0)\n"
           "  --mic PATH            the recording's measurement microphone: its correction\n"
           "                        file (a frequency in Hz and its deviation in dB a\n"
           "                        line, * or \" comments, an optional Sens Factor =X dB\n"
           "                        line), applied as its inverse, the Sens Factor taken off\n"
           "  --criterion DB        dose criterion level (default 85)\n"
           "  --threshold DB        dose threshold level (default 80)\n"
           "  --exchange-rate R     dose exchange rate, 3, 4 or 5 dB (default 5)\n"
           "  --dosimeter SPEC      a dosimeter (up to four): osha-pel, osha-hc, niosh,\n"
           "                        acgih, iso or custom, with :key=value,... to change\n"
           "                        criterion (60-140), threshold (none, 40-140),\n"
           "                        exchange (3-6), weighting (slow, fast, leq), hours;\n"
           "                        without one, the rule above over interval Leqs\n"
           "  --exclude FROM-TO     leaves seconds FROM to TO of the recording out of the\n"
           "                        figures (repeatable; an interval is out when its\n"
           "                        middle is in the span): the summary then adds the\n"
           "                        figures without them (LAeq, LAFmax, LAFmin, LCpeak,\n"
           "                        L10, L50, L90, every dosimeter), the spans and the\n"
           "                        time kept, in its JSON as \"figures\"\n"
           "  --period LEN          the periodic table (15m, 1h, 90s or seconds; from\n"
           "                        the start) in the summary, in its JSON as \"periods\";\n"
           "                        excluded spans are left out of every period\n"
           "  --iso9612 PLAN.json   the daily exposure of an ISO 9612 measurement plan\n"
           "                        (then no INPUT); see the README for the plan\n"
           "  --html FILE           with --iso9612: the result as an HTML fiche\n"
           "  --jobs N              the files of a batch analysed at once (default: as\n"
           "                        many as there are cores)\n"
           "Output:\n"
           "  --csv FILE            one row per interval; the first line, a # comment,\n"
           "                        gives the settings used\n"
           "  --tvk FILE            a measurement file with one test\n"
           "  --period-csv FILE     with --period: the periods as CSV, one row a period\n"
           "  --job NAME            the test's job name (default \"Untitled Job\")\n"
           "  --area NAME           the test's area name (default \"TVK-7 Measurement\")\n"
           "  --json                the summary as one JSON object\n"
           "  --json=DIR            in a batch, each file's JSON summary into DIR/NAME.json\n"
           "  --help, --version\n"
           "FILE - is standard output; the summary then goes to standard error. An\n"
           "output never replaces an input: it is written beside its target and renamed\n"
           "into place when complete. Options take --opt VALUE or --opt=VALUE; a value\n"
           "starting with - other than a number is written --opt=VALUE.\n"
           "\n"
           "How a level is formed: 10*log10(m + 0.00005), m the mean square of the\n"
           "samples in 16-bit sample units (full scale 32768), plus the calibration\n"
           "constant (and +1.45 dB for A-, +0.05 dB for C-weighted levels, so that all\n"
           "three read the same at 1 kHz). A full-scale sine has m = 32768^2/2, 87.3 dB:\n"
           "with the default constant of 42.8 dB it reads 130.1 dB. A level of X dBFS\n"
           "(0 dBFS a full-scale sine) reads X + 87.3 + constant, so the constant that\n"
           "makes a calibrator of C dB read right is C - X - 87.3.\n"
           "\n"
           "Exit status: 0 done (warnings, such as overloaded intervals, on standard\n"
           "error); 1 a file that cannot be read or written, or is no usable recording\n"
           "or settings file; 2 a command-line error, or an output that names an input.\n";
}

std::optional<AnalyzeOptions> AnalyzeOptions::Parse(const std::vector<std::string>& argv, std::string& error)
{
    AnalyzeOptions o;
    bool jobOrArea = false;
    std::string calibrationOption;
    auto oneCalibration = [&](const std::string& option) {
        if (!calibrationOption.empty() && calibrationOption != option) {
            error = calibrationOption + " and " + option + " both set the calibration; give one of them";
            return false;
        }
        calibrationOption = option;
        return true;
    };
    cli::ArgumentList args(argv);
    while (args.Next()) {
        const std::string a = args.Current();
        const std::size_t first = args.Consumed() - 1;
        if (!args.IsOption()) {
            if (o.input.empty())
                o.input = a;
            o.inputs.push_back(a);
            continue;
        }
        std::string v;
        bool ok = true;
        if (a == "--help" || a == "-h") {
            ok = args.NoValue(error);
            o.help = true;
        } else if (a == "--version") {
            ok = args.NoValue(error);
            o.version = true;
        } else if (a == "--json") {
            if (args.InlineValue(o.jsonDir) && o.jsonDir.empty()) {
                error = "--json=DIR: the folder is missing";
                ok = false;
            }
            o.json = true;
        } else if (a == "--cal") {
            ok = oneCalibration(a) && Level(args, o.calibration, error);
            o.calSource = CalSource::option;
        } else if (a == "--cal-from") {
            ok = oneCalibration(a) && args.Value(v, error) && Calibrator(a, v, o.calibratorPath, o.calibratorDb, error);
            o.calSource = CalSource::calibrator;
        } else if (a == "--check-against") {
            ok = args.Value(v, error) && Calibrator(a, v, o.checkPath, o.checkDb, error);
            if (std::string why; ok && !calibratorrule::IsCalibratorLevel(o.checkDb, why)) {
                error = a + ": " + why;
                ok = false;
            }
        } else if (a == "--settings") {
            ok = oneCalibration(a) && args.Value(o.settingsPath, error);
            o.calSource = CalSource::settings;
        } else if (a == "--criterion") {
            ok = Level(args, o.criterion, error);
        } else if (a == "--threshold") {
            ok = Level(args, o.threshold, error);
        } else if (a == "--channel" || a == "--exchange-rate") {
            std::int64_t n = 0;
            ok = args.Value(v, error, true);
            if (ok && a == "--channel" && !cli::ParseCount(v, 1000000, n)) {
                error = "--channel: \"" + v + "\" is not a channel number (0, 1, ...)";
                ok = false;
            } else if (ok && a == "--exchange-rate" && (!cli::ParseCount(v, 5, n) || n < 3)) {
                error = "--exchange-rate: \"" + v + "\" must be 3, 4 or 5";
                ok = false;
            }
            (a == "--channel" ? o.channel : o.exchangeRate) = static_cast<int>(n);
        } else if (a == "--mic") {
            ok = args.Value(o.micPath, error);
        } else if (a == "--dosimeter") {
            ok = args.Value(v, error);
            std::optional<DosimeterRule> rule = ok ? DosimeterRule::Parse(v, error) : std::nullopt;
            if (ok && !rule) {
                error = "--dosimeter: " + error;
                ok = false;
            } else if (ok && o.dosimeters.size() == 4) {
                error = "--dosimeter: four dosimeters at most";
                ok = false;
            } else if (ok) {
                o.dosimeters.push_back(*rule);
            }
        } else if (a == "--exclude") {
            ok = args.Value(v, error) && survey::AddExcludeOption(v, o.excluded, error);
        } else if (a == "--period") {
            ok = args.Value(v, error) && (o.period_s = survey::PeriodOption(v, error)).has_value();
        } else if (a == "--period-csv") {
            ok = args.Value(o.periodCsvPath, error);
        } else if (a == "--iso9612" || a == "--html") {
            ok = args.Value(a == "--html" ? o.htmlPath : o.planPath, error);
        } else if (a == "--jobs") {
            std::int64_t n = 0;
            ok = args.Value(v, error, true);
            if (ok && (!cli::ParseCount(v, 4096, n) || n < 1)) {
                error = "--jobs: \"" + v + "\" is not a number of files at once (1, 2, ...)";
                ok = false;
            }
            o.jobs = static_cast<int>(n);
        } else if (a == "--csv" || a == "--tvk") {
            ok = args.Value(a == "--csv" ? o.csvPath : o.tvkPath, error);
        } else if (a == "--job" || a == "--area") {
            ok = args.Value(a == "--job" ? o.job : o.area, error);
            jobOrArea = true;
        } else {
            error = "unknown option " + a;
            ok = false;
        }
        if (!ok)
            return std::nullopt;
        // Each file of a batch prints its own JSON; the batch puts it in the folder.
        if (a == "--json")
            o.passOn.push_back("--json");
        else if (a != "--jobs" && a != "--csv" && a != "--tvk" && a != "--period-csv")
            for (std::size_t i = first; i < args.Consumed(); ++i)
                o.passOn.push_back(argv[i]);
    }
    if (o.help || o.version)
        return o;
    const bool survey = !o.excluded.empty() || o.period_s || !o.periodCsvPath.empty();
    if (!o.periodCsvPath.empty() && !o.period_s) {
        error = "--period-csv writes the table of a --period: give its length";
        return std::nullopt;
    }
    if (survey && !o.planPath.empty()) {
        error = "--exclude and --period work on one recording; the measurement files of an --iso9612 plan leave out "
                "the spans kept beside them";
        return std::nullopt;
    }
    if (survey && !o.checkPath.empty()) {
        error = "--check-against reads a calibrator's steady part: no --exclude or --period";
        return std::nullopt;
    }
    if (!o.planPath.empty()) {
        if (!o.input.empty() || !o.csvPath.empty() || !o.tvkPath.empty() || !o.dosimeters.empty()) {
            error = "--iso9612 takes its measurements from the plan: no INPUT, --csv, --tvk or --dosimeter";
            return std::nullopt;
        }
        return o;
    }
    if (!o.htmlPath.empty()) {
        error = "--html writes the fiche of an --iso9612 plan";
        return std::nullopt;
    }
    if (!o.checkPath.empty()) {
        if (!o.input.empty() || !o.csvPath.empty() || !o.tvkPath.empty()) {
            error = "--check-against reads its own recording and writes no file: give no INPUT, --csv or --tvk";
            return std::nullopt;
        }
        return o;
    }
    if (o.input.empty()) {
        error = "no input recording given";
        return std::nullopt;
    }
    if (jobOrArea && o.tvkPath.empty()) {
        error = "--job and --area name the test of a --tvk file";
        return std::nullopt;
    }
    return o;
}
