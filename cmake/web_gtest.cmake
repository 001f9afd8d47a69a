# GoogleTest for the WebAssembly build, compiled from Debian's googletest
# sources (no WebAssembly library of it is packaged); no threads on the web.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(lib gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()
# Every test executable runs under node on the real file system.
target_link_options(gtest_main INTERFACE ${MAQAMKEYS_WEB_NODE_LINK})
target_link_options(gtest INTERFACE ${MAQAMKEYS_WEB_NODE_LINK})
