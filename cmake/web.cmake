# The WebAssembly build (emcmake cmake -DMAQAMKEYS_WEB=ON): the system's own
# code, the headless backend for the unit tests and the web backend for the
# page. Nothing native is looked up: no Debian library exists for
# WebAssembly, and emcmake would otherwise find the host's pkg-config files.
set(MAQAMKEYS_DESKTOP OFF CACHE BOOL "" FORCE)
set(MAQAMKEYS_ARTWORK OFF CACHE BOOL "" FORCE)
set(MAQAMKEYS_BENCH OFF CACHE BOOL "" FORCE)
set(ENV{PKG_CONFIG_LIBDIR} "")
set(ENV{PKG_CONFIG_PATH} "")

# The app's code reports failures with exceptions in places (std::filesystem).
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# Executables run under node: the unit tests with the real file system (their
# temporary folders and the built assets), through the wrapper that gives
# node the emscripten's modules and the project's npm packages.
set(MAQAMKEYS_WEB_NODE ${CMAKE_SOURCE_DIR}/cmake/node-run.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MAQAMKEYS_WEB_NODE} CACHE FILEPATH "" FORCE)
set(MAQAMKEYS_WEB_NODE_LINK -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1)
