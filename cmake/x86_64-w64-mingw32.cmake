# Cross toolchain for plchook-lint.exe on 64-bit Windows.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-clang.cmake)

# Its programs run under Wine in a 64-bit prefix inside the build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEARCH=win64 ${CMAKE_CURRENT_LIST_DIR}/wine-run
    ${CMAKE_BINARY_DIR}/wineprefix)
