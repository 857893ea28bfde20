# The Windows build makes the same bytes from the same sources wherever it runs: no link time
# stamp, the source and build folders mapped to fixed names, archives without dates or owners,
# and programs without debug sections or a symbol table. Anything else that needs a time takes
# SOURCE_DATE_EPOCH (tools/release sets it to the commit's time).
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=."
                    "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
add_link_options(-Wl,--no-insert-timestamp -s)
foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()
