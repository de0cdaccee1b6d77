# The Windows host: each part's own win32/ sources behind the same headers as the POSIX ones,
# and the files that know no host (the failure table's lookup, the temporary names, the memory
# reserve). The terminal part keeps the canvas rendering, which knows no host either; the
# console itself is the Windows console (virtual-terminal sequences out, console input events
# in).
zarn_module(platform_files
  SOURCES platform/files/host_error_table.cpp platform/files/host_paths.cpp
          platform/files/temporary_names.cpp platform/files/win32/host_path_separators.cpp
          platform/files/win32/atomic_file.cpp platform/files/win32/current_directory_name.cpp
          platform/files/win32/directory.cpp platform/files/win32/host_errors.cpp
          platform/files/win32/host_file.cpp platform/files/win32/pending_file.cpp
          platform/files/win32/read_only_file.cpp platform/files/win32/stale_temporaries.cpp
          platform/files/win32/listed_entry.cpp
          platform/files/win32/wide_names.cpp
  LINKS zarn_errors)
zarn_module(platform_streams
  SOURCES platform/streams/stream_console.cpp platform/streams/win32/standard_streams.cpp
  LINKS zarn_screen zarn_platform_files)
zarn_module(platform_terminal
  SOURCES platform/terminal/terminal_cell_symbols.cpp platform/terminal/terminal_render.cpp
          platform/terminal/win32/console_keys.cpp platform/terminal/win32/console_state.cpp
          platform/terminal/win32/terminal_caps.cpp platform/terminal/win32/terminal_facts.cpp
          platform/terminal/win32/windows_console.cpp
  LINKS zarn_platform_streams zarn_screen zarn_text)
zarn_module(platform_process
  SOURCES platform/process/console_window.cpp platform/process/memory_reserve.cpp
          platform/process/win32/console_factory.cpp
          platform/process/win32/console_window_facts.cpp platform/process/win32/signals.cpp
  LINKS zarn_platform_terminal zarn_platform_streams zarn_platform_files)
