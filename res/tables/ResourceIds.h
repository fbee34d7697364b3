#pragma once

// Numeric ids of the program's dialog templates, menu, controls, commands
// and strings.

// Menu, accelerators, document template string and icon.
constexpr unsigned IDR_MAINFRAME = 128;

// Dialog templates.
constexpr unsigned IDD_ABOUTBOX = 100;
constexpr unsigned IDD_ABOUTBOX_WIDE = 200;
constexpr unsigned IDD_SELECT_INPUT = 101;
constexpr unsigned IDD_JOB_AREA = 138;

// About box.
constexpr int IDC_ABOUT_ICON = 201;
constexpr int IDC_ABOUT_VERSION = 202;
constexpr int IDC_ABOUT_LINE = 203;

// Select Input / Calibrate.
constexpr int IDC_TITLE = 403;
constexpr int IDC_INPUT_FIRST = 413;  // eight radio buttons, 413 to 420
constexpr int IDC_INPUT_LAST = 420;
constexpr int IDC_CAL_HEADING = 421;
constexpr int IDC_CONSTANTS_LABEL = 422;
constexpr int IDC_CONSTANT = 423;
constexpr int IDC_CURRENT_LABEL = 424;
constexpr int IDC_CURRENT_SPL = 425;
constexpr int IDC_CALIBRATOR_LABEL = 426;
constexpr int IDC_CALIBRATOR_SPL = 427;
constexpr int IDC_CALIBRATOR_SPIN = 428;
constexpr int IDC_CALIBRATE = 429;
constexpr int IDC_CLEAR = 430;
constexpr int IDC_INSTRUCTIONS = 431;
constexpr int IDC_CALIBRATE_TOGGLE = 432;

// Job / Area.
constexpr int IDC_JOB_NAME = 1000;
constexpr int IDC_AREA_NAME = 1001;

// Menu commands of the meter.
constexpr unsigned ID_CALIBRATE = 32778;
constexpr unsigned ID_JOB_AREA = 32785;
constexpr unsigned ID_FILE_RESET = 32789;
constexpr unsigned ID_FILE_SAVE_AS = 32790;
constexpr unsigned ID_FILE_SET_DATA_PATH = 32791;
