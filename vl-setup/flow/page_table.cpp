#include "flow/page_table.h"

#include <array>

#include "build_settings.h"
#include "host_link/sessions_caption.h"
#include "support/shown_text.h"

namespace vl {

namespace {

using C = Control;

// The pairing code is the host service's text: at most this many characters of it are shown.
constexpr std::size_t max_shown_code = 24;

constexpr const char* welcome_warning =
    "Yalnızca kendi bilgisayarınıza veya sahibinin açıkça izin verdiği bilgisayara kurun. "
    "Bağlantı sırasında ekranda her zaman renkli bir çerçeve görünür.";

// The pointers refer to string literals, so a row owns nothing and can be a compile-time constant.
struct WelcomeRow {
    WelcomeForm form;
    const char* title;
    const char* body;
    const char* main_caption;
};

// welcome_view uses the WelcomeForm value as the index, so the rows must stand in the order of the
// enumerators and a new form needs a row at its own place. The form field in each row names the
// form it is meant for, but the lookup does not compare it.
constexpr std::array<WelcomeRow, 3> welcome_rows = {{
    {WelcomeForm::Removal, "Kaldırma",
     "Velmoranth Host bu bilgisayardan kaldırılacak. Uzaktan erişim hemen kapanır.\r\n\r\n"
     "Kimlik anahtarı ve bağlantı geçmişi saklanır; yeniden kurarsanız eşleştirme korunur.",
     "Kaldır"},
    {WelcomeForm::Update, "Güncelleme",
     "Velmoranth bu bilgisayarda zaten kurulu.\r\n\r\n"
     "Güncelleme yalnızca programı yeniler: PIN'iniz, eşleştirme ve yetkili cihazlar korunur. "
     "Açık bir uzak oturum varsa kapanır.",
     "Güncelle"},
    {WelcomeForm::FirstInstallation, "Kurulum",
     "Bu bilgisayara telefonunuzdan veya başka bir bilgisayardan, tarayıcı üzerinden güvenle "
     "bağlanabilmeniz için Velmoranth'i kurar.\r\n\r\n"
     "Kurulum bir dakika sürer; yalnızca 4 haneli bir PIN belirlemeniz istenir.",
     "Kur"},
}};

PageView welcome_view(const UiState& ui) {
    const WelcomeForm form = welcome_form(ui);
    const WelcomeRow& row = welcome_rows[static_cast<std::size_t>(form)];
    PageView v;
    v.layout = LayoutForm::Welcome;
    v.title = row.title;
    v.texts = {{C::body_text, row.body}, {C::note_text, welcome_warning}};
    v.shown = {C::body_text, C::note_text};
    // Only this form offers the way to connect elsewhere without installing. The layout reserves
    // the button's place in all three forms, so the other two simply do not list it as shown.
    if (form == WelcomeForm::FirstInstallation) {
        v.texts.push_back({C::elsewhere_button, "Kurmadan başka bir bilgisayara bağlan →"});
        v.shown.push_back(C::elsewhere_button);
    }
    v.main_caption = row.main_caption;
    v.second_caption = "İptal";
    return v;
}

PageView choose_pin_view() {
    PageView v;
    v.layout = LayoutForm::ChoosePin;
    v.title = "PIN belirleyin";
    // The PIN boxes keep what was typed (a failed installation comes back here).
    v.texts = {{C::body_text,
                "Bu bilgisayara bağlanırken her seferinde sorulacak 4 haneli bir PIN seçin. PIN "
                "yalnızca bu bilgisayarda saklanır, internete gönderilmez."},
               {C::note_text, "PIN"},
               {C::code_caption, "PIN (tekrar)"}};
    // The message line is shown without a text of its own, leaving a place for a message about the
    // typed PINs.
    v.shown = {C::body_text, C::note_text, C::code_caption,
               C::pin_box_1, C::pin_box_2, C::message_line};
    // Ties each PIN box to the control that carries its visible label. The labels are
    // general-purpose text controls, so the pairing has to be stated for each page.
    v.pin_labels = {{C::pin_box_1, C::note_text}, {C::pin_box_2, C::code_caption}};
    v.main_caption = "Kur";
    v.second_caption = "Geri";
    v.focus = C::pin_box_1;
    return v;
}

PageView working_view(const UiState& ui) {
    PageView v;
    v.layout = LayoutForm::Working;
    // One page serves both installing and removing; only the title tells them apart.
    v.title = ui.uninstall_requested ? "Kaldırılıyor…" : "Kuruluyor…";
    v.texts = {{C::body_text, "Lütfen bekleyin. Bu birkaç saniye sürer."}};
    v.shown = {C::body_text};
    v.main_caption = "Bekleyin…";
    // The main button stays disabled while the job runs, and no second caption is set.
    v.main_enabled = false;
    return v;
}

PageView result_view(const UiState& ui) {
    const JobResult result = ui.last_result.value_or(blank_job_result());
    PageView v;
    if (result.kept_setup && !result.pairing_code) {
        v.layout = LayoutForm::ResultUpdated;
        v.title = "Güncellendi ✓";
        v.texts = {{C::body_text,
                    "Velmoranth güncellendi ve çalışıyor. Ayarlarınız korundu.\r\n\r\n"
                    "Bağlantı kodu almak veya PIN'i değiştirmek için masaüstündeki Velmoranth "
                    "simgesini kullanın."},
                   {C::code_button, page_text::code_caption_manager}};
        v.shown = {C::body_text, C::code_button};
    } else {
        v.layout = LayoutForm::ResultCode;
        v.title = result.kept_setup ? "Bağlantı kodu" : "Kurulum tamamlandı ✓";
        v.texts = {{C::code_caption, "Bağlantı kodu — bağlanacak kişiye verin (10 dakika geçerli)"},
                   {C::code_text, shown_pairing_code(result.pairing_code.value_or("—"))},
                   {C::body_text, result_body_text()},
                   {C::copy_button, page_text::copy_caption},
                   {C::code_button, page_text::code_caption_result},
                   {C::panel_button, "Paneli aç"}};
        v.shown = {C::code_caption, C::code_text,   C::copy_button,
                   C::body_text,    C::code_button, C::panel_button};
    }
    std::string message;
    if (result.error) {
        message = *result.error;
    } else if (result.old_service_runs) {
        message = page_text::old_service_runs_line;
    }
    if (result.closed_manager_window) {
        if (!message.empty()) message += "\r\n";
        message += page_text::closed_manager_window_line;
    }
    if (!message.empty()) {
        v.texts.push_back({C::message_line, message});
        v.shown.push_back(C::message_line);
    }
    v.main_caption = ui.manager_mode ? "Kapat" : "Bitir";
    if (ui.manager_mode) v.second_caption = "Geri";
    return v;
}

PageView removed_view(const UiState& ui) {
    PageView v;
    v.layout = LayoutForm::Removed;
    v.title = "Kaldırıldı";
    v.texts = {{C::body_text,
                "Velmoranth Host bu bilgisayardan kaldırıldı. Web panelinde cihazı \"Eşleştirmeyi "
                "kaldır\" ile hesabınızdan da silebilirsiniz."}};
    v.shown = {C::body_text};
    // The entry and the files are gone, the service's process is not: the page says so.
    if (ui.last_result && ui.last_result->removed_service_runs) {
        v.texts.push_back({C::message_line, page_text::removed_service_runs_line});
        v.shown.push_back(C::message_line);
    }
    v.main_caption = "Kapat";
    return v;
}

PageView manager_view(const UiState& ui) {
    PageView v;
    v.layout = LayoutForm::Manager;
    const char* body;
    const char* access;
    if (ui.remote_access_on) {
        v.title = "Bu bilgisayar uzaktan bağlantıya açık";
        access = "Bağlanılma: AÇIK  —  kapatmak için tıklayın";
        body =
            "Bu bilgisayara bağlanılması için bağlantı kodu alıp karşı tarafa gönderin "
            "(bağlanırken PIN'iniz sorulur).";
    } else {
        v.title = "Uzaktan bağlantı KAPALI — kimse bağlanamaz";
        access = "Bağlanılma: KAPALI  —  açmak için tıklayın";
        body =
            "Bu bilgisayara şu an kimse bağlanamaz; web panelinden de açılamaz. Tekrar "
            "bağlanılabilmesi için aşağıdaki düğmeye basın.";
    }
    v.texts = {{C::body_text, body},
               {C::access_button, access},
               {C::code_button, page_text::code_caption_manager},
               {C::elsewhere_button, "Başka bilgisayara bağlan"},
               {C::change_pin_button, "PIN'i değiştir"},
               {C::note_text, ui.notice},
               {C::sessions_caption, sessions_caption_text(ui.latest_tray_status)},
               {C::sessions_text, session_status_text(ui.latest_tray_status, ui.local_clock)},
               {C::update_button, update_button_caption(ui.update_state)}};
    v.shown = {C::body_text,        C::access_button,     C::code_button,
               C::elsewhere_button, C::change_pin_button, C::note_text,
               C::update_button,    C::sessions_caption,  C::sessions_text};
    if (!ui.remote_access_on) v.disabled.push_back(C::code_button);
    if (!update_button_enabled(ui.update_state)) v.disabled.push_back(C::update_button);
    v.main_caption = "Kapat";
    return v;
}

// pin_box_3 holds the current PIN, and pin_box_1 and pin_box_2 hold the new one and its repeat.
// The three text controls above them serve as labels here, among them sessions_caption, which
// heads the session list on the manager page.
PageView change_pin_view(const UiState& ui) {
    PageView v;
    v.layout = LayoutForm::ChangePin;
    v.title = "PIN'i değiştir";
    v.texts = {{C::body_text,
                "Yeni PIN hemen geçerli olur; açık bir uzak bağlantı varsa kapanır. "
                "Yetkilendirilmiş cihazlar yeniden onay istemez, yalnızca yeni PIN'i girer."},
               {C::note_text, "Mevcut PIN"},
               {C::code_caption, "Yeni PIN"},
               {C::sessions_caption, "Yeni PIN (tekrar)"},
               {C::pin_box_3, ui.verified_pin},
               {C::pin_box_1, ""},
               {C::pin_box_2, ""}};
    v.shown = {C::body_text, C::note_text, C::code_caption, C::sessions_caption,
               C::pin_box_3, C::pin_box_1, C::pin_box_2,    C::message_line};
    v.pin_labels = {{C::pin_box_3, C::note_text},
                    {C::pin_box_1, C::code_caption},
                    {C::pin_box_2, C::sessions_caption}};
    v.main_caption = "Değiştir";
    v.second_caption = "Geri";
    // When the PIN is known from unlocking it is already filled in, so typing starts at the new
    // PIN; otherwise the current one has to be typed first.
    v.focus = ui.verified_pin.empty() ? C::pin_box_3 : C::pin_box_1;
    return v;
}

PageView unlock_view() {
    PageView v;
    v.layout = LayoutForm::Unlock;
    v.title = "Giriş";
    v.texts = {{C::body_text,
                "Devam etmek için bu bilgisayarın Velmoranth PIN'ini girin (uzaktan bağlanırken "
                "sorulan 4 haneli PIN)."},
               {C::note_text, "PIN"},
               {C::pin_box_1, ""}};
    v.shown = {C::body_text, C::note_text, C::pin_box_1, C::message_line};
    v.pin_labels = {{C::pin_box_1, C::note_text}};
    v.main_caption = "Giriş";
    v.second_caption = "Kapat";
    v.focus = C::pin_box_1;
    return v;
}

}  // namespace

WelcomeForm welcome_form(const UiState& ui) {
    // A requested removal wins over the state of the machine, even when nothing is installed.
    if (ui.uninstall_requested) return WelcomeForm::Removal;
    // Both facts are needed, because the update form promises to keep the PIN. A registered
    // service without its secrets file therefore gets the first-installation form, which leads to
    // choosing a PIN.
    if (ui.installed && ui.secrets_present) return WelcomeForm::Update;
    return WelcomeForm::FirstInstallation;
}

PageView page_view(const UiState& ui, Page page) {
    switch (page) {
        case Page::WelcomePage:
            return welcome_view(ui);
        case Page::ChoosePinPage:
            return choose_pin_view();
        case Page::WorkingPage:
            return working_view(ui);
        case Page::ResultPage:
            return result_view(ui);
        case Page::RemovedPage:
            return removed_view(ui);
        case Page::ManagerPage:
            return manager_view(ui);
        case Page::ChangePinPage:
            return change_pin_view(ui);
        case Page::UnlockPage:
            return unlock_view();
    }
    return welcome_view(ui);
}

std::string window_accessible_name(const std::string& page_title) {
    return "Velmoranth — " + page_title;
}

// Instructions for the owner, who reads them beside the code; clipboard_text words the same steps
// for the person who will connect. A change to the steps belongs in both.
std::string result_body_text() {
    return "Karşı taraf " + std::string(build::web_origin) +
           " adresinde giriş yapıp \"Cihaz ekle\"ye bu kodu girer, bağlanırken PIN'inizi girer. "
           "İlk bağlantıda burada bir kez onay sorulur.";
}

std::string shown_pairing_code(const std::string& pairing_code) {
    return shown_text(pairing_code, max_shown_code);
}

std::string clipboard_text(const std::string& pairing_code) {
    // The code as the page shows it: the owner reads one and sends the other.
    return "Velmoranth bağlantı kodu: " + shown_pairing_code(pairing_code) + "\r\n" +
           std::string(build::web_origin) +
           " adresinde giriş yapın → \"Cihaz ekle\" → bu kodu girin (10 dakika geçerli). "
           "Bağlanırken PIN'i size söyleyeceğim.";
}

}  // namespace vl
