# Cross build for WebAssembly with clang and wasm-ld (Debian: clang, lld): the browser playground.
# The emscripten triple only so that __builtin_return_address becomes a call the platform answers;
# nothing of emscripten is used.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-unknown-emscripten)
# No runtime to link a test program against: the compiler checks build a static library instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
