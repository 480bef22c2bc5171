#include "vekusbdrv/status/comminfo.h"

#include "Src/BB_Trace.h"

void CCommInfo::Update(bool failed)
{
    SetClearBits(failed ? COMM_LOST | COMM_FAULT : COMM_LOST, !failed);
    LogChange();
}

void CCommInfo::SetClearBits(std::uint8_t mask, bool clear)
{
    if (clear) {
        m_info.ClearBits(mask);
    } else {
        m_info.SetBits(mask);
    }
}

void CCommInfo::LogChange()
{
    if (const auto bits = m_info.TakeChange()) {
        BB_TRACE_AND_LOG(SEVERITY_DEFAULT, LOGMASK_INFO, "Changed CommInfo     (b%s)", bits->c_str());
    }
}
