/*
 * Keeps the table of devices, the handles open on them and the queues told of their coming and
 * going. A handle is a number that leads to an OpenRecord, which in turn keeps its Device and
 * driver alive. Opening checks the name, then sharing, then asks the driver; control calls and
 * closes look the record up under the lock and call the driver after releasing it. Unregistering
 * marks the open records as removed but leaves them in the table until their owners close them.
 */
#include "platform/kernel/DriverRegistry.h"

#include "platform/kernel/DeviceDetail.h"
#include "platform/kernel/MessageQueue.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Shared by the device table and the open records, so the driver lives on until the last handle on
// a removed device is closed. Identity is the pointer, not the name: a device registered again
// under an old name is a different one.
struct Device {
    std::string name;  // as registered
    Guid deviceClass;
    std::shared_ptr<StreamDriver> driver;
};

struct OpenRecord {
    std::shared_ptr<Device> device;
    std::string key;
    std::uint32_t access = 0;
    std::uint32_t share = 0;
    // Atomic because Control reads it after letting go of the registry lock.
    std::atomic<bool> removed{false};
};

// Holds the write end of the subscriber's queue; the subscriber keeps the read end.
struct Subscriber {
    MessageQueue writer;
    Guid deviceClass;
};

// Registration, removal and subscription happen under one lock, so every
// subscriber sees each device arrive and leave exactly once and in order.
// Driver calls run outside it: a sample read may block for 100 ms.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Device>> devices;  // by upper-case name
    std::map<std::uint32_t, std::shared_ptr<OpenRecord>> handles;
    std::map<std::uint64_t, Subscriber> subscribers;
    std::uint32_t nextHandle = 0x100;
    // Starts at 1, since an id of 0 stands for no subscription.
    std::uint64_t nextSubscriber = 1;
};

Registry& TheRegistry()
{
    // The kernel outlives every object of the program, globals included.
    static Registry& registry = *new Registry;
    return registry;
}

std::string Key(std::string_view name)
{
    // "kdx1:" and "KDX1:" both give "KDX1:". The cast to unsigned char matters, as toupper is
    // undefined for negative values.
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

bool ValidName(std::string_view name)
{
    // The least name is one character and the colon, so ":" fails. The upper limit is what lets
    // Post copy a name into DeviceDetail without a check of its own.
    if (name.size() < 2 || name.size() > DeviceDetail::kMaxName || name.back() != ':')
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isprint(static_cast<unsigned char>(c)) && c != '\\' && c != '/'; });
}

void Post(Subscriber& s, const Device& d, bool attached)
{
    DeviceDetail detail;
    detail.deviceClass = d.deviceClass;
    detail.attached = attached ? 1 : 0;
    detail.nameBytes = static_cast<std::uint32_t>(d.name.size() + 1);
    std::memcpy(detail.name, d.name.data(), d.name.size());
    // Sends only the used part of the record. "KDX1:" has 5 characters, so nameBytes is 6 and the
    // message ends with the NUL, which is already there because the name array starts zeroed.
    auto bytes = static_cast<std::uint32_t>(offsetof(DeviceDetail, name) + detail.nameBytes);
    // A reader that has gone away just misses the news.
    s.writer.Write(&detail, bytes, 0);
}

// Call with the registry lock held, as it walks the subscribers.
void Announce(Registry& r, const Device& d, bool attached)
{
    for (auto& [id, s] : r.subscribers)
        if (s.deviceClass == d.deviceClass)
            Post(s, d, attached);
}

void SetError(DriverHandle::Error* error, DriverHandle::Error value)
{
    if (error)
        *error = value;
}

// Tells whether one side's sharing permits the other side's access. With kShareRead alone, kRead
// passes and kRead | kWrite does not; an access with neither bit passes whatever the sharing.
bool Allows(std::uint32_t share, std::uint32_t access)
{
    if ((access & DriverHandle::kRead) && !(share & DriverHandle::kShareRead))
        return false;
    if ((access & DriverHandle::kWrite) && !(share & DriverHandle::kShareWrite))
        return false;
    return true;
}

}  // namespace

bool DriverRegistry::Register(std::string_view name, std::shared_ptr<StreamDriver> driver, std::string* error,
                              const Guid& deviceClass)
{
    if (!driver || !ValidName(name)) {
        if (error)
            *error = "invalid device name \"" + std::string(name) + "\" (1 to 127 printable characters ending in ':')";
        return false;
    }
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::string key = Key(name);
    if (r.devices.count(key)) {
        if (error)
            *error = "device name \"" + std::string(name) + "\" is in use";
        return false;
    }
    // Keeps the name as the caller spelled it, for the notifications; only the table key is in
    // upper case.
    auto device = std::make_shared<Device>(Device{std::string(name), deviceClass, std::move(driver)});
    r.devices[key] = device;
    Announce(r, *device, true);
    return true;
}

bool DriverRegistry::Unregister(std::string_view name)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.devices.find(Key(name));
    if (it == r.devices.end())
        return false;
    // This reference keeps the device alive past the erase, for the comparison and the
    // announcement below, even when no handle is open on it.
    std::shared_ptr<Device> device = it->second;
    r.devices.erase(it);
    for (auto& [value, open] : r.handles)
        if (open->device == device)
            open->removed.store(true);
    Announce(r, *device, false);
    return true;
}

bool DriverRegistry::IsRegistered(std::string_view name)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.devices.count(Key(name)) != 0;
}

std::size_t DriverRegistry::OpenHandleCount()
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.handles.size();
}

std::uint32_t DriverRegistry::OpenHandle(std::string_view name, std::uint32_t access, std::uint32_t share,
                                         std::uint32_t creation, DriverHandle::Error* error)
{
    SetError(error, DriverHandle::Error::None);
    if (creation != DriverHandle::kOpenExisting) {
        SetError(error, DriverHandle::Error::InvalidParameter);
        return DriverHandle::kInvalidValue;
    }
    Registry& r = TheRegistry();
    std::unique_lock lock(r.mutex);
    std::string key = Key(name);
    auto it = r.devices.find(key);
    if (it == r.devices.end()) {
        SetError(error, DriverHandle::Error::NotFound);
        return DriverHandle::kInvalidValue;
    }
    // Sharing must hold in both directions: the open handle allows the new access, and the new
    // handle allows the access already granted. Handles left over from a removed device of the
    // same name do not count.
    for (auto& [value, open] : r.handles) {
        if (open->device != it->second)
            continue;
        if (!Allows(open->share, access) || !Allows(share, open->access)) {
            SetError(error, DriverHandle::Error::SharingViolation);
            return DriverHandle::kInvalidValue;
        }
    }
    // The driver's Open runs under the registry lock so that two opens
    // cannot both pass the sharing check; drivers must not call back here.
    std::shared_ptr<Device> device = it->second;
    // A refused open leaves no record, so the driver gets no matching Close.
    if (!device->driver->Open(access, share)) {
        SetError(error, DriverHandle::Error::Refused);
        return DriverHandle::kInvalidValue;
    }
    auto record = std::make_shared<OpenRecord>();
    record->device = device;
    record->key = key;
    record->access = access;
    record->share = share;
    std::uint32_t value = r.nextHandle++;
    // Skips kInvalidValue, which would make an open handle look closed.
    if (r.nextHandle == DriverHandle::kInvalidValue)
        r.nextHandle = 0x100;
    r.handles[value] = std::move(record);
    return value;
}

bool DriverRegistry::Control(std::uint32_t handle, std::uint32_t code, void* in, std::uint32_t inBytes, void* out,
                             std::uint32_t outBytes, std::uint32_t* returned, DriverHandle::Error* error)
{
    SetError(error, DriverHandle::Error::None);
    if (returned)
        *returned = 0;
    // The copied pointer keeps record, device and driver alive during the driver call, even if
    // another thread closes the handle meanwhile.
    std::shared_ptr<OpenRecord> record;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        auto it = r.handles.find(handle);
        if (it != r.handles.end())
            record = it->second;
    }
    if (!record) {
        SetError(error, DriverHandle::Error::InvalidHandle);
        return false;
    }
    if (record->removed.load()) {
        SetError(error, DriverHandle::Error::DeviceRemoved);
        return false;
    }
    // A null buffer is accepted only with a length of 0.
    if ((inBytes > 0 && !in) || (outBytes > 0 && !out)) {
        SetError(error, DriverHandle::Error::InvalidParameter);
        return false;
    }
    std::uint32_t produced = 0;
    bool ok = record->device->driver->IoControl(code, in, inBytes, out, outBytes, &produced);
    // The count is passed on even when the driver fails.
    if (returned)
        *returned = produced;
    // The device may have been removed while the driver was working, so the flag is read again to
    // report that instead of a plain failure.
    if (!ok)
        SetError(error, record->removed.load() ? DriverHandle::Error::DeviceRemoved : DriverHandle::Error::Failed);
    return ok;
}

bool DriverRegistry::CloseHandle(std::uint32_t handle)
{
    std::shared_ptr<OpenRecord> record;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        auto it = r.handles.find(handle);
        if (it == r.handles.end())
            return false;
        // Taking the record out of the table first means a second close of the same value finds
        // nothing, so the driver's Close runs once for this open.
        record = std::move(it->second);
        r.handles.erase(it);
    }
    record->device->driver->Close();
    return true;
}

std::uint64_t DriverRegistry::Subscribe(const MessageQueue& reader, const Guid& deviceClass, bool all)
{
    // Demands room for the full record, so a device with the longest name can still be reported
    // later.
    if (!reader.CanRead() || reader.MaxMessageBytes() < sizeof(DeviceDetail))
        return 0;
    MessageQueue writer = reader.OpenOtherEnd();
    if (!writer.IsValid())
        return 0;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::uint64_t id = r.nextSubscriber++;
    Subscriber& s = r.subscribers[id] = Subscriber{std::move(writer), deviceClass};
    // Runs under the same lock that added the subscriber, so a device registered at the same
    // moment is reported either here or by Announce, not by both.
    if (all)
        for (auto& [key, device] : r.devices)
            if (device->deviceClass == deviceClass)
                Post(s, *device, true);
    return id;
}

bool DriverRegistry::Unsubscribe(std::uint64_t id)
{
    // Declared outside the block so that the queue end is destroyed after the registry lock is
    // released.
    MessageQueue writer;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        auto it = r.subscribers.find(id);
        if (it == r.subscribers.end())
            return false;
        writer = std::move(it->second.writer);
        r.subscribers.erase(it);
    }
    return true;
}
