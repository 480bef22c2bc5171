#include "simulator/model/adapter.h"

#include <algorithm>
#include <utility>

namespace sim {
namespace {

using std::chrono::milliseconds;

constexpr std::uint8_t kConverterGroup = 4;
constexpr std::size_t kLongestPayload = 53;
constexpr std::uint16_t kCpuControl = 0xE600;
constexpr std::size_t kJournalSize = 500;

bool Is(const std::optional<Fault>& fault, Mishap mishap)
{
    return fault && fault->mishap == mishap;
}

Handshake HandshakeFor(const std::optional<Fault>& fault)
{
    if (!fault) {
        return Handshake::Done;
    }
    switch (fault->mishap) {
    case Mishap::FailTransfer: return Handshake::Stall;
    case Mishap::HangTransfer: return Handshake::Hang;
    case Mishap::WriteInPart: return Handshake::Partial;
    case Mishap::BadNtStatus: return Handshake::BadNtStatus;
    case Mishap::BadUsbStatus: return Handshake::BadUsbStatus;
    default: return Handshake::Done;
    }
}

/// The converter's response as it reaches the adapter.
Bytes SealResponse(Bytes response, const std::optional<Fault>& fault)
{
    if (Is(fault, Mishap::Resize)) {
        response.resize(response.size() + fault->amount, 0xDD);
    } else if (Is(fault, Mishap::FlipData)) {
        response.back() ^= 0xFF;
    }
    Bytes frame = SealCommand(response);
    if (Is(fault, Mishap::WrongChecksum)) {
        frame[frame.size() - 3] ^= 0x55;
    } else if (Is(fault, Mishap::WrongLengthByte)) {
        ++frame[1];
    } else if (Is(fault, Mishap::Empty)) {
        frame.clear();
    }
    return frame;
}

} // namespace

Handshake Adapter::WritePacket(View packet)
{
    const std::optional<AdapterFrame> request = ParseRequest(packet);
    if (!request) {
        NoteViolation("not a frame: " + Hex(packet));
        return Handshake::Done;
    }
    Note(Hex(packet.first(packet[1] + 2)));

    const bool forConverter = request->groupByte == kConverterGroup;
    const auto fault =
        forConverter ? faults.NextOnLink(Target::Request, settings) : faults.Next(Target::Request);
    if (!fault && !settings.silent && !m_cpuHeld) {
        forConverter ? ForwardToConverter(*request) : AnswerCommand(*request);
    }
    ReplayIf(fault);
    return HandshakeFor(fault);
}

void Adapter::AnswerCommand(const AdapterFrame& request)
{
    Bytes payload;
    switch (request.groupByte << 8 | request.command) {
    case 0x0102: m_frames.clear(); break;
    case 0x0201: payload = m_firmwareVersion; break;
    case 0x0202: payload = {2, 1, 0}; break;
    case 0x0203: payload = {static_cast<std::uint8_t>(settings.hexSwitch << 4 | 0x0C)}; break;
    case 0x0204: Reply(Function::Echo, request, faults.Next(Target::Echo)); break;
    case 0x0301: m_dataEnabled = true; break;
    case 0x0302: m_dataEnabled = false; break;
    case 0x0101:        // Ping
    case 0x0803: break; // Hang-up
    default: return;
    }
    Reply(Function::Response, {request.groupByte, request.command, payload}, faults.Next(Target::Response));
}

void Adapter::ForwardToConverter(const AdapterFrame& request)
{
    if (request.command != 1 || request.payload.size() > kLongestPayload) {
        return;
    }
    const Converter::Reaction reaction = m_converter.Handle(request.payload, settings);
    if (reaction.restarts) {
        m_frames.clear();
        m_nextMeasurement = Clock::now() + milliseconds(settings.restartMs);
    }

    const AdapterFrame echo{request.groupByte, request.command,
                            settings.echoRepeatsRequest ? request.payload : Bytes{}};
    Reply(Function::Echo, echo, faults.NextOnLink(Target::Echo, settings));
    std::vector<Bytes> replies{BuildPacket(Function::Echo, echo, Ticks())};
    if (reaction.response) {
        const auto fault = faults.NextOnLink(Target::Response, settings);
        const AdapterFrame response{request.groupByte, request.command,
                                    SealResponse(*reaction.response, fault)};
        Reply(Function::Response, response, fault);
        replies.push_back(BuildPacket(Function::Response, response, Ticks()));
    }
    m_lastReplies = std::move(replies);
}

void Adapter::ReplayIf(const std::optional<Fault>& fault)
{
    if (Is(fault, Mishap::Replay)) {
        for (const Bytes& packet : m_lastReplies) {
            m_frames.push_back({Clock::now(), packet});
        }
    }
}

void Adapter::Reply(Function function, AdapterFrame frame, const std::optional<Fault>& fault)
{
    if (Is(fault, Mishap::Lose)) {
        return;
    }
    ReplayIf(fault);
    if (Is(fault, Mishap::WrongCommand)) {
        ++frame.command;
    }
    QueuedPacket packet{Clock::now() + milliseconds(Is(fault, Mishap::Delay) ? fault->amount : 0),
                        BuildPacket(function, frame, Ticks())};
    if (Is(fault, Mishap::DamagePacket)) {
        packet.bytes[fault->amount % packet.bytes.size()] ^= 0x10;
    }
    if (Is(fault, Mishap::Repeat)) {
        m_frames.push_back(packet);
    }
    m_frames.insert(Is(fault, Mishap::BeforeEcho) ? m_frames.begin() : m_frames.end(), packet);
}

std::optional<Bytes> Adapter::ReadPacket(std::uint8_t endpoint)
{
    if (settings.silent || m_cpuHeld) {
        return std::nullopt;
    }
    if (endpoint == kFrameIn && m_frames.empty()) {
        QueueMeasurement();
    }
    auto& queue = endpoint == kFrameIn ? m_frames : m_debugTexts;
    if (queue.empty() || queue.front().due > Clock::now()) {
        return std::nullopt;
    }
    Bytes packet = std::move(queue.front().bytes);
    queue.pop_front();
    return packet;
}

void Adapter::QueueMeasurement()
{
    const Clock::time_point now = Clock::now();
    if (!m_dataEnabled || !settings.converterSends || now < m_nextMeasurement) {
        return;
    }
    // A reader that is a little late does not slow the converter down.
    const milliseconds period(settings.samplePeriodMs);
    m_nextMeasurement = std::max(m_nextMeasurement + period, now);

    const std::uint32_t ticks = Ticks();
    for (const Bytes& frame : m_converter.NextFrames(settings)) {
        m_frames.push_back({now, BuildPacket(Function::Indication, {kConverterGroup, 1, frame}, ticks)});
    }
}

void Adapter::Inject(const Packet& packet)
{
    const View bytes = View(packet.bytes).first(packet.size);
    (packet.debugEndpoint ? m_debugTexts : m_frames).push_back({Clock::now(), {bytes.begin(), bytes.end()}});
}

Handshake Adapter::WriteRam(std::uint16_t address, View data)
{
    const bool isCpuControl = address == kCpuControl && data.size() == 1;
    if (isCpuControl) {
        Note(data[0] == 1 ? "hold" : "run");
    } else {
        Note("ram " + std::to_string(address) + " " + std::to_string(data.size()));
    }
    if (const auto fault = faults.Next(Target::RamWrite)) {
        return HandshakeFor(fault);
    }

    if (isCpuControl && data[0] == 1) {
        m_cpuHeld = true;
    } else if (isCpuControl) {
        RunCpu();
    } else if (m_cpuHeld && address + data.size() <= m_ram.size()) {
        std::ranges::copy(data, m_ram.begin() + address);
        m_ramChanged = true;
    } else {
        NoteViolation("RAM written beyond its end, or under a running CPU");
    }
    return Handshake::Done;
}

void Adapter::RunCpu()
{
    if (std::exchange(m_ramChanged, false)) {
        m_firmwareVersion.assign(m_ram.begin(), m_ram.begin() + 3);
        settings.silent = false;
    }
    m_cpuHeld = false;
    m_dataEnabled = false;
    m_frames.clear();
}

std::vector<std::string> Adapter::TakeJournal()
{
    const auto journal = std::exchange(m_journal, {});
    return {journal.begin(), journal.end()};
}

void Adapter::Note(std::string event)
{
    if (m_journal.size() == kJournalSize) {
        m_journal.pop_front();
    }
    m_journal.push_back(std::move(event));
}

void Adapter::NoteViolation(const std::string& what)
{
    ++m_violations;
    Note("violation: " + what);
}

State Adapter::Inspect() const
{
    return {.parameters = m_converter.GetParameters(), .cpuHeld = m_cpuHeld, .violations = m_violations};
}

} // namespace sim
