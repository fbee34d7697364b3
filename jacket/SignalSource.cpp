/*
 * Turns a text form such as "tone:1000:94" into a source object. Create splits the form at its
 * first colon into a kind and the rest, and each kind checks its own arguments before anything is
 * built. Failures return null with a message that ends in the list of accepted forms, while
 * success leaves the error empty. The helpers parse numbers strictly and word the messages.
 */
#include "jacket/SignalSource.h"

#include "jacket/AlsaSource.h"
#include "jacket/FactoryScene.h"
#include "jacket/NoiseSource.h"
#include "jacket/OfficeScene.h"
#include "jacket/QuietScene.h"
#include "jacket/SilenceSource.h"
#include "jacket/StreetScene.h"
#include "jacket/ToneSource.h"
#include "jacket/WavSource.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace {

// Both limits are inclusive, and the message in Level spells them out, so change them together.
constexpr double kMinDb = -20.0;
constexpr double kMaxDb = 180.0;

std::optional<double> Number(std::string_view text)
{
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "94dB" stops early and is refused, and so is empty text.
    // from_chars also reads "inf" and "nan", which the finite check turns away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string WithForms(const std::string& problem)
{
    return problem + "; accepted forms: " + SignalSource::kAcceptedForms;
}

// Quotes the full form as well as the bad level, so that the message shows where the level came
// from.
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

}  // namespace

// The divisor is 20 because pressure is an amplitude: 0 dB gives 20 µPa and 94 dB about 1 Pa.
double SignalSource::PressureOf(double db) { return kReferencePressure * std::pow(10.0, db / 20.0); }

std::unique_ptr<SignalSource> SignalSource::Create(std::string_view form, std::string& error, std::uint64_t seed)
{
    error.clear();
    std::string name(form);
    std::size_t colon = form.find(':');
    // Without a colon the count is npos, so the kind is the whole form and the rest stays empty.
    std::string_view kind = form.substr(0, colon);
    std::string_view rest = colon == std::string_view::npos ? std::string_view() : form.substr(colon + 1);

    // "silence:" with a colon does not match and ends at the unknown source error.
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
        // This test must come before the level is cut out: npos + 1 wraps to 0, and the whole rest
        // would be taken as the level.
        if (second == std::string_view::npos) {
            error = WithForms("jacket source " + Quoted(form) + " needs a frequency and a level (tone:HZ:DB)");
            return nullptr;
        }
        std::optional<double> hz = Number(rest.substr(0, second));
        // The upper bound is half the sample rate, itself excluded, since a sampled tone cannot go
        // higher.
        if (!hz || *hz <= 0.0 || *hz >= kSampleRate / 2.0) {
            error = WithForms("jacket source " + Quoted(form) + ": frequency " + Quoted(rest.substr(0, second)) +
                              " is not a number of Hz above 0 and below 22050");
            return nullptr;
        }
        // A further colon stays in the level text, so "tone:1000:94:1" fails on "94:1".
        std::optional<double> db = Level(rest.substr(second + 1), form, error);
        if (!db)
            return nullptr;
        return std::make_unique<ToneSource>(name, *hz, *db);
    }
    if (kind == "noise") {
        std::size_t second = rest.find(':');
        std::string_view colour = rest.substr(0, second);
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
        // Compared as text, so "94.0" is refused.
        if (rest == "94" || rest == "114")
            return std::make_unique<ToneSource>(name, 1000.0, rest == "94" ? 94.0 : 114.0);
        error = WithForms("jacket source " + Quoted(form) + ": calibrators give 94 or 114 dB at 1 kHz");
        return nullptr;
    }
    if (kind == "wav" && colon != std::string_view::npos) {
        // The rest is passed on whole, so a path or device name may itself contain colons, as in
        // "alsa:hw:1,0".
        std::unique_ptr<WavSource> wav = WavSource::Open(std::string(rest), error);
        // Open's own reason is kept and the accepted forms are added to it.
        if (!wav)
            error = WithForms(error);
        return wav;
    }
    if (kind == "alsa" && colon != std::string_view::npos) {
        std::unique_ptr<AlsaSource> alsa = AlsaSource::Open(std::string(rest), error);
        if (!alsa)
            error = WithForms(error);
        return alsa;
    }
    error = WithForms("unknown jacket source " + Quoted(form));
    return nullptr;
}
