// Every control of the main window, by the name the code and the tests use.
#pragma once

#include <array>
#include <map>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

struct FormControls {
  // "MODBUS设置"
  QGroupBox* Frame10 = nullptr;
  QLineEdit* txtStationID = nullptr;
  QLineEdit* txtFunID = nullptr;
  QLineEdit* txtStartID = nullptr;
  QLineEdit* txtDataLength = nullptr;
  std::map<int, QLabel*> Label8;  // 0-4

  // "观察窗": the reading panel; boxes 1-3 lie below its lower edge.
  QGroupBox* Frame2 = nullptr;
  QWidget* PictureShow = nullptr;
  std::array<QLineEdit*, 4> txtValue{};
  std::map<int, QLabel*> lblDanWei;  // 0, 1, 2, 3, 4, 5, 7, 10

  // "串口设置"
  QGroupBox* Frame5 = nullptr;
  QLabel* Label3 = nullptr;
  QComboBox* Combo1 = nullptr;
  std::map<int, QLabel*> Label5;  // 2
  QComboBox* Combo2 = nullptr;
  QPushButton* cmdCom = nullptr;

  // "运行状态指示"
  QGroupBox* Frame6 = nullptr;
  QWidget* Picture2 = nullptr;
  QLabel* imgNotConnected = nullptr;
  QLabel* ImgYellow = nullptr;
  QLabel* imgConnected = nullptr;
  QLabel* lblErrCounter = nullptr;
  QWidget* Line1 = nullptr;
  QLabel* lblCounter = nullptr;

  // "参数": row 2 is never shown.
  QGroupBox* Frame7 = nullptr;
  std::array<QLabel*, 3> lblsetValue{};
  std::array<QLineEdit*, 3> txtsetValue{};
  std::array<QPushButton*, 3> cmdREAD{};
  std::array<QPushButton*, 3> cmdSet{};
  std::map<int, QLabel*> Label2;  // 1, 3, 6 (row hints), 7, 13 (address box)

  // "设备地址修改操作"
  QGroupBox* Frame12 = nullptr;
  std::array<QLineEdit*, 2> txtSetID{};
  QPushButton* cmdChangeID = nullptr;
  QPushButton* cmdReadAdd = nullptr;

  // "数据查询操作"
  QGroupBox* Frame11 = nullptr;
  QLineEdit* txtTimerSet = nullptr;
  QPushButton* comDoOnce = nullptr;
  QPushButton* cmdOneM = nullptr;
  QPushButton* cmdStopOnce = nullptr;

  // "二次开发命令观察窗口"
  QGroupBox* Frame1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* txtCommand = nullptr;
  QLabel* Label7 = nullptr;
  QPlainTextEdit* txtState = nullptr;

  QLabel* Label4 = nullptr;  // contact notice at the bottom edge
};

// Creates every control inside window, at its design-time text.
FormControls BuildMainForm(QWidget* window);
