# Building for the browser with Debian's emscripten (WebAssembly and WebGL 2). Used by
# scripts/build-web, which also sets the environment em++ needs (NODE_PATH, EM_CACHE).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
