// Live status from the tray pipe, the show-manager request of a second start, and update reports.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "flow/flow.h"
#include "logic/flow_fake.h"

namespace {

using namespace vltest;
using C = vl::Control;
using vl::UpdatePhase;

// The sessions text while the status is std::nullopt. The tests also expect it on a manager that
// has not received a status yet, so it serves both as the starting text and as the text after the
// service is lost.
const std::string no_status = "Hizmetin durumu alınamadı (Velmoranth hizmeti çalışıyor mu?)";

// A status with one session in it. The fixed fields match the text that the refresh test below
// expects: started_at_ms 0 is read as 00:00, and the sas 123456 is shown in two groups as 123 456.
// Only the access flag and the label vary between tests.
vl::TrayStatus one_session(bool access, const std::string& label = "Telefon") {
    vl::ActiveSessionInfo s;
    s.controller_label = label;
    s.client_ip = "198.51.100.4";
    s.started_at_ms = 0;
    s.sas = "123456";
    return vl::TrayStatus{{s}, access};
}

TEST(LiveStatus, AnEqualStatusChangesNothing) {
    RecordingEffects fx;
    auto ui = unlocked_manager(fx);
    vl::on_tray_status(ui, one_session(true));
    // A marker no status would produce. If the second, equal status redrew the text, the marker
    // would be overwritten and the comparison of the whole control set below would fail.
    ui.controls[C::sessions_text].text = "dokunulmadı";
    const auto before = ui.controls;
    vl::on_tray_status(ui, one_session(true));
    EXPECT_EQ(ui.controls, before);

    // Going from a known status to none is a change and replaces the marker. The second none is
    // equal to the stored one, so the new marker written in between must survive it.
    vl::on_tray_status(ui, std::nullopt);
    EXPECT_EQ(text(ui, C::sessions_text), no_status);
    ui.controls[C::sessions_text].text = "dokunulmadı";
    vl::on_tray_status(ui, std::nullopt);  // both none
    EXPECT_EQ(text(ui, C::sessions_text), "dokunulmadı");
}

TEST(LiveStatus, NewSessionsRefreshOnlyTheSessionsText) {
    RecordingEffects fx;
    auto ui = unlocked_manager(fx);
    // The marker shows which path was taken. Laying out the page again would refill the note from
    // ui.notice, whereas a refresh of the sessions leaves it alone. The status below carries the
    // flag the manager already has, on, so only the refresh is due.
    ui.controls[C::note_text].text = "not yeniden kurulmadı";
    vl::on_tray_status(ui, one_session(true, "Dizüstü"));
    EXPECT_EQ(ui.latest_tray_status, one_session(true, "Dizüstü"));
    // The security code is joined with no-break spaces, so the words and both digit groups stay on
    // one line when the text wraps. A plain space in the expected string would not compare equal.
    EXPECT_EQ(text(ui, C::sessions_text),
              "● Bağlı: Dizüstü\nIP 198.51.100.4 · 00:00 saatinden beri · "
              "güvenlik\u00A0kodu\u00A0123\u00A0456");
    EXPECT_EQ(text(ui, C::note_text), "not yeniden kurulmadı");  // no page switch
}

TEST(LiveStatus, TheCaptionCountsTheSessionsWhenMoreThanOneIsConnected) {
    RecordingEffects fx;
    auto ui = unlocked_manager(fx);
    EXPECT_EQ(text(ui, C::sessions_caption), "Şu an bağlı olan");
    vl::TrayStatus three = one_session(true);
    // Copies of the first session bring the list to three. The caption depends on the number of
    // entries alone: 3 gives "(3)", while one session or no status gives the bare caption.
    three.active_sessions.resize(3, three.active_sessions[0]);
    vl::on_tray_status(ui, three);
    EXPECT_EQ(text(ui, C::sessions_caption), "Şu an bağlı olan (3)");
    // Also when the page is laid out afresh, as after a change of the access flag.
    three.remote_access_enabled = false;
    vl::on_tray_status(ui, three);
    EXPECT_EQ(text(ui, C::sessions_caption), "Şu an bağlı olan (3)");
    // The flag is off already, so this is the plain refresh again. It must take the count away and
    // not leave the "(3)" of the previous status behind.
    vl::on_tray_status(ui, one_session(false));
    EXPECT_EQ(text(ui, C::sessions_caption), "Şu an bağlı olan");
    vl::on_tray_status(ui, std::nullopt);
    EXPECT_EQ(text(ui, C::sessions_caption), "Şu an bağlı olan");
}

TEST(LiveStatus, ADifferingAccessFlagRebuildsTheManagerPage) {
    RecordingEffects fx;
    auto ui = unlocked_manager(fx);
    ui.controls[C::note_text].text = "eski";
    // An unlocked manager starts with access on, so a status with the flag off differs and the
    // whole page is laid out again. With no sessions and access off, the text says that connecting
    // is closed, not just that nobody is connected.
    vl::on_tray_status(ui, vl::TrayStatus{{}, false});
    EXPECT_FALSE(ui.remote_access_on);
    EXPECT_EQ(text(ui, C::page_title), "Uzaktan bağlantı KAPALI — kimse bağlanamaz");
    EXPECT_EQ(text(ui, C::note_text), "");  // rebuilt from notice
    EXPECT_EQ(text(ui, C::sessions_text), "Kimse bağlı değil — bağlanılma kapalı.");
}

TEST(LiveStatus, WhileAnAccessSwitchIsInFlightTheFlagIsOnlyStored) {
    RecordingEffects fx;
    auto ui = unlocked_manager(fx);
    // Switching off asks the owner first. The yes has to be in place before the click, because the
    // question is answered during it.
    fx.answer_yes = true;
    click(ui, fx, C::access_button);
    vl::on_tray_status(ui, one_session(false));
    // The status says off, but the manager keeps its own flag until the result of the switch
    // arrives. Applying the flag here would rebuild the page and replace the disabled
    // "Kapatılıyor…" button while the job still runs.
    EXPECT_TRUE(ui.remote_access_on);
    EXPECT_EQ(ui.latest_tray_status, one_session(false));
    EXPECT_EQ(text(ui, C::access_button), "Kapatılıyor…");
    EXPECT_FALSE(enabled(ui, C::access_button));
    // rfind with position 0 can match only at the start, so this is a prefix test. The session
    // list is refreshed even though the flag is held back.
    EXPECT_EQ(text(ui, C::sessions_text).rfind("● Bağlı: Telefon\n", 0), 0u);
}

TEST(LiveStatus, OffTheManagerPageTheStateFollowsButThePageStays) {
    RecordingEffects fx;
    auto ui = at_change_pin(fx);
    // Half a PIN, typed before the status arrives. Laying out the change page again would empty
    // the box, so the digits show that only the state was touched.
    type(ui, C::pin_box_1, "13");
    vl::on_tray_status(ui, vl::TrayStatus{{}, false});
    EXPECT_FALSE(ui.remote_access_on);
    EXPECT_EQ(ui.page, Page::ChangePinPage);
    EXPECT_EQ(text(ui, C::pin_box_1), "13");
    EXPECT_EQ(text(ui, C::sessions_text), no_status);  // what ManagerPage last showed
    // The first status changed the flag, this one only the sessions. Both paths have to leave the
    // hidden sessions text alone while another page is up.
    vl::on_tray_status(ui, one_session(false));        // same flag, new sessions
    EXPECT_EQ(text(ui, C::sessions_text), no_status);
    // Going back lays out ManagerPage from the stored status, so the session that arrived
    // meanwhile appears now. It is listed although access is off: the "closed" text is for an
    // empty list.
    click(ui, fx, C::second_button);
    EXPECT_EQ(text(ui, C::sessions_text).rfind("● Bağlı: Telefon\n", 0), 0u);
}

TEST(LiveStatus, AHiddenManagerStaysCurrent) {
    RecordingEffects fx;
    auto ui = unlocked_manager(fx);
    // Closing an unlocked manager hides the window and keeps its page. The assertion on hides
    // makes sure that the status below really reaches a hidden window.
    vl::on_close_box(ui, fx);
    ASSERT_EQ(fx.hides, 1);
    vl::on_tray_status(ui, one_session(true));
    EXPECT_EQ(text(ui, C::sessions_text).rfind("● Bağlı: Telefon\n", 0), 0u);
}

TEST(ShowManager, UnlockedGoesToTheAskedPageAndShowsTheWindow) {
    struct Case {
        std::uintptr_t wparam;
        Page page;
    };
    // 1 asks for the change page and 0 for the manager page. The 2 stands for a value without a
    // page of its own, which falls back to the manager page.
    for (const Case c :
         {Case{0, Page::ManagerPage}, Case{1, Page::ChangePinPage}, Case{2, Page::ManagerPage}}) {
        RecordingEffects fx;
        auto ui = unlocked_manager(fx);
        // The window is hidden first, as it is when a second start finds the manager closed to the
        // background. The request then has to bring it back exactly once.
        vl::on_close_box(ui, fx);
        vl::on_show_manager(ui, fx, c.wparam);
        EXPECT_EQ(ui.page, c.page) << c.wparam;
        EXPECT_EQ(fx.shows, 1);
    }
}

TEST(ShowManager, BeforeTheUnlockOnlyTheWishIsKept) {
    RecordingEffects fx;
    auto ui = at_unlock(fx);
    type(ui, C::pin_box_1, "48");
    // Two requests in a row: the first stores ManagerPage and the second overwrites it with
    // ChangePinPage, so the latest wish counts. Each one shows the window, hence two shows, and
    // neither lays out the unlock page again, so the typed "48" stays.
    vl::on_show_manager(ui, fx, 0);
    EXPECT_EQ(ui.page_after_unlock, Page::ManagerPage);
    vl::on_show_manager(ui, fx, 1);
    EXPECT_EQ(ui.page, Page::UnlockPage);
    EXPECT_EQ(text(ui, C::pin_box_1), "48");
    EXPECT_EQ(ui.page_after_unlock, Page::ChangePinPage);
    EXPECT_EQ(fx.shows, 2);
}

TEST(ShowManager, AnUnlockedManagerOnTheWorkingPageStaysThere) {
    RecordingEffects fx;
    auto ui = unlocked_manager(fx);
    // The page is set directly, without a job, because the rule depends on the page alone. Being
    // unlocked is not enough to switch pages: leaving WorkingPage would take the owner away from
    // work in progress, so the wish is stored instead.
    vl::show_page(ui, Page::WorkingPage);
    vl::on_show_manager(ui, fx, 1);
    EXPECT_EQ(ui.page, Page::WorkingPage);
    EXPECT_EQ(ui.page_after_unlock, Page::ChangePinPage);
    EXPECT_EQ(fx.shows, 1);
}

// The version string is repeated in the button caption: "1.0.0" gives "Güncelle → sürüm 1.0.0".
// The same object is compared later to see that the press downloads exactly the release that was
// reported.
const vl::UpdateRelease release{"1.0.0", std::string(64, 'c'), "Velmoranth-Setup.exe"};

TEST(UpdateReports, EachReportSetsTheStateAndTheButton) {
    struct Case {
        const char* name;
        vl::UpdateReport report;
        UpdatePhase phase;
        const char* caption;
        bool enabled;
    };
    // Both failures end in Idle with the button ready for another check, so a failed download is
    // not offered again without a new check. UpToDate carries no version, so the 0.9.8 in its
    // caption does not come from the report.
    const Case cases[] = {
        {"available", vl::update_report::Available{release}, UpdatePhase::Available,
         "Güncelle → sürüm 1.0.0", true},
        {"up to date", vl::update_report::UpToDate{}, UpdatePhase::UpToDate,
         "Güncel ✓ (sürüm 0.9.8)", true},
        {"check failed", vl::update_report::CheckFailed{"sunucuya ulaşılamadı (x)"},
         UpdatePhase::Idle, "Güncellemeleri denetle", true},
        {"download failed", vl::update_report::DownloadFinished{std::unexpected("karma eşleşmedi")},
         UpdatePhase::Idle, "Güncellemeleri denetle", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEffects fx;
        auto ui = unlocked_manager(fx);
        // An unlocked manager already has its start-up check running. These two lines pin that
        // starting point, since otherwise a report that changed nothing could go unnoticed.
        EXPECT_EQ(text(ui, C::update_button), "Denetleniyor…");
        EXPECT_FALSE(enabled(ui, C::update_button));
        vl::on_update_report(ui, fx, c.report);
        EXPECT_EQ(ui.update_state.phase, c.phase);
        EXPECT_EQ(text(ui, C::update_button), c.caption);
        EXPECT_EQ(enabled(ui, C::update_button), c.enabled);
        EXPECT_EQ(ui.page, Page::ManagerPage);
    }
}

TEST(UpdateReports, OffTheManagerPageOnlyTheStateChanges) {
    RecordingEffects fx;
    auto ui = at_unlock(fx);
    // The report can arrive before the PIN is accepted. The release is stored in the state, while
    // the update button, which belongs to ManagerPage, stays empty until that page is laid out.
    vl::on_update_report(ui, fx, vl::update_report::Available{release});
    EXPECT_EQ(ui.update_state, (vl::UpdateState{UpdatePhase::Available, release}));
    EXPECT_EQ(text(ui, C::update_button), "");
    type(ui, C::pin_box_1, "4827");
    click(ui, fx, C::main_button);
    // The accepted unlock lays out ManagerPage for the first time, and the caption comes from the
    // stored state. No second report is needed.
    vl::on_job_result(ui, fx, result_with([](vl::JobResult& r) { r.unlocked = true; }));
    EXPECT_EQ(text(ui, C::update_button), "Güncelle → sürüm 1.0.0");  // known at the first show
}

TEST(UpdateReports, DownloadFailureAndStartFailureAreReported) {
    RecordingEffects fx;
    auto ui = unlocked_manager(fx);
    vl::on_update_report(
        ui, fx,
        vl::update_report::DownloadFinished{std::unexpected("indirilen dosya doğrulanamadı")});
    ASSERT_EQ(fx.boxes.size(), 1u);
    EXPECT_EQ(fx.boxes[0], (Box{"Güncelleme indirilemedi:\n\nindirilen dosya doğrulanamadı",
                                vl::BoxIcon::Warning}));

    // The fake returns this error when the installer is started. The download itself succeeds in
    // the next report, so the second box can come only from the failed start.
    fx.installer_start =
        std::unexpected(vl::Error("Sistem belirtilen dosyayı bulamıyor. (os error 2)"));
    vl::on_update_report(
        ui, fx, vl::update_report::DownloadFinished{"C:\\g\\Velmoranth-Setup-1.0.0-1.exe"});
    EXPECT_EQ(fx.started_installers,
              std::vector<std::string>{"C:\\g\\Velmoranth-Setup-1.0.0-1.exe"});
    ASSERT_EQ(fx.boxes.size(), 2u);
    EXPECT_EQ(fx.boxes[1].text,
              "Güncelleme başlatılamadı: Sistem belirtilen dosyayı bulamıyor. (os error 2)");
    // After the failed start the manager goes on running: the phase is Idle again, the button
    // offers a check and the window is not destroyed. Only an installer that did start ends the
    // window, as the last test of this group shows.
    EXPECT_EQ(ui.update_state.phase, UpdatePhase::Idle);
    EXPECT_EQ(text(ui, C::update_button), "Güncellemeleri denetle");
    EXPECT_EQ(fx.destroys, 0);
}

const std::string why =
    "sunucuya ulaşılamadı (curl: (35) schannel: next InitializeSecurityContext failed: "
    "CRYPT_E_NO_REVOCATION_CHECK (0x80092012))";

// A manager whose start-up check has ended up to date, the focus on the update button as the
// owner's Tab or click puts it there.
vl::UiState manager_with_focus_on_update(RecordingEffects& fx) {
    auto ui = unlocked_manager(fx);
    vl::on_update_report(ui, fx, vl::update_report::UpToDate{});
    vl::take_real_focus(ui.controls, C::update_button);
    // Discards what the setup recorded, including the start-up check, in the caller's object. The
    // counts in the tests then begin at zero, so one press reads as update_checks == 1.
    fx = RecordingEffects{};
    return ui;
}

// A check the owner pressed for answers a failure at once, and the focus goes back to the
// button; nothing is kept for the next press.
TEST(UpdateButton, APressedCheckThatFailsSaysWhyAtOnceAndGivesTheFocusBack) {
    RecordingEffects fx;
    auto ui = manager_with_focus_on_update(fx);
    click(ui, fx, C::update_button);
    EXPECT_EQ(fx.update_checks, 1);
    EXPECT_TRUE(fx.boxes.empty());
    EXPECT_EQ(ui.controls.focus, std::nullopt);  // the disabled button cannot hold it

    vl::on_update_report(ui, fx, vl::update_report::CheckFailed{why});
    ASSERT_EQ(fx.boxes.size(), 1u);
    EXPECT_EQ(fx.boxes[0], (Box{"Güncelleme denetlenemedi:\n\n" + why, vl::BoxIcon::Warning}));
    // The third member is left at its default here, while after a press it is true (see the
    // start-up check test below). A finished check must not leave that mark set for the next one.
    EXPECT_EQ(ui.update_state, (vl::UpdateState{UpdatePhase::Idle, {}}));
    EXPECT_EQ(text(ui, C::update_button), "Güncellemeleri denetle");
    EXPECT_TRUE(enabled(ui, C::update_button));
    EXPECT_EQ(ui.controls.focus, C::update_button);

    // The next press only checks again: the earlier failure is not shown a second time.
    click(ui, fx, C::update_button);
    EXPECT_EQ(fx.boxes.size(), 1u);
    EXPECT_EQ(fx.update_checks, 2);
}

// Which checks end in a message box: only a failed one the owner pressed for, while the window
// is open.
TEST(UpdateButton, OnlyAFailedCheckTheOwnerAwaitsShowsABox) {
    struct Case {
        const char* name;
        std::function<void(vl::UiState&, RecordingEffects&)> start;  // from an up-to-date manager
        vl::UpdateReport report;
        std::vector<Box> boxes;
    };
    const auto press = [](vl::UiState& ui, RecordingEffects& fx) {
        click(ui, fx, C::update_button);
    };
    const Box failed{"Güncelleme denetlenemedi:\n\n" + why, vl::BoxIcon::Warning};
    // The rows vary how the check began and what the owner did before the answer. Hiding the
    // window drops the box, moving to another page does not, and a check begun through
    // start_update_check without a press stays silent even though the window is open.
    const Case cases[] = {
        {"pressed, failed", press, vl::update_report::CheckFailed{why}, {failed}},
        {"pressed, up to date", press, vl::update_report::UpToDate{}, {}},
        {"pressed, available", press, vl::update_report::Available{release}, {}},
        {"pressed, then the window closed",
         [&](vl::UiState& ui, RecordingEffects& fx) {
             press(ui, fx);
             click(ui, fx, C::main_button);  // "Kapat" hides the manager
         },
         vl::update_report::CheckFailed{why},
         {}},
        {"pressed, then another page",
         [&](vl::UiState& ui, RecordingEffects& fx) {
             press(ui, fx);
             click(ui, fx, C::change_pin_button);
         },
         vl::update_report::CheckFailed{why},
         {failed}},
        {"started as at start-up",
         [](vl::UiState& ui, RecordingEffects& fx) { vl::start_update_check(ui, fx); },
         vl::update_report::CheckFailed{why},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEffects fx;
        auto ui = manager_with_focus_on_update(fx);
        // The action runs before the report, so the state at the moment of the answer decides
        // about the box, not the state at the press alone.
        c.start(ui, fx);
        vl::on_update_report(ui, fx, c.report);
        EXPECT_EQ(fx.boxes, c.boxes);
    }
}

// The check at the manager's start stays silent, and leaves nothing for the first press.
TEST(UpdateButton, TheStartUpCheckFailsSilentlyAndThePressOnlyChecks) {
    RecordingEffects fx;
    auto ui = unlocked_manager(fx);
    // The start-up check is still running here and its count is thrown away, so the single check
    // counted at the end belongs to the press.
    fx = RecordingEffects{};
    vl::on_update_report(ui, fx, vl::update_report::CheckFailed{why});
    EXPECT_TRUE(fx.boxes.empty());
    EXPECT_EQ(text(ui, C::update_button), "Güncellemeleri denetle");

    click(ui, fx, C::update_button);
    EXPECT_TRUE(fx.boxes.empty());
    EXPECT_EQ(fx.update_checks, 1);
    EXPECT_EQ(ui.update_state, (vl::UpdateState{UpdatePhase::Checking, {}, true}));
}

// While the box is open it has the focus, and a live status handled then reads the focus as
// nobody's: the button still gets it back, whether the system left the focus on it while it was
// disabled (Windows) or took it away (Wine).
TEST(UpdateButton, AStatusWhileTheBoxIsOpenDoesNotKeepTheFocusFromTheButton) {
    for (const bool focus_stays_on_disabled : {true, false}) {
        SCOPED_TRACE(focus_stays_on_disabled ? "focus left on the disabled button" : "focus lost");
        RecordingEffects fx;
        auto ui = manager_with_focus_on_update(fx);
        click(ui, fx, C::update_button);
        if (focus_stays_on_disabled) vl::take_real_focus(ui.controls, C::update_button);
        // The callback runs inside on_update_report, while the box is up, and works on the same ui
        // by reference. So the handler has to settle whom the focus belongs to before it opens the
        // box: a focus read afterwards would be the empty one set here.
        fx.while_box_is_open = [&] {
            vl::take_real_focus(ui.controls, std::nullopt);
            vl::on_tray_status(ui, vl::TrayStatus{{}, true});
        };
        vl::on_update_report(ui, fx, vl::update_report::CheckFailed{why});
        ASSERT_EQ(fx.boxes.size(), 1u);
        EXPECT_EQ(ui.controls.focus, C::update_button);
    }
}

// The owner moved on during the check: the control they chose keeps the focus after the box.
TEST(UpdateButton, AfterTheBoxAControlTheOwnerChoseMeanwhileKeepsTheFocus) {
    RecordingEffects fx;
    auto ui = manager_with_focus_on_update(fx);
    click(ui, fx, C::update_button);
    // Set between the press and the answer, so when the report comes the focus is neither empty
    // nor on the update button. Only in those two cases does the button get it back.
    vl::take_real_focus(ui.controls, C::code_button);
    vl::on_update_report(ui, fx, vl::update_report::CheckFailed{why});
    EXPECT_EQ(fx.boxes.size(), 1u);
    EXPECT_EQ(ui.controls.focus, C::code_button);
}

TEST(UpdateButton, WhatAPressDoesInEachState) {
    RecordingEffects fx;
    auto ui = unlocked_manager(fx);
    fx = RecordingEffects{};

    // Checking: disabled, a press does nothing.
    click(ui, fx, C::update_button);
    EXPECT_TRUE(fx.quiet());

    vl::on_update_report(ui, fx, vl::update_report::UpToDate{});
    click(ui, fx, C::update_button);
    EXPECT_EQ(fx.update_checks, 1);
    EXPECT_EQ(ui.update_state.phase, UpdatePhase::Checking);
    EXPECT_EQ(text(ui, C::update_button), "Denetleniyor…");
    EXPECT_FALSE(enabled(ui, C::update_button));

    vl::on_update_report(ui, fx, vl::update_report::CheckFailed{"x"});
    click(ui, fx, C::update_button);
    EXPECT_EQ(fx.update_checks, 2);
    fx.boxes.clear();  // the pressed check's failure (its own tests above)

    vl::on_update_report(ui, fx, vl::update_report::Available{release});
    // With a release known, the same button downloads instead of checking. The next click, made
    // while the download runs, must add neither a download nor a check, which is why both counts
    // are read again after it.
    click(ui, fx, C::update_button);
    EXPECT_EQ(fx.downloads, std::vector<vl::UpdateRelease>{release});
    EXPECT_EQ(ui.update_state.phase, UpdatePhase::Downloading);
    EXPECT_EQ(text(ui, C::update_button), "İndiriliyor…");
    EXPECT_FALSE(enabled(ui, C::update_button));
    click(ui, fx, C::update_button);
    EXPECT_EQ(fx.downloads.size(), 1u);
    EXPECT_EQ(fx.update_checks, 2);

    // The installer start succeeds in the fake, so the window is destroyed and there is no box.
    // The box list was cleared above, so an entry in it now could come only from the later steps.
    vl::on_update_report(ui, fx, vl::update_report::DownloadFinished{"C:\\g\\new.exe"});
    EXPECT_EQ(fx.destroys, 1);
    EXPECT_TRUE(fx.boxes.empty());
}

}  // namespace
