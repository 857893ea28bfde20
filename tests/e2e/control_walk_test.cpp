// The window driver's list of controls: taken only whole and with the product's ids, so that a
// list that is not the product's fails by name instead of clicking another control.
#include "support/control_walk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "flow/controls.h"

namespace vltest {
namespace {

using namespace std::chrono_literals;

// A top-level window of this process with plain child windows in the given id order.
class ChildrenWindow {
public:
    explicit ChildrenWindow(const std::vector<int>& ids) {
        main_ = CreateWindowExW(0, L"STATIC", L"control walk", WS_POPUP, 0, 0, 200, 200, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        for (int id : ids) {
            CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, main_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr);
        }
    }
    ~ChildrenWindow() { DestroyWindow(main_); }
    ChildrenWindow(const ChildrenWindow&) = delete;
    ChildrenWindow& operator=(const ChildrenWindow&) = delete;
    HWND get() const { return main_; }

private:
    HWND main_ = nullptr;
};

std::vector<int> product_ids() {
    std::vector<int> ids;
    for (const vl::ControlSpec& spec : vl::control_specs) ids.push_back(spec.id);
    return ids;
}

TEST(ControlWalk, TakesTheProductsControlsAndNamesAWrongList) {
    std::vector<int> swapped = product_ids();
    std::swap(swapped[vl::index_of(vl::Control::main_button)],
              swapped[vl::index_of(vl::Control::second_button)]);
    std::vector<int> one_short = product_ids();
    one_short.pop_back();
    std::vector<int> one_more = product_ids();
    one_more.push_back(0);
    const struct {
        const char* name;
        std::vector<int> ids;
        std::string fault_mentions;  // empty: the list is taken
    } cases[] = {
        {"the product's order", product_ids(), ""},
        {"main and second button swapped", swapped, "main_button's place has id 101"},
        {"a control missing", one_short, "found 20 child windows"},
        {"a child window too many", one_more, "found 22 child windows"},
    };
    for (const auto& c : cases) {
        const ChildrenWindow window(c.ids);
        ASSERT_NE(window.get(), nullptr);
        const ControlWalk walk = settled_controls(window.get(), 300ms);
        if (c.fault_mentions.empty()) {
            EXPECT_EQ(walk.fault, "") << c.name;
            EXPECT_EQ(walk.controls.size(), vl::control_count) << c.name;
        } else {
            EXPECT_NE(walk.fault.find(c.fault_mentions), std::string::npos)
                << c.name << ": " << walk.fault;
        }
    }
}

}  // namespace
}  // namespace vltest
