#include "vekusbdrv/status/comminfo.h"

#include "Src/BB_Trace.h"

void CCommInfo::Update(bool failed)
{
    if (failed) {
        m_info.SetBits(COMM_LOST | COMM_FAULT);
    } else {
        m_info.ClearBits(COMM_LOST);
    }
    LogChange();
}

void CCommInfo::LogChange()
{
    if (const auto bits = m_info.TakeChange()) {
        BB_TRACE_AND_LOG(SEVERITY_DEFAULT, LOGMASK_INFO, "Changed CommInfo     (b%s)", bits->c_str());
    }
}
