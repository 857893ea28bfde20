# Our own code builds warning-free; third-party code gets its own flags.
add_library(vl_warnings INTERFACE)
target_compile_options(vl_warnings INTERFACE -Wall -Wextra -Werror=return-type)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports a false -Wrestrict overlap inside libstdc++ for "literal" + std::string at
    # -O2 (GCC bug 105329); it says nothing about our code.
    target_compile_options(vl_warnings INTERFACE -Wno-restrict)
endif()
if(WIN32)
    # Static runtime: the exe needs only the DLLs that every Windows has.
    add_link_options(-static -static-libgcc -static-libstdc++)
    target_compile_definitions(vl_warnings INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                     _WIN32_WINNT=0x0A00 WINVER=0x0A00)
endif()
if(VL_SANITIZE AND NOT WIN32)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
