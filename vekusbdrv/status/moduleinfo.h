#pragma once

#include "vekusbdrv/frames/vekframe.h"
#include "vekusbdrv/status/statusbyte.h"

#include <array>

/// What the converter's cyclic frames tell about its modules. The receive thread feeds it while the
/// client's thread reads and clears it; each byte is atomic, a module's five together are not.
class CModuleInfo {
public:
    static constexpr int kLastModule = 7;
    /// The display holds the totalisers.
    static constexpr std::uint8_t kDisplayModule = 3;

    using ModuleData = std::array<std::uint8_t, 5>;

    /// Modules are numbered from 1; module 0 has no bit.
    static std::uint8_t ModuleBit(std::uint8_t module) { return module == 0 ? 0 : 1 << module; }

    /// Takes a validated frame of any kind.
    void Update(const CVekFrame& frame);
    void Clear();

    /// The bits of the modules that have reported since the last Clear.
    std::uint8_t GetInfo() const { return m_moduleBits.Get(); }
    /// The modules' alarms. A bit once set stays until Clear.
    std::uint8_t GetStatus() const { return m_status.Get(); }
    ModuleData GetModuleData(std::uint8_t module) const;

private:
    void SetModuleData(std::uint8_t module, const CVekFrame& frame);
    void LogChanges();

    CStatusByte m_moduleBits;
    CStatusByte m_status;
    std::atomic<std::uint8_t> m_currentModule = 0; ///< Whose information frame comes next.
    std::array<std::array<std::atomic<std::uint8_t>, ModuleData{}.size()>, kLastModule + 1> m_moduleData{};
};
