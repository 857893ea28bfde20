// The long roads through the window, step by step.
#include <gtest/gtest.h>

#include "flow/flow.h"
#include "logic/flow_fake.h"

namespace {

using namespace vltest;
using C = vl::Control;

// Walks the flow logic through whole user journeys: installation, unlocking, a PIN change, the
// access switch, a second start and removal. Each test keeps one UiState, changed by typed text,
// clicks and reported results, and a RecordingEffects that notes what the flow asks of the
// outside. Jobs are not carried out here: the test finds them in fx.jobs and hands their outcome
// to on_job_result itself. Steps build on the state left by earlier ones, so they can't be
// reordered. Where a page change is checked with ASSERT, the later control checks would mean
// nothing on a wrong page.
TEST(Scenario, FirstInstallationFromWelcomeToTheCopiedCode) {
    RecordingEffects fx;
    vl::UiState ui = installer();
    vl::start_flow(ui, fx, false);
    EXPECT_EQ(text(ui, C::page_title), "Kurulum");
    EXPECT_TRUE(fx.quiet());

    click(ui, fx, C::main_button);
    ASSERT_EQ(ui.page, Page::ChoosePinPage);
    EXPECT_EQ(ui.controls.focus, C::pin_box_1);

    // Both boxes agree, so the refusal below comes from the rule on easily guessed PINs and not
    // from a mismatch.
    type(ui, C::pin_box_1, "1234");
    type(ui, C::pin_box_2, "1234");
    enter(ui, fx);
    EXPECT_EQ(ui.page, Page::ChoosePinPage);
    EXPECT_EQ(text(ui, C::message_line),
              "Bu PIN kolay tahmin edilir (1111, 1234, yıllar gibi). Başka bir PIN seçin.");
    EXPECT_EQ(text(ui, C::pin_box_1), "1234");  // the boxes keep their text
    EXPECT_TRUE(fx.jobs.empty());

    // The last two digits are swapped between the boxes. 7294 itself is accepted further down, so
    // the mismatch is the reason for this refusal.
    type(ui, C::pin_box_1, "7294");
    type(ui, C::pin_box_2, "7249");
    enter(ui, fx);
    EXPECT_EQ(text(ui, C::message_line), "PIN'ler eşleşmiyor.");

    type(ui, C::pin_box_2, "7294");
    enter(ui, fx);
    ASSERT_EQ(ui.page, Page::WorkingPage);
    // The recorder has been the same since the start, so comparing the whole list also proves that
    // the two refused attempts started no job.
    EXPECT_EQ(fx.jobs, std::vector<vl::Job>{vl::job::Install{"7294"}});
    EXPECT_EQ(text(ui, C::page_title), "Kuruluyor…");
    EXPECT_FALSE(enabled(ui, C::main_button));

    vl::on_job_result(ui, fx, code_result("K7Q2-9XPM", false));
    ASSERT_EQ(ui.page, Page::ResultPage);
    EXPECT_EQ(text(ui, C::page_title), "Kurulum tamamlandı ✓");
    EXPECT_EQ(text(ui, C::code_text), "K7Q2-9XPM");
    EXPECT_EQ(text(ui, C::main_button), "Bitir");
    EXPECT_FALSE(shown(ui, C::second_button));

    click(ui, fx, C::copy_button);
    ASSERT_EQ(fx.clipboard.size(), 1u);
    // rfind with position 0 can match only at the very start, which makes this a starts-with test;
    // the text after the first line may change without breaking it.
    EXPECT_EQ(fx.clipboard[0].rfind("Velmoranth bağlantı kodu: K7Q2-9XPM\r\n", 0), 0u);
    EXPECT_EQ(text(ui, C::copy_button), "Kopyalandı ✓");

    click(ui, fx, C::main_button);
    EXPECT_EQ(fx.destroys, 1);
    EXPECT_EQ(fx.hides, 0);
}

// 4872 is wrong only because the test answers it with a failed result. The flow checks the length
// by itself but has to wait for the job to learn whether the PIN is right.
TEST(Scenario, AnUnlockThatFailsThenSucceeds) {
    RecordingEffects fx;
    vl::UiState ui = manager();
    vl::start_flow(ui, fx, false);
    ASSERT_EQ(ui.page, Page::UnlockPage);
    EXPECT_EQ(fx.update_checks, 1);
    EXPECT_EQ(ui.update_state.phase, vl::UpdatePhase::Checking);

    type(ui, C::pin_box_1, "482");
    enter(ui, fx);
    EXPECT_EQ(text(ui, C::message_line), "PIN'i girin (4 rakam).");
    EXPECT_TRUE(fx.jobs.empty());

    // type replaces the whole text of the box: after "482" the job carries "4872", not "4824872".
    type(ui, C::pin_box_1, "4872");
    enter(ui, fx);
    EXPECT_EQ(fx.jobs, std::vector<vl::Job>{vl::job::Unlock{"4872"}});
    EXPECT_EQ(text(ui, C::message_line), "");
    // The submitted PIN waits here while the job is out and becomes verified_pin only with an
    // unlocked result.
    EXPECT_EQ(ui.pending_pin, "4872");
    vl::on_update_report(ui, fx, vl::update_report::UpToDate{});  // arrives before the PIN result

    vl::on_job_result(ui, fx, failed_result("PIN yanlış."));
    EXPECT_EQ(text(ui, C::message_line), "PIN yanlış.");
    // A wrong PIN empties the box, unlike a refused choice of a new PIN, and the button must come
    // back for another try.
    EXPECT_EQ(text(ui, C::pin_box_1), "");
    EXPECT_TRUE(enabled(ui, C::main_button));

    type(ui, C::pin_box_1, "4827");
    click(ui, fx, C::main_button);
    vl::on_job_result(ui, fx, result_with([](vl::JobResult& r) {
                          r.unlocked = true;
                          r.remote_access = vl::RemoteAccess::On;
                      }));
    ASSERT_EQ(ui.page, Page::ManagerPage);
    EXPECT_EQ(ui.verified_pin, "4827");
    // The report arrived while the unlock page was up, so the flow has to keep it and apply it
    // when the manager page is shown.
    EXPECT_EQ(text(ui, C::update_button), "Güncel ✓ (sürüm 0.9.8)");

    // Closing now only hides; a later start shows the manager without asking for the PIN.
    vl::on_close_box(ui, fx);
    EXPECT_EQ(fx.hides, 1);
    EXPECT_EQ(fx.destroys, 0);
    vl::on_show_manager(ui, fx, 0);
    EXPECT_EQ(ui.page, Page::ManagerPage);
    EXPECT_EQ(fx.shows, 1);
}

// Box 3 takes the current PIN, boxes 1 and 2 the new one and its repetition.
TEST(Scenario, AChangeOfPin) {
    RecordingEffects fx;
    vl::UiState ui = unlocked_manager(fx, "4827");
    click(ui, fx, C::change_pin_button);
    ASSERT_EQ(ui.page, Page::ChangePinPage);

    // Nothing has been typed into the new PIN boxes yet, but the message is about the current PIN:
    // that box is checked first.
    type(ui, C::pin_box_3, "48");
    click(ui, fx, C::main_button);
    EXPECT_EQ(text(ui, C::message_line), "Mevcut PIN'i girin (4 rakam).");

    type(ui, C::pin_box_3, "4827");
    type(ui, C::pin_box_1, "2000");
    type(ui, C::pin_box_2, "2000");
    click(ui, fx, C::main_button);
    EXPECT_EQ(text(ui, C::message_line),
              "Bu PIN kolay tahmin edilir (1111, 1234, yıllar gibi). Başka bir PIN seçin.");

    // A fresh recorder drops what unlocked_manager left in the old one, so the list below holds
    // this click's job alone. The UiState carries on unchanged.
    fx = RecordingEffects{};
    type(ui, C::pin_box_1, "5930");
    type(ui, C::pin_box_2, "5930");
    click(ui, fx, C::main_button);
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    EXPECT_EQ(fx.jobs, std::vector<vl::Job>{(vl::job::ChangePin{"4827", "5930"})});
    EXPECT_EQ(text(ui, C::message_line), "");
    EXPECT_EQ(text(ui, C::main_button), "Değiştiriliyor…");
    EXPECT_FALSE(enabled(ui, C::main_button));

    vl::on_job_result(ui, fx, failed_result("mevcut PIN yanlış"));
    EXPECT_EQ(text(ui, C::message_line), "mevcut PIN yanlış");
    click(ui, fx, C::main_button);
    vl::on_job_result(ui, fx, result_with([](vl::JobResult& r) { r.pin_changed = true; }));
    ASSERT_EQ(ui.page, Page::ManagerPage);
    // The result only sets pin_changed and names no PIN, so 5930 has to come from what the flow
    // kept itself.
    EXPECT_EQ(ui.verified_pin, "5930");
    EXPECT_EQ(text(ui, C::note_text),
              "✓ PIN değiştirildi. Bundan sonra bağlanırken yeni PIN sorulur.");

    // The next switch of access uses the new PIN; the notice goes at the next close.
    fx.answer_yes = true;
    click(ui, fx, C::access_button);
    // back() skips the PIN change jobs still in the recorder. std::get throws if the last job is
    // of another kind, which fails the test.
    EXPECT_EQ(std::get<vl::job::SetAccess>(fx.jobs.back()).pin, "5930");
    click(ui, fx, C::change_pin_button);
    EXPECT_EQ(text(ui, C::pin_box_3), "5930");
}

TEST(Scenario, SwitchingAccessOffWithNoThenYesThenAFailingSwitch) {
    RecordingEffects fx;
    vl::UiState ui = unlocked_manager(fx);
    fx = RecordingEffects{};

    fx.answer_yes = false;
    click(ui, fx, C::access_button);
    EXPECT_EQ(fx.questions.size(), 1u);
    EXPECT_TRUE(fx.jobs.empty());
    EXPECT_EQ(text(ui, C::access_button), "Bağlanılma: AÇIK  —  kapatmak için tıklayın");

    fx.answer_yes = true;
    click(ui, fx, C::access_button);
    EXPECT_EQ(fx.jobs, std::vector<vl::Job>{(vl::job::SetAccess{"4827", false})});
    // access_result marks this as the answer to the switch; remote_access carries the state
    // reached.
    vl::on_job_result(ui, fx, result_with([](vl::JobResult& r) {
                          r.access_result = true;
                          r.remote_access = vl::RemoteAccess::Off;
                      }));
    EXPECT_FALSE(ui.remote_access_on);
    EXPECT_EQ(text(ui, C::page_title), "Uzaktan bağlantı KAPALI — kimse bağlanamaz");
    EXPECT_EQ(text(ui, C::note_text), "✓ Bağlanılma kapatıldı: siz açana kadar kimse bağlanamaz.");
    EXPECT_FALSE(enabled(ui, C::code_button));

    click(ui, fx, C::access_button);  // switching on: no question
    EXPECT_EQ(fx.questions.size(), 2u);
    EXPECT_EQ(text(ui, C::access_button), "Açılıyor…");
    EXPECT_EQ(text(ui, C::note_text), "✓ Bağlanılma kapatıldı: siz açana kadar kimse bağlanamaz.");
    // The click empties the stored notice at once, while the label keeps the old text until the
    // result redraws it; by then note_text is empty.
    EXPECT_EQ(ui.notice, "");
    // An error together with access_result means the switch failed: access stays off and the error
    // goes into a box, not the message line.
    vl::on_job_result(ui, fx, result_with([](vl::JobResult& r) {
                          r.access_result = true;
                          r.error = "hizmete ulaşılamadı";
                      }));
    ASSERT_EQ(fx.boxes.size(), 1u);
    EXPECT_EQ(fx.boxes[0].text, "Ayar değiştirilemedi:\n\nhizmete ulaşılamadı");
    EXPECT_FALSE(ui.remote_access_on);
    EXPECT_EQ(text(ui, C::access_button), "Bağlanılma: KAPALI  —  açmak için tıklayın");
    EXPECT_TRUE(enabled(ui, C::access_button));
    EXPECT_EQ(text(ui, C::note_text), "");
}

TEST(Scenario, ASecondStartAsksForTheChangePageBeforeAndAfterUnlocking) {
    RecordingEffects fx;
    vl::UiState ui = manager();
    vl::start_flow(ui, fx, false);

    vl::on_show_manager(ui, fx, 1);  // before the unlock: remembered only
    EXPECT_EQ(ui.page, Page::UnlockPage);
    type(ui, C::pin_box_1, "4827");
    click(ui, fx, C::main_button);
    vl::on_job_result(ui, fx, result_with([](vl::JobResult& r) { r.unlocked = true; }));
    ASSERT_EQ(ui.page, Page::ChangePinPage);
    EXPECT_EQ(text(ui, C::pin_box_3), "4827");
    // Box 3 is already filled with the PIN just verified, so typing starts at the new one.
    EXPECT_EQ(ui.controls.focus, C::pin_box_1);

    vl::on_close_box(ui, fx);  // hidden, back to the manager page
    EXPECT_EQ(ui.page, Page::ManagerPage);
    EXPECT_EQ(fx.hides, 1);

    vl::on_show_manager(ui, fx, 1);  // after the unlock: straight to the change page
    EXPECT_EQ(ui.page, Page::ChangePinPage);
    click(ui, fx, C::second_button);
    EXPECT_EQ(ui.page, Page::ManagerPage);
    // Both requests show the window, including the one that came while it was still locked.
    EXPECT_EQ(fx.shows, 2);
}

// A removal that failed (the service stayed registered) is tried again from the same page;
// the page that says it is done comes only after one that worked.
TEST(Scenario, RemovalWithAnErrorThenAgain) {
    RecordingEffects fx;
    vl::UiState ui = installer(true, true, true);
    vl::start_flow(ui, fx, false);
    EXPECT_EQ(text(ui, C::page_title), "Kaldırma");
    click(ui, fx, C::main_button);
    EXPECT_EQ(text(ui, C::page_title), "Kaldırılıyor…");
    EXPECT_EQ(fx.jobs, std::vector<vl::Job>{vl::job::Uninstall{}});
    vl::on_job_result(ui, fx, failed_result("Velmoranth hizmeti kaldırılamadı, hâlâ kayıtlı"));
    EXPECT_EQ(fx.boxes, std::vector<Box>{(Box{"Velmoranth hizmeti kaldırılamadı, hâlâ kayıtlı",
                                              vl::BoxIcon::Warning})});
    EXPECT_EQ(ui.page, Page::WelcomePage);
    EXPECT_EQ(text(ui, C::page_title), "Kaldırma");

    click(ui, fx, C::main_button);
    EXPECT_EQ(fx.jobs, (std::vector<vl::Job>{vl::job::Uninstall{}, vl::job::Uninstall{}}));
    vl::on_job_result(ui, fx, vl::blank_job_result());
    EXPECT_EQ(ui.page, Page::RemovedPage);
    EXPECT_EQ(fx.boxes, std::vector<Box>{(Box{"Velmoranth hizmeti kaldırılamadı, hâlâ kayıtlı",
                                              vl::BoxIcon::Warning})})
        << "the second removal worked: no further box";
    vl::on_close_box(ui, fx);
    EXPECT_EQ(fx.destroys, 1);
}

}  // namespace
