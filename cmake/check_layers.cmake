# Checks that includes run from the top layer down. Run by the build with
#   -DVL_ROOT=<source tree> -DVL_LAYERS=app=5,ui=4,... -DVL_PORTABLE=flow,... -DVL_STAMP=<file>
# A quoted include "folder/x.h" of a folder on a higher layer than the including file's folder
# fails the build, naming both; so does a *_win file in a portable folder, or an include there of
# <windows.h> or of a *_win header (of any folder).
# Includes without a folder (generated headers such as build_settings.h) are always allowed.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" VL_LAYERS "${VL_LAYERS}")
string(REPLACE "," ";" VL_PORTABLE "${VL_PORTABLE}")

foreach(entry IN LISTS VL_LAYERS)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 folder)
    list(GET pair 1 rank)
    set(layer_${folder} ${rank})
endforeach()

function(folder_of path out)
    file(RELATIVE_PATH rel "${VL_ROOT}" "${path}")
    if(rel MATCHES "^vl-setup/([^/]+)/")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    elseif(rel MATCHES "^vl-core/")
        set(${out} "vl-core" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

file(GLOB_RECURSE files "${VL_ROOT}/vl-setup/*.h" "${VL_ROOT}/vl-setup/*.cpp"
     "${VL_ROOT}/vl-core/*.h" "${VL_ROOT}/vl-core/*.cpp")
set(problems "")
foreach(file IN LISTS files)
    folder_of("${file}" own)
    if(NOT DEFINED layer_${own})
        continue()  # build tools such as resources/ stand outside the layers
    endif()
    file(RELATIVE_PATH rel "${VL_ROOT}" "${file}")
    list(FIND VL_PORTABLE "${own}" portable)
    if(portable GREATER -1 AND rel MATCHES "_win\\.(h|cpp)$")
        string(APPEND problems "  ${rel}: a Windows file in the portable folder ${own}/\n")
    endif()
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        if(portable GREATER -1 AND line MATCHES "<windows\\.h>|_win\\.h[\">]")
            string(APPEND problems "  ${rel}: ${line} (${own}/ must build without Windows)\n")
            continue()  # one problem per include
        endif()
        if(NOT line MATCHES "\"([^\"/]+)/[^\"]+\"")
            continue()
        endif()
        set(target "${CMAKE_MATCH_1}")
        if(NOT DEFINED layer_${target} OR target STREQUAL own)
            continue()
        endif()
        if(layer_${target} GREATER layer_${own})
            string(APPEND problems
                   "  ${rel}: ${line} (${own}/ is layer ${layer_${own}}, ${target}/ is layer "
                   "${layer_${target}}; includes run from the top layer down)\n")
        endif()
    endforeach()
endforeach()

if(problems)
    message(FATAL_ERROR "Includes against the layering:\n${problems}")
endif()
file(WRITE "${VL_STAMP}" "")
