# The workbook output, built with libxlsxwriter, minizip and zlib where they
# are found: AUTO uses them when found, ON demands them.
set(CVT2CSV_XLSX AUTO CACHE STRING "Write workbooks with libxlsxwriter: AUTO, ON or OFF")
set(here ${CMAKE_CURRENT_LIST_DIR})
string(CONCAT xlsx_packages "libxlsxwriter-dev and libminizip-dev (Debian; for Windows, build "
                            "the workbook library as .ci/run does)")
target_sources(qrl2 PRIVATE ${here}/cell_rules.cc ${here}/xml_text.cc ${here}/xml_check.cc
  ${here}/xlsx_writer.cc)
list(APPEND cvt2csv_output_unit_tests ${here}/cell_rules_test.cc ${here}/xml_text_test.cc
  ${here}/xml_check_test.cc)
list(APPEND cvt2csv_output_fuzzers xml_check_fuzzer ${here}/xml_check_fuzzer.cc)
if(NOT CVT2CSV_XLSX STREQUAL "OFF")
  find_path(XLSXWRITER_INCLUDE_DIR xlsxwriter.h)
  find_library(XLSXWRITER_LIBRARY xlsxwriter)
  # The Windows program runs alone, without a DLL beside it.
  if(WIN32)
    set(ZLIB_USE_STATIC_LIBS ON)
  endif()
  find_package(ZLIB QUIET)
  # The Windows library opens file names as UTF-8 with the wide functions
  # only with the patch that .ci/run applies, which leaves a stamp beside it.
  set(xlsxwriter_names_ok ON)
  if(WIN32 AND XLSXWRITER_LIBRARY)
    get_filename_component(xlsxwriter_dir ${XLSXWRITER_LIBRARY} DIRECTORY)
    file(SHA256 ${CMAKE_SOURCE_DIR}/cmake/libxlsxwriter-windows-names.patch patch_sum)
    set(stamp ${xlsxwriter_dir}/libxlsxwriter.cvt2csv-patch)
    if(EXISTS ${stamp})
      file(SHA256 ${stamp} stamp_sum)
    endif()
    if(NOT EXISTS ${stamp} OR NOT stamp_sum STREQUAL patch_sum)
      set(xlsxwriter_names_ok OFF)
      message(WARNING "${XLSXWRITER_LIBRARY} was built without "
                      "cmake/libxlsxwriter-windows-names.patch, so workbooks under names outside "
                      "ASCII would be lost: build it as .ci/run does.")
    endif()
  endif()
  # The zip of a workbook is rebuilt with minizip: Debian's own, or the copy
  # built into a workbook library made from source (the Windows program's).
  find_path(MINIZIP_INCLUDE_DIR minizip/zip.h)
  find_library(MINIZIP_LIBRARY minizip)
  set(minizip_ok OFF)
  if(MINIZIP_INCLUDE_DIR AND MINIZIP_LIBRARY)
    set(minizip_ok ON)
  elseif(XLSXWRITER_INCLUDE_DIR AND EXISTS ${XLSXWRITER_INCLUDE_DIR}/xlsxwriter/third_party/zip.h)
    set(minizip_ok ON)
    set(MINIZIP_LIBRARY "")
    set(MINIZIP_INCLUDE_DIR ${XLSXWRITER_INCLUDE_DIR})
    target_compile_definitions(qrl2 PRIVATE CVT2CSV_BUNDLED_MINIZIP)
  endif()
  if(XLSXWRITER_INCLUDE_DIR AND XLSXWRITER_LIBRARY AND ZLIB_FOUND AND xlsxwriter_names_ok
     AND minizip_ok)
    set(cvt2csv_xlsx ON)
    target_sources(qrl2 PRIVATE ${here}/workbook_check.cc ${here}/deflate_pieces.cc
      ${here}/sheet_rows.cc ${here}/shared_strings.cc ${here}/value_table.cc
      ${here}/workbook_zip.cc)
    if(WIN32)
      target_sources(qrl2 PRIVATE ${here}/zip_open_windows.cc)
    else()
      target_sources(qrl2 PRIVATE ${here}/zip_open_posix.cc)
    endif()
    list(APPEND cvt2csv_output_unit_tests ${here}/workbook_check_test.cc
      ${here}/deflate_pieces_test.cc ${here}/sheet_rows_test.cc ${here}/shared_strings_test.cc
      ${here}/value_table_test.cc ${here}/xlsx_writer_test.cc)
    list(APPEND cvt2csv_output_test_libraries ZLIB::ZLIB)
    list(APPEND cvt2csv_output_fuzzers workbook_check_fuzzer ${here}/workbook_check_fuzzer.cc
      workbook_zip_fuzzer ${here}/workbook_zip_fuzzer.cc)
    target_compile_definitions(qrl2 PRIVATE CVT2CSV_WITH_XLSX)
    target_include_directories(qrl2 SYSTEM PRIVATE ${XLSXWRITER_INCLUDE_DIR} ${MINIZIP_INCLUDE_DIR})
    target_link_libraries(qrl2 PRIVATE ${XLSXWRITER_LIBRARY} ${MINIZIP_LIBRARY} ZLIB::ZLIB)
  elseif(CVT2CSV_XLSX STREQUAL "ON")
    message(FATAL_ERROR "Workbook output needs libxlsxwriter, minizip and zlib: install "
                        "${xlsx_packages}, or configure with -DCVT2CSV_XLSX=OFF.")
  endif()
endif()
if(cvt2csv_xlsx)
  list(APPEND cvt2csv_outputs_built "workbook (--xlsx)")
elseif(CVT2CSV_XLSX STREQUAL "OFF")
  list(APPEND cvt2csv_outputs_missing "workbook (--xlsx): left out with -DCVT2CSV_XLSX=OFF")
else()
  list(APPEND cvt2csv_outputs_missing "workbook (--xlsx): install ${xlsx_packages}")
endif()

