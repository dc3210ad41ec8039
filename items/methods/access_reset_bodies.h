/*
 * Declares the download, access-code, reset and changed-flag method bodies, each taking one
 * MethodInputs by const reference; device_methods.cpp and host_methods.cpp place them in their
 * method tables.
 */
#pragma once

namespace dd {

struct MethodInputs;

// Download, access-code edit and reset method bodies.
void preDownload(const MethodInputs& in);
void postDownload(const MethodInputs& in);
void accessCodePreEdit(const MethodInputs& in);
void accessCodePostEdit(const MethodInputs& in);
void pauseAfterResetDevice(const MethodInputs& in);
void sensorReset(const MethodInputs& in);
void generalReset(const MethodInputs& in);
void showResetMessage(const MethodInputs& in);
void resetChangedFlag(const MethodInputs& in);
void masterReset(const MethodInputs& in);
void clearConfigChangedFlag(const MethodInputs& in);

} // namespace dd
