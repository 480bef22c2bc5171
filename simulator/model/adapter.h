#pragma once

#include "simulator/model/converter.h"
#include "simulator/model/fault_plan.h"

#include <chrono>
#include <deque>

namespace sim {

using Clock = std::chrono::steady_clock;

/// How the adapter takes a transfer.
enum class Handshake { Done, Partial, Stall, Hang, BadNtStatus, BadUsbStatus };

/// The adapter as the bus sees it: its controller, its firmware and the converter behind it. It has
/// neither lock nor thread; Driver supplies both.
class Adapter {
public:
    static constexpr std::uint8_t kFrameOut = 0x02;
    static constexpr std::uint8_t kFrameIn = 0x86;
    static constexpr std::uint8_t kDebugIn = 0x88;
    /// The adapter's clock runs by measurements, this many ticks each, so that a gap shows in the time
    /// stamps.
    static constexpr std::uint32_t kTicksPerMeasurement = 64;

    explicit Adapter(const Settings& initial) : settings(initial), faults(initial.seed) {}

    Handshake WritePacket(View packet);
    /// Nothing while no packet is ready. Measurements are made on demand, so none is ever lost.
    std::optional<Bytes> ReadPacket(std::uint8_t endpoint);
    void Inject(const Packet& packet);

    /// New firmware reports its first three bytes as its version.
    Handshake WriteRam(std::uint16_t address, View data);
    View Ram() const { return m_ram; }

    /// What has reached the adapter since the last call: request frames in hexadecimal, and events in words.
    std::vector<std::string> TakeJournal();
    void Note(std::string event);
    void NoteViolation(const std::string& what);
    State Inspect() const;

    Settings settings;
    FaultPlan faults;

private:
    struct QueuedPacket {
        Clock::time_point due;
        Bytes bytes;
    };

    void AnswerCommand(const AdapterFrame& request);
    void ForwardToConverter(const AdapterFrame& request);
    void Reply(Function function, AdapterFrame frame, const std::optional<Fault>& fault);
    void ReplayIf(const std::optional<Fault>& fault);
    void QueueMeasurement();
    void RunCpu();
    std::uint32_t Ticks() const { return m_converter.MeasurementsSent() * kTicksPerMeasurement; }

    Converter m_converter;
    Bytes m_ram = Bytes(0x10000);
    bool m_cpuHeld = false;
    bool m_ramChanged = false;
    Bytes m_firmwareVersion{1, 0, 7};
    bool m_dataEnabled = false;
    Clock::time_point m_nextMeasurement;
    std::deque<QueuedPacket> m_frames;
    std::vector<Bytes> m_lastReplies; ///< To the last command that reached the converter.
    std::deque<QueuedPacket> m_debugTexts;
    std::deque<std::string> m_journal;
    int m_violations = 0;
};

} // namespace sim
