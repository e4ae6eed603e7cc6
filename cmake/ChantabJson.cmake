# nlohmann's JSON library (header-only) as the target chantab_json.
#
# A native build finds the package's own CMake files. A cross build (MinGW,
# emscripten) must not search the build machine's /usr/include, whose C
# library headers would shadow the target's: it gets a folder of its own that
# holds only a link to the library's headers.
set(CHANTAB_NLOHMANN_JSON_HEADERS /usr/include/nlohmann CACHE PATH
    "Folder of nlohmann/json.hpp for cross builds (Debian: nlohmann-json3-dev)")

add_library(chantab_json INTERFACE)
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3.10 REQUIRED)
  target_link_libraries(chantab_json INTERFACE nlohmann_json::nlohmann_json)
else()
  if(NOT EXISTS ${CHANTAB_NLOHMANN_JSON_HEADERS}/json.hpp)
    message(FATAL_ERROR "nlohmann/json.hpp not found in ${CHANTAB_NLOHMANN_JSON_HEADERS}: "
                        "install nlohmann-json3-dev or set CHANTAB_NLOHMANN_JSON_HEADERS")
  endif()
  set(include_dir ${CMAKE_BINARY_DIR}/nlohmann-json-include)
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${CHANTAB_NLOHMANN_JSON_HEADERS} ${include_dir}/nlohmann SYMBOLIC)
  target_include_directories(chantab_json SYSTEM INTERFACE ${include_dir})
endif()
