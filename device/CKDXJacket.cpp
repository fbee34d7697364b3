/*
 * Callers store settings and read samples here while a monitor thread opens and closes the driver
 * they share. A setter records its values first and sends them only if the driver is open; when
 * the jacket arrives, OpenDriver runs ConfigureCodec, which sends the stored values. Start returns
 * true only after the monitor has reported that its own set-up worked, and Stop waits for that
 * thread to end. Methods holding the lock call others that take it again, so it has to stay
 * recursive.
 */
#include "device/CKDXJacket.h"

#include "device/KDXProtocol.h"
#include "platform/files/TextCodec.h"
#include "platform/kernel/DeviceDetail.h"
#include "platform/kernel/DeviceNotification.h"
#include "platform/kernel/KernelHeap.h"
#include "platform/kernel/LittleEndian.h"
#include "platform/kernel/MessageQueue.h"
#include "platform/kernel/Wait.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace {

// The class of stream-interface drivers, whose arrivals the monitor watches.
constexpr Guid kStreamDriverClass{0xF8A6BA98, 0x087A, 0x43AC, {0xA9, 0xD8, 0xB7, 0xF1, 0x3C, 0x5B, 0xAE, 0x31}};
constexpr std::uint32_t kMessageBytes = 160;
constexpr std::uint32_t kMarkerCheckMs = 500;

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    // Equal lengths are settled first, so the loop can index both names with one counter.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// UTF-16LE up to the first NUL.
std::string DeviceText(const std::uint8_t* bytes, std::size_t units)
{
    std::u16string text;
    for (std::size_t i = 0; i < units; ++i) {
        auto u = static_cast<char16_t>(le::LoadU16(bytes + 2 * i));
        if (u == 0)
            break;
        text += u;
    }
    return textcodec::Utf16ToUtf8(text);
}

}  // namespace

CKDXJacket::CKDXJacket() : startedEvent(Event::Create(false)), stopEvent(Event::Create(false)) {}

CKDXJacket::~CKDXJacket()
{
    // The monitor uses all three events, so it has to be gone before they are closed.
    Stop();
    thresholdEvent.Close();
    stopEvent.Close();
    startedEvent.Close();
}

bool CKDXJacket::Start()
{
    Stop();
    {
        CriticalSection::Lock held(lock);
        gainA = 0;
        inputType = 0;
        captureStereo = 0;
        captureEnableA = 0;
        captureEnableB = 0;
        captureFrames = 0;
    }
    thresholdEvent = Event::Create(false, kThresholdEventName);
    if (!thresholdEvent.IsValid()) {
        Stop();
        return false;
    }
    // The flag and both events are cleared before the thread exists, so that nothing left from an
    // earlier run can end the wait below or stop the new monitor at once.
    monitorOk.store(false);
    startedEvent.Reset();
    stopEvent.Reset();
    monitorThread = Thread::Start(&CKDXJacket::MonitorThread, this);
    if (!monitorThread.IsValid()) {
        Stop();
        return false;
    }
    // Monitor sets this event on each of its failure paths as well as on success, so the wait ends
    // either way and monitorOk tells which it was.
    startedEvent.Wait(Wait::kInfinite);
    if (monitorOk.load())
        return true;
    Stop();
    return false;
}

void CKDXJacket::Stop()
{
    if (monitorThread.IsValid()) {
        stopEvent.Set();
        // Do not call this with the lock held: the monitor takes the lock in CloseDriver on its
        // way out, and the two threads would wait for each other. The exit code is read before the
        // handle is replaced, and the threshold event is closed last because the monitor resets it
        // when it opens or closes the driver.
        monitorThread.Wait(Wait::kInfinite);
        lastMonitorExit.store(monitorThread.ExitCode());
        monitorThread = Thread();
    }
    thresholdEvent.Close();
}

bool CKDXJacket::IsPresent() { return driver.IsValid(); }

void CKDXJacket::SetGains(std::int32_t a, std::int32_t b)
{
    CriticalSection::Lock held(lock);
    gainA = a;
    gainB = b < 0 ? a : b;
    if (driver.IsValid())
        SendRouting(true);
}

void CKDXJacket::SetInput(std::int32_t type, std::uint8_t enable)
{
    CriticalSection::Lock held(lock);
    // The old type is kept because leaving type 3 has to undo the channel swap just as entering it
    // has to make it.
    std::int32_t oldType = inputType;
    inputType = type;
    inputEnable = enable;
    if (!driver.IsValid())
        return;
    // The fine levels do not depend on the input, so they are not sent again. The coarse gain bits
    // share a word with the routing and go along with it.
    SendRouting(false);
    // Type 3 swaps the channels, so the capture format changes with it.
    if (oldType == 3 || type == 3)
        SetCaptureFormat(captureStereo, captureEnableA, captureEnableB, captureFrames);
}

void CKDXJacket::SetCaptureFormat(std::uint8_t stereo, std::uint8_t enableA, std::uint8_t enableB, std::int32_t frames)
{
    CriticalSection::Lock held(lock);
    captureStereo = stereo;
    captureEnableA = enableA;
    captureEnableB = enableB;
    captureFrames = frames;
    if (!driver.IsValid())
        return;
    // Bytes 0 to 3 hold the channel count and 8 to 11 the frames, both lowest byte first; 4 and 5
    // are the enables and the rest stays 0. Stereo with 1024 frames gives 02 00 00 00 at the start
    // and 00 04 00 00 at byte 8.
    std::uint8_t block[KDXProtocol::kCaptureFormatBytes] = {};
    std::int32_t channels = stereo ? 2 : 1;
    bool swap = inputType == 3;
    for (int i = 0; i < 4; ++i) {
        block[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(channels) >> (8 * i));
        block[8 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(frames) >> (8 * i));
    }
    block[4] = swap ? enableB : enableA;
    block[5] = swap ? enableA : enableB;
    Control(KDXProtocol::kSetCaptureFormat, block, sizeof block, nullptr, 0);
}

std::int32_t CKDXJacket::GetSampleRate() { return 44100; }

bool CKDXJacket::Read(std::int16_t* bufA, std::int16_t* bufB, std::int32_t bytes)
{
    // The lock is held through the driver call, so the monitor cannot close the handle in the
    // middle of a read.
    CriticalSection::Lock held(lock);
    if (!driver.IsValid()) {
        // With no driver there are no samples to fetch, so a signal left on the event is cleared.
        thresholdEvent.Reset();
        return false;
    }
    // A negative count is made 0 before the cast; -1 would otherwise turn into 4294967295 bytes.
    auto size = static_cast<std::uint32_t>(bytes > 0 ? bytes : 0);
    std::uint32_t sizeA = bufA ? size : 0;
    std::uint32_t sizeB = bufB ? size : 0;
    // Type 3 carries the wanted signal on the second channel.
    if (inputType == 3)
        return Control(KDXProtocol::kReadSamples, bufB, sizeB, bufA, sizeA);
    return Control(KDXProtocol::kReadSamples, bufA, sizeA, bufB, sizeB);
}

bool CKDXJacket::WriteRegister(std::int32_t index, std::uint16_t value)
{
    int p = KDXProtocol::RegisterPosition(index);
    if (p < 0)
        return false;
    CriticalSection::Lock held(lock);
    if (!driver.IsValid())
        return false;
    std::uint8_t in[2];
    le::StoreU16(in, value);
    // Each register position has its own control code, four apart. Register 9 is position 7, so
    // writing it uses 0x80002400 + 28 = 0x8000241C.
    return Control(KDXProtocol::kWriteRegisterBase + 4 * static_cast<std::uint32_t>(p), in, 2, nullptr, 0);
}

bool CKDXJacket::ReadRegister(std::int32_t index, std::uint16_t& out)
{
    int p = KDXProtocol::RegisterPosition(index);
    if (p < 0)
        return false;
    CriticalSection::Lock held(lock);
    if (!driver.IsValid())
        return false;
    std::uint8_t value[2] = {};
    if (!Control(KDXProtocol::kReadRegisterBase + 4 * static_cast<std::uint32_t>(p), nullptr, 0, value, 2))
        return false;
    // The caller's value is replaced only after a successful read; on failure it keeps what it
    // held.
    out = le::LoadU16(value);
    return true;
}

std::uint16_t CKDXJacket::ReadStatus()
{
    std::uint16_t status = 0;
    // A result of 0 can mean a status of 0 or a failed read; callers that must tell them apart
    // need ReadRegister.
    return ReadRegister(KDXProtocol::kStatus, status) ? status : 0;
}

bool CKDXJacket::ReadDeviceString(std::string& out)
{
    out.clear();
    CriticalSection::Lock held(lock);
    if (!driver.IsValid())
        return false;
    std::uint8_t text[KDXProtocol::kDeviceStringBytes] = {};
    if (!Control(KDXProtocol::kReadDeviceString, nullptr, 0, text, sizeof text))
        return false;
    // The 512 bytes are 256 UTF-16 units, and that count ends the text if the driver sends no NUL.
    out = DeviceText(text, sizeof text / 2);
    return true;
}

bool CKDXJacket::ReadDeviceInfo(DeviceInfo& out)
{
    out.fill(0);
    CriticalSection::Lock held(lock);
    if (!driver.IsValid())
        return false;
    if (Control(KDXProtocol::kReadDeviceInfo, nullptr, 0, out.data(), static_cast<std::uint32_t>(out.size())))
        return true;
    // Cleared again so that a failed call leaves no partly filled block behind.
    out.fill(0);
    return false;
}

bool CKDXJacket::Control(std::uint32_t code, void* in, std::uint32_t inBytes, void* out, std::uint32_t outBytes)
{
    std::uint32_t returned = 0;
    return driver.IoControl(code, in, inBytes, out, outBytes, &returned);
}

// Expects the caller to hold the lock. For type 3, enabled, with both gains 20, the codec port
// gets 0x04BF and 0x06BF, then select 0, and with levels also 0x01C7 and 0x03C7.
void CKDXJacket::SendRouting(bool withLevels)
{
    KDXProtocol::Routing r = KDXProtocol::RoutingFor(inputType, inputEnable != 0);
    // A gain the codec cannot take is replaced in the stored setting too, so GainA and GainB
    // report 0 from then on.
    if (!KDXProtocol::ValidGain(gainA))
        gainA = 0;
    if (!KDXProtocol::ValidGain(gainB))
        gainB = 0;
    WriteRegister(KDXProtocol::kCodecPort, r.wordA | KDXProtocol::CoarseBits(gainA));
    WriteRegister(KDXProtocol::kCodecPort, r.wordB | KDXProtocol::CoarseBits(gainB));
    WriteRegister(KDXProtocol::kRoutingSelect, r.select);
    if (!withLevels)
        return;
    WriteRegister(KDXProtocol::kCodecPort, 0x100 | KDXProtocol::Fine(gainA));
    WriteRegister(KDXProtocol::kCodecPort, 0x300 | KDXProtocol::Fine(gainB));
}

void CKDXJacket::ConfigureCodec()
{
    CriticalSection::Lock held(lock);
    if (!driver.IsValid())
        return;
    SendRouting(true);
    for (std::uint16_t word : KDXProtocol::kSetupWords)
        WriteRegister(KDXProtocol::kCodecPort, word);
    SetCaptureFormat(captureStereo, captureEnableA, captureEnableB, captureFrames);
    // The marker goes last because CheckMarker takes its presence to mean that the set-up before
    // it was sent. Written earlier, it could vouch for a codec that had not been given everything.
    WriteRegister(KDXProtocol::kMarkerRegister, KDXProtocol::kMarker);
}

void CKDXJacket::OpenDriver()
{
    CriticalSection::Lock held(lock);
    // A second report of the same jacket starts afresh rather than leak the handle.
    if (driver.IsValid())
        driver.Close();
    driver = DriverHandle::Open(KDXProtocol::kDeviceName, DriverHandle::kRead, 0, DriverHandle::kOpenExisting);
    thresholdEvent.Reset();
    // If the open failed this returns at once, and the stored settings wait for the next arrival.
    ConfigureCodec();
}

void CKDXJacket::CloseDriver()
{
    CriticalSection::Lock held(lock);
    if (!driver.IsValid())
        return;
    driver.Close();
    thresholdEvent.Reset();
}

void CKDXJacket::CheckMarker()
{
    CriticalSection::Lock held(lock);
    if (!driver.IsValid())
        return;
    // A marker that reads back differently means the codec no longer holds its configuration, so
    // the whole sequence is sent again, not just the marker.
    std::uint16_t marker = 0;
    // A failed read is no evidence of a lost set-up.
    if (ReadRegister(KDXProtocol::kMarkerRegister, marker) && marker != KDXProtocol::kMarker)
        ConfigureCodec();
}

void CKDXJacket::HandleNotification(const std::byte* message, std::uint32_t bytes)
{
    // A message that ends before the name field cannot say which device it concerns.
    if (bytes < offsetof(DeviceDetail, name))
        return;
    DeviceDetail detail;
    std::memcpy(&detail, message, bytes < sizeof detail ? bytes : sizeof detail);
    // Counts the name bytes that really arrived, so that strnlen does not run into the part of
    // detail the copy left unfilled. A message 6 bytes longer than the name's offset gives a limit
    // of 6, with or without a NUL.
    std::size_t limit = bytes > offsetof(DeviceDetail, name) ? bytes - offsetof(DeviceDetail, name) : 0;
    if (limit > DeviceDetail::kMaxName)
        limit = DeviceDetail::kMaxName;
    std::string_view name(detail.name, strnlen(detail.name, limit));
    if (!SameNameIgnoringCase(name, KDXProtocol::kDeviceName))
        return;
    if (detail.attached)
        OpenDriver();
    else
        CloseDriver();
}

std::uint32_t CKDXJacket::MonitorThread(void* self) { return static_cast<CKDXJacket*>(self)->Monitor(); }

std::uint32_t CKDXJacket::Monitor()
{
    monitorOk.store(false);
    std::unique_ptr<std::byte[]> buffer = KernelHeap::Allocate(kMessageBytes);
    if (!buffer) {
        startedEvent.Set();
        return kMonitorNoBuffer;
    }
    MessageQueue queue = MessageQueue::Create({kMessageBytes, 0, true});
    if (!queue.IsValid()) {
        buffer.reset();
        startedEvent.Set();
        return kMonitorNoQueue;
    }
    DeviceNotification notifications = DeviceNotification::Request(queue, kStreamDriverClass, true);
    if (!notifications.IsActive()) {
        queue.Close();
        buffer.reset();
        startedEvent.Set();
        return kMonitorNoNotifications;
    }
    // The result is stored before the event is set, since Start reads it as soon as it wakes.
    monitorOk.store(true);
    startedEvent.Set();

    for (;;) {
        // Index 0 is the queue, as listed here. The stop event, or any result other than 0 and a
        // timeout, leaves the loop.
        int woke = Wait::ForAny({&queue, &stopEvent}, kMarkerCheckMs);
        if (woke == Wait::kTimeout) {
            CheckMarker();
        } else if (woke == 0) {
            std::memset(buffer.get(), 0, kMessageBytes);
            std::uint32_t bytes = 0;
            if (queue.Read(buffer.get(), kMessageBytes, &bytes, 0) == MessageQueue::Status::Ok)
                HandleNotification(buffer.get(), bytes);
        } else {
            break;
        }
    }
    // Closing here means that no driver handle stays open once Stop has seen the thread end.
    CloseDriver();
    notifications.Stop();
    queue.Close();
    buffer.reset();
    return kMonitorOk;
}
