#pragma once
// What an engine error code means, for the tool's messages.
namespace mediaconv {

const char* EngineErrorText(int code);

}  // namespace mediaconv
