#pragma once

#include "vekusbdrv/recording/samplebuffer.h"

enum class FlowValue { Adc = 0, Tau = 1 };

/// Statistics of the good samples of a range: those that are valid and came in a sound frame.
struct CalcResult {
    double t = 0.0; ///< Time stamp of the last one in slot order, in microseconds.
    int N = 0;
    int Bad = 0; ///< Valid samples whose frame was not sound.
    float Avg = 0.0F;
    float Max = 0.0F;
    float Min = 0.0F;
    float Std = 0.0F; ///< Sample standard deviation of the magnitudes.
};

class CRecordAnalysis {
public:
    explicit CRecordAnalysis(const CSampleBuffer& buffer) : m_buffer(buffer) {}

    /// Over the slots `start` to `start + count - 1`. All zero when that last slot lies beyond the
    /// write index. Recording may go on meanwhile.
    CalcResult Calc(int start, int count, FlowValue which) const;

private:
    const CSampleBuffer& m_buffer;
};
