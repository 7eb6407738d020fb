// The context block: the values every program receives from the program that started it and hands
// on to the program it starts. Fields are in the order every program declares them; the reserved
// stretches are carried as opaque bytes of their declared widths so that they pass unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace cvx {

struct PrinterSlot {
  int16_t number = 0;
  std::string mode;
  std::string option;
  int16_t form_length = 0;
  std::string condensed;
  bool operator==(const PrinterSlot&) const = default;
};

struct ContextBlock {
  std::string program_suffix;
  std::array<uint8_t, 4> reserved_1{};
  std::string country_code = "U";
  std::string close_mode;
  std::string reserved_2;  // a text field of the suite's
  int16_t colour_display = 1;
  std::string box_top_left, box_top_right, box_bottom_left, box_bottom_right;
  std::array<std::string, 5> box_junctions;  // the first four come before box_vertical, the fifth after box_horizontal
  std::string box_vertical, box_horizontal;
  std::array<std::string, 8> box2_chars;
  std::array<std::string, 8> box3_chars;

  std::string key_up, key_down, key_right, key_left, key_page_up, key_page_down, key_first_field,
      key_last_field, key_insert, key_delete, key_extra_1, key_extra_2, key_scroll_back,
      key_scroll_forward, key_lookup, key_shell, key_extra_3, key_extra_4, key_ignored, key_exit;

  int16_t printer_code = 0;
  std::string printer_port;
  std::string prn_condensed_on, prn_condensed_off, prn_expanded_on, prn_expanded_off, prn_cond_expanded_on,
      prn_cond_expanded_off, prn_double_on, prn_double_off, prn_12cpi, prn_10cpi;
  std::array<PrinterSlot, 3> printer_slots;
  int16_t print_condensed = 0;
  int16_t print_spool = 0;
  int16_t print_to_screen = 0;
  int16_t page_length = 66;
  std::array<uint8_t, 16> reserved_3{};
  std::string user_level;
  std::array<uint8_t, 28> reserved_4{};
  std::string work_tag;
  std::string division;
  std::string profit_centre;
  std::string return_program;
  std::string accounting_date;
  std::string company_name;
  std::array<uint8_t, 4> reserved_5{};
  std::string division_name;
  std::string data_drive;
  std::string data_path;
  std::array<uint8_t, 6> reserved_6{};
  std::string gl_interface;
  std::array<uint8_t, 20> reserved_7{};
  std::string sales_orders_on;
  std::string central_warehouse;
  std::array<uint8_t, 12> reserved_8{};
  std::string keep_history;
  std::array<uint8_t, 204> reserved_9{};
  std::array<std::string, 3> sales_year_labels;
  float division_tax_rate_1 = 0;
  float division_tax_rate_2 = 0;
  int16_t division_count = 0;
  std::array<std::string, 35> division_table;  // entries 1..division_count; 0 holds nothing
  int16_t file_wait_seconds = 0;
  std::string credit_flag;
  std::array<std::string, 3> fiscal_year_records;
  int16_t fiscal_period = 0;
  int16_t last_date_period = 0;
  int16_t colour_background = 1;
  int16_t colour_border = 1;
  int16_t colour_frame = 11;
  int16_t colour_bar_fg = 0;
  int16_t colour_bar_bg = 7;
  int16_t colour_text = 15;
  int16_t colour_foreground = 14;
  int16_t colour_input = 3;
  int16_t colour_message = 12;
  // The reports family's two extra integers.
  int16_t menu_level = 0;
  int16_t menu_item = 0;

  bool operator==(const ContextBlock&) const = default;
};

// The three frame character sets of code page 437 as the suite's start-up fills them: the
// double-line frame with its junctions (1 top, 2 right, 3 bottom, 4 left, 5 cross), a single-line
// frame for pop-up lists, and the grid set (its second member the single line character).
void SetCodePageFrames(ContextBlock& cb);

// The twenty key fields in their order.
std::array<std::string*, 20> key_fields(ContextBlock& cb);

}  // namespace cvx
