/*
 * Saves a recorder's replay when the process is about to die. A Guard copies the folder and the
 * program's name into fixed globals, publishes the recorder, then installs handlers for the fatal
 * signals and for std::terminate. Both handlers end in WriteNow, which puts the recorder's header,
 * inputs and trailer and a closing line into one file and reports on standard error. A flag lets
 * the first caller through and turns later ones away, because an uncaught exception reaches
 * WriteNow twice: from the terminate handler, then from the SIGABRT it raises.
 */
#include "platform/replay/CrashReplay.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>
#include <system_error>

#include "platform/replay/ReplayRecorder.h"

namespace {
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// All guards share these globals, so only one guard may live at a time. They are filled before the
// handlers go in, which spares the handler any allocation.
const ReplayRecorder* g_recorder = nullptr;
char g_folder[4096] = {};
size_t g_folderLength = 0;
char g_who[64] = {};
std::atomic<bool> g_written{false};
std::terminate_handler g_previousTerminate = nullptr;
struct sigaction g_previous[std::size(kSignals)] = {};
// The handler's own stack, so that a stack overflow can still be reported.
alignas(16) char g_stack[64 * 1024];

// --- formatting into fixed buffers, as a signal handler may

class Buffer {
public:
    // Text that does not fit is dropped without notice; one place stays reserved for the closing
    // zero, so c_str() is terminated even when the buffer is full.
    Buffer& Text(const char* text, size_t length) {
        for (size_t i = 0; i < length && _length + 1 < sizeof(_chars); ++i)
            _chars[_length++] = text[i];
        _chars[_length] = '\0';
        return *this;
    }
    Buffer& Text(const char* text) { return Text(text, std::strlen(text)); }
    // `digits` wide with leading zeros (0: as wide as it takes).
    Buffer& Number(int64_t value, int digits = 0) {
        char reversed[24];
        int n = 0;
        const bool negative = value < 0;
        // Negating as unsigned keeps the smallest int64_t from overflowing. Digits come out last
        // first, so they are gathered backwards and then added in reverse: 7 with two digits is
        // stored as '7', '0' and added as "07".
        uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        do {
            reversed[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0 && n < 20);
        while (n < digits && n < 20)
            reversed[n++] = '0';
        if (negative)
            Text("-", 1);
        while (n > 0)
            Text(&reversed[--n], 1);
        return *this;
    }
    const char* c_str() const { return _chars; }
    size_t size() const { return _length; }

private:
    // Room for the longest path: 4095 characters of folder, 7 of "/crash-", 15 of time and 7 of
    // ".replay" make 4124.
    char _chars[4400] = {};
    size_t _length = 0;
};

// write(2) may take only a part, so the rest is offered again: if 60 of 100 bytes go out, the next
// call starts at byte 60 with 40 left. An interrupted call is repeated; a result of 0 counts as
// failure, which keeps the loop from spinning.
bool WriteAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Y-M-D h:m:s of a time in UTC, by days since 1970 (the civil calendar, without the C library).
void AppendUtc(Buffer& out, int64_t seconds) {
    // Rounds down for times before 1970 too: -1 gives day -1 and 86399 seconds into it.
    const int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const int64_t rest = seconds - days * 86400;
    // Days are counted from 1 March of year 0, which puts the leap day last in its year, and split
    // into eras of 400 years (146097 days). For second 0, z is 719468, era 4, yoe 369, doy 306 and
    // mp 10: day 1, month 1, year 369 + 1600 + 1 = 1970, written as 19700101-000000.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    out.Number(year, 4).Number(month, 2).Number(day, 2).Text("-");
    out.Number(rest / 3600, 2).Number(rest / 60 % 60, 2).Number(rest % 60, 2);
}

void OnSignal(int signal) {
    Buffer cause;
    cause.Text("signal ").Number(signal);
    CrashReplay::WriteNow(cause.c_str());
    // Die of it as the default would.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void OnTerminate() {
    // Not in a signal handler: the exception's text may be read.
    const char* what = "an uncaught exception";
    // Terminate can also come without an exception, and an exception need not derive from
    // std::exception; both keep the general wording.
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& error) {
            // Static because `what` still points into it after the catch block ends.
            static Buffer text;
            text.Text("uncaught exception: ").Text(error.what());
            what = text.c_str();
        } catch (...) {
        }
    }
    CrashReplay::WriteNow(what);
    std::abort();
}
}  // namespace

void CrashReplay::WriteNow(const char* cause) {
    const ReplayRecorder* recorder = g_recorder;
    // The recorder is tested first, so a call without a guard does not use up the single write.
    if (recorder == nullptr || g_written.exchange(true))
        return;
    Buffer path;
    path.Text(g_folder, g_folderLength).Text("/crash-");
    AppendUtc(path, static_cast<int64_t>(::time(nullptr)));
    path.Text(".replay");
    Buffer message;
    message.Text(g_who).Text(": the game died (").Text(cause).Text(")");
    // A second crash in the same second and folder replaces the first file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = fd >= 0;
    if (written) {
        const std::string_view header = recorder->headerText();
        const size_t inputs = recorder->inputBytes();
        const char* text = recorder->inputText();
        const std::string_view trailer = recorder->trailerText();
        Buffer end;
        // A line cut where the crash came gets its end.
        if (inputs > 0 && text[inputs - 1] != '\n')
            end.Text("\n");
        written = WriteAll(fd, header.data(), header.size()) && WriteAll(fd, text, inputs) &&
                  WriteAll(fd, end.c_str(), end.size()) &&
                  WriteAll(fd, trailer.data(), trailer.size());
        Buffer last;
        last.Text("end ").Number(recorder->frame()).Text(" crashed\n");
        written = written && WriteAll(fd, last.c_str(), last.size());
        // close comes first in the condition so that the descriptor is released even after a
        // failed write.
        written = ::close(fd) == 0 && written;
    }
    if (written)
        message.Text("; its replay is ").Text(path.c_str());
    else
        message.Text("; its replay could not be written to ").Text(path.c_str());
    message.Text("\n");
    WriteAll(STDERR_FILENO, message.c_str(), message.size());
}

CrashReplay::Guard::Guard(const ReplayRecorder& recorder, const std::filesystem::path& folder,
                          std::string_view who) {
    std::error_code ec;
    // A failure here is not reported; it shows later, when the file cannot be opened and the
    // message says so.
    std::filesystem::create_directories(folder, ec);
    const std::string dir = folder.string();
    g_folderLength = std::min(dir.size(), sizeof(g_folder) - 1);
    std::memcpy(g_folder, dir.data(), g_folderLength);
    g_folder[g_folderLength] = '\0';
    const size_t n = std::min(who.size(), sizeof(g_who) - 1);
    std::memcpy(g_who, who.data(), n);
    g_who[n] = '\0';
    // Each new guard allows one write again.
    g_written = false;
    g_recorder = &recorder;

    stack_t stack{};
    stack.ss_sp = g_stack;
    stack.ss_size = sizeof(g_stack);
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    // SA_RESETHAND removes the handler on entry, so the same signal arising again while the replay
    // is written kills the process instead of starting over.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    g_previousTerminate = std::set_terminate(OnTerminate);
}

CrashReplay::Guard::~Guard() {
    // The earlier handlers return before the recorder is forgotten, so OnSignal is no longer
    // installed by the time g_recorder is null.
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    g_recorder = nullptr;
}
