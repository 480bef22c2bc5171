#include "vekusbdrv/com/arrays.h"

#include <cstring>

namespace {

template <class Element>
bool MakeArray(VARTYPE type, std::span<const Element> data, VARIANT& out)
{
    SAFEARRAYBOUND bound{.cElements = data.size(), .lLbound = 0};
    SAFEARRAY* array = SafeArrayCreate(type, 1, &bound);
    if (array == nullptr) {
        return false;
    }
    std::memcpy(array->pvData, data.data(), data.size_bytes());

    com::Variant staging;
    staging.vt = VT_ARRAY | type;
    staging.parray = array;
    if (FAILED(VariantClear(&out))) {
        return false;
    }
    out = staging.Detach();
    return true;
}

} // namespace

bool MakeByteArray(ByteSpan data, VARIANT& out)
{
    return MakeArray(VT_UI1, data, out);
}

bool MakeFloatArray(std::span<const float> data, VARIANT& out)
{
    return MakeArray(VT_R4, data, out);
}

DrvResult CopyParamBlock(const VARIANT& array, converter::ParamBlock& block)
{
    if (!V_ISARRAY(&array) || V_ISBYREF(&array) || array.parray == nullptr ||
        array.parray->pvData == nullptr) {
        return DrvResult::NO_ADAPTER;
    }
    const SAFEARRAY& elements = *array.parray;
    if (elements.cDims != 1 || elements.cbElements != 1 || elements.rgsabound[0].cElements != block.size()) {
        return DrvResult::INVALID_PARAM;
    }
    std::memcpy(block.data(), elements.pvData, block.size());
    return DrvResult::SUCCES;
}
