# What the Windows toolchains share (include() it after setting `triple` and
# CMAKE_SYSTEM_PROCESSOR): clang and lld for MinGW-w64, against MinGW-w64's C runtime and the posix thread
# variant of its GCC's libstdc++ (the one with std::mutex, which GoogleTest needs). clang and lld
# because they write CodeView and PDBs, the debug information Windows debuggers read; GCC writes
# DWARF only.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR /usr/bin/${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${triple}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJCOPY /usr/bin/${triple}-objcopy CACHE FILEPATH "")
set(CMAKE_OBJDUMP /usr/bin/${triple}-objdump CACHE FILEPATH "")

# The sysroot keeps the build machine's own headers out of the search; clang does not find the
# versioned "12-posix" folder of MinGW's GCC by itself, so libstdc++ and libgcc are named.
set(CMAKE_SYSROOT /usr/${triple})
set(PLCHOOK_MINGW_GCC_DIR /usr/lib/gcc/${triple}/12-posix CACHE PATH
    "MinGW-w64 GCC's library folder: libstdc++, libgcc and their headers")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  ${PLCHOOK_MINGW_GCC_DIR}/include/c++ ${PLCHOOK_MINGW_GCC_DIR}/include/c++/${triple}
  ${PLCHOOK_MINGW_GCC_DIR}/include/c++/backward)
# GCC's crtbegin.o (found through -B) registers the DWARF unwind tables with libgcc's unwinder,
# without which no exception is ever caught; MinGW-w64's own does not. The posix libstdc++ and
# libgcc take their threads from winpthreads, which GCC's driver adds; lld takes from it only what
# is used.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT
      "-fuse-ld=lld -B${PLCHOOK_MINGW_GCC_DIR} -L${PLCHOOK_MINGW_GCC_DIR} -lpthread")
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

