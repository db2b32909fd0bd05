# Which folder of src/ may include which: a file includes only headers of its
# own library and of the libraries that library links, so the layers stay
# apart even where the compiler would let a header through (every library
# shares src/ as its include folder).
#
#   modbus   nothing of the other folders, and no Qt at all
#   serial   nothing of the other folders; of Qt only Core and SerialPort
#   diag     nothing of the other folders but modbus/, and no Qt at all
#   ui       nothing of the other folders but diag/ (plain C++)
#   measure  nothing of device/
#   device   nothing of measure/
#   and app/frm_main.h only from app/frm_main.cpp, app/startup.cpp and
#   app/main.cpp: handlers see the window through app/window.h.
#
# cmake -DSOURCE_DIR=<src> -DQT_HEADER_DIRS=<QtCore folder>|<QtSerialPort folder>
#       -P check_include_directions.cmake
# Lists every wrong include and fails when there is one.

cmake_minimum_required(VERSION 3.25)

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR '${SOURCE_DIR}' is no folder")
endif()

# The Qt headers serial may use: the files of the Core and SerialPort header
# folders ("QTimer", "qglobal.h", the module header "QtCore" itself).
set(serial_qt_headers)
string(REPLACE "|" ";" qt_header_dirs "${QT_HEADER_DIRS}")
foreach(dir IN LISTS qt_header_dirs)
  if(NOT IS_DIRECTORY "${dir}")
    message(FATAL_ERROR "Qt header folder '${dir}' not found: pass QT_HEADER_DIRS")
  endif()
  file(GLOB names RELATIVE "${dir}" "${dir}/*")
  list(APPEND serial_qt_headers ${names})
endforeach()
if(NOT serial_qt_headers)
  message(FATAL_ERROR "No Qt header folders given: pass QT_HEADER_DIRS")
endif()

# The layers' folders, and any other folder of src/ as it comes.
file(GLOB folders RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(FILTER folders EXCLUDE REGEX "\\.")  # files such as CMakeLists.txt
list(APPEND folders app device diag measure modbus serial ui)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp"
     "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.cc")
if(NOT sources)
  message(FATAL_ERROR "No sources under '${SOURCE_DIR}'")
endif()

set(window_owners app/frm_main.cpp app/startup.cpp app/main.cpp)
set(faults)
foreach(source IN LISTS sources)
  string(REGEX REPLACE "/.*" "" folder "${source}")
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(header "${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_1 STREQUAL "<")
      set(shown "<${header}>")
    else()
      set(shown "\"${header}\"")
    endif()
    set(from "")
    if(header MATCHES "^([^/]+)/")
      set(from "${CMAKE_MATCH_1}")
    endif()
    list(FIND folders "${from}" index)
    set(other_folder FALSE)
    if(index GREATER_EQUAL 0 AND NOT from STREQUAL folder)
      set(other_folder TRUE)
    endif()
    set(qt FALSE)
    if(header MATCHES "^[Qq]" AND NOT header STREQUAL "queue")
      set(qt TRUE)
    endif()

    set(why "")
    if(header STREQUAL "app/frm_main.h" AND NOT source IN_LIST window_owners)
      set(why "handlers see the window through app/window.h")
    elseif(folder STREQUAL "modbus" AND qt)
      set(why "modbus is plain C++, no Qt")
    elseif(folder STREQUAL "modbus" AND other_folder)
      set(why "modbus includes nothing of the other folders")
    elseif(folder STREQUAL "serial" AND other_folder)
      set(why "serial includes nothing of the other folders")
    elseif(folder STREQUAL "serial" AND qt)
      if(header MATCHES "^(Qt[A-Za-z]*)/")
        if(NOT CMAKE_MATCH_1 STREQUAL "QtCore" AND NOT CMAKE_MATCH_1 STREQUAL "QtSerialPort")
          set(why "serial uses Qt Core and SerialPort only, no Widgets or Gui")
        endif()
      elseif(NOT header IN_LIST serial_qt_headers)
        set(why "serial uses Qt Core and SerialPort only, no Widgets or Gui")
      endif()
    elseif(folder STREQUAL "diag" AND qt)
      set(why "diag is plain C++, no Qt")
    elseif(folder STREQUAL "diag" AND other_folder AND NOT from STREQUAL "modbus")
      set(why "diag includes nothing of the other folders but modbus")
    elseif(folder STREQUAL "ui" AND other_folder AND NOT from STREQUAL "diag")
      set(why "ui includes nothing of the other folders but diag")
    elseif(folder STREQUAL "measure" AND from STREQUAL "device")
      set(why "measure and device stay apart")
    elseif(folder STREQUAL "device" AND from STREQUAL "measure")
      set(why "measure and device stay apart")
    endif()
    if(why)
      list(APPEND faults "src/${source} includes ${shown}: ${why}")
    endif()
  endforeach()
endforeach()

list(LENGTH sources count)
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes against the direction of the layers:\n${text}")
endif()
message(STATUS "Every include goes the allowed way (files checked: ${count})")
