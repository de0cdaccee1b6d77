# zarnfont's parts for the Windows build. The PNG export uses the Windows Imaging Component,
# which every Windows has.
set(ZARN_PNG_SOURCES zarnfont/win32/png_file.cpp)
set(ZARN_PNG_LINKS windowscodecs uuid)  # ole32 is loaded by the export itself
