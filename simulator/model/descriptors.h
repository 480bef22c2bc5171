#pragma once

#include "simulator/model/controls.h"
#include "simulator/model/wire.h"

namespace sim {

Bytes DeviceDescriptor(const Settings& settings);

/// Alternate setting 0 has the adapter's three bulk endpoints, and setting 1 has none of them.
Bytes ConfigurationDescriptor(const Settings& settings);

} // namespace sim
