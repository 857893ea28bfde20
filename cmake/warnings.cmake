# Our own code builds warning-free; third-party code gets its own flags.
add_library(vl_warnings INTERFACE)
target_compile_options(vl_warnings INTERFACE -Wall -Wextra -Werror=return-type)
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
