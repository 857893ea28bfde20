#pragma once
// Where each control must sit on each page, written out as plain numbers (DIP: x, y, width,
// height; frames: left, top, right, bottom) and never taken from the program's own tables, so
// that the logic tests and the window tests can hold the program to them. Portable.
#include <string>
#include <vector>

namespace vltest {

struct PlaceFigure {
    const char* control;
    int x, y, width, height;
};

struct FrameFigure {
    const char* control;
    int left, top, right, bottom;
};

struct PageFigures {
    const char* layout;  // the layout form's name
    std::vector<PlaceFigure> places;
    std::vector<FrameFigure> frames;  // in registration order
};

// The four controls placed once at start-up.
inline const std::vector<PlaceFigure> start_figures = {
    {"product_label", 32, 14, 400, 40},
    {"page_title", 34, 52, 400, 24},
    {"main_button", 388, 416, 140, 40},
    {"second_button", 266, 416, 110, 40},
};

inline const std::vector<PageFigures> page_figures = {
    {"Welcome",
     {{"body_text", 32, 104, 496, 120},
      {"note_text", 32, 236, 496, 60},
      {"elsewhere_button", 32, 304, 496, 36}},
     {}},
    {"ChoosePin",
     {{"body_text", 32, 104, 496, 64},
      {"note_text", 32, 180, 200, 22},
      {"code_caption", 268, 180, 200, 22},
      {"pin_box_1", 44, 213, 176, 34},
      {"pin_box_2", 280, 213, 176, 34},
      {"message_line", 32, 268, 496, 44}},
     {{"pin_box_1", 32, 204, 232, 256}, {"pin_box_2", 268, 204, 468, 256}}},
    {"Working", {{"body_text", 32, 104, 496, 40}}, {}},
    {"ResultUpdated",
     {{"body_text", 32, 104, 496, 96},
      {"code_button", 32, 212, 220, 40},
      {"message_line", 32, 380, 496, 36}},
     {}},
    {"ResultCode",
     {{"code_caption", 32, 104, 496, 22},
      {"code_text", 32, 124, 328, 62},
      {"copy_button", 372, 132, 156, 44},
      {"body_text", 32, 194, 496, 56},
      {"code_button", 32, 256, 160, 30},
      {"panel_button", 202, 256, 160, 30},
      {"message_line", 32, 380, 496, 36}},
     {}},
    {"Removed", {{"body_text", 32, 104, 496, 80}, {"message_line", 32, 196, 496, 44}}, {}},
    {"Manager",
     {{"body_text", 32, 96, 496, 40},
      {"access_button", 32, 140, 496, 40},
      {"code_button", 32, 190, 242, 40},
      {"elsewhere_button", 286, 190, 242, 40},
      {"change_pin_button", 32, 240, 242, 34},
      {"update_button", 286, 240, 242, 34},
      {"note_text", 32, 280, 496, 22},
      {"sessions_caption", 32, 306, 496, 20},
      {"sessions_text", 44, 337, 472, 52}},
     {{"sessions_text", 32, 328, 528, 398}}},
    {"ChangePin",
     {{"body_text", 32, 100, 496, 62},
      {"note_text", 32, 176, 157, 22},
      {"code_caption", 201, 176, 157, 22},
      {"sessions_caption", 370, 176, 157, 22},
      {"pin_box_3", 44, 209, 133, 34},
      {"pin_box_1", 213, 209, 133, 34},
      {"pin_box_2", 382, 209, 133, 34},
      {"message_line", 32, 268, 496, 44}},
     {{"pin_box_3", 32, 200, 189, 252},
      {"pin_box_1", 201, 200, 358, 252},
      {"pin_box_2", 370, 200, 527, 252}}},
    {"Unlock",
     {{"body_text", 32, 104, 496, 48},
      {"note_text", 32, 168, 200, 22},
      {"pin_box_1", 44, 201, 176, 34},
      {"message_line", 32, 256, 496, 44}},
     {{"pin_box_1", 32, 192, 232, 244}}},
};

inline const PageFigures& figures_of(const std::string& layout) {
    for (const PageFigures& page : page_figures)
        if (layout == page.layout) return page;
    static const PageFigures none{"", {}, {}};
    return none;
}

}  // namespace vltest
