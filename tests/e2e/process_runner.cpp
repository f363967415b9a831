/*
 * Runs a program with chosen standard descriptors, environment and limits, and collects its output
 * and the way it ended. run_detached does this in one call, without a controlling terminal: fork,
 * drain the streams, reap. Terminal puts the program on a pseudo-terminal below a middle process,
 * which reports the program's pid and later its wait status through a pipe and takes orders
 * through a socket. Its methods share the buffers that pump fills, so whatever waits also keeps
 * reading, and the program is not left blocked on a full terminal. finish collects the outcome;
 * the destructor kills what finish has not reaped.
 */
#include "tests/e2e/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace e2e {

namespace {

// Reads errno, so it belongs directly after the call that failed, before anything else can change
// it.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// argv and envp as execve wants them, built before the fork so that the child only calls
// async-signal-safe functions.
struct Image {
    // envp points into these strings and argv into the Run's own, so the Run must outlive the
    // Image, and a copied Image would still point into the first one's strings.
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;

    explicit Image(const Run& run) {
        for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
        for (const std::string& setting : run.environment) {
            // The name keeps its '=', so LC_ALL=C replaces an inherited LC_ALL=... but leaves a
            // variable whose name is merely longer. A setting must contain '=': without one, npos
            // + 1 wraps to 0 and the empty name matches every entry. Of two settings for one name,
            // the later wins.
            const std::string name = setting.substr(0, setting.find('=') + 1);
            std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(name); });
            environment.push_back(setting);
        }
        for (const std::string& word : run.argv) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        // Pointers are taken only once environment is complete, because a push_back could move the
        // strings and leave earlier pointers dangling.
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
    }
};

// The two ends of standard output: child is what becomes descriptor 1 (-1: closed), parent what the
// runner reads back (-1: nothing to read).
struct OutputEnds {
    int child = -1;
    int parent = -1;
};

// The caller owns both ends. They are close-on-exec, and dup2 in exec_child gives the program a
// copy without that flag. For closed and terminal both stay -1; Terminal then passes its slave
// side instead.
OutputEnds open_output(StandardOutput output) {
    OutputEnds ends;
    int ends_of_pipe[2];
    switch (output) {
        case StandardOutput::file: {
            char name[] = "/tmp/process_runner_XXXXXX";
            ends.child = mkostemp(name, O_CLOEXEC);
            if (ends.child < 0) fail("mkostemp");
            // The name goes at once, so the file lives just as long as its descriptors and nothing
            // is left in /tmp however the run ends.
            unlink(name);
            ends.parent = dup(ends.child);
            // dup does not carry the close-on-exec flag over, so it is set again on the copy.
            fcntl(ends.parent, F_SETFD, FD_CLOEXEC);
            break;
        }
        case StandardOutput::pipe:
            if (pipe2(ends_of_pipe, O_CLOEXEC) != 0) fail("pipe2");
            ends.parent = ends_of_pipe[0];
            ends.child = ends_of_pipe[1];
            break;
        case StandardOutput::broken_pipe:
            if (pipe2(ends_of_pipe, O_CLOEXEC) != 0) fail("pipe2");
            // With the read end closed before the fork, the pipe has no reader from the start, and
            // the program's first write already meets the broken pipe.
            close(ends_of_pipe[0]);
            ends.child = ends_of_pipe[1];
            break;
        case StandardOutput::dev_full:
            ends.child = open("/dev/full", O_WRONLY | O_CLOEXEC);
            if (ends.child < 0) fail("open /dev/full");
            break;
        case StandardOutput::dev_null:
            ends.child = open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (ends.child < 0) fail("open /dev/null");
            break;
        case StandardOutput::pseudo_terminal: {
            if (openpty(&ends.parent, &ends.child, nullptr, nullptr, nullptr) != 0) fail("openpty");
            termios attributes{};
            tcgetattr(ends.child, &attributes);
            // Without output processing a line feed stays one byte instead of becoming CR LF, so
            // the runner reads back exactly what was written.
            attributes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            tcsetattr(ends.child, TCSANOW, &attributes);
            fcntl(ends.parent, F_SETFD, FD_CLOEXEC);
            fcntl(ends.child, F_SETFD, FD_CLOEXEC);
            break;
        }
        case StandardOutput::closed:
        case StandardOutput::terminal:
            break;
    }
    return ends;
}

// What slow_nonblocking_output asks of the ends: the program's end non-blocking, a pipe shrunk to one
// page.
void make_slow_and_nonblocking(const OutputEnds& ends, StandardOutput output) {
    if (output == StandardOutput::pipe && fcntl(ends.child, F_SETPIPE_SZ, 4096) < 0) fail("F_SETPIPE_SZ");
    // O_NONBLOCK belongs to the open file description, so it passes through dup2 to the program's
    // descriptor 1. The runner's end has a description of its own and is unaffected. The program's
    // end must exist: with -1 this throws.
    if (fcntl(ends.child, F_SETFL, fcntl(ends.child, F_GETFL) | O_NONBLOCK) != 0) fail("O_NONBLOCK");
}

// Child side after fork: descriptors 0, 1, 2 in place (-1 closes), then the program.
[[noreturn]] void exec_child(const Run& run, const Image& image, int input, int output, int error) {
    if (input >= 0) dup2(input, 0); else close(0);
    if (output >= 0) dup2(output, 1); else close(1);
    dup2(error, 2);
    // Nothing else of the runner's, nor what the runner itself inherited (ctest's own descriptors
    // among them): the program starts with 0, 1 and 2 alone, as from a shell.
    close_range(3, ~0U, 0);
    // A limit of 0 means none is set. Limits outlast execve, so setting them here binds the
    // program and leaves the runner alone. The core limit of zero keeps an abort for lack of
    // memory from writing a core file.
    if (run.address_space_limit != 0) {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        const rlimit address_space{run.address_space_limit, run.address_space_limit};
        setrlimit(RLIMIT_AS, &address_space);
    }
    if (run.open_files_limit != 0) {
        const rlimit open_files{static_cast<rlim_t>(run.open_files_limit), static_cast<rlim_t>(run.open_files_limit)};
        setrlimit(RLIMIT_NOFILE, &open_files);
    }
    execve(run.program.c_str(), image.argv.data(), image.envp.data());
    // Reached only when execve fails; 127 is also what a shell reports for a command it cannot
    // find. _exit skips the exit handlers and stdio buffers copied from the runner.
    _exit(127);
}

// Appends what descriptor holds now, up to limit bytes, to bytes; false at end of data or on error
// (a pseudo-terminal whose other side has closed reports EIO).
bool read_available(int descriptor, std::string& bytes, std::size_t limit = 65536) {
    char chunk[65536];
    // One read per call, so on a blocking descriptor callers poll first. A limit above the chunk
    // size is cut to it. An interrupted read or an empty non-blocking descriptor counts as still
    // open, with nothing appended.
    const ssize_t count = read(descriptor, chunk, std::min(limit, sizeof chunk));
    if (count > 0) {
        bytes.append(chunk, static_cast<std::size_t>(count));
        return true;
    }
    return count < 0 && (errno == EINTR || errno == EAGAIN);
}

// The descriptor shares its file offset with the program's, which stands where the program stopped
// writing. pread with an offset of its own starts at 0 regardless. A read error ends the text like
// the end of the file.
std::string read_whole_file(int descriptor) {
    std::string bytes;
    char chunk[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t count = pread(descriptor, chunk, sizeof chunk, offset);
        if (count <= 0) return bytes;
        bytes.append(chunk, static_cast<std::size_t>(count));
        offset += count;
    }
}

// exit_status has two meanings: exit code 255 gives exited true and 255, death by SIGKILL gives
// exited false and 9. Callers that killed the program set exited to false afterwards, whatever the
// status says.
void fill_outcome(Outcome& outcome, int wait_status) {
    outcome.exited = WIFEXITED(wait_status);
    outcome.exit_status = outcome.exited ? WEXITSTATUS(wait_status) : WTERMSIG(wait_status);
}

using pty_reading::Clock;
using pty_reading::remaining_ms;

// The program's line of /proc/PID/FILE that begins with field, without the field's name; empty
// once the program is gone.
std::string proc_field(pid_t pid, const char* file, std::string_view field) {
    std::string text;
    const int descriptor = open(("/proc/" + std::to_string(pid) + "/" + file).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return "";
    while (read_available(descriptor, text) && text.size() < 65536) {
    }
    close(descriptor);
    const std::size_t at = text.find(field);
    if (at == std::string::npos) return "";
    const std::size_t end = text.find('\n', at);
    // White space after the field's name stays in the result: the line "State:\tS (sleeping)"
    // gives "\tS (sleeping)".
    return text.substr(at + field.size(), end == std::string::npos ? std::string::npos : end - at - field.size());
}

// Before a slow reader reads anything: lets the program write until it waits for its output to take
// more (it sleeps) or has ended, so that it has met a full pipe or terminal.
void wait_until_output_is_full(pid_t program) {
    for (;;) {
        const std::string state = proc_field(program, "status", "State:");
        // A program that has ended but is not yet reaped shows as Z, and one already reaped has no
        // entry at all; both end the wait.
        if (state.empty() || state.find("S (") != std::string::npos || state.find("Z (") != std::string::npos) return;
        usleep(1000);
    }
}

}  // namespace

Outcome run_detached(const Run& run, Milliseconds timeout) {
    const Image image(run);
    // There is no terminal here to write to, so a request for one becomes a closed descriptor 1.
    const OutputEnds output = open_output(run.output == StandardOutput::terminal ? StandardOutput::closed : run.output);
    if (run.slow_nonblocking_output) make_slow_and_nonblocking(output, run.output);
    int error[2];
    if (pipe2(error, O_CLOEXEC) != 0) fail("pipe2");
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);

    const pid_t child = fork();
    if (child < 0) fail("fork");
    if (child == 0) {
        // A new session has no controlling terminal. The pseudo-terminal used for output was
        // opened before the fork, so it does not become one either.
        setsid();
        exec_child(run, image, input, output.child, error[1]);
    }
    // The runner must drop its copies of the write ends: while it held one, the pipe would never
    // reach its end, nor the pseudo-terminal report EIO, and the loop below would run into the
    // deadline.
    close(input);
    close(error[1]);
    if (output.child >= 0) close(output.child);

    if (run.slow_nonblocking_output) wait_until_output_is_full(child);
    Outcome outcome;
    // These two can fill up and block the program, so they are drained while it runs. A file is
    // read after the end, and the other kinds leave nothing to read.
    bool output_open = run.output == StandardOutput::pipe || run.output == StandardOutput::pseudo_terminal;
    // A slow reader takes a little at a time and lets the program run on in between.
    const std::size_t read_limit = run.slow_nonblocking_output ? 256 : 65536;
    bool error_open = true;
    bool killed = false;
    const Clock::time_point deadline = Clock::now() + timeout;
    while (output_open || error_open) {
        // poll passes over a negative descriptor and leaves its revents at 0, so a stream that has
        // ended drops out while the other is still watched.
        pollfd watched[2] = {{output_open ? output.parent : -1, POLLIN, 0}, {error_open ? error[0] : -1, POLLIN, 0}};
        const int ready = poll(watched, 2, remaining_ms(deadline));
        if (ready == 0) {
            kill(child, SIGKILL);
            killed = true;
            break;
        }
        // Any event counts, not just POLLIN: a closed far side may show as POLLHUP alone, and the
        // read is what then finds the end.
        if (watched[0].revents != 0) {
            output_open = read_available(output.parent, outcome.standard_output, read_limit);
            if (run.slow_nonblocking_output) usleep(200);
        }
        if (watched[1].revents != 0) error_open = read_available(error[0], outcome.standard_error);
    }
    // Both streams are at their end: the program has ended or is about to.
    int wait_status = 0;
    // A program may close its streams and run on, so the deadline still holds here. WNOHANG keeps
    // the wait from blocking past it; after a kill the blocking waitpid below does the reaping.
    while (!killed && waitpid(child, &wait_status, WNOHANG) == 0) {
        if (remaining_ms(deadline) == 0) {
            kill(child, SIGKILL);
            killed = true;
        }
        usleep(1000);
    }
    if (killed) waitpid(child, &wait_status, 0);
    if (run.output == StandardOutput::file) outcome.standard_output = read_whole_file(output.parent);
    if (output.parent >= 0) close(output.parent);
    close(error[0]);
    fill_outcome(outcome, wait_status);
    if (killed) outcome.exited = false;
    return outcome;
}

// Builds three levels: the runner, the middle process child_, and the program job_. The status
// pipe carries two messages, the pid and then the wait status; the control socket carries orders
// one way and their answers back.
Terminal::Terminal(const Run& run) : output_(run.output) {
    const Image image(run);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(run.columns);
    size.ws_row = static_cast<unsigned short>(run.rows);
    // With columns at 0 no size is passed at all, whatever rows says.
    if (openpty(&master_, &slave_, nullptr, nullptr, run.columns != 0 ? &size : nullptr) != 0) fail("openpty");
    // A description of the terminal's slave side of the runner's own, for its end marker: never
    // blocking, whatever the program's own description is set to.
    marker_slave_ = open(ptsname(master_), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (marker_slave_ < 0) fail("open the terminal again");
    // Taken before the fork, so it holds the settings from before the program could change them.
    attributes_at_start_ = attributes();
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Reads of an empty terminal then return at once with EAGAIN, which read_available takes as
    // still open.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (run.slow_nonblocking_output && run.output == StandardOutput::terminal)
        fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
    const OutputEnds output = open_output(run.output);
    output_read_ = output.parent;
    int error[2];
    if (pipe2(error, O_CLOEXEC) != 0) fail("pipe2");
    error_read_ = error[0];
    const int null_input = run.input_from_null ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) fail("pipe2");
    status_read_ = status[0];
    int control[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0) fail("socketpair");
    control_ = control[0];

    child_ = fork();
    if (child_ < 0) fail("fork");
    if (child_ == 0) {
        // The session leader, in the place of a shell; or, for a program that leads its session
        // itself, only the process that waits for it.
        if (!run.as_session_leader) {
            // setsid must come first: TIOCSCTTY works only for a session leader that has no
            // controlling terminal yet. With as_session_leader the program takes both steps
            // itself, since one terminal cannot control two sessions.
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
        }
        // Were a copy of the master left open here, closing the runner's in hang_up would not hang
        // up the terminal. The program, forked later, does not inherit it either.
        close(master_);
        close(status[0]);
        close(control[0]);
        ::signal(SIGHUP, SIG_IGN);  // to outlive a hang-up and still report
        // tcsetpgrp from a background group raises SIGTTOU, which would stop the caller. The
        // middle process is in the background once the program has the terminal, and the program
        // calls tcsetpgrp from its own new group.
        sigset_t terminal_output;
        sigemptyset(&terminal_output);
        sigaddset(&terminal_output, SIGTTOU);
        sigprocmask(SIG_BLOCK, &terminal_output, nullptr);  // the leader hands the terminal over
        const pid_t job = fork();
        if (job == 0) {
            if (run.as_session_leader) {
                setsid();
                ioctl(slave_, TIOCSCTTY, 0);
            } else {
                // Both sides call setpgid, here and in the parent below, so the group exists
                // whichever runs first. Orders and kills address it as -job; with setsid the group
                // number is the program's pid as well.
                setpgid(0, 0);
                if (!run.in_background) tcsetpgrp(slave_, getpid());
            }
            // The signal mask and ignored signals survive execve, so what the middle process set
            // for itself is undone before the program starts.
            sigprocmask(SIG_UNBLOCK, &terminal_output, nullptr);
            ::signal(SIGHUP, run.ignore_hangup ? SIG_IGN : SIG_DFL);
            // As a shell with job control starts a foreground job, however the tests were started:
            // with both ignored the program would take itself for an asynchronous list, which has
            // no terminal.
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGQUIT, SIG_DFL);
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            // A closed input wins over /dev/null, and that over the terminal.
            exec_child(run, image, run.input_closed ? -1 : run.input_from_null ? null_input : slave_,
                       run.output == StandardOutput::terminal ? slave_ : output.child, error[1]);
        }
        if (!run.as_session_leader) setpgid(job, job);
        // The constructor blocks until this pid arrives. Afterwards the pipe stays silent until
        // the program ends, so readable data or a closed pipe there means the end.
        if (write(status[1], &job, sizeof job) != sizeof job) _exit(1);
        // Waits for the program, and meanwhile carries out the orders: f hands it the terminal, b takes
        // the terminal back; both then continue it, and are answered.
        int wait_status = 0;
        // waitpid is called without WUNTRACED, so a stopped program does not end the loop. The 5
        // ms poll bounds how late an exit is noticed.
        while (waitpid(job, &wait_status, WNOHANG) == 0) {
            pollfd orders{control[1], POLLIN, 0};
            char what;
            if (poll(&orders, 1, 5) != 1 || read(control[1], &what, 1) != 1) continue;
            // The terminal changes hands before SIGCONT, so the program wakes up in its new
            // position. The answer follows both steps, which lets order return with the change
            // made.
            tcsetpgrp(slave_, what == 'f' ? job : getpgrp());
            kill(-job, SIGCONT);
            if (write(control[1], &what, 1) != 1) _exit(1);
        }
        if (write(status[1], &wait_status, sizeof wait_status) != sizeof wait_status) _exit(1);
        _exit(0);
    }
    // Dropping the write ends lets the pipes reach their end once the program and the middle
    // process are gone. slave_ stays open on purpose: the screen and the terminal's settings
    // remain readable after the program has ended.
    if (null_input >= 0) close(null_input);
    close(error[1]);
    close(status[1]);
    close(control[1]);
    if (output.child >= 0) close(output.child);
    // After this, job_ names a started process, which the methods that signal it or look into
    // /proc rely on.
    if (read(status_read_, &job_, sizeof job_) != sizeof job_) fail("the session leader gave no pid");
    if (run.slow_nonblocking_output) wait_until_output_is_full(job_);
}

Terminal::~Terminal() {
    // Once finish has reaped, the pids may belong to other processes, so nothing is signalled.
    // Otherwise the program's group is killed first, then the middle process, which is waited for
    // so that no zombie remains.
    if (!reaped_) {
        kill(-job_, SIGKILL);
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    for (const int descriptor : {master_, slave_, marker_slave_, output_read_, error_read_, status_read_, control_})
        if (descriptor >= 0) close(descriptor);
}

// Waits at most wait_ms for something to arrive, then takes one read from each ready source.
// Closed descriptors are -1 and are passed over; while stalled_ is set the screen is not read, so
// the terminal can fill.
void Terminal::pump(int wait_ms) {
    const bool output_is_pipe = output_ == StandardOutput::pipe;
    pollfd watched[3] = {{master_, POLLIN, 0},
                         {error_read_, POLLIN, 0},
                         {output_is_pipe ? output_read_ : -1, POLLIN, 0}};
    if (stalled_) watched[0].fd = -1;
    if (poll(watched, 3, wait_ms) <= 0) return;
    if (watched[0].revents & POLLIN) read_available(master_, screen_);
    // At its end a pipe is closed and set to -1, which takes it out of later polls and tells
    // finish that it has been drained.
    if (watched[1].revents != 0 && !read_available(error_read_, error_bytes_)) {
        close(error_read_);
        error_read_ = -1;
    }
    if (watched[2].revents != 0 && !read_available(output_read_, output_bytes_)) {
        close(output_read_);
        output_read_ = -1;
    }
}

const std::string& Terminal::screen() {
    // Takes what is already there without waiting, in a single read, so more may follow. The
    // reference is to the live buffer, which later calls extend.
    pump(0);
    return screen_;
}

// The end marker, written after all that the program has written, arrives after all of it.
const std::string& Terminal::settled_screen() {
    // With the master closed or reading stalled, the marker could never come back, so the screen
    // is returned as it stands.
    if (master_ < 0 || stalled_) return screen_;
    const std::size_t from = screen_.size();
    const Clock::time_point deadline = Clock::now() + generous;
    // The runner is both writer and reader of this terminal. If it is full, a blocking write would
    // wait for itself; the non-blocking one fails with EAGAIN, and pump then makes room. A partial
    // write goes on with the rest of the marker.
    for (std::string_view marker = pty_reading::end_marker; !marker.empty();) {
        const ssize_t count = write(marker_slave_, marker.data(), marker.size());
        if (count > 0) marker.remove_prefix(static_cast<std::size_t>(count));
        if (count < 0 && errno != EAGAIN && errno != EINTR) fail("write the end marker");
        if (remaining_ms(deadline) == 0) throw std::runtime_error("the terminal took no end marker");
        if (count <= 0) pump(10);
    }
    std::size_t at;
    while ((at = screen_.find(pty_reading::end_marker, from)) == std::string::npos) {
        if (remaining_ms(deadline) == 0) throw std::runtime_error("the end marker never came through the terminal");
        pump(std::min(remaining_ms(deadline), 10));
    }
    // Only the marker is cut out; text that the program wrote after it stays on the screen.
    screen_.erase(at, pty_reading::end_marker.size());
    return screen_;
}

bool Terminal::wait_for_text(std::string_view text, Milliseconds timeout, std::size_t from) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // The buffer is searched before the clock is read, so text already there is found even
        // with a timeout of 0. The search covers all the text from that position, so a match may
        // span several reads.
        if (screen_.find(text, from) != std::string::npos) return true;
        if (remaining_ms(deadline) == 0) return false;
        pump(std::min(remaining_ms(deadline), 10));
    }
}

bool Terminal::wait_for_raw_input(Milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // Cleared ICANON means that input reaches the program by key instead of by line. The
        // status pipe below is polled but not read, leaving the wait status for finish, and pump
        // lets a program blocked on a full terminal get as far as its key wait.
        if ((attributes().c_lflag & ICANON) == 0) return true;
        pollfd ended{status_read_, POLLIN, 0};  // the leader reports the program's end there
        if (remaining_ms(deadline) == 0 || poll(&ended, 1, 0) == 1) return false;
        pump(std::min(remaining_ms(deadline), 5));
    }
}

termios Terminal::attributes() const {
    termios now{};
    if (tcgetattr(slave_, &now) != 0) fail("tcgetattr");
    return now;
}

void Terminal::send(std::string_view keys) {
    // The master is non-blocking, so a write may take some of the keys or none; the rest is
    // offered again until all are in.
    while (!keys.empty()) {
        const ssize_t count = write(master_, keys.data(), keys.size());
        if (count < 0 && errno != EINTR && errno != EAGAIN) fail("write to terminal");
        if (count > 0) keys.remove_prefix(static_cast<std::size_t>(count));
    }
}

void Terminal::resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // When the size really changes, the kernel sends SIGWINCH to the terminal's foreground group.
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

void Terminal::order(char what) {
    char answer = 0;
    // Blocks until the same letter comes back. The middle process answers only in its loop, so the
    // program must still be running.
    if (write(control_, &what, 1) != 1 || read(control_, &answer, 1) != 1 || answer != what)
        fail("the session leader took no order");
}

void Terminal::to_foreground() { order('f'); }

void Terminal::to_background() { order('b'); }

void Terminal::signal(int number) {
    // Goes to the program alone, unlike an interrupt key, which reaches the whole foreground
    // group.
    if (kill(job_, number) != 0) fail("kill");
}


bool Terminal::wait_until_stopped(Milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // The state's letter is the only capital in the value, so T matches "T (stopped)" but not
        // "S (sleeping)".
        if (proc_field(job_, "status", "State:").find('T') != std::string::npos) return true;
        if (remaining_ms(deadline) == 0) return false;
        pump(std::min(remaining_ms(deadline), 5));
    }
}

bool Terminal::wait_until_no_signal_pending(Milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    // The masks are hexadecimal: a pending SIGTERM, number 15, shows as 4000 behind leading zeros,
    // and the 4 is found. SigPnd covers the thread and ShdPnd the whole process, where kill puts
    // its signals. A program that is gone gives empty fields and counts as having none.
    const auto none = [](const std::string& mask) { return mask.find_first_not_of("0\t ") == std::string::npos; };
    for (;;) {
        if (none(proc_field(job_, "status", "SigPnd:")) && none(proc_field(job_, "status", "ShdPnd:"))) return true;
        if (remaining_ms(deadline) == 0) return false;
        pump(std::min(remaining_ms(deadline), 5));
    }
}

std::string Terminal::queued_input() {
    // The mode is set before the marker is written. The marker enters on the keyboard side behind
    // the keys already sent, so the read has a place to stop even when none are left.
    if (!pty_reading::read_input_as_queued(slave_)) fail("tcsetattr");
    if (!pty_reading::write_end_marker(master_)) fail("write the end marker");
    return pty_reading::read_to_end_marker(slave_);
}

std::string Terminal::queued_line() {
    pollfd watched{slave_, POLLIN, 0};
    // Gives an empty string if no input comes in time. What is read here is taken from the queue,
    // and the program no longer receives it.
    if (poll(&watched, 1, static_cast<int>(generous.count())) != 1) return "";
    char line[4096];
    const ssize_t count = read(slave_, line, sizeof line);
    return count > 0 ? std::string(line, static_cast<std::size_t>(count)) : "";
}

void Terminal::hang_up() {
    // Output already waiting is saved first, since nothing can be read after the close. With
    // master_ at -1, pump and settled_screen pass over the terminal.
    pump(0);
    close(master_);
    master_ = -1;
}

Outcome Terminal::finish(Milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    bool killed = false;
    while (!reaped_) {
        pollfd watched{status_read_, POLLIN, 0};
        if (poll(&watched, 1, 0) == 1) {
            // A short read means that the middle process died without reporting, so there is no
            // status to trust and the run counts as killed.
            if (read(status_read_, &wait_status_, sizeof wait_status_) != sizeof wait_status_) killed = true;
            waitpid(child_, nullptr, 0);
            reaped_ = true;
        } else if (remaining_ms(deadline) == 0) {
            kill(-job_, SIGKILL);
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
            reaped_ = true;
            killed = true;
        } else {
            // Reading goes on during the wait, because a program blocked on a full terminal or
            // pipe would never end.
            pump(5);
        }
    }
    // The program has ended: take what is still on its way through the terminal and in the pipes.
    settled_screen();
    // The drain has a deadline of its own, since the first may be used up. It matters when a
    // descendant of the program still holds a pipe open and no end arrives.
    const Clock::time_point drain_deadline = Clock::now() + timeout;
    while ((error_read_ >= 0 || (output_ == StandardOutput::pipe && output_read_ >= 0)) &&
           remaining_ms(drain_deadline) > 0)
        pump(10);

    Outcome outcome;
    // standard_output comes from wherever descriptor 1 led. For a pipe or a file, text written to
    // the terminal itself is not included and is found through screen.
    if (output_ == StandardOutput::terminal) outcome.standard_output = screen_;
    if (output_ == StandardOutput::pipe) outcome.standard_output = output_bytes_;
    if (output_ == StandardOutput::file) outcome.standard_output = read_whole_file(output_read_);
    outcome.standard_error = error_bytes_;
    fill_outcome(outcome, wait_status_);
    if (killed) outcome.exited = false;
    return outcome;
}

}  // namespace e2e
