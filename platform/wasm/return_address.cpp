// The compiler turns __builtin_return_address into a call of this function on this target. Code in a
// wasm module has no addresses in memory, so every caller is at address 0.
extern "C" void* emscripten_return_address(int) { return nullptr; }
