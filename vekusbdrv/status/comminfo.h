#pragma once

#include "vekusbdrv/status/statusbyte.h"

/// No converter frames are arriving at present.
inline constexpr std::uint8_t COMM_LOST = 0x01;
/// A read has failed or timed out since the last Reset.
inline constexpr std::uint8_t COMM_FAULT = 0x10;

/// The communication status.
class CCommInfo {
public:
    /// Called with false for every good converter frame, and with true for every failed read.
    void Update(bool failed);

    /// Nothing is logged until the next Update.
    void Reset() { m_info.Assign(COMM_LOST); }

    std::uint8_t GetInfo() const { return m_info.Get(); }

private:
    void SetClearBits(std::uint8_t mask, bool clear);
    void LogChange();

    CStatusByte m_info{COMM_LOST};
};
