#include "vekusbdrv/recording/recordanalysis.h"

#include <algorithm>
#include <cmath>

namespace {

/// Large enough that locking costs little, small enough that the receive thread never waits long.
constexpr std::int64_t kBatchSize = 1024;

class Accumulator {
public:
    void Add(const CSample& sample, FlowValue which)
    {
        if (!sample.valid) {
            return;
        }
        if (sample.frameStatus != STS_OK) {
            ++m_result.Bad;
            return;
        }
        const float value = which == FlowValue::Adc ? sample.flowAdc : sample.flowTau;
        m_result.t = sample.timeStamp;
        m_result.Min = m_result.N == 0 ? value : std::min(m_result.Min, value);
        m_result.Max = m_result.N == 0 ? value : std::max(m_result.Max, value);
        ++m_result.N;
        m_sum += value;
        m_sumOfSquares += value * value;
        m_sumOfMagnitudes += std::fabs(value);
    }

    CalcResult Result() const
    {
        CalcResult result = m_result;
        const double n = result.N;
        if (result.N > 0) {
            result.Avg = static_cast<float>(m_sum / n);
        }
        if (result.N > 1) {
            // Rounding can take the variance of equal values below 0.
            const double variance =
                (n * m_sumOfSquares - m_sumOfMagnitudes * m_sumOfMagnitudes) / (n * (n - 1));
            result.Std = static_cast<float>(std::sqrt(std::max(variance, 0.0)));
        }
        return result;
    }

private:
    CalcResult m_result;
    double m_sum = 0.0;
    double m_sumOfSquares = 0.0;
    double m_sumOfMagnitudes = 0.0;
};

} // namespace

CalcResult CRecordAnalysis::Calc(int start, int count, FlowValue which) const
{
    const std::int64_t end = std::int64_t{start} + count;
    if (end - 1 > m_buffer.GetWriteIndex()) {
        return {};
    }

    Accumulator accumulator;
    std::vector<CSample> batch(kBatchSize);
    for (std::int64_t first = std::max(start, 0); first < end; first += kBatchSize) {
        const auto wanted = static_cast<std::size_t>(std::min(kBatchSize, end - first));
        for (const CSample& sample :
             m_buffer.CopySlots(static_cast<int>(first), std::span(batch).first(wanted))) {
            accumulator.Add(sample, which);
        }
    }
    return accumulator.Result();
}
