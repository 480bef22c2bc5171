#include "simulator/model/driver.h"

#include "simulator/model/descriptors.h"

#include <algorithm>

namespace sim {
namespace {

enum Code : unsigned long {
    kGetAltSetting = 0x220008,
    kSetAltSetting = 0x22000C,
    kSetPowerState = 0x22001C,
    kControlTransfer = 0x220020,
    kBulkTransfer = 0x220024,
    kCyclePort = 0x220028,
    kResetPipe = 0x22002C,
    kResetPort = 0x220030,
    kFriendlyName = 0x220040,
    kAbortPipe = 0x220044,
};

constexpr std::size_t kHeaderSize = 38;
constexpr std::size_t kEndpointPos = 13;
constexpr std::size_t kNtStatusPos = 14;
constexpr std::size_t kUsbStatusPos = 18;
/// 0xC0000001, which is an error in either place.
constexpr std::array<std::uint8_t, 4> kErrorStatus{0x01, 0x00, 0x00, 0xC0};

std::uint32_t LittleEndian(View bytes, std::size_t pos, std::size_t size)
{
    std::uint32_t value = 0;
    while (size-- > 0) {
        value = value * 256 + bytes[pos + size];
    }
    return value;
}

bool IsZero(View bytes)
{
    return std::ranges::all_of(bytes, [](std::uint8_t byte) { return byte == 0; });
}

bool HasSizes(const Request& request, std::size_t input, std::size_t output)
{
    return request.inputSize == input && request.outputSize == output;
}

bool HasSoundHeader(const Request& request)
{
    const View bytes = request.buffer;
    if (bytes.size() < kHeaderSize || !HasSizes(request, bytes.size(), bytes.size())) {
        return false;
    }
    const std::size_t length = bytes.size() - kHeaderSize;
    const bool soundSetup = request.code == kBulkTransfer
                                ? IsZero(bytes.first(8)) && bytes[kEndpointPos] != 0
                                : LittleEndian(bytes, 6, 2) == length && LittleEndian(bytes, 8, 4) >= 1 &&
                                      bytes[kEndpointPos] == 0;
    return soundSetup && bytes[12] == 0 && IsZero(bytes.subspan(22, 8)) &&
           LittleEndian(bytes, 30, 4) == kHeaderSize && LittleEndian(bytes, 34, 4) == length;
}

/// Copies as much as fits, and gives that part of `room`.
std::span<std::uint8_t> Fill(std::span<std::uint8_t> room, View data)
{
    room = room.first(std::min(room.size(), data.size()));
    std::copy_n(data.begin(), room.size(), room.begin());
    return room;
}

} // namespace

Driver::~Driver()
{
    m_stopping = true;
    m_poller.join();
}

template <class Action>
void Driver::Locked(Action action)
{
    std::vector<std::function<void()>> completions;
    {
        const std::scoped_lock lock(m_lock);
        action();
        if (!m_adapter.settings.plugged) {
            FailTransfers([](const Transfer&) { return true; });
        } else if (!m_adapter.settings.deliversOnAbortOnly) {
            DeliverPackets();
        }
        completions.swap(m_completions);
    }
    for (const auto& completion : completions) {
        completion();
    }
}

/// Packets also become ready by time alone.
void Driver::Poll()
{
    while (!m_stopping) {
        Sleep(1);
        Locked([] {});
    }
}

void Driver::Finish(Request& request, Outcome outcome)
{
    m_completions.emplace_back([complete = std::move(request.complete), outcome] { complete(outcome); });
}

void Driver::FailTransfers(const std::function<bool(const Transfer&)>& which)
{
    m_pending.remove_if([&](Transfer& transfer) {
        const bool fails = which(transfer);
        if (fails) {
            Finish(transfer.request, std::nullopt);
        }
        return fails;
    });
}

void Driver::DeliverPackets()
{
    m_pending.remove_if([&](Transfer& transfer) {
        const auto packet =
            transfer.endpoint >= 0x80 ? m_adapter.ReadPacket(transfer.endpoint) : std::nullopt;
        if (packet) {
            Finish(transfer.request,
                   kHeaderSize + Fill(transfer.request.buffer.subspan(kHeaderSize), *packet).size());
        }
        return packet.has_value();
    });
}

void Driver::Submit(Request request)
{
    Locked([&] {
        if (!m_adapter.settings.plugged) {
            Finish(request, std::nullopt);
        } else if (request.code == kControlTransfer || request.code == kBulkTransfer) {
            StartTransfer(request);
        } else {
            Finish(request, Answer(request));
        }
    });
}

void Driver::Cancel(const void* token)
{
    Locked([&] { FailTransfers([&](const Transfer& transfer) { return transfer.request.token == token; }); });
}

Outcome Driver::Refuse(const Request& request)
{
    m_adapter.NoteViolation("request " + std::to_string(request.code) + ": " + Hex(request.buffer));
    return std::nullopt;
}

bool Driver::HasPipe(std::uint8_t endpoint) const
{
    const bool isBulk =
        endpoint == Adapter::kFrameOut || endpoint == Adapter::kFrameIn || endpoint == Adapter::kDebugIn;
    return endpoint == 0 || (isBulk && m_altSetting == 0);
}

void Driver::StartTransfer(Request& request)
{
    if (!HasSoundHeader(request)) {
        Finish(request, Refuse(request));
        return;
    }
    const std::uint8_t endpoint = request.buffer[kEndpointPos];
    std::span<std::uint8_t> data = request.buffer.subspan(kHeaderSize);

    Handshake handshake = Handshake::Hang; // A read waits for its packet.
    if (!HasPipe(endpoint)) {
        handshake = Handshake::Stall;
    } else if (endpoint == 0) {
        handshake = ControlTransfer(request.buffer.first(8), data);
    } else if (endpoint == Adapter::kFrameOut) {
        handshake = m_adapter.WritePacket(data);
    }

    switch (handshake) {
    case Handshake::Done: Finish(request, kHeaderSize + data.size()); break;
    case Handshake::Partial: Finish(request, kHeaderSize + data.size() / 2); break;
    case Handshake::Stall: Finish(request, std::nullopt); break;
    case Handshake::Hang: m_pending.push_back({std::move(request), endpoint}); break;
    case Handshake::BadNtStatus:
    case Handshake::BadUsbStatus:
        Fill(request.buffer.subspan(handshake == Handshake::BadNtStatus ? kNtStatusPos : kUsbStatusPos),
             kErrorStatus);
        Finish(request, kHeaderSize + data.size());
        break;
    }
}

/// After a read, `data` is the part that was filled.
Handshake Driver::ControlTransfer(View setup, std::span<std::uint8_t>& data)
{
    const std::uint32_t request = setup[0] << 8 | setup[1];
    const std::uint32_t value = LittleEndian(setup, 2, 2);
    if (LittleEndian(setup, 4, 2) != 0) {
        return Handshake::Stall;
    }
    if (request == 0x40A0) {
        return m_adapter.WriteRam(value, data);
    }

    if (request == 0xC0A0) {
        data = Fill(data, m_adapter.Ram().subspan(value));
    } else if (request == 0x8006 && value == 0x0100) {
        data = Fill(data, DeviceDescriptor(m_adapter.settings));
    } else if (request == 0x8006 && value == 0x0200) {
        data = Fill(data, ConfigurationDescriptor(m_adapter.settings));
    } else {
        return Handshake::Stall;
    }
    return Handshake::Done;
}

Outcome Driver::Answer(Request& request)
{
    if (request.code == kFriendlyName && HasSizes(request, 256, 256)) {
        const std::string name = "Simulated adapter";
        std::copy_n(name.c_str(), name.size() + 1, request.buffer.begin());
        return name.size() + 1;
    }
    if (request.code == kAbortPipe && HasSizes(request, 1, 0)) {
        if (m_adapter.settings.refusesAbort) {
            return std::nullopt;
        }
        DeliverPackets();
        FailTransfers([&](const Transfer& transfer) { return transfer.endpoint == request.buffer[0]; });
        return 0;
    }
    if (request.code == kResetPipe && HasSizes(request, 1, 0)) {
        m_adapter.Note("reset pipe " + Hex(request.buffer));
        return 0;
    }
    return m_adapter.settings.confirmedRequestsOnly ? std::nullopt : AnswerUnconfirmed(request);
}

Outcome Driver::AnswerUnconfirmed(Request& request)
{
    if (request.code == kGetAltSetting && HasSizes(request, 1, 1)) {
        request.buffer[0] = m_altSetting;
        return 1;
    }
    if (request.code == kSetPowerState && HasSizes(request, 4, 4) && IsZero(request.buffer)) {
        m_adapter.Note("resume");
        return 4;
    }

    if (request.code == kSetAltSetting && HasSizes(request, 1, 1)) {
        if (request.buffer[0] > 1) {
            return std::nullopt;
        }
        m_altSetting = request.buffer[0];
    } else if ((request.code == kResetPort || request.code == kCyclePort) && HasSizes(request, 0, 0)) {
        m_adapter.Note(request.code == kResetPort ? "reset port" : "cycle port");
        m_altSetting = 0;
    } else {
        return Refuse(request);
    }
    FailTransfers([](const Transfer&) { return true; });
    return request.outputSize;
}

void Driver::Reset(const Settings& settings)
{
    Locked([&] {
        m_adapter = Adapter(settings);
        m_altSetting = 0;
    });
}

void Driver::Configure(const Settings& settings)
{
    Locked([&] { m_adapter.settings = settings; });
}

void Driver::AddFault(const Fault& fault)
{
    Locked([&] { m_adapter.faults.Add(fault); });
}

void Driver::Inject(const Packet& packet)
{
    Locked([&] { m_adapter.Inject(packet); });
}

bool Driver::IsPlugged()
{
    const std::scoped_lock lock(m_lock);
    return m_adapter.settings.plugged;
}

State Driver::Inspect()
{
    const std::scoped_lock lock(m_lock);
    State state = m_adapter.Inspect();
    state.pendingTransfers = static_cast<int>(m_pending.size());
    return state;
}

Bytes Driver::ReadRam(std::size_t size)
{
    const std::scoped_lock lock(m_lock);
    const View ram = m_adapter.Ram().first(size);
    return {ram.begin(), ram.end()};
}

std::vector<std::string> Driver::TakeJournal()
{
    const std::scoped_lock lock(m_lock);
    return m_adapter.TakeJournal();
}

} // namespace sim
