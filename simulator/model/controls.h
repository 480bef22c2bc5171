#pragma once

#include <array>
#include <cstdint>

// How a test sets up, disturbs and inspects the simulated adapter. All of it is plain data, so that
// it can also be sent to the device inside Wine.
namespace sim {

enum class DescriptorDamage { None, ShortDevice, WrongTotal, ZeroLength, Overhang, ShortEndpoint };

struct Settings {
    // --- On the bus ---
    std::uint16_t vendorId = 0x12F0;
    std::uint16_t productId = 0x1004;
    bool plugged = true;
    DescriptorDamage descriptorDamage = DescriptorDamage::None;
    /// The driver refuses every request whose layout is unconfirmed.
    bool confirmedRequestsOnly = false;
    /// A read gets its packet only at the very moment that it is aborted.
    bool deliversOnAbortOnly = false;
    /// Only cancelling a transfer ends it early.
    bool refusesAbort = false;

    // --- The adapter ---
    /// It takes requests and sends nothing at all, like one without firmware.
    bool silent = false;
    /// Nothing promises that a real adapter's does. Otherwise the echo is empty.
    bool echoRepeatsRequest = true;
    std::uint8_t hexSwitch = 9;

    // --- The converter ---
    bool converterSends = true;
    /// Bit m stands for module m. Without modules, only measurement frames are sent.
    std::uint8_t modules = 0b1000'1010;
    bool displayAlarm = false;
    /// Nothing promises that a real converter does.
    bool repeatsCommandByte = true;
    /// 0 sends measurements as fast as they are read.
    std::uint32_t samplePeriodMs = 4;
    /// How long a start command silences it.
    std::uint32_t restartMs = 20;

    // --- A bad link, which loses converter commands, and harms or repeats their replies, at random ---
    std::uint32_t mishapsPerThousand = 0;
    std::uint32_t longestDelayMs = 0;
    std::uint32_t seed = 1;
};

enum class Target {
    Request, ///< Any packet to the OUT endpoint.
    Echo,
    Response, ///< The adapter's or the converter's.
    RamWrite, ///< Firmware, or the CPU control byte.
};

enum class Mishap {
    // For every target:
    Lose,
    // For converter commands and their replies:
    /// The last command's echo and response come again: in place of a request's own replies, or just
    /// ahead of an echo or a response.
    Replay,
    // For requests and RAM writes:
    FailTransfer,
    HangTransfer,
    WriteInPart,
    BadNtStatus,  ///< The request succeeds, and only its header tells of the failure.
    BadUsbStatus, ///< Likewise.
    // For echoes and responses:
    Delay, ///< By `amount` milliseconds; the packets behind it wait.
    Repeat,
    DamagePacket,
    WrongCommand, ///< In the adapter's frame.
    // For the converter's responses:
    BeforeEcho,
    WrongChecksum,
    WrongLengthByte,
    Empty,
    Resize,   ///< A sound frame with `amount` more data bytes.
    FlipData, ///< A sound frame with another last data byte.
};

struct Fault {
    Target target = Target::Request;
    Mishap mishap = Mishap::Lose;
    int skip = 0; ///< So many pass unharmed first.
    int times = 1;
    int amount = 0;
};

/// Sent as it is, on the frame endpoint or the debug endpoint.
struct Packet {
    bool debugEndpoint = false;
    std::uint8_t size = 0;
    std::array<std::uint8_t, 64> bytes{};
};

using Parameters = std::array<std::uint8_t, 232>;

struct State {
    Parameters parameters{};
    bool cpuHeld = false;
    int pendingTransfers = 0;
    /// Requests that broke the driver's interface or the frame format.
    int violations = 0;
};

} // namespace sim
