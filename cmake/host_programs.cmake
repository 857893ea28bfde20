# The real host programs that VL_HOST_PROGRAMS_DIR names are checked when the build is
# configured, so that a wrong folder fails at once and names the file.

# The little-endian number of BYTES bytes at OFFSET in FILE, or "" when the file is shorter.
function(_vl_read_le file offset bytes out)
    file(READ "${file}" hex OFFSET ${offset} LIMIT ${bytes} HEX)
    string(LENGTH "${hex}" length)
    math(EXPR wanted "${bytes} * 2")
    set(value "")
    if(length EQUAL wanted)
        set(big_endian "")
        math(EXPR last "${wanted} - 2")
        foreach(at RANGE 0 ${last} 2)
            string(SUBSTRING "${hex}" ${at} 2 byte)
            string(PREPEND big_endian "${byte}")
        endforeach()
        math(EXPR value "0x${big_endian}")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Fails the configuration unless FILE is a 64-bit Windows program: an MZ file whose PE header
# says x86-64 and an executable image that is not a DLL.
function(vl_require_windows_x64_program file)
    if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
        message(FATAL_ERROR "VL_HOST_PROGRAMS_DIR: ${file} is missing")
    endif()
    set(problem "")
    _vl_read_le("${file}" 0 2 mz)
    _vl_read_le("${file}" 60 4 pe_offset)
    if(NOT mz STREQUAL "23117" OR pe_offset STREQUAL "")  # "MZ"
        set(problem "has no MZ header")
    else()
        _vl_read_le("${file}" ${pe_offset} 4 signature)
        math(EXPR machine_at "${pe_offset} + 4")
        math(EXPR flags_at "${pe_offset} + 22")
        _vl_read_le("${file}" ${machine_at} 2 machine)
        _vl_read_le("${file}" ${flags_at} 2 flags)
        if(NOT signature STREQUAL "17744")  # "PE\0\0"
            set(problem "has no PE signature")
        elseif(NOT machine STREQUAL "34404")  # IMAGE_FILE_MACHINE_AMD64
            set(problem "is not built for x86-64")
        elseif(flags STREQUAL "")
            set(problem "its PE header is cut short")
        else()
            math(EXPR image "${flags} & 0x2002")  # IMAGE_FILE_EXECUTABLE_IMAGE, IMAGE_FILE_DLL
            if(NOT image EQUAL 2)
                set(problem "a DLL or another image that is not a program")
            endif()
        endif()
    endif()
    if(problem)
        message(FATAL_ERROR
                "VL_HOST_PROGRAMS_DIR: ${file} is not a 64-bit Windows executable (${problem})")
    endif()
endfunction()
