#include "simulator/model/descriptors.h"

namespace sim {

Bytes DeviceDescriptor(const Settings& settings)
{
    Bytes descriptor{18, 1, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 64};
    for (const std::uint16_t id : {settings.vendorId, settings.productId}) {
        descriptor.push_back(id % 256);
        descriptor.push_back(id / 256);
    }
    Append(descriptor, Bytes{0x00, 0x01, 0, 0, 0, 1});
    if (settings.descriptorDamage == DescriptorDamage::ShortDevice) {
        descriptor.resize(10);
    }
    return descriptor;
}

Bytes ConfigurationDescriptor(const Settings& settings)
{
    std::vector<Bytes> parts = {
        {9, 2, 0, 0, 1, 1, 0, 0x80, 50},
        {9, 4, 0, 0, 3, 0xFF, 0, 0, 0}, // Interface 0, setting 0
        {4, 0x41, 0, 0},                // A vendor's own descriptor, to be passed over
        {7, 5, 0x02, 2, 64, 0, 0},
        {7, 5, 0x86, 2, 64, 0, 0},
        {7, 5, 0x88, 2, 64, 0, 0},
        {9, 4, 0, 1, 1, 0xFF, 0, 0, 0}, // Interface 0, setting 1
        {7, 5, 0x81, 3, 64, 0, 10},
    };
    std::size_t surplus = 0;
    switch (settings.descriptorDamage) {
    case DescriptorDamage::WrongTotal: surplus = 5; break;
    case DescriptorDamage::ZeroLength: parts[2][0] = 0; break;
    case DescriptorDamage::Overhang: parts.back()[0] = 8; break;
    case DescriptorDamage::ShortEndpoint: parts.back() = {3, 5, 0x81}; break;
    default: break;
    }

    Bytes descriptor;
    for (const Bytes& part : parts) {
        Append(descriptor, part);
    }
    descriptor[2] = descriptor.size() + surplus;
    return descriptor;
}

} // namespace sim
