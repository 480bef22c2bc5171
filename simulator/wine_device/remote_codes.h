#pragma once

namespace sim {

/// Requests beyond the USB driver's, through which a test in another process controls the device.
enum RemoteCode : unsigned long {
    kRemoteReset = 0x222000,       ///< In: Settings.
    kRemoteConfigure = 0x222004,   ///< In: Settings.
    kRemoteAddFault = 0x222008,    ///< In: Fault.
    kRemoteInject = 0x22200C,      ///< In: Packet.
    kRemoteInspect = 0x222010,     ///< Out: State.
    kRemoteTakeJournal = 0x222014, ///< Out: lines of text.
};

} // namespace sim
