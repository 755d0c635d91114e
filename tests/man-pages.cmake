# Renders every man page with groff's warnings on; any warning fails.
#   cmake -DGROFF=groff -DPAGES=docs/clearance.1 -DPAGES3=docs/man3 -P tests/man-pages.cmake
file(GLOB pages3 ${PAGES3}/*.3)
foreach(page ${PAGES} ${pages3})
  execute_process(COMMAND ${GROFF} -ww -z -t -man ${page} RESULT_VARIABLE status ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR warnings)
    message(FATAL_ERROR "${page}: ${warnings}")
  endif()
endforeach()
list(LENGTH pages3 n)
message(STATUS "clearance.1 and ${n} library pages render with no warning")
