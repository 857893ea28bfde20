// The stand-in host service program, run for real: its subcommands against a private
// ProgramData folder, and its service mode under the service control manager with the tray pipe.
#include <windows.h>
// after windows.h, which they need
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <shlobj.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "../../payload/service/access_rules.h"
#include "host_link/tray_message.h"
#include "support/handles_win.h"
#include "support/small_disk.h"
#include "support/text_win.h"
#include "support/win_test_support.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// exit_code keeps 0xFFFFFFFF when the program could not be started. No test expects that value, so
// a failed start cannot pass for one of the codes 0, 1 or 2.
struct Ran {
    DWORD exit_code = 0xFFFFFFFF;
    std::string out;
    std::string err;
};

// Reads until the pipe has no writer left: ReadFile then fails and the loop ends. It therefore
// returns only once each copy of the write end is closed, the one in this process included.
std::string drain(HANDLE h) {
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
    return text;
}

// Runs the service program with the arguments and the standard input given, as the installer
// does (hidden, all three streams piped), in the test's current environment.
Ran run_service(const std::wstring& args, const std::string& input = {}) {
    // The pipe handles must be inheritable for the child to use them as its standard streams. The
    // three ends this process keeps are made private again below.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
    EXPECT_TRUE(CreatePipe(&in_read, &in_write, &inherit, 0));
    EXPECT_TRUE(CreatePipe(&out_read, &out_write, &inherit, 0));
    EXPECT_TRUE(CreatePipe(&err_read, &err_write, &inherit, 0));
    // If the child inherited the write end of its own standard input, closing it here would not
    // give the child an end of input, and a command waiting for another line would hang.
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in_read;
    si.hStdOutput = out_write;
    si.hStdError = err_write;
    PROCESS_INFORMATION pi{};
    // The line is a modifiable string because CreateProcessW may write into the command line it is
    // given. With no application name passed, the quoted first word names the program, so a path
    // with spaces stays whole.
    std::wstring line =
        vltest::quoted(vltest::payload_file(L"velmoranth-service.exe")) + L" " + args;
    // The null environment pointer hands the child a copy of this process's environment. That is
    // how a ScopedEnv in a test moves the program's ProgramData folder.
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
    // The child holds its own copies by now. Ours must go, or drain() would wait forever for a
    // pipe that still has a writer in this process.
    CloseHandle(in_read);
    CloseHandle(out_write);
    CloseHandle(err_write);
    Ran run;
    if (!started) {
        ADD_FAILURE() << "service program did not start: " << GetLastError();
        CloseHandle(in_write);
        CloseHandle(out_read);
        CloseHandle(err_read);
        return run;
    }
    DWORD written = 0;
    if (!input.empty())
        WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    // Closing the write end marks the end of the input, so a case with empty input shows the
    // program an immediate end of file rather than a wait.
    CloseHandle(in_write);
    // Standard error is read on a second thread while this one reads standard output. Read one
    // after the other, a child that filled the unread pipe would block on its write, and both
    // sides would wait for each other.
    std::thread err_reader([&] { run.err = drain(err_read); });
    run.out = drain(out_read);
    err_reader.join();
    // Both streams can end shortly before the process does, so the exit code is fetched only after
    // the process object is signalled.
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &run.exit_code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(out_read);
    CloseHandle(err_read);
    return run;
}

// The answer: the last line of standard output that starts with "{".
Json answer_of(const Ran& run) {
    // A later match overwrites an earlier one, which is how the last such line wins. For "Uyarı:
    // ...\n{...}\n" the first line is passed over and the second is kept.
    std::string last;
    size_t start = 0;
    while (start < run.out.size()) {
        size_t end = run.out.find('\n', start);
        // A last line without a newline still counts: end becomes the size, and start = end + 1
        // then ends the loop.
        if (end == std::string::npos) end = run.out.size();
        std::string line = run.out.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("{")) last = line;
        start = end + 1;
    }
    // With exceptions turned off, text that does not parse, the empty string included, gives a
    // discarded value. Its is_object() is false, so a test can report a missing answer instead of
    // being thrown out.
    return Json::parse(last, nullptr, false);
}

// Without a newline, find gives npos and the whole text comes back. Tests use this where the
// message may be followed by further lines, such as the "Caused by" part.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

const std::wstring api = L"--api https://velmoranth.example/api/v1";

// ProgramData as the system's known folder names it: the host keeps its data there, whatever
// the environment says.
fs::path known_program_data() {
    wchar_t* path = nullptr;
    fs::path out;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path))) out = path;
    CoTaskMemFree(path);
    return out;
}

// The host data folder for one test. One that is there already (a host installed on this
// machine) is moved aside for the test and put back after it.
class MachineDataFolder {
public:
    MachineDataFolder() {
        std::error_code ignored;
        if (fs::exists(path_, ignored)) {
            aside_ = path_;
            aside_ += L".vltest-aside";
            fs::rename(path_, aside_);
        }
    }
    ~MachineDataFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
        if (!aside_.empty()) fs::rename(aside_, path_, ignored);
    }
    MachineDataFolder(const MachineDataFolder&) = delete;
    MachineDataFolder& operator=(const MachineDataFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_ = known_program_data() / L"Velmoranth";
    fs::path aside_;
};

class HostServiceCommands : public ::testing::Test {
protected:
    MachineDataFolder data_folder;
    // A "ProgramData" of the caller's never moves the folder.
    vltest::TempDir decoy;
    vltest::ScopedEnv env{L"ProgramData", decoy.path().wstring()};

    fs::path data_dir() const { return data_folder.path(); }
    fs::path secrets() const { return data_dir() / L"secrets.bin"; }

    // Uses EXPECT rather than ASSERT because a function that returns a value cannot contain a
    // fatal assertion. After a failure the caller still gets whatever answer_of() found.
    Json setup(const std::string& pin) {
        const Ran run = run_service(L"setup --json " + api, pin + "\n");
        EXPECT_EQ(run.exit_code, 0u) << run.err;
        return answer_of(run);
    }
    // Leaves the exit code to the caller, since many tests want the refusal. An empty pin still
    // sends a line break, which is an empty line and not an absent one.
    Ran with_pin(const std::wstring& command, const std::string& pin) {
        return run_service(command + L" --json", pin + "\n");
    }
};

TEST_F(HostServiceCommands, SetupCreatesTheDataFolderAndAnswersWithCodes) {
    const Json answer = setup("4821");
    ASSERT_TRUE(answer.is_object());
    ASSERT_TRUE(answer["pairing_code"].is_string());
    EXPECT_EQ(answer["pairing_code"].get<std::string>().size(), 8u);
    ASSERT_TRUE(answer["display_code"].is_string());
    EXPECT_FALSE(answer["display_code"].get<std::string>().empty());
    EXPECT_EQ(answer["remote_access_enabled"], true);
    EXPECT_TRUE(fs::is_directory(data_dir()));
    EXPECT_TRUE(fs::is_regular_file(secrets()));
}

// The two unlocks at the end show that the second setup replaced the PIN rather than adding one:
// the old PIN fails with 1 and the new one passes with 0.
TEST_F(HostServiceCommands, RepeatedSetupKeepsTheIdentityAndTakesTheNewPin) {
    const Json first = setup("4821");
    const auto bytes_after_first = vltest::read_bytes(secrets());
    const Json second = setup("7305");
    EXPECT_EQ(first["display_code"], second["display_code"])
        << "a repair must keep the host identity";
    EXPECT_NE(first["pairing_code"], second["pairing_code"]);
    EXPECT_NE(bytes_after_first, vltest::read_bytes(secrets()))
        << "a new PIN gets a new salt and hash";
    EXPECT_EQ(with_pin(L"unlock", "4821").exit_code, 1u);
    EXPECT_EQ(with_pin(L"unlock", "7305").exit_code, 0u);
}

// Looks for both the replaced PIN and the current one in the raw bytes. The UTF-16 pattern is 7
// bytes long, four digits with three zero bytes between them, so it matches whatever follows the
// last digit. Its literal is split because "\0" directly before a digit such as 3 would be read as
// one octal escape.
TEST_F(HostServiceCommands, TheStateFileNeverHoldsThePin) {
    setup("4821");
    // change-pin takes two lines from standard input, the current PIN first and the new one
    // second.
    ASSERT_EQ(run_service(L"change-pin --json", "4821\n6930\n").exit_code, 0u);
    const auto bytes = vltest::read_bytes(secrets());
    const std::string text(bytes.begin(), bytes.end());
    // The searches below would pass trivially on an empty or unreadable file, so the test stops
    // here if nothing was read.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("4821"), std::string::npos);
    EXPECT_EQ(text.find("6930"), std::string::npos);
    // Nor as UTF-16, should a careless writer ever keep it that way.
    EXPECT_EQ(text.find(std::string("6\0"
                                    "9\0"
                                    "3\0"
                                    "0",
                                    7)),
              std::string::npos);
    // A temporary file left beside the real one would be a second copy of the state, outside the
    // checks above.
    EXPECT_FALSE(fs::exists(data_dir() / L"secrets.bin.tmp"));
}

// The rows run in order against one host, so each expectation depends on the rows before it.
// Unlock changes nothing and serves to read the state.
TEST_F(HostServiceCommands, PinCheckedCommandsAnswerTheAccessState) {
    setup("4821");
    struct Case {
        const wchar_t* command;
        const char* pin;
        DWORD exit_code;
        Json remote_access_enabled;  // null: no answer expected
    };
    // Access is switched off in the second row and the third confirms it. The fourth tries to
    // switch it on with a wrong PIN, and the fifth shows that it is still off. The two refused
    // rows are separated by accepted ones, so they come nowhere near the lockout of five in a row.
    const Case cases[] = {
        {L"unlock", "4821", 0, true},  {L"disable-access", "4821", 0, false},
        {L"unlock", "4821", 0, false}, {L"enable-access", "9999", 1, nullptr},
        {L"unlock", "4821", 0, false}, {L"enable-access", "4821", 0, true},
        {L"unlock", "4821", 0, true},  {L"disable-access", "", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << vl::narrow(c.command) << " " << c.pin);
        const Ran run = with_pin(c.command, c.pin);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        if (c.exit_code == 0) {
            // The answer's value is compared as JSON, so a missing field or a string "true" would
            // not equal the boolean.
            EXPECT_EQ(answer_of(run)["remote_access_enabled"], c.remote_access_enabled) << run.out;
            EXPECT_TRUE(run.err.empty());
        } else {
            // The empty PIN of the last row arrives as an empty line and is answered as a wrong
            // PIN, not as missing input.
            EXPECT_EQ(first_line(run.err), "Error: PIN yanlış");
        }
    }
}

// Four wrong PINs, a right one and five more wrong ones follow each other. If the right PIN did
// not clear the count, the second series would be locked out at its second attempt instead of
// getting the plain answer five times.
TEST_F(HostServiceCommands, FiveWrongPinsInARowLockTheHostEvenForTheRightPin) {
    setup("4821");
    // Wrong PINs that are not in a row do not count together.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(with_pin(L"unlock", "0000").exit_code, 1u);
    // This success is what separates the two series, so it must pass for the rest of the test to
    // mean anything.
    ASSERT_EQ(with_pin(L"unlock", "4821").exit_code, 0u);
    for (int i = 0; i < 5; ++i) {
        // The fifth wrong PIN still gets the ordinary answer. The lock shows from the sixth
        // attempt on.
        const Ran run = with_pin(L"unlock", "0000");
        ASSERT_EQ(run.exit_code, 1u);
        EXPECT_EQ(first_line(run.err), "Error: PIN yanlış") << "attempt " << i + 1;
    }
    // The lock belongs to the host and not to one command, so each PIN-checked command is tried
    // with the right PIN. The text is matched by its beginning because what follows it is left
    // open here.
    for (const wchar_t* command : {L"unlock", L"enable-access", L"disable-access"}) {
        const Ran run = with_pin(command, "4821");
        EXPECT_EQ(run.exit_code, 1u);
        EXPECT_TRUE(
            first_line(run.err).starts_with("Error: Çok fazla yanlış PIN denendi; 5 dakika sonra"))
            << run.err;
    }
    const Ran change = run_service(L"change-pin --json", "4821\n6930\n");
    EXPECT_EQ(change.exit_code, 1u);
    EXPECT_TRUE(first_line(change.err).starts_with("Error: Çok fazla yanlış PIN denendi"))
        << change.err;
    // A new setup by the administrator sets a new PIN and lifts the lock.
    setup("6930");
    // This passes only if setup cleared the lock as well as replacing the PIN.
    EXPECT_EQ(with_pin(L"unlock", "6930").exit_code, 0u);
}

// For real: a full disk under ProgramData, where the wrong PINs are counted.
// with_small_disk.sh mounts a small disk over the system's ProgramData (VL_SMALL_DATA_DISK).
TEST(HostServiceSmallDisk, AFullDiskRefusesEveryPinAttemptUntilThereIsRoom) {
    if (GetEnvironmentVariableW(L"VL_SMALL_DATA_DISK", nullptr, 0) == 0)
        GTEST_SKIP() << "no small disk over ProgramData (with_small_disk.sh, as root)";
    const fs::path data_dir = known_program_data() / L"Velmoranth";
    struct Emptied {
        const fs::path& folder;
        ~Emptied() {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(folder, ignored))
                fs::remove_all(entry.path(), ignored);
        }
    } emptied{data_dir};
    const Ran set_up = run_service(L"setup --json " + api, "4821\n");
    ASSERT_EQ(set_up.exit_code, 0u) << set_up.err;
    ASSERT_TRUE(vltest::fill_disk(data_dir / L"filler", 0));
    // More wrong PINs than the lockout allows, then the right one: none of them is compared.
    for (const char* pin : {"0000", "1111", "2222", "3333", "5555", "6666", "4821"}) {
        const Ran run = run_service(L"unlock --json", std::string(pin) + "\n");
        EXPECT_EQ(run.exit_code, 1u) << pin;
        EXPECT_EQ(first_line(run.err), "Error: PIN denemesi kaydedilemedi; PIN denetlenmedi")
            << pin << "\n"
            << run.err;
    }
    fs::remove(data_dir / L"filler");
    const Ran unlocked = run_service(L"unlock --json", "4821\n");
    EXPECT_EQ(unlocked.exit_code, 0u) << unlocked.err;
}

// Each refused change has one fault: first a wrong current PIN with a well-formed new one, then
// the right current PIN with a malformed new one. The third change still succeeds with 4821, so
// neither refusal altered the stored PIN.
TEST_F(HostServiceCommands, ChangePinChecksTheCurrentPinAndTheNewOnesForm) {
    setup("4821");
    const Ran wrong = run_service(L"change-pin --json", "1357\n6930\n");
    EXPECT_EQ(wrong.exit_code, 1u);
    EXPECT_EQ(first_line(wrong.err), "Error: PIN yanlış");
    const Ran malformed = run_service(L"change-pin --json", "4821\n69a0\n");
    EXPECT_EQ(malformed.exit_code, 1u);
    EXPECT_EQ(first_line(malformed.err), "Error: PIN tam olarak 4 rakam olmalıdır.");
    // Windows line ends are used here on purpose. If the carriage return were kept, "4821\r" would
    // not match and "6930\r" would not be four digits.
    const Ran ok = run_service(L"change-pin --json", "4821\r\n6930\r\n");
    EXPECT_EQ(ok.exit_code, 0u) << ok.err;
    EXPECT_TRUE(answer_of(ok).is_object());
    EXPECT_EQ(with_pin(L"unlock", "4821").exit_code, 1u);
    EXPECT_EQ(with_pin(L"unlock", "6930").exit_code, 0u);
}

TEST_F(HostServiceCommands, PairingCodeIsFreshAndValidForTenMinutes) {
    const std::string from_setup = setup("4821")["pairing_code"];
    const Ran run = run_service(L"pairing-code --json");
    ASSERT_EQ(run.exit_code, 0u) << run.err;
    const Json answer = answer_of(run);
    ASSERT_TRUE(answer["pairing_code"].is_string());
    EXPECT_NE(answer["pairing_code"].get<std::string>(), from_setup);
    // "expires_at" is whole seconds in UTC.
    SYSTEMTIME at{};
    const std::string expires = answer["expires_at"];
    // The %hu conversions match the 16-bit fields of SYSTEMTIME. A result of 6 means that each
    // number from year to second was read.
    ASSERT_EQ(sscanf(expires.c_str(), "%hu-%hu-%huT%hu:%hu:%huZ", &at.wYear, &at.wMonth, &at.wDay,
                     &at.wHour, &at.wMinute, &at.wSecond),
              6)
        << expires;
    FILETIME expiry{}, now{};
    SystemTimeToFileTime(&at, &expiry);
    GetSystemTimeAsFileTime(&now);
    // Joins the two halves of a FILETIME into one 64-bit count of 100-nanosecond ticks. The high
    // half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    const auto ticks = [](FILETIME f) {
        return (static_cast<long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    };
    // Ten minutes are 6,000,000,000 ticks, and dividing by 10,000,000 gives 600 seconds.
    const long long seconds = (ticks(expiry) - ticks(now)) / 10'000'000;
    // Time passes between the program's issuing the code and the clock reading here, so slightly
    // under 600 is normal. The lower bound allows a minute for a slow machine, and the upper one
    // catches a code that lives too long.
    EXPECT_GE(seconds, 9 * 60);
    EXPECT_LE(seconds, 10 * 60);
}

// The whole error text is compared, so a cause appended to it would fail the test. Standard output
// must stay empty, because the caller would take a line starting with "{" for an answer.
TEST_F(HostServiceCommands, CommandsBeforeSetupSayTheHostIsNotSetUp) {
    for (const auto& [command, input] :
         {std::pair{L"unlock --json", "4821\n"}, std::pair{L"pairing-code --json", ""},
          std::pair{L"enable-access --json", "4821\n"},
          std::pair{L"change-pin --json", "4821\n6930\n"}}) {
        const Ran run = run_service(command, input);
        EXPECT_EQ(run.exit_code, 1u);
        EXPECT_EQ(run.err, "Error: Host kurulmamış; önce kurulumu çalıştırın\n");
        EXPECT_TRUE(run.out.empty());
    }
    EXPECT_FALSE(fs::exists(data_dir())) << "only setup creates the data folder";
}

// Exit code 2 stands for a command line that cannot be understood and 1 for input that was
// refused. Most command-line rows carry a valid PIN, which leaves the arguments as their only
// fault.
TEST_F(HostServiceCommands, BadCommandLinesAndInputFailWithAnErrorReport) {
    struct Case {
        std::wstring args;
        std::string input;
        DWORD exit_code;
        std::string report;
    };
    // The last row uses full-width digits, which are digits in Unicode but not the ASCII
    // characters 0 to 9. They must be refused like a PIN of five digits.
    const Case cases[] = {
        {L"fly", "", 2, "Error: Bilinmeyen komut: fly\n"},
        {L"setup --json", "4821\n", 2, "Error: --api adresi gerekli\n"},
        {L"setup --json --api", "4821\n", 2, "Error: --api için adres eksik\n"},
        {L"setup --json --api ftp://x", "4821\n", 2, "Error: Geçersiz API adresi: ftp://x\n"},
        {L"unlock --json --verbose", "4821\n", 2, "Error: Bilinmeyen seçenek: --verbose\n"},
        {L"setup --json " + api, "", 1, "Error: PIN girilmedi\n"},
        {L"setup --json " + api, "48211\n", 1, "Error: PIN tam olarak 4 rakam olmalıdır.\n"},
        {L"setup --json " + api, "４８２１\n", 1, "Error: PIN tam olarak 4 rakam olmalıdır.\n"},
    };
    for (const Case& c : cases) {
        const Ran run = run_service(c.args, c.input);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_EQ(run.err, c.report);
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// Damage has two outcomes: a PIN command refuses and asks for setup, while setup itself goes on
// with a new identity. Compare the repeated setup on an intact file, which keeps the display code.
TEST_F(HostServiceCommands, ADamagedStateFileIsRefusedAndRepairedBySetup) {
    const std::string first_code = setup("4821")["display_code"];
    auto bytes = vltest::read_bytes(secrets());
    // Cutting the file in half keeps a genuine beginning, so the program has to notice the missing
    // rest and not just a wrong start.
    bytes.resize(bytes.size() / 2);
    vltest::write_text(secrets(), std::string(bytes.begin(), bytes.end()));
    const Ran refused = with_pin(L"unlock", "4821");
    EXPECT_EQ(refused.exit_code, 1u);
    EXPECT_EQ(refused.err, "Error: secrets.bin bozuk; kurulumu yeniden çalıştırın\n");
    // The warning comes on a line of its own before the answer, which is still the last line.
    const Ran repaired = run_service(L"setup --json " + api, "4821\n");
    ASSERT_EQ(repaired.exit_code, 0u) << repaired.err;
    EXPECT_TRUE(repaired.out.starts_with("Uyarı: secrets.bin bozuk")) << repaired.out;
    const Json answer = answer_of(repaired);
    ASSERT_TRUE(answer["display_code"].is_string());
    EXPECT_NE(answer["display_code"].get<std::string>(), first_code)
        << "a damaged identity cannot be kept";
    EXPECT_EQ(with_pin(L"unlock", "4821").exit_code, 0u);
}

TEST_F(HostServiceCommands, AnOperatingSystemFailureComesWithItsCause) {
    // The lock file's name is taken by a folder, so the lock cannot be opened.
    fs::create_directories(data_dir() / L"secrets.lock");
    const Ran run = run_service(L"setup --json " + api, "4821\n");
    EXPECT_EQ(run.exit_code, 1u);
    EXPECT_TRUE(run.err.starts_with("Error: Host verisi kilitlenemedi")) << run.err;
    EXPECT_NE(run.err.find("\n\nCaused by:\n    "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" (os error "), std::string::npos) << run.err;
}

// --- Access lists: Wine stores none, so the descriptors are checked as the program builds them.

struct Ace {
    BYTE type;
    BYTE flags;
    ACCESS_MASK mask;
    std::string sid;
};

// Turns the SDDL text into the entries in their stored order, which the tests compare by index. On
// a failed conversion it returns an empty list and leaves control untouched, so callers start it
// at 0.
std::vector<Ace> dacl_of(const wchar_t* sddl, SECURITY_DESCRIPTOR_CONTROL& control) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    EXPECT_TRUE(
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr));
    std::vector<Ace> aces;
    if (sd == nullptr) return aces;
    DWORD revision = 0;
    GetSecurityDescriptorControl(sd, &control, &revision);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted);
    EXPECT_TRUE(present && dacl != nullptr);
    // GetAce returns a pointer into the descriptor and not a copy, so sd may be freed only after
    // the loop.
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void* raw = nullptr;
        GetAce(dacl, i, &raw);
        auto* header = static_cast<ACE_HEADER*>(raw);
        // Allowed and denied ACEs share one layout.
        auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
        wchar_t* sid_text = nullptr;
        ConvertSidToStringSidW(reinterpret_cast<PSID>(&ace->SidStart), &sid_text);
        std::string sid;
        // A SID in text form is plain ASCII, such as S-1-5-18, so dropping the high byte of each
        // character loses nothing.
        for (const wchar_t* p = sid_text; p && *p; ++p) sid += static_cast<char>(*p);
        LocalFree(sid_text);
        aces.push_back({header->AceType, header->AceFlags, ace->Mask, sid});
    }
    LocalFree(sd);
    return aces;
}

constexpr const char* system_sid = "S-1-5-18";
constexpr const char* administrators_sid = "S-1-5-32-544";
constexpr const char* users_sid = "S-1-5-32-545";
constexpr const char* network_sid = "S-1-5-2";

// The inherit flags carry both entries on to files and subfolders, which is how secrets.bin gets
// the same protection. Comparing the flags exactly also rules out an entry that is passed on but
// does not apply to the folder itself.
TEST(HostServiceAccessRules, DataFolderIsForSystemAndAdministratorsOnly) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    const std::vector<Ace> aces = dacl_of(vlhost::host_data_folder_sddl, control);
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing may be inherited from ProgramData";
    // Fatal, because the entries are indexed below. The exact count also catches an extra entry
    // that would let someone else in.
    ASSERT_EQ(aces.size(), 2u);
    for (const Ace& ace : aces) {
        EXPECT_EQ(ace.type, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace.mask, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
        EXPECT_EQ(ace.flags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    }
    EXPECT_EQ(aces[0].sid, system_sid);
    EXPECT_EQ(aces[1].sid, administrators_sid);
}

// Entries are evaluated in order, so the deny must stand before the allow for local users. Someone
// logged on over the network can be a member of that group too, and an earlier allow would already
// have granted the access.
TEST(HostServiceAccessRules, TrayPipeLetsLocalUsersConnectForReadingAndWriting) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    const std::vector<Ace> aces = dacl_of(vlhost::tray_pipe_sddl, control);
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    ASSERT_EQ(aces.size(), 4u);
    EXPECT_EQ(aces[0].type, ACCESS_DENIED_ACE_TYPE) << "the deny for network logons comes first";
    EXPECT_EQ(aces[0].sid, network_sid);
    // The masks are compared as generic rights because the descriptor comes straight from text.
    // They are mapped to concrete file rights only when applied to an object.
    EXPECT_EQ(aces[0].mask, static_cast<ACCESS_MASK>(GENERIC_ALL));
    EXPECT_EQ(aces[1].sid, system_sid);
    EXPECT_EQ(aces[1].mask, static_cast<ACCESS_MASK>(GENERIC_ALL));
    EXPECT_EQ(aces[2].sid, administrators_sid);
    EXPECT_EQ(aces[2].mask, static_cast<ACCESS_MASK>(GENERIC_ALL));
    EXPECT_EQ(aces[3].type, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(aces[3].sid, users_sid);
    // What the readers ask for when they open the pipe, and nothing more.
    EXPECT_EQ(aces[3].mask, static_cast<ACCESS_MASK>(GENERIC_READ | GENERIC_WRITE));
}

// --- Service mode.

const std::wstring service_name = L"VelmoranthHost";

std::optional<SERVICE_STATUS> query(SC_HANDLE service) {
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service, &status)) return std::nullopt;
    return status;
}

// The frame the service writes on connect, read as the manager's listener does: peek until the
// header is there (bounded), then read header and body.
std::optional<std::string> read_status_frame(HANDLE pipe) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    DWORD available = 0;
    // A failed peek also ends the loop. The ReadFile that follows then fails or comes up short,
    // and the function returns nothing.
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available < 4) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(30ms);
    }
    std::uint8_t header[4];
    DWORD got = 0;
    if (!ReadFile(pipe, header, 4, &got, nullptr) || got != 4) return std::nullopt;
    // The length is little-endian: the bytes 2C 01 00 00 give 0x2C + (1 << 8) = 300. The last byte
    // is widened to unsigned first, because shifting it by 24 as an int could reach the sign bit.
    const std::uint32_t n = header[0] | (header[1] << 8) | (header[2] << 16) |
                            (static_cast<std::uint32_t>(header[3]) << 24);
    // Checked before the buffer is allocated, so a garbled header cannot ask for gigabytes.
    if (n > vl::max_frame_body) return std::nullopt;
    std::string body(n, '\0');
    // A single read may return part of the body, so reading goes on from done until n bytes are
    // there. A read of zero bytes counts as failure, or the loop would make no progress.
    for (DWORD done = 0; done < n; done += got)
        if (!ReadFile(pipe, body.data() + done, n - done, &got, nullptr) || got == 0)
            return std::nullopt;
    return body;
}

// Keeps trying because opening fails both before the service has created the pipe and while
// another client occupies it. If that does not succeed in time the result is invalid, which
// callers check.
vl::UniqueFile open_tray_pipe() {
    vl::UniqueFile pipe;
    vltest::wait_until([&] {
        pipe = vl::UniqueFile(CreateFileW(L"\\\\.\\pipe\\Velmoranth.Tray",
                                          GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
        return pipe.valid();
    });
    return pipe;
}

// Leaves the machine as it was: the service gone, our simulation files removed, and the data
// folder removed if this test made it.
class ServiceCleanup {
public:
    explicit ServiceCleanup(fs::path data_dir)
        : data_dir_(std::move(data_dir)), made_dir_(!fs::exists(data_dir_)) {
        // Comes after made_dir_ has been set in the initialiser list. Creating the folder earlier
        // would make it look as if it had been there before.
        fs::create_directories(data_dir_);
        if (fs::exists(data_dir_ / L"secrets.bin"))
            old_secrets_ = vltest::read_bytes(data_dir_ / L"secrets.bin");
    }
    ~ServiceCleanup() {
        // The program's own uninstall is tried first. The direct calls below are the fallback for
        // when it failed, and they do nothing if the service is already gone.
        run_service(L"uninstall");
        vl::UniqueService manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        vl::UniqueService service(
            OpenServiceW(manager.get(), service_name.c_str(), SERVICE_STOP | DELETE));
        if (service) {
            SERVICE_STATUS status{};
            ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
            DeleteService(service.get());
        }
        // Collects file errors without throwing, because an exception leaving a destructor would
        // end the whole test program.
        std::error_code ignored;
        if (made_dir_) {
            fs::remove_all(data_dir_, ignored);
        } else {
            // In a folder that existed before, just the files this test works with are removed.
            // The earlier secrets.bin is then written back, or stays absent if there was none.
            fs::remove(data_dir_ / L"simulated-sessions.json", ignored);
            fs::remove(data_dir_ / L"simulated-stop-delay-ms.txt", ignored);
            fs::remove(data_dir_ / L"secrets.bin", ignored);
            if (old_secrets_)
                vltest::write_text(data_dir_ / L"secrets.bin",
                                   std::string(old_secrets_->begin(), old_secrets_->end()));
        }
    }
    ServiceCleanup(const ServiceCleanup&) = delete;
    ServiceCleanup& operator=(const ServiceCleanup&) = delete;

private:
    // data_dir_ must stay declared before made_dir_, whose initialiser reads it.
    fs::path data_dir_;
    bool made_dir_;
    std::optional<std::vector<std::uint8_t>> old_secrets_;
};

// The machine's real folder and not a private one: the service control manager starts the service
// with its own environment, so a variable set in this process would not reach it.
fs::path machine_data_dir() { return fs::path(vltest::env_dir(L"ProgramData")) / L"Velmoranth"; }

// One long run through the service's life: register, start, serve the pipe, stop, stop slowly,
// uninstall. The steps build on each other, so most checks on the way are fatal.
TEST(HostServiceAsService, RunsUnderTheServiceManagerAndPublishesStatusOnThePipe) {
    vl::UniqueService manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    ASSERT_TRUE(manager);
    {
        // Must come before ServiceCleanup is made. Its destructor uninstalls the service, and
        // would remove one that this test did not register.
        vl::UniqueService existing(
            OpenServiceW(manager.get(), service_name.c_str(), SERVICE_QUERY_STATUS));
        ASSERT_FALSE(existing)
            << "VelmoranthHost is registered already (left over by an earlier test?)";
    }
    // Declared before the service handle and so destroyed after it. By then that handle is closed
    // and does not hold up the deletion.
    ServiceCleanup cleanup(machine_data_dir());
    vltest::write_text(machine_data_dir() / L"simulated-sessions.json", R"({"active_sessions": [{
        "session_id": "{0F8FAD5B-D9CB-469F-A165-70867728950E}", "controller_label": "Ayşe'nin telefonu",
        "client_ip": "192.0.2.7", "started_at": "2026-12-22T09:30:00+03:00", "sas": "4821-77"}]})");

    // The service reads the state that the subcommands keep.
    const Ran setup = run_service(L"setup --json " + api, "4821\n");
    ASSERT_EQ(setup.exit_code, 0u) << setup.err;
    const std::string display_code = answer_of(setup)["display_code"];

    ASSERT_EQ(run_service(L"install-service").exit_code, 0u);
    const Ran again = run_service(L"install-service");
    EXPECT_EQ(again.exit_code, 0u) << "registering twice is harmless: " << again.err;

    vl::UniqueService service(
        OpenServiceW(manager.get(), service_name.c_str(), SERVICE_ALL_ACCESS));
    ASSERT_TRUE(service);
    // The configuration's strings are stored behind the structure in the same buffer and its
    // pointers lead there, so buffer must live as long as config is used.
    std::vector<std::uint8_t> buffer(8192);
    DWORD needed = 0;
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    ASSERT_TRUE(
        QueryServiceConfigW(service.get(), config, static_cast<DWORD>(buffer.size()), &needed));
    EXPECT_EQ(config->dwServiceType, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
    EXPECT_EQ(config->dwStartType, static_cast<DWORD>(SERVICE_AUTO_START));
    // The registered command line must be exactly the quoted program path with no arguments. Case
    // is ignored because Windows paths do not depend on it.
    EXPECT_EQ(_wcsicmp(config->lpBinaryPathName,
                       vltest::quoted(vltest::payload_file(L"velmoranth-service.exe")).c_str()),
              0)
        << vl::narrow(config->lpBinaryPathName);

    ASSERT_TRUE(StartServiceW(service.get(), 0, nullptr)) << GetLastError();
    // StartServiceW returns before the service is ready, so the state is polled until it runs.
    ASSERT_TRUE(vltest::wait_until(
        [&] { return query(service.get())->dwCurrentState == SERVICE_RUNNING; }));

    // Several clients in turn, each with its own Status at once, as the host is at that moment.
    for (int client = 0; client < 2; ++client) {
        // The second client connects after another process has switched access off. Seeing the
        // change shows that the running service does not keep answering with the state it had at
        // its start.
        if (client == 1) {
            ASSERT_EQ(run_service(L"disable-access --json", "4821\n").exit_code, 0u);
        }
        SCOPED_TRACE(client);
        vl::UniqueFile pipe = open_tray_pipe();
        ASSERT_TRUE(pipe.valid()) << GetLastError();
        const std::optional<std::string> body = read_status_frame(pipe.get());
        ASSERT_TRUE(body);
        const auto decoded = vl::decode_service_to_tray(*body);
        ASSERT_TRUE(decoded) << decoded.error().line() << "\n" << *body;
        const auto* status = std::get_if<vl::tray::Status>(&*decoded);
        ASSERT_NE(status, nullptr) << *body;
        EXPECT_EQ(status->remote_access_enabled, client == 0);
        EXPECT_EQ(status->display_code, display_code);
        ASSERT_EQ(status->active_sessions.size(), 1u)
            << *body << " " << machine_data_dir().string();
        EXPECT_EQ(status->active_sessions[0].controller_label, "Ayşe'nin telefonu");
        EXPECT_EQ(status->active_sessions[0].sas, "4821-77");
        // The session file says 09:30 with an offset of +03:00, so the offset has to be subtracted
        // before the time becomes milliseconds.
        EXPECT_EQ(status->active_sessions[0].started_at_ms, 1'797'921'000'000LL);  // 06:30 UTC
    }

    // Nobody else can serve under the pipe's name while the service holds it.
    {
        // The braces close a handle granted by mistake before the following steps use the pipe.
        vl::UniqueFile rival(CreateNamedPipeW(L"\\\\.\\pipe\\Velmoranth.Tray", PIPE_ACCESS_OUTBOUND,
                                              PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 4096, 4096,
                                              0, nullptr));
        EXPECT_FALSE(rival.valid()) << "a second server instance was allowed";
    }

    // A client that connects and never reads nor leaves holds the pipe only for a while.
    {
        vl::UniqueFile idle = open_tray_pipe();
        ASSERT_TRUE(idle.valid());
        // The idle handle is still open here, so this open can succeed only once the service has
        // dropped the silent client. Reading a frame then proves that the new client is really
        // served.
        vl::UniqueFile next = open_tray_pipe();
        ASSERT_TRUE(next.valid()) << "the service stayed with a silent client";
        EXPECT_TRUE(read_status_frame(next.get()));
    }

    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_STOP, &status));
    // The service must have stopped fully before the next start, which would fail while the old
    // run is still ending.
    ASSERT_TRUE(vltest::wait_until(
        [&] { return query(service.get())->dwCurrentState == SERVICE_STOPPED; }));

    // The test-only switch that keeps the service in STOP_PENDING for a while.
    vltest::write_text(machine_data_dir() / L"simulated-stop-delay-ms.txt", "1500");
    ASSERT_TRUE(StartServiceW(service.get(), 0, nullptr)) << GetLastError();
    ASSERT_TRUE(vltest::wait_until(
        [&] { return query(service.get())->dwCurrentState == SERVICE_RUNNING; }));
    ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_STOP, &status));
    // 500 ms lies well inside the 1500 ms delay, so the check falls in the pending phase with room
    // on both sides for a slow machine.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(query(service.get())->dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
    ASSERT_TRUE(vltest::wait_until(
        [&] { return query(service.get())->dwCurrentState == SERVICE_STOPPED; }));

    // "uninstall" stops a running service before it deletes it.
    ASSERT_TRUE(StartServiceW(service.get(), 0, nullptr)) << GetLastError();
    ASSERT_TRUE(vltest::wait_until(
        [&] { return query(service.get())->dwCurrentState == SERVICE_RUNNING; }));
    // The process id must be taken while the service runs, because a stopped service has none. The
    // handle opened from it stays valid after the process ends and can still be waited on.
    SERVICE_STATUS_PROCESS process{};
    DWORD size = 0;
    ASSERT_TRUE(QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO,
                                     reinterpret_cast<BYTE*>(&process), sizeof(process), &size));
    vl::UniqueHandleValue service_process(OpenProcess(SYNCHRONIZE, FALSE, process.dwProcessId));
    ASSERT_TRUE(service_process);
    // A service marked for deletion stays in the database until its last handle is closed. With
    // this one open, the lookup after uninstall would not report that the service does not exist.
    service.reset();

    const Ran removed = run_service(L"uninstall");
    EXPECT_EQ(removed.exit_code, 0u) << removed.err;
    vl::UniqueService gone(OpenServiceW(manager.get(), service_name.c_str(), SERVICE_QUERY_STATUS));
    EXPECT_FALSE(gone);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    // A wait of zero only asks whether the process has ended already. Uninstall must therefore not
    // return before that, or an installer replacing the program file could find it still in use.
    EXPECT_EQ(WaitForSingleObject(service_process.get(), 0), WAIT_OBJECT_0)
        << "the service process still runs";
    EXPECT_EQ(run_service(L"uninstall").exit_code, 0u)
        << "removing a missing service is no failure";
}

}  // namespace
