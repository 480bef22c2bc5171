#pragma once

#include "platform/com/owners.h"
#include "vekusbdrv/core/convertercommands.h"
#include "vekusbdrv/core/drvresult.h"

/// Each replaces what `out` holds by a new one-dimensional array with lower bound 0. After a failure
/// `out` is unchanged.
bool MakeByteArray(ByteSpan data, VARIANT& out);
bool MakeFloatArray(std::span<const float> data, VARIANT& out);

/// Copies a one-dimensional array of exactly 232 one-byte elements. Any other array with data is
/// INVALID_PARAM, since its memory is not a parameter block; no array at all is NO_ADAPTER.
DrvResult CopyParamBlock(const VARIANT& array, converter::ParamBlock& block);
