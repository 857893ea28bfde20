# nlohmann-json is header-only. For the cross compiler only its own folder is made
# visible (through a link in the build tree), never the host's whole /usr/include.
find_file(VL_NLOHMANN_JSON_HPP nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
get_filename_component(_vl_json_dir "${VL_NLOHMANN_JSON_HPP}" DIRECTORY)
set(_vl_json_include "${CMAKE_BINARY_DIR}/third_party/include")
file(MAKE_DIRECTORY "${_vl_json_include}")
if(NOT EXISTS "${_vl_json_include}/nlohmann")
    file(CREATE_LINK "${_vl_json_dir}" "${_vl_json_include}/nlohmann" SYMBOLIC)
endif()
add_library(vl_json INTERFACE)
target_include_directories(vl_json SYSTEM INTERFACE "${_vl_json_include}")
