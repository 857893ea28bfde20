/*
 * Checks the conversion from design lengths to pixels and the tables that place the controls on
 * each page. The dip tests cover rounding, overflow and corner radii. The layout tests compare the
 * placements and framed areas of each form with separately kept figures, and then check rules that
 * hold between them, such as a frame enclosing its control. The last test ties the control table
 * to the order of the enum and to the command ids.
 */
#include "flow/layout_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "support/page_figures.h"

namespace {

using vl::Control;
using vl::dip;
using vl::LayoutForm;

// The rule checks below loop over this list, so a new form is tested only once it is added here
// and to form_names.
constexpr LayoutForm all_forms[] = {
    LayoutForm::Welcome,       LayoutForm::ChoosePin,  LayoutForm::Working,
    LayoutForm::ResultUpdated, LayoutForm::ResultCode, LayoutForm::Removed,
    LayoutForm::Manager,       LayoutForm::ChangePin,  LayoutForm::Unlock};

// The product is rounded to single precision first and then cut towards zero. 29.333334 * 1.25 =
// 36.67 gives 36, and -13.7 gives -13, not -14. At 144 DPI 13.333333f * 1.5 lies just under 20,
// but the nearest float is 20, so the result is 20; a product kept in double precision would give
// 19.
TEST(Dip, TruncatesTheSinglePrecisionProduct) {
    struct Case {
        float value;
        unsigned dpi;
        std::int32_t expected;
    };
    const Case cases[] = {
        {560, 96, 560},        {560, 144, 840},       {480, 144, 720},      {13.333333f, 96, 13},
        {13.333333f, 144, 20}, {13.333333f, 120, 16}, {29.333334f, 96, 29}, {29.333334f, 120, 36},
        {24, 120, 30},         {40, 120, 50},         {12, 120, 15},        {213, 120, 266},
        {-13.7f, 96, -13},     {0.999f, 96, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dip(c.value, vl::scale_for_dpi(c.dpi)), c.expected) << c.value << " at " << c.dpi;
    }
}

// Converting a float that does not fit the integer is undefined in C++, so such values need a
// defined result: NaN gives 0 and the others stop at the nearest limit.
TEST(Dip, NotANumberAndOverflow) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(dip(nan, 1.0f), 0);
    EXPECT_EQ(dip(1.0f, nan), 0);
    EXPECT_EQ(dip(inf, 0.0f), 0);  // inf * 0 is NaN
    EXPECT_EQ(dip(3e9f, 1.0f), 2147483647);
    // 2147483647 has no exact float. The floats around it are 2147483520, which still fits, and
    // 2147483648, which does not, so the limit has to be tested against 2^31.
    EXPECT_EQ(dip(2147483648.0f, 1.0f), 2147483647);
    EXPECT_EQ(dip(inf, 1.5f), 2147483647);
    EXPECT_EQ(dip(-3e9f, 1.0f), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(dip(2147483520.0f, 1.0f), 2147483520);  // the largest float below 2^31
}

// Radii are lengths like any other: at 120 and 168 DPI the unrounded product would differ.
TEST(Dip, CornerRadiiAreTruncatedLikeLengths) {
    struct Case {
        vl::Corner corner;
        unsigned dpi;
        float expected;
    };
    // A frame radius of 10 becomes 12.5 at 120 DPI and 17.5 at 168 DPI, and is cut to 12 and 17.
    // The card's 16 gives whole numbers at each scale used here.
    const Case cases[] = {
        {vl::Corner::Card, 96, 16},   {vl::Corner::Frame, 96, 10},   {vl::Corner::Button, 96, 10},
        {vl::Corner::Card, 120, 20},  {vl::Corner::Frame, 120, 12},  {vl::Corner::Button, 120, 12},
        {vl::Corner::Card, 144, 24},  {vl::Corner::Frame, 144, 15},  {vl::Corner::Card, 168, 28},
        {vl::Corner::Frame, 168, 17}, {vl::Corner::Button, 168, 17},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vl::corner_radius(c.corner, vl::scale_for_dpi(c.dpi)), c.expected)
            << static_cast<int>(c.corner) << " at " << c.dpi;
    }
}

// Pairs a form with the name under which its figures are looked up, so the spelling must match
// that of the figures.
struct FormName {
    LayoutForm form;
    const char* name;
};
constexpr FormName form_names[] = {
    {LayoutForm::Welcome, "Welcome"},       {LayoutForm::ChoosePin, "ChoosePin"},
    {LayoutForm::Working, "Working"},       {LayoutForm::ResultUpdated, "ResultUpdated"},
    {LayoutForm::ResultCode, "ResultCode"}, {LayoutForm::Removed, "Removed"},
    {LayoutForm::Manager, "Manager"},       {LayoutForm::ChangePin, "ChangePin"},
    {LayoutForm::Unlock, "Unlock"},
};

using Row = std::tuple<std::string, int, int, int, int>;

// Puts rows in order by control name, the first member of the tuple, so that the order within a
// table does not matter to a comparison.
std::vector<Row> sorted(std::vector<Row> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}
// The two overloads bring the program's placements and the kept figures into the same row form,
// with controls given by name, so that they can be compared directly.
std::vector<Row> rows_of(std::span<const vl::Placement> placements) {
    std::vector<Row> rows;
    for (const vl::Placement& p : placements)
        rows.emplace_back(std::string(vl::control_spec(p.control).name), p.place.x, p.place.y,
                          p.place.width, p.place.height);
    return sorted(rows);
}
std::vector<Row> rows_of(const std::vector<vltest::PlaceFigure>& figures) {
    std::vector<Row> rows;
    for (const auto& f : figures) rows.emplace_back(f.control, f.x, f.y, f.width, f.height);
    return sorted(rows);
}

TEST(LayoutTable, EveryPageSitsWhereTheFiguresSay) {
    // The starting placements belong to no single form and are therefore compared once, outside
    // the loop.
    EXPECT_EQ(rows_of(vl::start_placements()), rows_of(vltest::start_figures));
    for (const auto& [form, name] : form_names) {
        SCOPED_TRACE(name);
        const vltest::PageFigures& page = vltest::figures_of(name);
        // Without this, a page with no figures would match a form with no placements.
        ASSERT_FALSE(page.places.empty());
        EXPECT_EQ(rows_of(vl::placements(form)), rows_of(page.places));
        // Left unsorted, unlike the placements, because the order of the frames is part of what is
        // checked.
        std::vector<Row> frames, wanted_frames;
        for (const vl::FramedArea& a : vl::framed_areas(form))
            frames.emplace_back(std::string(vl::control_spec(a.control).name), a.left, a.top,
                                a.right, a.bottom);
        for (const auto& f : page.frames)
            wanted_frames.emplace_back(f.control, f.left, f.top, f.right, f.bottom);
        EXPECT_EQ(frames, wanted_frames);  // in registration order
    }
}

// The comparisons are strict, so a frame has to leave room on each side. For pin_box_3 on
// ChangePin the box ends at 44 + 133 = 177 and 209 + 34 = 243, inside the frame's 189 and 252.
TEST(LayoutTable, EveryFramedAreaEnclosesItsControl) {
    for (LayoutForm form : all_forms) {
        for (const vl::FramedArea& area : vl::framed_areas(form)) {
            const auto place = vl::placement_of(form, area.control);
            // A framed control must also be placed on the same form; stopping here keeps the empty
            // optional from being read below.
            ASSERT_TRUE(place) << "form " << int(form);
            EXPECT_LT(area.left, place->x);
            EXPECT_LT(area.top, place->y);
            EXPECT_GT(area.right, place->x + place->width);
            EXPECT_GT(area.bottom, place->y + place->height);
        }
    }
}

TEST(LayoutTable, EverythingFitsTheClientAreaAboveTheButtons) {
    for (LayoutForm form : all_forms) {
        for (const vl::Placement& p : vl::placements(form)) {
            EXPECT_GE(p.place.x, 0);
            EXPECT_LE(p.place.x + p.place.width, vl::client_width_dip);
            // Touching the limit is allowed: the message line starts at 380 and is 36 high, so it
            // ends at exactly 416.
            EXPECT_LE(p.place.y + p.place.height, 416)
                << vl::control_spec(p.control).name;  // main_button's top
        }
    }
}

// The three boxes stand 169 apart, from left to right pin_box_3, pin_box_1 and pin_box_2. Each
// checked frame reaches 12 beyond its box at the sides and 9 above and below, so moving a box
// means moving its frame as well.
TEST(LayoutTable, ChangePinBoxesAndFrames) {
    EXPECT_EQ(*vl::placement_of(LayoutForm::ChangePin, Control::pin_box_3),
              (vl::DipRect{44, 209, 133, 34}));
    EXPECT_EQ(*vl::placement_of(LayoutForm::ChangePin, Control::pin_box_1),
              (vl::DipRect{213, 209, 133, 34}));
    EXPECT_EQ(*vl::placement_of(LayoutForm::ChangePin, Control::pin_box_2),
              (vl::DipRect{382, 209, 133, 34}));
    const auto frames = vl::framed_areas(LayoutForm::ChangePin);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], (vl::FramedArea{Control::pin_box_3, 32, 200, 189, 252}));
    EXPECT_EQ(frames[2], (vl::FramedArea{Control::pin_box_2, 370, 200, 527, 252}));
    EXPECT_EQ(*vl::placement_of(LayoutForm::ResultCode, Control::message_line),
              (vl::DipRect{32, 380, 496, 36}));
    EXPECT_EQ(*vl::placement_of(LayoutForm::ResultUpdated, Control::message_line),
              (vl::DipRect{32, 380, 496, 36}));
}

TEST(ControlTable, CreationOrderIdsAndCommands) {
    // The table is in the order of the enum, so a control's index is also its row. A control
    // inserted in only one of the two would shift the rows after it.
    for (std::size_t i = 0; i < vl::control_count; ++i) {
        EXPECT_EQ(vl::index_of(vl::control_specs[i].control), i);
    }
    struct Case {
        int id;
        Control control;
    };
    // The ids have gaps, so an id cannot be worked out from a control's position. An unused one
    // such as 122 has to give an empty result, not a neighbouring control.
    const Case cases[] = {{100, Control::main_button},       {101, Control::second_button},
                          {110, Control::pin_box_1},         {111, Control::pin_box_2},
                          {112, Control::pin_box_3},         {120, Control::copy_button},
                          {121, Control::code_button},       {123, Control::panel_button},
                          {124, Control::change_pin_button}, {125, Control::update_button},
                          {126, Control::elsewhere_button},  {129, Control::access_button}};
    for (const Case& c : cases) EXPECT_EQ(vl::control_for_command(c.id), c.control) << c.id;
    EXPECT_FALSE(vl::control_for_command(0));
    EXPECT_FALSE(vl::control_for_command(1));
    EXPECT_FALSE(vl::control_for_command(122));
    // Compares the whole style word, so one flag added or dropped is noticed.
    EXPECT_EQ(vl::control_spec(Control::main_button).style, 0x1001000Bu);
    EXPECT_EQ(vl::control_spec(Control::pin_box_2).style, 0x00012021u);
}

}  // namespace
