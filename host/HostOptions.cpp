/*
 * Reads the command line into a HostOptions and holds the usage and help texts. Parse goes through
 * the arguments once, finding for an option the string its value belongs in, then taking the value
 * and converting it where a number or a period is wanted. The checks of --ui, --pace and --listen
 * follow after the loop, so they see the last value given, or the default. The first mistake ends
 * the parse with a message and no options.
 */
#include "host/HostOptions.h"

#include <charconv>

namespace {

// The host put before a bare port.
constexpr const char* kLoopback = "127.0.0.1";

// A plain decimal number from 1 to 100000: no sign, hex or exponent.
bool Limit(const std::string& text, double& out)
{
    const char* end = text.data() + text.size();
    // The fixed format stops at an exponent, so 1e5 is read as 1 with the rest left over and then
    // refused. A leading space or plus sign is not taken either.
    auto [stop, ec] = std::from_chars(text.data(), end, out, std::chars_format::fixed);
    // The whole text has to be used up, which refuses 12MB. A fraction such as 1.5 passes, and the
    // range test also turns away inf and nan. The value in out counts only when this returns true.
    return ec == std::errc() && stop == end && !text.empty() && text.front() != '-' && out >= 1 && out <= 100000;
}

// False for an empty text, and true for digits alone, with no sign or space, so Period can hand
// the text to stol without a parse error.
bool AllDigits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// A period of whole 100 ms intervals, "100ms" to "3600s": how many.
bool Period(const std::string& text, int& intervals)
{
    std::string digits = text;
    // Milliseconds in one unit of the text; it stays 0 when no unit was found, which is refused
    // below.
    long scale = 0;
    // Tested before the plain s, because 100ms ends in s as well and would leave 100m as its
    // digits.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "ms") == 0) {
        digits = text.substr(0, text.size() - 2);
        scale = 1;
    } else if (text.size() > 1 && text.back() == 's') {
        digits = text.substr(0, text.size() - 1);
        scale = 1000;
    }
    // Seven digits are enough for the longest period in milliseconds, 3600000, and keep the number
    // small enough for stol.
    if (!scale || !AllDigits(digits) || digits.size() > 7)
        return false;
    long ms = std::stol(digits) * scale;
    // 10s gives 10000 ms and so 100 intervals, and 1500ms gives 15. 150ms is refused, as it is not
    // a whole number of intervals, and so is 0s, being below the least.
    if (ms < 100 || ms > 3600 * 1000 || ms % 100 != 0)
        return false;
    intervals = int(ms / 100);
    return true;
}

}  // namespace

// The short synopsis, which Help also begins with. A new option has to be added here, in Help and
// in Parse, as none of the three is made from another's list of options.
std::string HostOptions::Usage()
{
    return "usage: tvk7 [--root DIR] [--ui web|headless] [--listen [HOST:]PORT] [--script FILE]\n"
           "            [--jacket SOURCE] [--pace realtime|fast] [--jacket-trace FILE] [--token TOKEN]\n"
           "            [--max-client-connections N] [--max-viewers N] [--input-rate N] [--jacket-rate N]\n"
           "            [--max-upload MB] [--max-sources MB] [--mic PATH] [--list-devices]\n"
           "            [--mqtt URL [--mqtt-every PERIOD] [--mqtt-ca FILE]\n"
           "            [--mqtt-password-file FILE] [--mqtt-queue MB] [--meter-id ID]]\n";
}

// The full text for --help. The defaults and limits in it are plain words, not taken from the
// members or from the checks in Parse, so a changed default has to be changed here too. The same
// holds for the jacket sources and script commands, which are described here but not read in these
// functions.
std::string HostOptions::Help()
{
    // Usage() is a std::string, so the plus joins it to one long literal: the quoted lines that
    // follow have no operator between them and are put together by the compiler. A comma or plus
    // is not needed when a line is added, but its \n is.
    return Usage() +
        "\n"
        "The TVK-7 sound-level meter with a simulated measurement jacket, shown in a browser\n"
        "(--ui web) or driven by a script without a screen (--ui headless).\n"
        "\n"
        "Options (--opt VALUE and --opt=VALUE alike):\n"
        "  --root DIR              the device's file system: settings.dat, the data file and\n"
        "                          measurement files live below it (default tvk7-root; made when\n"
        "                          missing, and said so)\n"
        "  --ui web|headless       web: serve the meter's screen to a browser (default);\n"
        "                          headless: no server, input from --script, pictures by snapshot\n"
        "  --listen [HOST:]PORT    where the web page is served (default 127.0.0.1:8077); a port\n"
        "                          alone means 127.0.0.1; any other address needs a token\n"
        "  --token TOKEN           the page's access token (16 to 256 letters, digits, - _ . ~),\n"
        "                          asked for on loopback too; off loopback one is made and\n"
        "                          printed when none is given\n"
        "  --script FILE           play the commands of FILE, one a line (below), then keep running\n"
        "                          (web) or end (headless, also at a `quit`)\n"
        "  --jacket SOURCE         what the simulated jacket's microphone hears (default\n"
        "                          scene:street), or none to start with the jacket detached\n"
        "  --pace realtime|fast    samples at the wall clock's pace (default) or as fast as the\n"
        "                          meter takes them\n"
        "  --jacket-trace FILE     write one line per driver call of the jacket\n"
        "  --mic PATH              the measurement microphone of the alsa: sources that name\n"
        "                          none: its correction file (below)\n"
        "  --max-client-connections N  requests in progress one client address may hold\n"
        "                          without the token (default 32)\n"
        "  --max-viewers N         viewers waiting for frames at once from one address\n"
        "                          (default 50)\n"
        "  --input-rate N          stylus and key events a second from one address (default 200)\n"
        "  --jacket-rate N         jacket actions a second from one address (default 10)\n"
        "  --max-upload MB         the largest recording the page may upload into \\Sources\n"
        "                          (default 64)\n"
        "  --max-sources MB        what the recordings of \\Sources may take in all; an upload\n"
        "                          past it is refused (default 1024)\n"
        "  --list-devices          list the ALSA capture devices (alsa:DEVICE) with the rates\n"
        "                          and channel counts each offers, then end\n"
        "  --mqtt URL              publish the meter to an MQTT broker:\n"
        "                          mqtt://[USER@]HOST[:PORT]/PREFIX, or mqtts:// (TLS, --mqtt-ca);\n"
        "                          topics PREFIX/METER/interval, event, calibration, state\n"
        "  --mqtt-every PERIOD     one interval message per PERIOD: 100ms (default), 1s, 10s, ...\n"
        "  --mqtt-ca FILE          the CA certificates that mqtts:// trusts\n"
        "  --mqtt-password-file FILE  the broker password, first line of FILE; else from\n"
        "                          TVK7_MQTT_PASSWORD; never on the command line\n"
        "  --mqtt-queue MB         what the broker has not taken waits on disk beside the data\n"
        "                          file, at most MB (default 1024), the oldest dropped first\n"
        "  --meter-id ID           the meter's name in the topics (default the host name)\n"
        "  --help, --version       this text; the version\n"
        "\n"
        "Jacket sources:\n"
        "  scene:quiet|office|street|factory   synthetic scenes of about 35, 55, 70 and 90 dBA\n"
        "  tone:HZ:DB              a sine of that frequency and sound pressure level\n"
        "  noise:pink:DB, noise:white:DB       noise of that level\n"
        "  calibrator:94, calibrator:114       an acoustic calibrator: 1 kHz at 94 or 114 dB\n"
        "  silence                 nothing at all\n"
        "  wav:PATH                a recording (any format libsndfile reads), looped\n"
        "  alsa:DEVICE[:CHANNEL]   live capture from an ALSA device, e.g. alsa:default or\n"
        "                          alsa:hw:1,0:1 (channel 1, counted from 0; default 0), at any\n"
        "                          rate the device runs at (converted to 44100 Hz) in float,\n"
        "                          32-, 24- or 16-bit samples; an overrun flags its interval\n"
        "                          over, and a device that goes away pulls the jacket out\n"
        "                          until it is back\n"
        "  wav:...?mic=PATH, alsa:...?mic=PATH, ?sens=MV, ?sens=MV&mic=PATH\n"
        "                          heard through a measurement microphone: PATH its correction\n"
        "                          file (a frequency in Hz and its deviation in dB a line, * or \"\n"
        "                          comments, an optional Sens Factor =X dB line), applied as its\n"
        "                          inverse; MV its sensitivity in mV/Pa, a sample of 1.0 being\n"
        "                          1 V (the reference is 11.05 mV/Pa), used in place of the\n"
        "                          file's Sens Factor\n"
        "\n"
        "Script commands (coordinates are pixels of the 480 x 640 screen):\n"
        "  tap X Y, down X Y, up X Y, dbl X Y   the stylus\n"
        "  key up|down|enter|escape|app1..app6|VK   a key; ctrl+ and shift+ prefixes\n"
        "  text STRING             type the text\n"
        "  menu File/Save As       choose a menu item by its path\n"
        "  wait MS                 let MS milliseconds of the meter's clock pass\n"
        "  snapshot FILE.png       save the screen\n"
        "  jacket attach|detach|codec-loss|source SOURCE\n"
        "  jacket hold|release N|resume   pause the jacket; give N chunks, wait till shown; go on\n"
        "  click ID                press the button ID of the dialog or message box in front\n"
        "  set ID TEXT             replace the text of its edit field ID, as typing it would\n"
        "  quit                    end the program as Exit does\n"
        "\n"
        "Exit status: 0 when the meter ended normally, 1 when it could not run (a file or\n"
        "device problem), 2 for a mistake on the command line or in the script.\n";
}

// Takes the arguments without the program's name, since the very first one is already read as an
// option. The error pointer may be null when the reason is not wanted.
std::optional<HostOptions> HostOptions::Parse(const std::vector<std::string>& args, std::string* error)
{
    HostOptions o;
    // Stores the reason if it is wanted and gives back the empty result, so that a check can
    // refuse in one return statement.
    auto fail = [&](std::string why) -> std::optional<HostOptions> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The scan goes on after this, so a mistake further along still makes the parse fail even
        // though help was asked for. The same goes for --version and --list-devices. These three
        // take no value: --help=x is not matched here and ends as an unknown option.
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        if (a == "--list-devices") {
            o.listDevices = true;
            continue;
        }
        std::string name = a, value;
        bool inlineValue = false;
        // Split at the first equals sign, so the value may hold more of them:
        // --jacket=wav:a.wav?mic=m.txt gives the name --jacket and the value wav:a.wav?mic=m.txt.
        // An argument that does not begin with two dashes is left whole.
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        // Points to where the value's text goes: straight into the options for plain strings, or
        // into one of the two locals below when it still has to be converted.
        std::string* slot = nullptr;
        // An option that uses number is recognised further down by its slot pointing there;
        // mqttValue only gives the two MQTT options a place for their text, as they are converted
        // by name.
        std::string number, mqttValue;
        if (name == "--root")
            slot = &o.root;
        else if (name == "--ui")
            slot = &o.ui;
        else if (name == "--listen")
            slot = &o.listen;
        else if (name == "--script")
            slot = &o.script;
        else if (name == "--jacket")
            slot = &o.jacket;
        else if (name == "--pace")
            slot = &o.pace;
        else if (name == "--jacket-trace")
            slot = &o.jacketTrace;
        else if (name == "--mic")
            slot = &o.mic;
        else if (name == "--token")
            slot = &o.token;
        else if (name == "--mqtt")
            slot = &o.mqtt;
        else if (name == "--mqtt-ca")
            slot = &o.mqttCa;
        else if (name == "--mqtt-password-file")
            slot = &o.mqttPasswordFile;
        else if (name == "--meter-id")
            slot = &o.meterId;
        else if (name == "--mqtt-every" || name == "--mqtt-queue")
            slot = &mqttValue;
        else if (name == "--max-client-connections" || name == "--max-viewers" || name == "--input-rate" ||
                 name == "--jacket-rate" || name == "--max-upload" || name == "--max-sources")
            slot = &number;
        else
            return fail("unknown option " + a);
        // A value that itself begins with two dashes has to be given as --opt=VALUE. Two dashes
        // alone, or a single dash with more behind it, are taken as a value here.
        if (!inlineValue) {
            // An option's value is never the next option.
            if (i + 1 >= args.size() || (args[i + 1].rfind("--", 0) == 0 && args[i + 1].size() > 2))
                return fail(name + " needs a value");
            // Moves past the value, so that the loop does not read it as an option.
            value = args[++i];
        }
        // Reached by --root= and by an empty argument alike, so an option cannot be set back to
        // empty. An option given twice keeps its later value.
        if (value.empty())
            return fail(name + " needs a value");
        *slot = value;
        // Period writes the number of intervals straight into the options, and only when the text
        // is good.
        if (name == "--mqtt-every" && !Period(value, o.mqttEvery))
            return fail("--mqtt-every must be a period of whole tenths, 100ms to 3600s, not " + value);
        if (name == "--mqtt-queue") {
            double mb = 0;
            if (!Limit(value, mb))
                return fail("--mqtt-queue must be a number of MB from 1 to 100000, not " + value);
            // The fraction is dropped, so 1.5 means 1 MB here.
            o.mqttQueueMb = std::size_t(mb);
        }
        if (slot == &number) {
            double v = 0;
            if (!Limit(number, v))
                return fail(name + " must be a number from 1 to 100000, not " + number);
            // Counts lose their fraction and the two rates keep it. The sizes are turned into
            // bytes before they are cut to whole numbers, so 1.5 MB is 1572864 bytes. The last
            // branch stands for --jacket-rate without naming it: a new option that uses number
            // needs a branch of its own above it, or its value would end up as the jacket rate.
            if (name == "--max-client-connections")
                o.maxClientConnections = std::size_t(v);
            else if (name == "--max-viewers")
                o.maxViewers = std::size_t(v);
            else if (name == "--input-rate")
                o.inputRate = v;
            else if (name == "--max-upload")
                o.maxUpload = std::size_t(v * 1024 * 1024);
            else if (name == "--max-sources")
                o.maxSources = static_cast<std::uint64_t>(v * 1024 * 1024);
            else
                o.jacketRate = v;
        }
    }
    // From here on the values are checked whether they came from the command line or are defaults.
    // The texts of the other string options, such as the jacket source, are passed on as they were
    // given.
    if (o.ui != "web" && o.ui != "headless")
        return fail("--ui must be web or headless, not " + o.ui);
    if (o.pace != "realtime" && o.pace != "fast")
        return fail("--pace must be realtime or fast, not " + o.pace);
    if (AllDigits(o.listen))
        o.listen = std::string(kLoopback) + ":" + o.listen;
    // The last colon is the one before the port, so a host that holds colons itself, as in
    // [::1]:8077, is split in the right place. A colon at the very start means an empty host,
    // which is refused.
    auto colon = o.listen.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return fail("--listen must be [HOST:]PORT, not " + o.listen);
    std::string port = o.listen.substr(colon + 1);
    long n = 0;
    auto [stop, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    // An empty port fails in from_chars, 80x stops before the end of the text, and 70000 is read
    // but lies outside the range. The number serves only for this check: listen keeps its
    // HOST:PORT text.
    if (ec != std::errc() || stop != port.data() + port.size() || n < 1 || n > 65535)
        return fail("--listen has no valid port (1 to 65535): " + o.listen);
    return o;
}
