# zarnfont's parts for the Windows build. CLI11 is headers only, the same for every target: its
# folder is reached through a link of its own, so that the build never searches the Linux
# headers beside it. The PNG export uses the Windows Imaging Component, which every Windows has.
find_path(ZARN_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/cli11)
file(CREATE_LINK ${ZARN_CLI11_INCLUDE}/CLI ${PROJECT_BINARY_DIR}/cli11/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${PROJECT_BINARY_DIR}/cli11
  INTERFACE_INCLUDE_DIRECTORIES ${PROJECT_BINARY_DIR}/cli11)
set(ZARN_PNG_SOURCES zarnfont/win32/png_file.cpp)
set(ZARN_PNG_LINKS windowscodecs uuid)  # ole32 is loaded by the export itself
