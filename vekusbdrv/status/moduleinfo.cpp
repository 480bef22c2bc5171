#include "vekusbdrv/status/moduleinfo.h"

#include "Src/BB_Trace.h"

#include <algorithm>

namespace {

/// The high nibble of this byte of every module goes into the status as it is.
constexpr int kSharedByte = 1;
constexpr std::uint8_t kSharedBits = 0xF0;

/// The other status bits each tell that one byte of one module was not 0.
struct StatusSource {
    int module;
    int byte;
    std::uint8_t bit;
};
constexpr std::array<StatusSource, 3> kStatusSources{{
    {CModuleInfo::kDisplayModule, 2, 0x01},
    {CModuleInfo::kDisplayModule, 3, 0x04},
    {7, 2, 0x08},
}};

} // namespace

void CModuleInfo::Update(const CVekFrame& frame)
{
    if (frame.GetKind() == FRAME_MODULE_INFO) {
        const std::uint8_t module = m_currentModule;
        SetModuleData(module, frame);
        m_moduleBits.SetBits(ModuleBit(module));
    } else if (frame.GetKind() == FRAME_DATA) {
        m_currentModule = frame.GetModule();
    }
    LogChanges();
}

void CModuleInfo::SetModuleData(std::uint8_t module, const CVekFrame& frame)
{
    if (const ByteSpan data = frame.GetBytes().subspan(1); data.size() == m_moduleData[module].size()) {
        std::copy(data.begin(), data.end(), m_moduleData[module].begin());
    }

    std::atomic<std::uint8_t>& collected = m_moduleData[0][kSharedByte];
    for (const auto& block : m_moduleData) {
        collected |= block[kSharedByte];
    }
    m_status.SetBits(collected & kSharedBits);

    for (const StatusSource& source : kStatusSources) {
        if (m_moduleData[source.module][source.byte] != 0) {
            m_status.SetBits(source.bit);
        }
    }
}

void CModuleInfo::Clear()
{
    m_moduleBits.Assign(0);
    m_status.Assign(0);
    m_currentModule = 0;
    for (auto& block : m_moduleData) {
        std::fill(block.begin(), block.end(), 0);
    }
    LogChanges();
}

CModuleInfo::ModuleData CModuleInfo::GetModuleData(std::uint8_t module) const
{
    ModuleData data{};
    std::ranges::copy(m_moduleData.at(module), data.begin());
    return data;
}

void CModuleInfo::LogChanges()
{
    if (const auto bits = m_moduleBits.TakeChange()) {
        BB_TRACE_AND_LOG(SEVERITY_DEFAULT, LOGMASK_INFO, "Changed ModuleInfo   (b%s)", bits->c_str());
    }
    if (const auto bits = m_status.TakeChange()) {
        BB_TRACE_AND_LOG(SEVERITY_DEFAULT, LOGMASK_INFO, "Changed ModuleStatus (b%s)", bits->c_str());
    }
}
