#include "platform/usb/backend.h"
#include "platform/win32/handle.h"

#include <setupapi.h>

namespace usb {
namespace {

class OverlappedChannel final : public Channel {
public:
    explicit OverlappedChannel(HANDLE device) : m_device(device) {}

    void Start(DWORD code, std::span<std::uint8_t> input, std::span<std::uint8_t> output) override
    {
        m_overlapped = {};
        m_overlapped.hEvent = m_event.get();
        DWORD ignored = 0;
        m_started = m_event && (DeviceIoControl(m_device, code, input.data(), input.size(), output.data(),
                                                output.size(), &ignored, &m_overlapped) ||
                                GetLastError() == ERROR_IO_PENDING);
    }

    /// Makes no kernel call for a request that has ended: that would cost a tenth of the recording rate.
    bool Wait(DWORD milliseconds) override
    {
        return !m_started || HasOverlappedIoCompleted(&m_overlapped) ||
               WaitForSingleObject(m_event.get(), milliseconds) == WAIT_OBJECT_0;
    }

    void Cancel() override { CancelIoEx(m_device, &m_overlapped); }

    std::optional<std::size_t> Finish() override
    {
        DWORD count = 0;
        if (!m_started || !GetOverlappedResult(m_device, &m_overlapped, &count, TRUE)) {
            return std::nullopt;
        }
        return count;
    }

private:
    HANDLE m_device;
    /// Manual-reset, as overlapped I/O demands; the system resets it when a request starts.
    win32::Handle m_event{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    OVERLAPPED m_overlapped{};
    bool m_started = false;
};

class FileConnection final : public Connection {
public:
    explicit FileConnection(win32::Handle device) : m_device(std::move(device)) {}

    std::unique_ptr<Channel> OpenChannel() override
    {
        return std::make_unique<OverlappedChannel>(m_device.get());
    }

private:
    win32::Handle m_device;
};

struct DeviceListDeleter {
    void operator()(HDEVINFO list) const { SetupDiDestroyDeviceInfoList(list); }
};

/// Empty when it cannot be read; such a device is counted but cannot be opened.
std::wstring PathOf(HDEVINFO list, SP_DEVICE_INTERFACE_DATA& entry)
{
    using Detail = SP_DEVICE_INTERFACE_DETAIL_DATA_W;
    DWORD size = 0;
    SetupDiGetDeviceInterfaceDetailW(list, &entry, nullptr, 0, &size, nullptr);

    std::vector<Detail> storage(size / sizeof(Detail) + 1);
    storage.front().cbSize = sizeof(Detail);
    if (!SetupDiGetDeviceInterfaceDetailW(list, &entry, storage.data(), size, nullptr, nullptr)) {
        return {};
    }
    return storage.front().DevicePath;
}

} // namespace

std::vector<std::wstring> ListDevices(const GUID& interfaceClass)
{
    HDEVINFO list =
        SetupDiGetClassDevsW(&interfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list == INVALID_HANDLE_VALUE) {
        return {};
    }
    const std::unique_ptr<void, DeviceListDeleter> owner(list);

    std::vector<std::wstring> paths;
    SP_DEVICE_INTERFACE_DATA entry{};
    entry.cbSize = sizeof entry;
    while (SetupDiEnumDeviceInterfaces(list, nullptr, &interfaceClass, paths.size(), &entry)) {
        paths.push_back(PathOf(list, entry));
    }
    return paths;
}

std::unique_ptr<Connection> Connect(const std::wstring& path)
{
    HANDLE device =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::make_unique<FileConnection>(win32::Handle(device));
}

} // namespace usb
