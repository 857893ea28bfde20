// Job results on the pages: the rules in order, first match wins, each on the page it lands on.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "flow/flow.h"
#include "logic/flow_fake.h"

namespace {

using namespace vltest;
using C = vl::Control;
using vl::RemoteAccess;

using Start = std::function<vl::UiState(RecordingEffects&)>;
using Check = std::function<void(const vl::UiState&, const RecordingEffects&)>;

// One case of the rule table. start brings a fresh UI to the point where a result is awaited,
// result is then delivered, and the other fields say what must hold afterwards. A row states only
// what matters to its rule.
struct Row {
    const char* name;
    Start start;
    vl::JobResult result;
    Page page;
    // Compared as a whole, so an empty list means that no box may appear, not that boxes are
    // ignored.
    std::vector<Box> boxes;
    std::optional<std::string> message_line;  // checked when given
    // The default does nothing but is still callable. The test calls it for each row without a
    // check, and an empty std::function would throw std::bad_function_call there.
    Check more = [](const vl::UiState&, const RecordingEffects&) {};
};

// Builds a result by letting the callback set fields, so a row names just the ones its rule looks
// at.
vl::JobResult make(auto&& fill) { return result_with(fill); }

// Returns the steps instead of running them: each row gets its own UI and effects when the test
// reaches it. The PIN is captured by copy because the closure outlives the call that made it.
Start waiting_unlock(const std::string& pin) {
    return [=](RecordingEffects& fx) {
        auto ui = at_unlock(fx);
        type(ui, C::pin_box_1, pin);
        // A pointer click moves the focus onto the button, as the window then reads it.
        ui.controls.focus = C::main_button;
        // The click sends the PIN off, so the page is waiting when the result comes. With "4827"
        // typed, an accepted unlock has to turn exactly this value into the verified PIN.
        click(ui, fx, C::main_button);
        return ui;
    };
}
Start switching_access(bool answer_yes) {
    return [=](RecordingEffects& fx) {
        auto ui = unlocked_manager(fx);
        // Set before the click, because the question about switching off is answered while the
        // click is handled. With true the switch is in flight when the closure returns.
        fx.answer_yes = answer_yes;
        click(ui, fx, C::access_button);
        return ui;
    };
}
Start waiting_change(const std::string& current, const std::string& next) {
    return [=](RecordingEffects& fx) {
        auto ui = at_change_pin(fx);
        // The boxes are not numbered in the order they are filled: box 3 takes the current PIN,
        // boxes 1 and 2 the new one and its repetition. waiting_change("4827", "1357") thus leaves
        // 4827 in box 3 and 1357 in the other two.
        type(ui, C::pin_box_3, current);
        type(ui, C::pin_box_1, next);
        type(ui, C::pin_box_2, next);
        click(ui, fx, C::main_button);
        return ui;
    };
}
Start manager_code_request() {
    return [](RecordingEffects& fx) {
        auto ui = unlocked_manager(fx);
        click(ui, fx, C::code_button);
        return ui;
    };
}
Start choose_pin_typed(const std::string& pin) {
    return [=](RecordingEffects& fx) {
        // Unlike at_working_install, this goes through the real boxes and the button, so a failed
        // installation can be checked for keeping what was typed.
        auto ui = at_choose_pin(fx);
        type(ui, C::pin_box_1, pin);
        type(ui, C::pin_box_2, pin);
        click(ui, fx, C::main_button);
        return ui;
    };
}

const Box warn(std::string text) { return Box{std::move(text), vl::BoxIcon::Warning}; }

// The numbered groups follow the order of the rules, and some rows are there for the order itself.
// An access result on UnlockPage, for example, is caught by rule 1 and reads as a refused unlock,
// although the same result on another page would be rule 2.
std::vector<Row> rows() {
    // An access result is marked by access_result, not by the reported state. That lets a failed
    // switch be told from other failures: NotReported with the mark set is still the answer to a
    // switch.
    const auto access = [](RemoteAccess state, std::optional<std::string> error = {}) {
        return make([=](vl::JobResult& r) {
            r.access_result = true;
            r.remote_access = state;
            r.error = error;
        });
    };
    return {
        // 1: on UnlockPage
        {"unlock accepted, access reported off",
         waiting_unlock("4827"),
         make([](vl::JobResult& r) {
             r.unlocked = true;
             r.remote_access = RemoteAccess::Off;
         }),
         Page::ManagerPage,
         {},
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) {
             // The PIN moves from pending to verified only once the service accepts it, and the
             // pending one is cleared. Here the result also reports access as off, which the first
             // layout already has to show; in the next row nothing is reported and the flag stays
             // on.
             EXPECT_TRUE(ui.manager_unlocked);
             EXPECT_EQ(ui.verified_pin, "4827");
             EXPECT_EQ(ui.pending_pin, "");
             EXPECT_FALSE(ui.remote_access_on);
             EXPECT_EQ(text(ui, C::page_title), "Uzaktan bağlantı KAPALI — kimse bağlanamaz");
         }},
        {"unlock accepted, access not reported",
         waiting_unlock("4827"),
         make([](vl::JobResult& r) { r.unlocked = true; }),
         Page::ManagerPage,
         {},
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) { EXPECT_TRUE(ui.remote_access_on); }},
        {"unlock refused with the service's error",
         waiting_unlock("4827"),
         failed_result("PIN yanlış."),
         Page::UnlockPage,
         {},
         "PIN yanlış.",
         [](const vl::UiState& ui, const RecordingEffects&) {
             // The refused page is ready for another try: the button has its caption back and is
             // enabled, the box is empty and has the focus. The focus had been moved to the button
             // by the click, so it must be put back on purpose.
             EXPECT_EQ(text(ui, C::main_button), "Giriş");
             EXPECT_TRUE(enabled(ui, C::main_button));
             EXPECT_EQ(text(ui, C::pin_box_1), "");
             EXPECT_EQ(ui.controls.focus, C::pin_box_1);
             EXPECT_FALSE(ui.manager_unlocked);
             EXPECT_EQ(ui.verified_pin, "");
         }},
        {"unlock refused without a text",
         waiting_unlock("4827"),
         vl::blank_job_result(),
         Page::UnlockPage,
         {},
         "Giriş yapılamadı."},
        {"an access result on UnlockPage counts as a refused unlock",
         waiting_unlock("4827"),
         access(RemoteAccess::On),
         Page::UnlockPage,
         {},
         "Giriş yapılamadı."},
        // 2: access results, on any other page
        {"access switched off",
         switching_access(true),
         access(RemoteAccess::Off),
         Page::ManagerPage,
         {},
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) {
             // The result clears the pending mark, takes over the reported state and lays out the
             // page with a new notice. Codes cannot be requested while access is off, so that
             // button is disabled together with the switch.
             EXPECT_FALSE(ui.remote_access_on);
             EXPECT_FALSE(ui.access_change_pending);
             EXPECT_EQ(ui.notice, "✓ Bağlanılma kapatıldı: siz açana kadar kimse bağlanamaz.");
             EXPECT_EQ(text(ui, C::note_text), ui.notice);
             EXPECT_EQ(text(ui, C::access_button), "Bağlanılma: KAPALI  —  açmak için tıklayın");
             EXPECT_TRUE(enabled(ui, C::access_button));
             EXPECT_FALSE(enabled(ui, C::code_button));
         }},
        {"access switched on",
         [](RecordingEffects& fx) {
             auto ui = unlocked_manager(fx);
             // Puts the manager into the off state by hand. Showing the page again is needed so
             // the button on it matches the flag before it is clicked.
             ui.remote_access_on = false;
             vl::show_page(ui, Page::ManagerPage);
             click(ui, fx, C::access_button);
             return ui;
         },
         access(RemoteAccess::On),
         Page::ManagerPage,
         {},
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) {
             EXPECT_TRUE(ui.remote_access_on);
             EXPECT_EQ(ui.notice,
                       "✓ Bağlanılma açıldı: bu bilgisayara tekrar bağlanılabilir (PIN ile).");
             EXPECT_TRUE(enabled(ui, C::code_button));
         }},
        {"access switch failed",
         switching_access(true),
         access(RemoteAccess::NotReported, "hizmet yanıt vermedi"),
         Page::ManagerPage,
         {warn("Ayar değiştirilemedi:\n\nhizmet yanıt vermedi")},
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) {
             // A failed switch reports no state, so the manager keeps the one it had and writes no
             // notice. The pending mark still has to go, or the button would stay disabled.
             // Without an error text, as in the next row, the box ends after its heading line.
             EXPECT_TRUE(ui.remote_access_on);
             EXPECT_FALSE(ui.access_change_pending);
             EXPECT_EQ(ui.notice, "");
             EXPECT_EQ(text(ui, C::access_button), "Bağlanılma: AÇIK  —  kapatmak için tıklayın");
             EXPECT_TRUE(enabled(ui, C::access_button));
         }},
        {"access switch failed without a text",
         switching_access(true),
         access(RemoteAccess::NotReported),
         Page::ManagerPage,
         {warn("Ayar değiştirilemedi:\n\n")},
         std::nullopt},
        {"access result after moving to the change page",
         [](RecordingEffects& fx) {
             // Builds the in-flight switch with the other helper and runs it at once, then leaves
             // the manager page. Neither the click on the change button nor the new page may
             // cancel the switch.
             auto ui = switching_access(true)(fx);
             click(ui, fx, C::change_pin_button);
             type(ui, C::pin_box_1, "13");
             return ui;
         },
         access(RemoteAccess::Off),
         Page::ChangePinPage,
         {},
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) {
             // The flag follows the result on a page that does not show it. The "13" typed
             // meanwhile would be lost if the result laid out the page again.
             EXPECT_FALSE(ui.remote_access_on);
             EXPECT_EQ(text(ui, C::pin_box_1), "13");  // the page is not rebuilt
             EXPECT_EQ(text(ui, C::main_button), "Değiştir");
         }},
        // 3: on ChangePinPage
        {"PIN changed",
         waiting_change("4827", "1357"),
         make([](vl::JobResult& r) { r.pin_changed = true; }),
         Page::ManagerPage,
         {},
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) {
             // The new PIN replaces the verified one only after the change is confirmed. Keeping
             // 4827 here would make the manager go on with a PIN the service has already given up.
             EXPECT_EQ(ui.verified_pin, "1357");
             EXPECT_EQ(ui.pending_pin, "");
             EXPECT_EQ(text(ui, C::note_text),
                       "✓ PIN değiştirildi. Bundan sonra bağlanırken yeni PIN sorulur.");
         }},
        {"PIN change refused",
         waiting_change("4827", "1357"),
         failed_result("mevcut PIN yanlış"),
         Page::ChangePinPage,
         {},
         "mevcut PIN yanlış",
         [](const vl::UiState& ui, const RecordingEffects&) {
             // A refused change keeps all three boxes, unlike a refused unlock, which empties its
             // box. The owner can then correct the one wrong entry, and the verified PIN remains
             // the old 4827.
             EXPECT_EQ(text(ui, C::main_button), "Değiştir");
             EXPECT_TRUE(enabled(ui, C::main_button));
             EXPECT_EQ(text(ui, C::pin_box_3), "4827");
             EXPECT_EQ(text(ui, C::pin_box_1), "1357");
             EXPECT_EQ(text(ui, C::pin_box_2), "1357");
             EXPECT_EQ(ui.verified_pin, "4827");
         }},
        {"PIN change refused without a text",
         waiting_change("4827", "1357"),
         vl::blank_job_result(),
         Page::ChangePinPage,
         {},
         "PIN değiştirilemedi."},
        // 4: manager without a code
        {"code request failed on ManagerPage",
         manager_code_request(),
         failed_result("kod sunucusu yok"),
         Page::ManagerPage,
         {warn("kod sunucusu yok")},
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) {
             // The failure is told in a box and the request is over, so the button gets its normal
             // caption back and can be pressed again.
             EXPECT_EQ(text(ui, C::code_button), "Bağlantı kodu al");
         }},
        {"code request failed without a text",
         manager_code_request(),
         vl::blank_job_result(),
         Page::ManagerPage,
         {warn("Bağlantı kodu alınamadı.")},
         std::nullopt},
        {"code request failed on the manager's ResultPage",
         [](RecordingEffects& fx) {
             // This result page was reached from the manager and already shows a code. The request
             // made from it is a second one, and its failure must not cost the owner the first.
             auto ui = at_manager_result(fx);
             click(ui, fx, C::code_button);
             return ui;
         },
         make([](vl::JobResult& r) {
             // kept_setup together with an error is also what a failed code request in the
             // installer reports. Here the manager is unlocked, so rule 4 comes first and the text
             // goes into a box rather than into the message line.
             r.kept_setup = true;
             r.error = "zaman aşımı";
         }),
         Page::ResultPage,
         {warn("zaman aşımı")},
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) {
             EXPECT_EQ(text(ui, C::code_button), "Yeni kod al");
             EXPECT_EQ(text(ui, C::code_text), "AB12-CD34");  // the earlier code stays
         }},
        {"PIN change result after going back to ManagerPage",
         [](RecordingEffects& fx) {
             auto ui = waiting_change("4827", "1357")(fx);
             click(ui, fx, C::second_button);
             return ui;
         },
         make([](vl::JobResult& r) { r.pin_changed = true; }),
         Page::ManagerPage,
         {warn("Bağlantı kodu alınamadı.")},
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) {
             EXPECT_EQ(ui.verified_pin, "4827");
         }},
        // 5: installation, update or code request in the installer
        {"installation with a code",
         at_working_install,
         code_result("K7Q2-9XPM", false),
         Page::ResultPage,
         {},
         "",
         [](const vl::UiState& ui, const RecordingEffects&) {
             // The whole result is kept, not just the code.
             EXPECT_EQ(ui.last_result, code_result("K7Q2-9XPM", false));
             EXPECT_EQ(text(ui, C::code_text), "K7Q2-9XPM");
         }},
        {"installation with a code and an error counts as success",
         at_working_install,
         make([](vl::JobResult& r) {
             // The code decides: with one present the installation has worked, and an error beside
             // it is only a remark. It goes to the message line of ResultPage, without a box and
             // without a return to the PIN page.
             r.pairing_code = "K7Q2-9XPM";
             r.error = "kısayol yazılamadı";
         }),
         Page::ResultPage,
         {},
         "kısayol yazılamadı",
         [](const vl::UiState& ui, const RecordingEffects&) {
             EXPECT_TRUE(shown(ui, C::message_line));
         }},
        {"update without code",
         [](RecordingEffects& fx) {
             // Both flags true give the welcome page of an existing setup, so the main button
             // starts an update and no PIN is asked for.
             auto ui = at_welcome(fx, true, true);
             click(ui, fx, C::main_button);
             return ui;
         },
         make([](vl::JobResult& r) { r.kept_setup = true; }),
         Page::ResultPage,
         {},
         "",
         [](const vl::UiState& ui, const RecordingEffects&) {
             // kept_setup without a code is success too, under the title of an update. The message
             // line is empty and hidden, so no blank warning is left on the page.
             EXPECT_EQ(text(ui, C::page_title), "Güncellendi ✓");
             EXPECT_FALSE(shown(ui, C::message_line));
         }},
        {"installer code request that failed",
         [](RecordingEffects& fx) {
             auto ui = at_installer_result(fx);
             click(ui, fx, C::code_button);
             return ui;
         },
         make([](vl::JobResult& r) {
             // Without kept_setup this error would count as a failed installation and lead back to
             // an earlier page. With it the finished setup stands, the result page stays, and the
             // reason appears in its message line.
             r.kept_setup = true;
             r.error = "bağlantı yok";
         }),
         Page::ResultPage,
         {},
         "bağlantı yok",
         [](const vl::UiState& ui, const RecordingEffects&) {
             EXPECT_EQ(text(ui, C::page_title), "Güncellendi ✓");
         }},
        {"installation failed, service left registered, secrets missing",
         choose_pin_typed("1357"),
         failed_result("hizmet başlatılamadı"),
         Page::ChoosePinPage,
         {warn("Kurulum tamamlanamadı:\n\nhizmet başlatılamadı")},
         "",
         [](const vl::UiState& ui, const RecordingEffects& fx) {
             // After a failure the state is read from the system again, once for the service and
             // once for the secrets. The service is registered but the secrets are missing, so
             // there is nothing to update yet and the owner returns to the PIN page, with the
             // typed PIN kept for the next try.
             EXPECT_EQ(fx.service_queries, 1);
             EXPECT_EQ(fx.secrets_queries, 1);
             EXPECT_TRUE(ui.installed);
             EXPECT_FALSE(ui.secrets_present);
             EXPECT_EQ(text(ui, C::pin_box_1), "1357");
             EXPECT_EQ(text(ui, C::pin_box_2), "1357");
             EXPECT_TRUE(enabled(ui, C::main_button));
             EXPECT_EQ(text(ui, C::main_button), "Kur");
         }},
        // 6: removal
        // A removal that failed kept the entry and the files: after its box the owner is back
        // where it can be tried again, never on the page that says it is done.
        {"removal whose service stayed registered",
         at_working_removal,
         failed_result("Velmoranth hizmeti kaldırılamadı, hâlâ kayıtlı"),
         Page::WelcomePage,
         {warn("Velmoranth hizmeti kaldırılamadı, hâlâ kayıtlı")},
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) {
             // The welcome page keeps its removal title, so the main button tries the removal
             // again. last_result stays empty: a failed removal is not stored as an outcome.
             EXPECT_EQ(text(ui, C::page_title), "Kaldırma");
             EXPECT_TRUE(enabled(ui, C::main_button));
             EXPECT_EQ(ui.last_result, std::nullopt);
         }},
        {"removal whose deleted service still runs",
         at_working_removal,
         make([](vl::JobResult& r) { r.removed_service_runs = true; }),
         Page::RemovedPage,
         {},
         "Velmoranth hizmeti hâlâ çalışıyor: bilgisayar yeniden başlatılana kadar uzaktan erişim "
         "mümkün olabilir.",
         [](const vl::UiState& ui, const RecordingEffects&) {
             // The service entry was deleted, so this counts as removed. Because the process still
             // runs, the warning must be visible on the final page; a plain removal, in the next
             // row, hides the same line.
             EXPECT_TRUE(shown(ui, C::message_line));
             EXPECT_EQ(text(ui, C::page_title), "Kaldırıldı");
         }},
        {"removal",
         at_working_removal,
         vl::blank_job_result(),
         Page::RemovedPage,
         {},
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) {
             EXPECT_FALSE(shown(ui, C::message_line));
         }},
        // A removal that did nothing never shows the removal page: the owner can try again.
        {"removal that could not start",
         at_working_removal,
         vl::not_started_result(vl::job::Uninstall{}),
         Page::WelcomePage,
         {warn("İşlem başlatılamadı.")},
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) {
             // Same landing place as a failed removal: the title is still that of the removal and
             // the button can be pressed. The blank result of the row above means success, so a
             // job that could not start has to be marked as different from it.
             EXPECT_EQ(text(ui, C::page_title), "Kaldırma");
             EXPECT_TRUE(enabled(ui, C::main_button));
         }},
        {"removal while another installation job runs",
         at_working_removal,
         make([](vl::JobResult& r) {
             // The error is shown as it is, without a heading of its own. nothing_done marks a job
             // that ended before it changed anything.
             r.error = "Başka bir kurulum işlemi sürüyor; o bitince yeniden deneyin.";
             r.nothing_done = true;
         }),
         Page::WelcomePage,
         {warn("Başka bir kurulum işlemi sürüyor; o bitince yeniden deneyin.")},
         std::nullopt},
        {"update whose old service would not stop",
         [](RecordingEffects& fx) {
             auto ui = at_welcome(fx, true, true);
             click(ui, fx, C::main_button);
             return ui;
         },
         make([](vl::JobResult& r) {
             // The update itself has succeeded, which kept_setup says; old_service_runs only adds
             // that the new version takes effect after a restart. The result is therefore
             // ResultPage with a visible message and no box.
             r.kept_setup = true;
             r.old_service_runs = true;
         }),
         Page::ResultPage,
         {},
         "Eski hizmet durdurulamadı: yeni sürüm bilgisayar yeniden başlatıldığında etkinleşir.",
         [](const vl::UiState& ui, const RecordingEffects&) {
             EXPECT_TRUE(shown(ui, C::message_line));
         }},
    };
}

TEST(FlowResults, TheRulesInOrder) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        // The setup gets effects of its own, so the boxes, jobs and queries compared below come
        // from on_job_result alone. The query counts of exactly 1 in the failed installation row
        // depend on this.
        RecordingEffects setup;
        setup.service_is_registered = true;
        vl::UiState ui = row.start(setup);
        RecordingEffects fx;
        // The fresh fake needs the registration set again, because a failed installation asks this
        // object, not the one used for the setup.
        fx.service_is_registered = true;
        vl::on_job_result(ui, fx, row.result);
        EXPECT_EQ(ui.page, row.page);
        EXPECT_EQ(fx.boxes, row.boxes);
        // Holds for each row: handling a result starts no further job by itself, not even after a
        // failure. Trying again is left to the owner's next click.
        EXPECT_TRUE(fx.jobs.empty());
        if (row.message_line) {
            EXPECT_EQ(text(ui, C::message_line), *row.message_line);
        }
        row.more(ui, fx);
    }
}

TEST(FlowResults, FailedInstallationReturnsToWelcomeWhenTheHostIsThere) {
    RecordingEffects fx;
    vl::UiState ui = at_welcome(fx, true, true);
    click(ui, fx, C::main_button);
    // Changed after the update has started, so the answers differ from what the welcome page was
    // built on. Secrets without a registered service are not enough for an update, and the page
    // that asks for a PIN comes up.
    fx.secrets_are_present = true;
    fx.service_is_registered = false;
    vl::on_job_result(ui, fx, failed_result("x"));
    EXPECT_EQ(ui.page, Page::ChoosePinPage);  // the service is gone now
    EXPECT_FALSE(ui.installed);
    EXPECT_TRUE(ui.secrets_present);

    // Second round from the PIN page: now both the service and the secrets are there when the
    // installation fails. The same kind of failure leads to WelcomePage this time, so the page
    // follows the new probe and not the page the job came from.
    fx.service_is_registered = true;
    type(ui, C::pin_box_1, "1357");
    type(ui, C::pin_box_2, "1357");
    click(ui, fx, C::main_button);
    vl::on_job_result(ui, fx, failed_result("y"));
    EXPECT_EQ(ui.page, Page::WelcomePage);
    EXPECT_EQ(text(ui, C::page_title), "Güncelleme");
}

// A first installation whose service failed to start after setup wrote the secrets: the host
// is there now, so the page offers the update, not a new PIN.
TEST(FlowResults, FailedFirstInstallationProbesTheSecretsAgain) {
    struct Case {
        bool registered;
        bool secrets;
        Page page;
        const char* title;
    };
    // Only the combination of a registered service and present secrets offers the update. If
    // either one is missing, the owner has to choose a PIN.
    const Case cases[] = {
        {true, true, Page::WelcomePage, "Güncelleme"},
        {true, false, Page::ChoosePinPage, "PIN belirleyin"},
        {false, true, Page::ChoosePinPage, "PIN belirleyin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.registered << c.secrets);
        RecordingEffects fx;
        vl::UiState ui = at_working_install(fx);
        // The starting state must not know of secrets yet. Otherwise a true value after the
        // failure could be the old one rather than the answer of a new probe.
        ASSERT_FALSE(ui.secrets_present);
        fx.service_is_registered = c.registered;
        fx.secrets_are_present = c.secrets;
        vl::on_job_result(ui, fx, failed_result("hizmet başlatılamadı"));
        EXPECT_EQ(ui.page, c.page);
        EXPECT_EQ(ui.installed, c.registered);
        EXPECT_EQ(ui.secrets_present, c.secrets);
        EXPECT_EQ(text(ui, C::page_title), c.title);
    }
}

// The close box while an installation or removal works hides the window at once; the job runs
// to its end, and only then does the window go, with no page shown. What the owner must still
// hear (a failure, a removal that left the service running) comes up in a box of its own
// before the program ends.
TEST(FlowResults, AWindowClosedWhileItsJobWorksGoesOnceTheJobIsDone) {
    struct Case {
        Start start;
        vl::JobResult result;
        // Boxes that have no owner window, recorded apart from fx.boxes. An empty list means that
        // the outcome needs no word to the owner, as with a plain success.
        std::vector<std::string> standalone_boxes;
    };
    const std::vector<Case> cases = {
        {at_working_install, code_result("K7Q2-9XPM", false), {}},
        {at_working_install,
         failed_result("hizmet başlatılamadı"),
         {"Kurulum tamamlanamadı:\n\nhizmet başlatılamadı"}},
        {at_working_removal, vl::blank_job_result(), {}},
        {at_working_removal,
         failed_result("Velmoranth hizmeti kaldırılamadı, hâlâ kayıtlı"),
         {"Velmoranth hizmeti kaldırılamadı, hâlâ kayıtlı"}},
        {at_working_removal,
         make([](vl::JobResult& r) { r.removed_service_runs = true; }),
         {"Velmoranth hizmeti hâlâ çalışıyor: bilgisayar yeniden başlatılana kadar uzaktan "
          "erişim mümkün olabilir."}},
    };
    for (const auto& [start, result, standalone_boxes] : cases) {
        // The row with the still running service has no error text, so it is traced as "no error",
        // like the successes. The expected box text tells it apart.
        SCOPED_TRACE(result.error.value_or("no error"));
        RecordingEffects fx;
        vl::UiState ui = start(fx);
        // The close request arrives while the job works: the window is hidden at once, but
        // destroying it waits for the result. One hide and no destroy is the state in between.
        vl::on_close_box(ui, fx);
        EXPECT_EQ(fx.hides, 1);
        EXPECT_EQ(fx.destroys, 0) << "the job was cut short";
        vl::on_job_result(ui, fx, result);
        EXPECT_EQ(fx.destroys, 1);
        EXPECT_TRUE(fx.boxes.empty()) << "a box owned by the hidden window stays unseen";
        EXPECT_EQ(fx.standalone_boxes, standalone_boxes);
        // The order matters as much as the text: a box opened after the destroy would come when
        // the window, and with it the program, is already on its way out.
        EXPECT_FALSE(fx.standalone_box_after_destroy);
    }
}

// A worker that could not start still answers the page that waits for it: an access switch lets
// go of its pending mark, so live access flags apply again.
TEST(FlowResults, AJobWhoseWorkerCannotStartLeavesNothingPending) {
    RecordingEffects fx;
    vl::UiState ui = unlocked_manager(fx);
    fx.answer_yes = true;
    click(ui, fx, C::access_button);
    ASSERT_TRUE(ui.access_change_pending);
    // Copies the job that the click recorded. Its kind decides what the not-started result looks
    // like, so the answer must be made from the real job: here it has to count as an access result
    // for the pending mark to be cleared.
    const vl::Job job = fx.jobs.back();
    // Separate effects keep the question and the job of the click out of the comparison, leaving
    // just the box of this result.
    RecordingEffects after;
    vl::on_job_result(ui, after, vl::not_started_result(job));
    EXPECT_FALSE(ui.access_change_pending);
    EXPECT_EQ(after.boxes, std::vector<Box>{warn("Ayar değiştirilemedi:\n\nİşlem başlatılamadı.")});
    EXPECT_TRUE(ui.remote_access_on);
    EXPECT_TRUE(enabled(ui, C::access_button));

    vl::ActiveSessionInfo session;
    session.controller_label = "Telefon";
    // While a switch is in flight such a status only stores its flag. That the flag is applied
    // here shows that the mark is really gone, and not just that the button is enabled again.
    vl::on_tray_status(ui, vl::TrayStatus{{session}, false});
    EXPECT_FALSE(ui.remote_access_on);  // the live flag is applied again

    // A code request on the installer's result page keeps that page, as its own failure does.
    RecordingEffects installer_fx;
    vl::UiState at_result = at_installer_result(installer_fx);
    // A code request that never started is reported like one that failed: the installer's result
    // page stays and the reason goes into its message line. Treating it as a failed installation
    // would send the owner back to an earlier page although the setup is complete.
    vl::on_job_result(at_result, installer_fx, vl::not_started_result(vl::job::NewPairingCode{}));
    EXPECT_EQ(at_result.page, Page::ResultPage);
    EXPECT_EQ(text(at_result, C::message_line), "İşlem başlatılamadı.");
}

}  // namespace
