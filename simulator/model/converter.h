#pragma once

#include "simulator/model/controls.h"
#include "simulator/model/wire.h"

namespace sim {

/// The signal converter behind the adapter. Its parameters start as examples/converter.ini expects them.
class Converter {
public:
    struct Reaction {
        std::optional<Bytes> response; ///< Header, command and data.
        bool restarts = false;
    };

    Converter();

    /// A frame that is not sound, or no known command, is ignored.
    Reaction Handle(View frame, const Settings& settings);

    /// The next measurement frame, followed by the information frame of the module that it names.
    ///
    /// Measurement n has the status n modulo 256. Its FlowAdc is 20 plus a quarter of the n-th of
    /// 0, 1, 2, 1, 0, -1, -2, -1, and so on; its FlowTau is 20 plus a sixteenth of that number.
    std::vector<Bytes> NextFrames(const Settings& settings);
    std::uint32_t MeasurementsSent() const { return m_measurements; }

    const Parameters& GetParameters() const { return m_parameters; }

private:
    std::optional<Bytes> HandleParameters(View request);
    std::optional<Bytes> HandleTotals(View request);

    Parameters m_parameters{};
    std::array<std::uint8_t, 14> m_totals{};
    std::uint32_t m_measurements = 0;
    int m_module = 0;
};

} // namespace sim
