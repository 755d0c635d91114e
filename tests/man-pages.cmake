# Renders every man page with groff's warnings on; any warning fails.
#   cmake -DGROFF=groff -DPAGES=docs/clearance.1 -DPAGES3=docs/man3 -P tests/man-pages.cmake
file(GLOB pages3 ${PAGES3}/*.3)
foreach(page ${PAGES} ${pages3})
  # Also as ASCII, as the Windows package's text page is, where a glyph
  # that ASCII lacks would drop out of the word.
  foreach(device utf8 ascii)
    execute_process(COMMAND ${GROFF} -ww -z -t -man -T${device} ${page} RESULT_VARIABLE status ERROR_VARIABLE warnings)
    if(NOT status EQUAL 0 OR warnings)
      message(FATAL_ERROR "${page} (-T${device}): ${warnings}")
    endif()
  endforeach()
endforeach()
list(LENGTH pages3 n)
message(STATUS "clearance.1 and ${n} library pages render with no warning")
