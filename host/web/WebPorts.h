#pragma once

#include "analysis/Dosimeter.h"
#include "analysis/EventTrigger.h"
#include "analysis/HistoryIndex.h"
#include "storage/CalibrationRecord.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the web backend needs of the program, and nothing more. The server
// calls these from its own threads; each implementation is responsible for
// handing the work to the thread that owns it (input goes into the
// user-interface thread's queue, never straight into the meter).
namespace web {

// A screen's whole picture as PNG: given, or encoded when first asked for
// (most viewers only ever need patches), then shared by every viewer.
class FramePicture {
public:
    explicit FramePicture(std::string png);
    explicit FramePicture(std::function<std::string()> encode);
    // Null when it could not be encoded. Any thread; encodes once.
    std::shared_ptr<const std::string> Png();
    // What Png() gave so far, without encoding.
    std::shared_ptr<const std::string> Encoded() const;

private:
    mutable std::mutex m_mutex;
    std::function<std::string()> m_encode;
    std::shared_ptr<const std::string> m_png;
};

// The rows that changed since the frame before: bands of screen rows,
// stacked top to bottom in one PNG that covers columns x to x + width.
struct FramePatch {
    std::shared_ptr<const std::string> png;
    int x = 0, width = 0;
    std::string bands;  // "Y:H,Y:H,...": the screen rows of each stacked band
};

// One presented screen.
struct Frame {
    std::uint64_t number = 0;  // 0: nothing presented yet
    std::shared_ptr<FramePicture> picture;
    std::shared_ptr<const FramePatch> patch;  // onto frame number - 1; may be null
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual Frame Newest() const = 0;
    // The newest frame once its number exceeds `after`, or whatever is
    // newest when the time-out passes first.
    virtual Frame WaitNewer(std::uint64_t after, std::chrono::milliseconds timeout) = 0;
    // A viewer asked for a frame: frames are wanted for `span` from now.
    virtual void Want(std::chrono::milliseconds span) { (void)span; }
};

// Stylus positions are screen pixels (0..479, 0..639). A double tap is the
// second press of the pair, sent in place of its down; its up follows as Up.
struct InputEvent {
    enum class Kind { Down, Up, DoubleTap, Move, Key, Text };
    Kind kind = Kind::Down;
    int x = 0, y = 0;
    int vk = 0;          // Key: a virtual-key code, pressed and released
    bool ctrl = false;   // Key: held with Ctrl (accelerators)
    bool shift = false;  // Key: held with Shift
    std::string text;    // Text: UTF-8 characters typed
};

class InputSink {
public:
    virtual ~InputSink() = default;
    // Queues the event and returns at once; false, with nothing of it
    // queued, when the queue is full.
    virtual bool Post(const InputEvent& event) = 0;
    // Events posted so far; with MeterState::inputHandled a page can tell
    // whether a reading comes after what it sent. 0: not counted.
    virtual std::uint64_t Posted() const { return 0; }
};

struct JacketState {
    bool attached = false;
    std::string source;  // a signal source form ("scene:street")
};

class JacketControl {
public:
    virtual ~JacketControl() = default;
    virtual JacketState State() const = 0;
    // Each false with the reason in `error` when it cannot be done.
    virtual bool Attach(std::string& error) = 0;
    virtual bool Detach(std::string& error) = 0;
    virtual bool LoseCodec(std::string& error) = 0;
    // A bad form keeps the old source.
    virtual bool SetSource(const std::string& form, std::string& error) = 0;
};

// The extremes within the latest interval, over its 10 ms blocks, dB.
struct IntervalExtremes {
    float LAFmax = 0.0f, LASmax = 0.0f, LAFmin = 0.0f, LCpeak = 0.0f, LZpeak = 0.0f;
};

struct MeterState {
    bool running = false;  // a test is running
    bool panelUp = false;  // the soft input panel is raised
    // The readings below are told only when `measured`: a program without
    // a meter behind the page has none.
    bool measured = false;
    float level = 0.0f;  // dB, the A-weighted Fast level of the latest interval
    bool overSeen = false;
    bool underSeen = false;
    int testNumber = 0;
    std::optional<IntervalExtremes> interval;    // once an interval has been analysed
    std::string dataFile;                        // the device path of the meter's working file, or empty
    std::vector<CDosimeter> dosimeters;          // the four over the run, the first the Dose screen's
    std::vector<DosimeterRule> dosimeterChoice;  // the rules of 2 to 4 from the run's next start
    // The test so far: its 100 ms intervals and its A-weighted Leq (dB,
    // meaningful once there is an interval).
    std::int64_t testIntervals = 0;
    float testLeq = 0.0f;
    // A dose rule chosen for the next cleared run, while it waits for it.
    bool doseWaiting = false;
    float nextCriterion = 0.0f, nextThreshold = 0.0f;  // dB
    int nextExchangeRate = 0;                          // dB
    // An edit field that takes typing has the focus: the page offers the
    // browser's keyboard.
    bool editing = false;
    // The meter's screens have the focus, with no dialog, panel or menu in
    // front of them: the page's own keys may tap them.
    bool screensInFront = false;
    // Of the events posted (InputSink::Posted), how many the interface had
    // handled before this reading.
    std::uint64_t inputHandled = 0;
};

class MeterStatus {
public:
    virtual ~MeterStatus() = default;
    virtual MeterState Read() const = 0;
};

// The dosimeters the page chooses: rules for dosimeters 2 to 4, kept for
// the next start of the program and in effect from the run's next start.
class DosimeterControl {
public:
    virtual ~DosimeterControl() = default;
    // False, with nothing changed and the reason in `error`, when the
    // choice cannot be kept.
    virtual bool Choose(const std::vector<DosimeterRule>& rules, std::string& error) = 0;
};

// What makes an event of a test, kept for the next start of the program
// and in effect at once; and what the user was told of the events' clips.
class EventControl {
public:
    virtual ~EventControl() = default;
    virtual EventTriggers Triggers() const = 0;
    // False, with nothing changed and the reason in `error`, when the
    // triggers cannot be kept.
    virtual bool SetTriggers(const EventTriggers& triggers, std::string& error) = 0;
    // "" when all went well.
    virtual std::string ClipProblem() const = 0;
};

// The device file system as the files panel sees it.
class DeviceRoot {
public:
    virtual ~DeviceRoot() = default;
    virtual std::filesystem::path HostRoot() const = 0;
    // Nothing (and the reason) for a path that is not plainly below the root.
    virtual std::optional<std::filesystem::path> ToHost(const std::string& devicePath, std::string* error) const = 0;
    virtual std::optional<std::string> ToDevice(const std::filesystem::path& hostPath) const = 0;
};

// A check of the selected input against a calibrator, asked by the page.
struct CalibrationCheckRequest {
    double calibratorDb = 94.0;
    std::optional<double> backgroundDb;
    enum class Role { none, before, after } role = Role::none;
};

class CalibrationDesk {
public:
    virtual ~CalibrationDesk() = default;
    // The check made and recorded, or nothing with the reason for the user.
    virtual std::optional<CalibrationEntry> Check(const CalibrationCheckRequest& request, std::string& error) = 0;
};

// The meter's running (or last) test as the view took it into the data
// file, so that its history is served without reading the file.
struct HistoryMarker {
    double t_s = 0;  // after the intervals before it, from the test's start
    int number = 0;
};

class LiveHistory {
public:
    virtual ~LiveHistory() = default;
    // Calls `read` with the test's history under the meter's lock: it must
    // be quick (a reduction, a copy of a few numbers).
    virtual void Read(const std::function<void(const CHistoryIndex&, const std::vector<HistoryMarker>&)>& read) = 0;
};

// Non-owning; every port must outlive the server that uses it.
struct WebPorts {
    FrameSource* frames = nullptr;
    InputSink* input = nullptr;
    JacketControl* jacket = nullptr;
    MeterStatus* meter = nullptr;
    DeviceRoot* root = nullptr;
    DosimeterControl* dosimeters = nullptr;
    CalibrationDesk* calibration = nullptr;
    LiveHistory* history = nullptr;
    EventControl* events = nullptr;
};

}  // namespace web
