# The fuzz build (VL_FUZZ, the "fuzz" preset): every source of the build gets libFuzzer's
# coverage hooks with ASan and UBSan, so the fuzz targets see into the product's own code.
if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
    message(FATAL_ERROR "VL_FUZZ needs a native clang 16 or newer (apt-get install clang-16 "
                        "libclang-rt-16-dev), got ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# libstdc++ 12 offers std::expected only when __cpp_concepts says 202002; clang 16 has what its
# header needs but still says 201907.
add_compile_options(-Wno-builtin-macro-redefined -U__cpp_concepts -D__cpp_concepts=202002L)
