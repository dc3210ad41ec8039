/*
 * Supplies the measured-value limits: a fixed minimum of 0, plus a maximum and display format
 * worked out each time scaleMaximum or scaleFormat runs, from manu_mode and, in mode 0, the unit.
 */
#include "items/variables/measured_value_scale.h"

namespace dd {

namespace {

enum class Scale { Ppb, MgPerLitre, Saturation, Pressure };

// Reads the mode, and the unit only in mg/l, anew for every attribute.
Scale currentScale(const Context& ctx) {
    const auto mode = readVariable(ctx, "manu_mode");
    if (valueEquals(mode, 0))
        return valueEquals(readVariable(ctx, "manu_meas_value_unit"), 2) ? Scale::Ppb : Scale::MgPerLitre;
    // Any mode other than 0 or 1, including one that matches neither, falls to Pressure.
    return valueEquals(mode, 1) ? Scale::Saturation : Scale::Pressure;
}

Number scaleMaximum(const Context& ctx) {
    switch (currentScale(ctx)) {
    case Scale::Ppb: return 20000;
    case Scale::MgPerLitre: return 20;
    case Scale::Saturation: return 200;
    default: return 400;
    }
}

// Ppb and Pressure share the default ".0f".
std::string_view scaleFormat(const Context& ctx) {
    switch (currentScale(ctx)) {
    case Scale::MgPerLitre: return ".2f";
    case Scale::Saturation: return ".1f";
    default: return ".0f";
    }
}

} // namespace

const ConditionalLimits kMeasuredValueScale{.min = 0, .maxBy = scaleMaximum, .displayFormatBy = scaleFormat};

} // namespace dd
