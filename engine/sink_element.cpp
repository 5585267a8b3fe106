/*
 * Default output-side operations of a sink: volume, level and output-pause requests answer
 * kErrNotSupported, and new fade times are ignored.
 */
#include "engine/sink_element.h"

#include "engine/engine_errors.h"

namespace engine {

int CSinkElement::SetVolume(const int32_t*, int) { return kErrNotSupported; }
int CSinkElement::GetVolume(int32_t*, int) { return kErrNotSupported; }
int CSinkElement::GetLevels(int32_t*, int) { return kErrNotSupported; }
int CSinkElement::PauseOutput() { return kErrNotSupported; }
void CSinkElement::SetFadeTimes(const CFadeTimes&) {}

}  // namespace engine
