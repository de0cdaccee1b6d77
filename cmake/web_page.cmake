# The browser page: the core module (both programs' entries and the page's calls) and the one
# HTML file that carries it, its WebAssembly inside, with the page's own style and scripts.
# Included by the top-level list when building with emscripten.

add_executable(zarn_core
  src/web/core_fonts.cpp src/web/core_icons.cpp src/web/core_reply.cpp src/web/core_run.cpp)
target_link_libraries(zarn_core PRIVATE zarn_app zarn_zarnfont)
target_compile_definitions(zarn_core PRIVATE BMPZARN_VERSION="${PROJECT_VERSION}"
                                             ZARNFONT_VERSION="${PROJECT_VERSION}")
set(zarn_core_exports _malloc _free _zarn_run _zarn_icon_slots _zarn_landed_icon _zarn_write_icon
    _zarn_font_slots _zarn_reply_parts _zarn_reply_part _zarn_reply_part_size)
list(JOIN zarn_core_exports "," zarn_core_exports)
# One script, made once per page (MODULARIZE), the memory filesystem empty at the start, and
# memory that grows with the pictures given. No main: the page calls the entries. The
# WebAssembly stays beside it (zarn_core.wasm, which node loads from there); the page carries it
# inside as text (scripts/assemble-page.mjs), as a page opened from disk cannot fetch a file.
target_link_options(zarn_core PRIVATE
  --no-entry
  -sMODULARIZE=1 -sEXPORT_NAME=ZarnModule
  -sENVIRONMENT=web,node
  -sALLOW_MEMORY_GROWTH=1
  -sMALLOC=emmalloc -sWASM_BIGINT=1 -sSUPPORT_LONGJMP=0
  -sEXPORTED_FUNCTIONS=${zarn_core_exports}
  -sEXPORTED_RUNTIME_METHODS=FS,stringToUTF8,lengthBytesUTF8)

# Where the page's parts come from; the archive writer is the npm package the lockfile pins.
set(ZARN_PAGE_DIR ${PROJECT_SOURCE_DIR}/web)
set(ZARN_FFLATE_SCRIPT ${PROJECT_SOURCE_DIR}/node_modules/fflate/umd/index.js CACHE FILEPATH
    "fflate's UMD build, inlined into the page (npm ci puts it there)")
# The page is minified to stay within its size.
find_program(ZARN_ESBUILD esbuild REQUIRED)
find_program(ZARN_NODE NAMES node nodejs REQUIRED)
set(zarn_page_parts ${ZARN_PAGE_DIR}/page.html ${ZARN_PAGE_DIR}/page.css ${ZARN_PAGE_DIR}/page.js
    ${ZARN_PAGE_DIR}/core.js ${ZARN_FFLATE_SCRIPT})
set(zarn_page ${PROJECT_BINARY_DIR}/bmpzarn.html)
set(zarn_assembler ${PROJECT_SOURCE_DIR}/scripts/assemble-page.mjs)
add_custom_command(OUTPUT ${zarn_page}
  COMMAND ${ZARN_NODE} ${zarn_assembler} ${ZARN_PAGE_DIR} $<TARGET_FILE:zarn_core>
          ${PROJECT_BINARY_DIR}/zarn_core.wasm ${ZARN_FFLATE_SCRIPT} ${zarn_page} ${ZARN_ESBUILD}
  DEPENDS zarn_core ${zarn_page_parts} ${zarn_assembler}
  VERBATIM)
add_custom_target(page ALL DEPENDS ${zarn_page})
