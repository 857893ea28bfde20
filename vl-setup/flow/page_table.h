#pragma once
// What each page shows: texts, shown controls, captions and focus. Static pages are rows of a
// table; the welcome, result and manager pages pick their form from the state.
#include <optional>
#include <string>
#include <vector>

#include "flow/controls.h"
#include "flow/layout_table.h"
#include "flow/ui_state.h"

namespace vl {

enum class WelcomeForm { Removal, Update, FirstInstallation };
// Removal when asked for; update when installed with its secrets; else a first installation.
WelcomeForm welcome_form(const UiState& ui);

struct ControlText {
    Control control;
    std::string text;
};

// A PIN box and the label that names it on a page.
struct PinLabel {
    Control pin_box;
    Control label;
};

struct PageView {
    LayoutForm layout = LayoutForm::Welcome;
    std::string title;
    std::vector<ControlText> texts;  // set after the controls are shown
    std::vector<Control> shown;      // besides main_button
    std::string main_caption;
    bool main_enabled = true;
    std::optional<std::string> second_caption;  // nullopt: second_button stays hidden
    std::vector<Control> disabled;              // shown but not enabled
    std::optional<Control> focus;               // nullopt: the focus is left where it is
    std::vector<PinLabel> pin_labels;           // every PIN box the page shows
};

// "Velmoranth — <page title>".
std::string window_accessible_name(const std::string& page_title);

// The view of a page for the current state (last_result, remote_access_on, notice, ...).
PageView page_view(const UiState& ui, Page page);

// The texts the flow also sets outside a page switch.
namespace page_text {
inline constexpr const char* copy_caption = "Kopyala";
inline constexpr const char* code_caption_manager = "Bağlantı kodu al";
inline constexpr const char* code_caption_result = "Yeni kod al";
// An update whose old service would not stop: its files are new, the running host is not.
inline constexpr const char* old_service_runs_line =
    "Eski hizmet durdurulamadı: yeni sürüm bilgisayar yeniden başlatıldığında etkinleşir.";
// A removal whose deleted service's process did not end: remote access is not gone yet.
inline constexpr const char* removed_service_runs_line =
    "Velmoranth hizmeti hâlâ çalışıyor: bilgisayar yeniden başlatılana kadar uzaktan erişim "
    "mümkün olabilir.";
// The update ended another manager copy that showed a window (a removal, a job's message).
inline constexpr const char* closed_manager_window_line =
    "Açık olan başka bir Velmoranth penceresi güncelleme için kapatıldı.";
}  // namespace page_text

// "Karşı taraf {origin} ..." and the clipboard text, with the product's web origin.
std::string result_body_text();
// The clipboard text holds the code as shown_pairing_code gives it, as the page shows it.
std::string clipboard_text(const std::string& pairing_code);
// The service's code made safe to show (shown_text), cut to what the page has room for.
std::string shown_pairing_code(const std::string& pairing_code);

}  // namespace vl
