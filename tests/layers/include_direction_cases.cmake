# The include check on trees of one file each: every wrong direction must fail
# it, naming the file, and the includes the layers rely on must pass.
#
# cmake -DCHECKER=<check_include_directions.cmake> -DWORK_DIR=<scratch folder>
#       -DQT_HEADER_DIRS=<QtCore folder>|<QtSerialPort folder>
#       -P include_direction_cases.cmake

cmake_minimum_required(VERSION 3.25)

# file | include line | expected
set(cases
  "modbus/frame.cpp|#include <QString>|fail"
  "modbus/frame.cpp|#include <qglobal.h>|fail"
  "modbus/frame.cpp|#include <QtCore/QByteArray>|fail"
  "modbus/frame.h|#include \"serial/serial_comm.h\"|fail"
  "modbus/frame.cpp|#include \"app/window_state.h\"|fail"
  "modbus/frame.cpp|#include \"modbus/crc16.h\"|pass"
  "modbus/frame.cpp|#include <cstdint>|pass"
  "serial/port.cpp|#include <QWidget>|fail"
  "serial/port.cpp|#include <QMessageBox>|fail"
  "serial/port.cpp|#include <QPixmap>|fail"
  "serial/port.cpp|#include <QPainter>|fail"
  "serial/port.cpp|#include <QtWidgets/QLabel>|fail"
  "serial/port.cpp|#include <QtGui>|fail"
  "serial/port.h|#include \"ui/message_box.h\"|fail"
  "serial/port.cpp|#include \"app/window.h\"|fail"
  "serial/port.cpp|#include \"measure/receive.h\"|fail"
  "serial/port.cpp|#include \"device/address.h\"|fail"
  "serial/port.cpp|#include <QSerialPort>|pass"
  "serial/port.cpp|#include <QTimer>|pass"
  "serial/port.cpp|  #  include <QtCore/QObject>|pass"
  "serial/port.cpp|#include \"serial/serial_comm.h\"|pass"
  "ui/lamp.cpp|#include \"app/window.h\"|fail"
  "ui/lamp.cpp|#include \"measure/polling.h\"|fail"
  "ui/lamp.h|#include \"device/calibration.h\"|fail"
  "ui/lamp.cpp|#include <QPainter>|pass"
  "ui/diagnostics_panel.cpp|#include \"diag/traffic_log.h\"|pass"
  "ui/diagnostics_panel.h|#include \"serial/serial_comm.h\"|fail"
  "diag/traffic_log.cpp|#include <QString>|fail"
  "diag/traffic_log.cpp|#include <qglobal.h>|fail"
  "diag/traffic_log.h|#include <QtCore/QObject>|fail"
  "diag/traffic_log.cpp|#include \"ui/lamp.h\"|fail"
  "diag/traffic_log.cpp|#include \"serial/serial_comm.h\"|fail"
  "diag/traffic_log.cpp|#include \"app/window.h\"|fail"
  "diag/verdict.cpp|#include \"modbus/crc16.h\"|pass"
  "diag/traffic_log.h|#include <queue>|pass"
  "measure/receive.cpp|#include \"device/calibration.h\"|fail"
  "measure/receive.cpp|#include \"app/frm_main.h\"|fail"
  "measure/receive.cpp|#include \"app/window.h\"|pass"
  "measure/receive.cpp|#include \"ui/lamp.h\"|pass"
  "device/address.cpp|#include \"measure/single_query.h\"|fail"
  "device/address.h|#include \"app/frm_main.h\"|fail"
  "device/address.cpp|#include \"app/request.h\"|pass"
  "app/port_selection.cpp|#include \"app/frm_main.h\"|fail"
  "app/startup.cpp|#include \"app/frm_main.h\"|pass"
  "app/frm_main.cpp|#include \"measure/receive.h\"|pass"
)

set(failures)
set(n 0)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 expected)
  math(EXPR n "${n} + 1")
  set(tree "${WORK_DIR}/case${n}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/${file}" "// case ${n}\n${line}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} "-DQT_HEADER_DIRS=${QT_HEADER_DIRS}"
            -P ${CHECKER}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  if(expected STREQUAL "fail")
    string(FIND "${out}" "src/${file} includes" named)
    if(result EQUAL 0 OR named EQUAL -1)
      list(APPEND failures "${file} with '${line}' should fail the check, naming the file:\n${out}")
    endif()
  elseif(NOT result EQUAL 0)
    list(APPEND failures "${file} with '${line}' should pass the check:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "${n} cases judged as expected")
