# The msvc-check toolchain: clang-cl for i686-pc-windows-msvc, with Wine's Windows and msvcrt
# headers standing in for the Windows SDK and the MSVC runtime's, libc++'s headers for the C++
# library, and lld-link. What it builds is only read, never run: nothing of the C or C++ runtime is
# linked, and their symbols stay unresolved.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)

set(CMAKE_C_COMPILER clang-cl-14)
set(CMAKE_CXX_COMPILER clang-cl-14)
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_LINKER lld-link)
set(CMAKE_AR llvm-lib)
set(CMAKE_RC_COMPILER llvm-rc)
set(CMAKE_MT llvm-mt)
# Without a runtime to link against, CMake's own checks can only compile.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(PLCHOOK_MSVC_CHECK ON CACHE BOOL "" FORCE)
set(wine_include /usr/include/wine/wine)
set(libcxx_include /usr/lib/llvm-14/include/c++/v1)

# libc++ first (its C headers wrap the C library's), then the few declarations Wine's C headers
# lack, then Wine's. _LIBCPP_*: libc++ without the MSVC runtime's own C++ support library, its
# DLL export annotations or its extern templates. WINE_UNICODE_NATIVE makes WCHAR wchar_t, as in
# the SDK. winnt.h defines functions that are clang builtins for this target; they are renamed.
set(flags "/arch:SSE2 /imsvc ${libcxx_include} /imsvc ${CMAKE_CURRENT_LIST_DIR}/msvc-check"
          "/imsvc ${wine_include}/msvcrt /imsvc ${wine_include}/windows"
          "-D_LIBCPP_NO_VCRUNTIME -D_LIBCPP_DISABLE_VISIBILITY_ANNOTATIONS"
          "-D_LIBCPP_DISABLE_EXTERN_TEMPLATE -DWINE_UNICODE_NATIVE")
foreach(builtin _InterlockedAnd64 _InterlockedCompareExchangePointer _InterlockedDecrement64
                _InterlockedExchangeAdd64 _InterlockedExchangePointer _InterlockedIncrement64
                _InterlockedOr64 _InterlockedXor64)
  list(APPEND flags "-D${builtin}=__wine${builtin}")
endforeach()
list(JOIN flags " " flags)
set(CMAKE_C_FLAGS_INIT "${flags}")
set(CMAKE_CXX_FLAGS_INIT "${flags}")
set(CMAKE_RC_FLAGS_INIT "-I ${wine_include}/windows")

set(link_flags "/force:unresolved /nodefaultlib /manifest:no /ignore:4217")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${link_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link_flags}")
