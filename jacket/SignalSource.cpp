/*
 * Turns a textual source form such as "noise:pink:60" into a ready signal source. Create splits
 * off the kind before the first colon and checks the rest with the small parsers above it, which
 * report failure through an empty result or false plus a message listing the accepted forms.
 * Recordings and devices take a further path: SplitMic separates their microphone options from the
 * name to open, and WithMic wraps the opened source when a correction or a sensitivity applies.
 */
#include "jacket/SignalSource.h"

#include "jacket/AlsaSource.h"
#include "jacket/FactoryScene.h"
#include "jacket/MicSource.h"
#include "jacket/NoiseSource.h"
#include "jacket/OfficeScene.h"
#include "jacket/QuietScene.h"
#include "jacket/SilenceSource.h"
#include "jacket/StreetScene.h"
#include "jacket/ToneSource.h"
#include "jacket/WavSource.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

constexpr double kMinDb = -20.0;
constexpr double kMaxDb = 180.0;

std::optional<double> Number(std::string_view text)
{
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number, so "94dB" is refused, as is empty text. from_chars also
    // reads "inf" and "nan", which the finite test keeps out.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string WithForms(const std::string& problem)
{
    return problem + "; accepted forms: " + SignalSource::kAcceptedForms;
}

// Both limits are themselves allowed. The form is passed only to be quoted in the message.
std::optional<double> Level(std::string_view text, std::string_view form, std::string& error)
{
    std::optional<double> db = Number(text);
    if (!db || *db < kMinDb || *db > kMaxDb) {
        error = WithForms("jacket source " + Quoted(form) + ": level " + Quoted(text) +
                          " is not a number of dB SPL from -20 to 180");
        return std::nullopt;
    }
    return db;
}

// A recording's or a device's microphone: "?mic=PATH", "?sens=MV" or both
// joined by "&". A path takes the rest up to the next "&mic=" or "&sens=".
struct MicForm {
    std::string base;
    std::string path;
    // Empty means no sensitivity was given; SplitMic also relies on that to notice a second one,
    // so it needs a fresh MicForm.
    std::optional<double> sens;
};

std::size_t NextOption(std::string_view text, std::size_t from, char mark)
{
    std::size_t a = text.find(std::string(1, mark) + "mic=", from);
    std::size_t b = text.find(std::string(1, mark) + "sens=", from);
    // npos is the largest value of its type, so the minimum is the nearer option, or npos when
    // neither occurs.
    return std::min(a, b);
}

bool SplitMic(std::string_view rest, std::string_view form, MicForm& out, std::string& error)
{
    // Only "?mic=" or "?sens=" ends the base, so a file name may hold other question marks. For
    // "a.wav?mic=b.txt&sens=50" the base is "a.wav"; the first pass has at = 5, eq = 9 and next =
    // 15 and takes the 5 characters "b.txt", and the second starts at 15 and reads "50".
    std::size_t at = NextOption(rest, 0, '?');
    out.base = std::string(rest.substr(0, at));
    bool seenMic = false;
    while (at != std::string_view::npos) {
        std::size_t eq = rest.find('=', at);
        std::string_view key = rest.substr(at + 1, eq - at - 1);
        std::size_t next = NextOption(rest, eq, '&');
        // For the last option npos is passed on as the length, which takes everything to the end.
        std::string_view value = rest.substr(eq + 1, next == std::string_view::npos ? next : next - eq - 1);
        if ((key == "mic" && seenMic) || (key == "sens" && out.sens)) {
            error = WithForms("jacket source " + Quoted(form) + " names its " + std::string(key) + " twice");
            return false;
        }
        if (key == "mic") {
            seenMic = true;
            out.path = std::string(value);
            if (out.path.empty()) {
                error = WithForms("jacket source " + Quoted(form) + ": mic= needs a correction file's path");
                return false;
            }
        } else {
            out.sens = Number(value);
            if (!out.sens || *out.sens <= 0.0 || *out.sens > 10000.0) {
                error = WithForms("jacket source " + Quoted(form) + ": sensitivity " + Quoted(value) +
                                  " is not a number of mV/Pa above 0 and up to 10000");
                return false;
            }
        }
        at = next;
    }
    return true;
}

// The source heard through its microphone, when the form or the options give one.
std::unique_ptr<SignalSource> WithMic(std::unique_ptr<SignalSource> inner, std::string_view form, const MicForm& m,
                                      bool live, const MicOptions& mic, std::string& error)
{
    std::string path = m.path;
    std::string name(form);
    // The default microphone applies to live sources only, and a path in the form wins over it.
    // The name gains the option as if it had been typed, joined by "&" when the form already
    // carries "?sens=".
    if (path.empty() && live && !mic.defaultPath.empty()) {
        path = mic.defaultPath;
        name += std::string(m.sens ? "&" : "?") + "mic=" + path;
    }
    // Nothing to correct or scale, so the source goes back unwrapped under its own name.
    if (path.empty() && !m.sens)
        return inner;
    std::unique_ptr<PressureFilter> filter;
    if (!path.empty()) {
        if (!mic.load) {
            error = WithForms("jacket source " + Quoted(form) + ": microphone correction files are not read here");
            return nullptr;
        }
        std::string why;
        // A sensitivity in the form replaces the file's own factor; applying both would scale the
        // pressures twice.
        filter = mic.load(path, !m.sens, why);
        if (!filter) {
            error = WithForms("jacket source " + Quoted(form) + ": " + why);
            return nullptr;
        }
    }
    // A more sensitive microphone gives larger samples for the same pressure, so the gain falls as
    // the sensitivity rises: 22.107988 mV/Pa, twice the reference, gives 0.5. Without a
    // sensitivity the gain is 1 and any scaling is left to the filter.
    const double gain = m.sens ? MicSource::kReferenceMvPerPa / *m.sens : 1.0;
    return std::make_unique<MicSource>(name, std::move(inner), gain, std::move(filter));
}

}  // namespace

// 0 dB gives the reference pressure itself, and each 20 dB more multiplies it by ten.
double SignalSource::PressureOf(double db) { return kReferencePressure * std::pow(10.0, db / 20.0); }

std::unique_ptr<SignalSource> SignalSource::Create(std::string_view form, std::string& error, std::uint64_t seed,
                                                   const MicOptions& mic)
{
    error.clear();
    std::string name(form);
    std::size_t colon = form.find(':');
    // Without a colon, npos as the length makes the kind the whole form and leaves the rest empty.
    // "tone:1000:94" gives "tone" and "1000:94".
    std::string_view kind = form.substr(0, colon);
    std::string_view rest = colon == std::string_view::npos ? std::string_view() : form.substr(colon + 1);

    // "silence:" with a colon is not accepted; it falls through to the unknown source error at the
    // end.
    if (kind == "silence" && colon == std::string_view::npos)
        return std::make_unique<SilenceSource>();
    if (kind == "scene") {
        if (rest == "quiet")
            return std::make_unique<QuietScene>(seed);
        if (rest == "office")
            return std::make_unique<OfficeScene>(seed);
        if (rest == "street")
            return std::make_unique<StreetScene>(seed);
        if (rest == "factory")
            return std::make_unique<FactoryScene>(seed);
        error = WithForms("unknown scene " + Quoted(rest) + " (scenes: quiet, office, street, factory)");
        return nullptr;
    }
    if (kind == "tone") {
        std::size_t second = rest.find(':');
        if (second == std::string_view::npos) {
            error = WithForms("jacket source " + Quoted(form) + " needs a frequency and a level (tone:HZ:DB)");
            return nullptr;
        }
        std::optional<double> hz = Number(rest.substr(0, second));
        // The frequency must stay below half the sample rate, since a sampled sine at or above it
        // cannot be told from a lower one.
        if (!hz || *hz <= 0.0 || *hz >= kSampleRate / 2.0) {
            error = WithForms("jacket source " + Quoted(form) + ": frequency " + Quoted(rest.substr(0, second)) +
                              " is not a number of Hz above 0 and below 22050");
            return nullptr;
        }
        // Everything after the second colon is the level, so an extra field as in "tone:1000:94:5"
        // fails as a number.
        std::optional<double> db = Level(rest.substr(second + 1), form, error);
        if (!db)
            return nullptr;
        return std::make_unique<ToneSource>(name, *hz, *db);
    }
    if (kind == "noise") {
        std::size_t second = rest.find(':');
        std::string_view colour = rest.substr(0, second);
        // "noise:pink" has a valid colour but no second colon, so the missing level is caught
        // here, before the substr below relies on that position.
        if ((colour != "pink" && colour != "white") || second == std::string_view::npos) {
            error = WithForms("jacket source " + Quoted(form) + " is not noise:pink:DB or noise:white:DB");
            return nullptr;
        }
        std::optional<double> db = Level(rest.substr(second + 1), form, error);
        if (!db)
            return nullptr;
        return std::make_unique<NoiseSource>(
            name, colour == "pink" ? NoiseSource::Colour::Pink : NoiseSource::Colour::White, *db, seed);
    }
    if (kind == "calibrator") {
        // The text is compared, not its value, so "94.0" is refused.
        if (rest == "94" || rest == "114")
            return std::make_unique<ToneSource>(name, 1000.0, rest == "94" ? 94.0 : 114.0);
        error = WithForms("jacket source " + Quoted(form) + ": calibrators give 94 or 114 dB at 1 kHz");
        return nullptr;
    }
    if ((kind == "wav" || kind == "alsa") && colon != std::string_view::npos) {
        MicForm m;
        if (!SplitMic(rest, form, m, error))
            return nullptr;
        std::unique_ptr<SignalSource> source;
        if (kind == "wav")
            source = WavSource::Open(m.base, error);
        else
            source = AlsaSource::Open(m.base, error);
        if (!source) {
            // The opener's message is kept and the accepted forms are added to it.
            error = WithForms(error);
            return nullptr;
        }
        // Only alsa counts as live and may take the default microphone. WithMic owns the source
        // from here, so a correction that fails to load also destroys the opened source.
        return WithMic(std::move(source), form, m, kind == "alsa", mic, error);
    }
    error = WithForms("unknown jacket source " + Quoted(form));
    return nullptr;
}
