# The database output, built with the SQLite library where it is found
# (Debian: libsqlite3-dev): AUTO uses it when found, ON demands it.
set(CVT2CSV_SQLITE AUTO CACHE STRING "Write SQLite databases with the SQLite library: AUTO, ON or OFF")
set(here ${CMAKE_CURRENT_LIST_DIR})
target_sources(qrl2 PRIVATE ${here}/value_rules.cc ${here}/sqlite_writer.cc)
list(APPEND cvt2csv_output_unit_tests ${here}/value_rules_test.cc)
if(NOT CVT2CSV_SQLITE STREQUAL "OFF")
  find_path(SQLITE_INCLUDE_DIR sqlite3.h)
  find_library(SQLITE_LIBRARY sqlite3)
  if(SQLITE_INCLUDE_DIR AND SQLITE_LIBRARY)
    target_compile_definitions(qrl2 PRIVATE CVT2CSV_WITH_SQLITE)
    target_include_directories(qrl2 SYSTEM PRIVATE ${SQLITE_INCLUDE_DIR})
    target_link_libraries(qrl2 PRIVATE ${SQLITE_LIBRARY})
    set(cvt2csv_sqlite ON)
    # The end-to-end tests read the databases back through the library.
    list(APPEND cvt2csv_output_e2e_tests ${CMAKE_SOURCE_DIR}/cvt2csv/sqlite_e2e_test.cc)
    list(APPEND cvt2csv_output_e2e_includes ${SQLITE_INCLUDE_DIR})
    list(APPEND cvt2csv_output_e2e_libraries ${SQLITE_LIBRARY})
  elseif(CVT2CSV_SQLITE STREQUAL "ON")
    message(FATAL_ERROR "SQLite output needs the SQLite library: install libsqlite3-dev "
                        "(Debian), or configure with -DCVT2CSV_SQLITE=OFF.")
  endif()
endif()
