# Installs the build in BUILD into a folder of its own and checks that it
# holds the program, its manual page (the version filled in, the README
# named where it is) and the README and licence in the documentation folder.
set(prefix "${BUILD}/install-test")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file bin/cvt2csv share/man/man1/cvt2csv.1 share/doc/cvt2csv/README.md
             share/doc/cvt2csv/LICENSE)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "${file} is not installed")
  endif()
endforeach()
file(READ "${prefix}/share/man/man1/cvt2csv.1" page)
if(NOT page MATCHES "cvt2csv ${VERSION}" OR NOT page MATCHES "EXIT STATUS")
  message(FATAL_ERROR "the manual page lacks its version or its exit codes")
endif()
if(NOT page MATCHES "/share/doc/cvt2csv/README\\.md")
  message(FATAL_ERROR "the manual page does not say where the README is")
endif()
file(READ "${prefix}/share/doc/cvt2csv/README.md" readme)
if(NOT readme MATCHES "^# cvt2csv")
  message(FATAL_ERROR "the README installed is not the program's")
endif()
file(REMOVE_RECURSE "${prefix}")
