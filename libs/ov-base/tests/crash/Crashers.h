#pragma once

#include <cstdint>

// Ways to crash on purpose. The sanitizers would catch some of these before
// the processor does, so they are kept out of these functions.
namespace ov::crash::testing {

void writeToAddress(std::uintptr_t address);
int readFromAddress(std::uintptr_t address);
int divideIntegerByZero();
double divideFloatByZero();
void executeIllegalInstruction();
void hitBreakpoint();
void overflowStack();
/// Reads a mapped file page after the file was cut short.
int readBeyondMappedFile(const char* scratchFile);

} // namespace ov::crash::testing
