// Each page as the table gives it: title, texts, shown set, captions, enabled state, focus,
// layout and framed areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "build_settings.h"
#include "flow/flow.h"
#include "logic/flow_fake.h"

namespace {

using namespace vltest;
using C = vl::Control;
using vl::LayoutForm;

// Copied into a std::string so that result_body can join it to literals with +. It has to stay
// above result_body: the variables of one file are initialised in the order they are defined, so
// below it the address would be read before it exists.
const std::string origin(vl::build::web_origin);
// The welcome rows for removal, update and first installation share this text in note_text, so a
// new wording is entered once.
const std::string warning =
    "Yalnızca kendi bilgisayarınıza veya sahibinin açıkça izin verdiği bilgisayara kurun. Bağlantı "
    "sırasında ekranda her zaman renkli bir çerçeve görünür.";
// Takes the address from the build setting, so the row that expects it follows a build with
// another origin without an edit.
const std::string result_body =
    "Karşı taraf " + origin +
    " adresinde giriş yapıp \"Cihaz ekle\"ye bu kodu girer, bağlanırken "
    "PIN'inizi girer. İlk bağlantıda burada bir kez onay sorulur.";
// Shares its name with a control. In the pair {C::code_caption, code_caption} the first is the
// control and the second is this text.
const std::string code_caption = "Bağlantı kodu — bağlanacak kişiye verin (10 dakika geçerli)";

// One state and page to show, with what the page must then look like. The rows are filled by
// position, so a field added or moved here shifts the values after it: in the row "unlock" the {}
// after "Kapat" is disabled, the next value is focus and the last is frames.
struct PageRow {
    const char* name;
    // A function rather than a finished state, so that each run starts from a newly built UiState
    // and sees nothing that an earlier run changed.
    std::function<vl::UiState()> setup;
    Page page;
    LayoutForm layout;
    std::string title;
    // Controls left out here are not compared by text. The row for an update with an error, for
    // example, lists message_line and code_button but not the body it also shows.
    std::vector<std::pair<C, std::string>> texts;
    // Compared as an exact set, so a control missing here fails the row just as an extra one does.
    // The order is free because the test sorts the list first.
    std::vector<C> shown;  // besides main_button and second_button
    std::string main_caption;
    bool main_enabled;
    std::optional<std::string> second_caption;  // nullopt: hidden
    // Looked up for the controls in shown; one that is shown and not listed here must be enabled.
    std::vector<C> disabled;
    // nullopt means that no control has the focus afterwards, as on the working pages, where
    // main_button is disabled and second_button hidden.
    std::optional<C> focus;  // the focus was on main_button before the switch
    // Compared in order as well as content: the change PIN rows expect pin_box_3 before pin_box_1
    // and pin_box_2.
    std::vector<C> frames;
};

// Works on its own copy of the state and returns it, which lets a row's setup stay a single return
// expression.
vl::UiState with_result(vl::UiState ui, vl::JobResult r) {
    ui.last_result = r;
    return ui;
}

// Starts from the blank result so that fields not set here keep their blank values. In the rows,
// kept_setup is false for a first installation and true for an update or a request from the
// manager; {} as the code means that none was obtained.
vl::JobResult code_result(bool kept_setup, std::optional<std::string> code,
                          std::optional<std::string> error = {}) {
    vl::JobResult r = vl::blank_job_result();
    r.kept_setup = kept_setup;
    r.pairing_code = std::move(code);
    r.error = std::move(error);
    return r;
}

// Builds the whole table anew on each call. One row feeds a code with a newline and the bytes E2
// 80 AE, which are U+202E, the right-to-left override, and expects U+FFFD in place of each. Its
// expected literal is split before CD34 because a hex escape takes every hex digit that follows,
// so \xBD would otherwise swallow those characters.
std::vector<PageRow> page_rows() {
    return {
        {"welcome removal",
         [] { return installer(true, true, true); },
         Page::WelcomePage,
         LayoutForm::Welcome,
         "Kaldırma",
         {{C::body_text,
           "Velmoranth Host bu bilgisayardan kaldırılacak. Uzaktan erişim hemen kapanır.\r\n\r\n"
           "Kimlik anahtarı ve bağlantı geçmişi saklanır; yeniden kurarsanız eşleştirme korunur."},
          {C::note_text, warning}},
         {C::body_text, C::note_text},
         "Kaldır",
         true,
         "İptal",
         {},
         C::main_button,
         {}},
        {"welcome update",
         [] { return installer(true, true); },
         Page::WelcomePage,
         LayoutForm::Welcome,
         "Güncelleme",
         {{C::body_text,
           "Velmoranth bu bilgisayarda zaten kurulu.\r\n\r\nGüncelleme yalnızca programı yeniler: "
           "PIN'iniz, eşleştirme ve yetkili cihazlar korunur. Açık bir uzak oturum varsa kapanır."},
          {C::note_text, warning}},
         {C::body_text, C::note_text},
         "Güncelle",
         true,
         "İptal",
         {},
         C::main_button,
         {}},
        {"welcome first installation (installed, secrets missing)",
         [] { return installer(true, false); },
         Page::WelcomePage,
         LayoutForm::Welcome,
         "Kurulum",
         {{C::body_text,
           "Bu bilgisayara telefonunuzdan veya başka bir bilgisayardan, tarayıcı üzerinden güvenle "
           "bağlanabilmeniz için Velmoranth'i kurar.\r\n\r\nKurulum bir dakika sürer; yalnızca 4 "
           "haneli bir PIN belirlemeniz istenir."},
          {C::note_text, warning},
          {C::elsewhere_button, "Kurmadan başka bir bilgisayara bağlan →"}},
         {C::body_text, C::note_text, C::elsewhere_button},
         "Kur",
         true,
         "İptal",
         {},
         C::main_button,
         {}},
        {"choose PIN",
         [] { return installer(); },
         Page::ChoosePinPage,
         LayoutForm::ChoosePin,
         "PIN belirleyin",
         {{C::body_text,
           "Bu bilgisayara bağlanırken her seferinde sorulacak 4 haneli bir PIN seçin. PIN "
           "yalnızca "
           "bu bilgisayarda saklanır, internete gönderilmez."},
          {C::note_text, "PIN"},
          {C::code_caption, "PIN (tekrar)"},
          {C::message_line, ""}},
         {C::body_text, C::note_text, C::code_caption, C::pin_box_1, C::pin_box_2, C::message_line},
         "Kur",
         true,
         "Geri",
         {},
         C::pin_box_1,
         {C::pin_box_1, C::pin_box_2}},
        {"working, installing",
         [] { return installer(); },
         Page::WorkingPage,
         LayoutForm::Working,
         "Kuruluyor…",
         {{C::body_text, "Lütfen bekleyin. Bu birkaç saniye sürer."}},
         {C::body_text},
         "Bekleyin…",
         false,
         std::nullopt,
         {},
         std::nullopt,
         {}},
        {"working, removing",
         [] { return installer(true, true, true); },
         Page::WorkingPage,
         LayoutForm::Working,
         "Kaldırılıyor…",
         {{C::body_text, "Lütfen bekleyin. Bu birkaç saniye sürer."}},
         {C::body_text},
         "Bekleyin…",
         false,
         std::nullopt,
         {},
         std::nullopt,
         {}},
        {"result, updated",
         [] { return with_result(installer(true, true), code_result(true, {})); },
         Page::ResultPage,
         LayoutForm::ResultUpdated,
         "Güncellendi ✓",
         {{C::body_text,
           "Velmoranth güncellendi ve çalışıyor. Ayarlarınız korundu.\r\n\r\nBağlantı kodu almak "
           "veya PIN'i değiştirmek için masaüstündeki Velmoranth simgesini kullanın."},
          {C::code_button, "Bağlantı kodu al"}},
         {C::body_text, C::code_button},
         "Bitir",
         true,
         std::nullopt,
         {},
         C::main_button,
         {}},
        {"result, updated with the error of a code request",
         [] {
             // The update itself succeeded, so the title and layout are those of the row before.
             // The error of the later code request appears in addition, on message_line.
             return with_result(installer(true, true),
                                code_result(true, {}, "hizmet yanıt vermedi"));
         },
         Page::ResultPage,
         LayoutForm::ResultUpdated,
         "Güncellendi ✓",
         {{C::message_line, "hizmet yanıt vermedi"}, {C::code_button, "Bağlantı kodu al"}},
         {C::body_text, C::code_button, C::message_line},
         "Bitir",
         true,
         std::nullopt,
         {},
         C::main_button,
         {}},
        {"result, first installation",
         [] { return with_result(installer(), code_result(false, "K7Q2-9XPM")); },
         Page::ResultPage,
         LayoutForm::ResultCode,
         "Kurulum tamamlandı ✓",
         {{C::code_caption, code_caption},
          {C::code_text, "K7Q2-9XPM"},
          {C::body_text, result_body},
          {C::copy_button, "Kopyala"},
          {C::code_button, "Yeni kod al"},
          {C::panel_button, "Paneli aç"}},
         {C::code_caption, C::code_text, C::copy_button, C::body_text, C::code_button,
          C::panel_button},
         "Bitir",
         true,
         std::nullopt,
         {},
         C::main_button,
         {}},
        {"result, installation without code but with its error",
         [] { return with_result(installer(), code_result(false, {}, "kod alınamadı")); },
         Page::ResultPage,
         LayoutForm::ResultCode,
         "Kurulum tamamlandı ✓",
         {{C::code_text, "—"}, {C::message_line, "kod alınamadı"}},
         {C::code_caption, C::code_text, C::copy_button, C::body_text, C::code_button,
          C::panel_button, C::message_line},
         "Bitir",
         true,
         std::nullopt,
         {},
         C::main_button,
         {}},
        {"result, code request in the manager",
         [] { return with_result(manager(), code_result(true, "AB12-CD34")); },
         Page::ResultPage,
         LayoutForm::ResultCode,
         "Bağlantı kodu",
         {{C::code_text, "AB12-CD34"}},
         {C::code_caption, C::code_text, C::copy_button, C::body_text, C::code_button,
          C::panel_button},
         "Kapat",
         true,
         "Geri",
         {},
         C::main_button,
         {}},
        {"result, a code that would break its line or reverse itself",
         [] { return with_result(manager(), code_result(true, "AB12\nCD34\xE2\x80\xAE")); },
         Page::ResultPage,
         LayoutForm::ResultCode,
         "Bağlantı kodu",
         {{C::code_text,
           "AB12\xEF\xBF\xBD"
           "CD34\xEF\xBF\xBD"}},
         {C::code_caption, C::code_text, C::copy_button, C::body_text, C::code_button,
          C::panel_button},
         "Kapat",
         true,
         "Geri",
         {},
         C::main_button,
         {}},
        {"removed",
         [] { return installer(true, true, true); },
         Page::RemovedPage,
         LayoutForm::Removed,
         "Kaldırıldı",
         {{C::body_text,
           "Velmoranth Host bu bilgisayardan kaldırıldı. Web panelinde cihazı \"Eşleştirmeyi "
           "kaldır\" "
           "ile hesabınızdan da silebilirsiniz."}},
         {C::body_text},
         "Kapat",
         true,
         std::nullopt,
         {},
         C::main_button,
         {}},
        {"manager, access on",
         [] {
             // The notice, update state and tray status are set before the switch because
             // show_page builds the texts from the state it is given.
             auto ui = manager();
             ui.notice = "✓ PIN değiştirildi. Bundan sonra bağlanırken yeni PIN sorulur.";
             ui.update_state = {vl::UpdatePhase::UpToDate, {}};
             // A status with an empty session list means that nobody is connected. That differs
             // from having no status, which the next row covers with its own text.
             ui.latest_tray_status = vl::TrayStatus{{}, true};
             return ui;
         },
         Page::ManagerPage,
         LayoutForm::Manager,
         "Bu bilgisayar uzaktan bağlantıya açık",
         {{C::body_text,
           "Bu bilgisayara bağlanılması için bağlantı kodu alıp karşı tarafa gönderin (bağlanırken "
           "PIN'iniz sorulur)."},
          {C::access_button, "Bağlanılma: AÇIK  —  kapatmak için tıklayın"},
          {C::code_button, "Bağlantı kodu al"},
          {C::elsewhere_button, "Başka bilgisayara bağlan"},
          {C::change_pin_button, "PIN'i değiştir"},
          {C::note_text, "✓ PIN değiştirildi. Bundan sonra bağlanırken yeni PIN sorulur."},
          {C::sessions_caption, "Şu an bağlı olan"},
          {C::sessions_text, "Şu an kimse bağlı değil."},
          {C::update_button, "Güncel ✓ (sürüm 0.9.8)"}},
         {C::body_text, C::access_button, C::code_button, C::elsewhere_button, C::change_pin_button,
          C::note_text, C::update_button, C::sessions_caption, C::sessions_text},
         "Kapat",
         true,
         std::nullopt,
         {},
         C::main_button,
         {C::sessions_text}},
        {"manager, access off, still checking, no status",
         [] {
             auto ui = manager();
             // Changes the title, the body and the caption of access_button, and the row expects
             // code_button disabled too. Connecting to another computer and changing the PIN stay
             // enabled, since neither is in the disabled list.
             ui.remote_access_on = false;
             return ui;
         },
         Page::ManagerPage,
         LayoutForm::Manager,
         "Uzaktan bağlantı KAPALI — kimse bağlanamaz",
         {{C::body_text,
           "Bu bilgisayara şu an kimse bağlanamaz; web panelinden de açılamaz. Tekrar "
           "bağlanılabilmesi için aşağıdaki düğmeye basın."},
          {C::access_button, "Bağlanılma: KAPALI  —  açmak için tıklayın"},
          {C::note_text, ""},
          {C::sessions_text, "Hizmetin durumu alınamadı (Velmoranth hizmeti çalışıyor mu?)"},
          {C::update_button, "Denetleniyor…"}},
         {C::body_text, C::access_button, C::code_button, C::elsewhere_button, C::change_pin_button,
          C::note_text, C::update_button, C::sessions_caption, C::sessions_text},
         "Kapat",
         true,
         std::nullopt,
         {C::code_button, C::update_button},
         C::main_button,
         {C::sessions_text}},
        {"change PIN after an unlock",
         [] {
             auto ui = manager();
             // A PIN already verified is filled into pin_box_3, so the focus goes on to pin_box_1.
             // The next row has no such PIN and expects pin_box_3 empty and focused.
             ui.verified_pin = "4827";
             // Half-typed entries from before the switch. The row expects both boxes empty again,
             // while pin_box_3 holds the verified PIN.
             type(ui, C::pin_box_1, "99");
             type(ui, C::pin_box_2, "98");
             return ui;
         },
         Page::ChangePinPage,
         LayoutForm::ChangePin,
         "PIN'i değiştir",
         {{C::body_text,
           "Yeni PIN hemen geçerli olur; açık bir uzak bağlantı varsa kapanır. Yetkilendirilmiş "
           "cihazlar yeniden onay istemez, yalnızca yeni PIN'i girer."},
          {C::note_text, "Mevcut PIN"},
          {C::code_caption, "Yeni PIN"},
          {C::sessions_caption, "Yeni PIN (tekrar)"},
          {C::pin_box_3, "4827"},
          {C::pin_box_1, ""},
          {C::pin_box_2, ""}},
         {C::body_text, C::note_text, C::code_caption, C::sessions_caption, C::pin_box_3,
          C::pin_box_1, C::pin_box_2, C::message_line},
         "Değiştir",
         true,
         "Geri",
         {},
         C::pin_box_1,
         {C::pin_box_3, C::pin_box_1, C::pin_box_2}},
        {"change PIN without a known PIN",
         [] { return manager(); },
         Page::ChangePinPage,
         LayoutForm::ChangePin,
         "PIN'i değiştir",
         {{C::pin_box_3, ""}},
         {C::body_text, C::note_text, C::code_caption, C::sessions_caption, C::pin_box_3,
          C::pin_box_1, C::pin_box_2, C::message_line},
         "Değiştir",
         true,
         "Geri",
         {},
         C::pin_box_3,
         {C::pin_box_3, C::pin_box_1, C::pin_box_2}},
        {"unlock",
         [] {
             auto ui = manager();
             // Left over from an earlier entry; the row expects an empty box, so a typed PIN does
             // not survive the switch.
             type(ui, C::pin_box_1, "1234");
             return ui;
         },
         Page::UnlockPage,
         LayoutForm::Unlock,
         "Giriş",
         {{C::body_text,
           "Devam etmek için bu bilgisayarın Velmoranth PIN'ini girin (uzaktan bağlanırken sorulan "
           "4 "
           "haneli PIN)."},
          {C::note_text, "PIN"},
          {C::pin_box_1, ""}},
         {C::body_text, C::note_text, C::pin_box_1, C::message_line},
         "Giriş",
         true,
         "Kapat",
         {},
         C::pin_box_1,
         {C::pin_box_1}},
    };
}

// Puts the expected controls in the order of index_of, because they are compared with
// shown_controls as a sequence. The list is taken by value, so the caller's stays as it was.
std::vector<C> in_creation_order(std::vector<C> list) {
    std::sort(list.begin(), list.end(), [](C a, C b) { return vl::index_of(a) < vl::index_of(b); });
    return list;
}

// The rows give the focus after a switch from main_button. A page that moves the focus does so
// from anywhere; on the others a control the page still shows keeps it, and one the switch hides
// hands it to main_button, as from main_button itself.
std::optional<C> expected_focus(const PageRow& row, C before) {
    // True when the row names a control other than main_button, such as pin_box_1 on the choose
    // PIN page. A row with nullopt does not count as moving the focus.
    const bool page_moves_it = row.focus && *row.focus != C::main_button;
    // main_button is not listed in shown, so a start from it falls through to row.focus. From
    // elsewhere_button, the first installation welcome page shows that button and keeps the focus
    // there, while the update page hides it and gives main_button. From panel_button, a working
    // page gives nullopt.
    if (!page_moves_it && std::ranges::find(row.shown, before) != row.shown.end()) return before;
    return row.focus;
}

// Every row from the focus on main_button, and again from the focus on another button, so that
// a page that moves the focus where it should leave it shows too.
std::vector<std::pair<C, PageRow>> from_each_focus(const std::vector<PageRow>& rows) {
    // Holds copies of the rows, so the result stays valid after the table passed in is gone. The
    // test depends on this, as it passes a temporary.
    std::vector<std::pair<C, PageRow>> runs;
    // panel_button is shown on the pages with a code, elsewhere_button on the manager page and the
    // first installation welcome page. Each therefore meets pages that keep it and pages that hide
    // it. The 18 rows give 54 runs.
    for (const C before : {C::main_button, C::panel_button, C::elsewhere_button})
        for (const PageRow& row : rows) runs.emplace_back(before, row);
    return runs;
}

// For each run, builds the row's state, spoils it with leftovers, switches once with show_page and
// compares the result with the row. The two traces name the row and the starting focus, since a
// failing check has the same source line in every run.
TEST(PageTable, EveryPageAsTheTableGivesIt) {
    for (const auto& [focus_before, row] : from_each_focus(page_rows())) {
        SCOPED_TRACE(row.name);
        SCOPED_TRACE(vl::control_spec(focus_before).name);
        vl::UiState ui = row.setup();
        // Leftovers of an earlier page that the switch must clear.
        ui.controls[C::message_line].text = "eski mesaj";
        // If the switch added to the old areas instead of replacing them, this entry would turn up
        // in the frames compared at the end, even on the manager page, which frames the same
        // control itself.
        ui.controls.framed_areas.push_back({C::sessions_text, 1, 2, 3, 4});
        // Shown but disabled, so both flags have to be set anew: a page without these controls
        // must hide them, and a page with them must enable them again unless its row lists them as
        // disabled.
        for (C c : {C::copy_button, C::code_button, C::access_button, C::pin_box_3}) {
            ui.controls[c].shown = true;
            ui.controls[c].enabled = false;
        }
        // The two other starting points of the focus are made visible, so that the focus begins on
        // a control that is shown.
        ui.controls[C::panel_button].shown = true;
        ui.controls[C::elsewhere_button].shown = true;
        ui.controls.focus = focus_before;

        vl::show_page(ui, row.page);

        EXPECT_EQ(ui.page, row.page);
        EXPECT_EQ(text(ui, C::page_title), row.title);
        EXPECT_EQ(ui.controls.window_name, "Velmoranth — " + row.title);
        for (const auto& [control, expected] : row.texts) {
            EXPECT_EQ(text(ui, control), expected) << vl::control_spec(control).name;
        }
        // A hidden message line must be empty as well, otherwise the old message could reappear
        // once a later page shows the line.
        if (std::ranges::find(row.shown, C::message_line) == row.shown.end()) {
            EXPECT_EQ(text(ui, C::message_line), "");
        }

        // Adds the buttons the rows leave out: main_button on every page, second_button when the
        // row has a caption for it. Without a caption, the exact comparison below also proves that
        // second_button is hidden.
        std::vector<C> expected_shown = row.shown;
        expected_shown.push_back(C::main_button);
        if (row.second_caption) expected_shown.push_back(C::second_button);
        EXPECT_EQ(shown_controls(ui), in_creation_order(expected_shown));

        EXPECT_EQ(text(ui, C::main_button), row.main_caption);
        EXPECT_EQ(enabled(ui, C::main_button), row.main_enabled);
        if (row.second_caption) {
            EXPECT_EQ(text(ui, C::second_button), *row.second_caption);
        }
        for (C c : row.shown) {
            // With access off, code_button is listed as disabled and must be so, while
            // change_pin_button is shown but not listed and must be enabled.
            const bool expect_enabled = std::ranges::find(row.disabled, c) == row.disabled.end();
            EXPECT_EQ(enabled(ui, c), expect_enabled) << vl::control_spec(c).name;
            // value() throws when the layout has no place for the control, so a row that pairs a
            // control with the wrong layout fails here instead of comparing against a made-up
            // place.
            EXPECT_EQ(ui.controls[c].place, vl::placement_of(row.layout, c).value())
                << vl::control_spec(c).name;
        }
        EXPECT_EQ(ui.controls.focus, expected_focus(row, focus_before));

        std::vector<C> frames;
        // Keeps just the control of each area; the coordinates are not part of the table.
        for (const vl::FramedArea& area : ui.controls.framed_areas) frames.push_back(area.control);
        EXPECT_EQ(frames, row.frames);
    }
}

// Walks a single state through four pages in turn, so a layout that moved either button would show
// at that page or a later one. The place of second_button is checked on the manager page too,
// although it is hidden there.
TEST(PageTable, ButtonsKeepTheirStartPlaces) {
    vl::UiState ui = manager();
    for (Page page : {Page::UnlockPage, Page::ManagerPage, Page::ChangePinPage, Page::ResultPage}) {
        vl::show_page(ui, page);
        EXPECT_EQ(ui.controls[C::main_button].place, (vl::DipRect{388, 416, 140, 40}));
        EXPECT_EQ(ui.controls[C::second_button].place, (vl::DipRect{266, 416, 110, 40}));
    }
}

TEST(PageTable, ManagerSessionsTextUsesTheLocalClock) {
    vl::UiState ui = manager();
    ui.local_clock = [](std::int64_t ms) {
        return vl::LocalClock{int(ms / 3'600'000 % 24 + 3) % 24, 30};
    };
    vl::ActiveSessionInfo session;
    session.controller_label = "Telefon";
    session.client_ip = "203.0.113.7";
    session.started_at_ms = 21LL * 3'600'000;  // 21:30 UTC shown three hours ahead
    session.sas = "abcdef";
    ui.latest_tray_status = vl::TrayStatus{{session}, true};
    vl::show_page(ui, Page::ManagerPage);
    EXPECT_EQ(text(ui, C::sessions_text),
              "● Bağlı: Telefon\nIP 203.0.113.7 · 00:30 saatinden beri · "
              "güvenlik\u00A0kodu\u00A0abc\u00A0def");
}

}  // namespace
