# Writes the one page file: web/page.html with web/page.css at @PAGE_STYLE@ and, at
# @PAGE_SCRIPTS@, the core module, web/core.js, the archive writer and web/page.js, each inline.
# Run as cmake -DPAGE_DIR=... -DMODULE=... -DFFLATE=... -DOUTPUT=... -P assemble_page.cmake.

foreach(required PAGE_DIR MODULE FFLATE OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "assemble_page: ${required} is not set")
  endif()
endforeach()
if(NOT EXISTS ${FFLATE})
  message(FATAL_ERROR "assemble_page: ${FFLATE} is missing; run npm ci in the source folder")
endif()

file(READ ${PAGE_DIR}/page.html page)
file(READ ${PAGE_DIR}/page.css style)
foreach(marker @PAGE_STYLE@ @PAGE_SCRIPTS@)
  string(FIND "${page}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "assemble_page: page.html has no ${marker}")
  endif()
endforeach()

# A script's text ends at the first "</script" whatever it means there: such a text would cut
# the page, so it stops the build instead.
set(scripts "")
foreach(script ${MODULE} ${PAGE_DIR}/core.js ${FFLATE} ${PAGE_DIR}/page.js)
  file(READ ${script} text)
  string(TOLOWER "${text}" lowered)
  string(FIND "${lowered}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "assemble_page: ${script} holds </script and cannot be inlined")
  endif()
  string(APPEND scripts "<script>\n${text}\n</script>\n")
endforeach()

string(REPLACE "@PAGE_STYLE@" "${style}" page "${page}")
string(REPLACE "@PAGE_SCRIPTS@" "${scripts}" page "${page}")
file(WRITE ${OUTPUT}.part "${page}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
