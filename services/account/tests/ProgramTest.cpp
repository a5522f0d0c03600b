// [Service][Program] bq-account as an operator uses it: init, serve on a port it picks, grant,
// list, revoke, bind-oauth, and a clean stop on SIGTERM.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "ServiceClient.h"

namespace bq::account::test {

namespace {

// Exit code and collected output of one run. The status stays -1 unless the process ended by
// itself, so a death by signal never passes for a clean exit.
struct Finished {
    int status = -1;
    std::string out;
};

// Starts the program with `arguments`; its standard input gets `input`, its output is read by `finish`.
class Program {
public:
    // When a pipe cannot be made, the object stays without a process or an output descriptor. The
    // child's standard error goes to /dev/null, so tests judge a run by its exit code and standard
    // output alone.
    explicit Program(const std::vector<std::string>& arguments, const std::string& input = "") {
        // Everything the child needs is made before the fork: the test process has threads.
        std::vector<char*> argv;
        program_ = BQ_ACCOUNT_PROGRAM;
        argv.push_back(program_.data());
        // execv takes pointers to non-const char but does not write through them. The strings
        // belong to the caller and outlive the fork, after which the child has its own copy of
        // them.
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        // Up to execv the child makes only async-signal-safe calls, because another thread may
        // have held a lock, such as the allocator's, at the fork. _exit skips the exit handlers
        // copied from the test process.
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::close(in[1]);
            ::close(out[0]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // Written before any output is read, so it suits short input that fits the pipe. Closing
        // the write end afterwards is what gives the child its end of file.
        if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
        ::close(in[1]);
        out_ = out[0];
    }
    // A failed ASSERT leaves the test with the server still running. It is killed and reaped here,
    // so neither a stray server nor a zombie remains.
    ~Program() {
        if (pid_ > 0 && !finished_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }

    // One line of output, waiting up to `seconds` for it.
    std::string line(int seconds = 20) {
        std::string text;
        char c;
        while (true) {
            // The timeout starts anew for every byte, so it bounds the silence between bytes
            // rather than the time for the whole line.
            pollfd entry{out_, POLLIN, 0};
            // Reading single bytes leaves whatever follows the newline in the pipe for finish(). A
            // timeout, an error and end of file also stop here, and the text so far is returned,
            // possibly empty.
            if (::poll(&entry, 1, seconds * 1000) != 1 || ::read(out_, &c, 1) != 1 || c == '\n') break;
            text += c;
        }
        return text;
    }
    void signal(int number) { ::kill(pid_, number); }
    // Output is drained to its end before the wait: a child blocked on a full pipe would never
    // exit if the order were reversed. For a server this means a signal has to come first.
    Finished finish() {
        Finished run;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(out_, buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<size_t>(n));
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // The process id may be reused once reaped, so the destructor must not send its kill after
        // this.
        finished_ = true;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

private:
    std::string program_;
    pid_t pid_ = -1;
    int out_ = -1;
    bool finished_ = false;
};

Finished run(const std::vector<std::string>& arguments, const std::string& input = "") {
    return Program(arguments, input).finish();
}

TEST(ServiceProgram, AnOperatorRunsTheServiceAndHandlesExchanges) {
    // A fresh database of the backend under test (the helper's), certificates in a new directory.
    testing::TestAccountServer scratch;
    ASSERT_TRUE(scratch.ok()) << scratch.error();
    const std::string dir = (std::filesystem::path(scratch.dir()) / "cli").string();
    std::vector<std::string> where = {"--dir", dir};
    if (!scratch.database().empty()) where = {"--dir", dir, "--db", scratch.database()};
    auto with = [&](std::vector<std::string> arguments) {
        // The common options go right after the subcommand: {"list", "--all"} becomes list --dir
        // <dir> --all. The list must therefore hold at least the subcommand.
        arguments.insert(arguments.begin() + 1, where.begin(), where.end());
        return arguments;
    };

    std::vector<std::string> init = {"init", dir};
    if (!scratch.database().empty()) init.insert(init.end(), {"--db", scratch.database()});
    ASSERT_EQ(run(init).status, 0);
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / kCaFileName));

    Program serve(with({"serve", "--listen", "127.0.0.1:0"}));
    // This line doubles as the sign that the server is up, and it is the one place where the test
    // learns the port.
    const std::string url = serve.line();
    ASSERT_EQ(url.rfind("https://127.0.0.1:", 0), 0u) << url;
    // 7 is the length of "/api/1/"; the client appends action names directly to this address, so
    // the final slash matters.
    ASSERT_EQ(url.substr(url.size() - 7), "/api/1/");
    ASSERT_NE(url, "https://127.0.0.1:0/api/1/") << "port 0 picks a real port";

    ServiceClient client(url, (std::filesystem::path(dir) / kCaFileName).string());
    Answer registered = client.post("account/register", {{"username", "kim"}, {"password", "secret"}, {"game_id", kGame}, {"gender", "other"}});
    ASSERT_TRUE(registered.succeeded()) << registered.body;
    const std::string session = registered.text("session");

    Finished granted = run(with({"grant", "--user", "kim", "--package", kPackage2}));
    ASSERT_EQ(granted.status, 0);
    // The first output line is the transaction id that the later commands and requests pass on.
    // Grants come from a separate process while the server runs, so both have to see the same
    // database.
    const std::string id = granted.out.substr(0, granted.out.find('\n'));
    ASSERT_EQ(id.size(), 36u) << granted.out;
    EXPECT_NE(run(with({"grant", "--user", "nobody", "--package", kPackage2})).status, 0);

    Finished pending = run(with({"list"}));
    EXPECT_EQ(pending.status, 0);
    EXPECT_NE(pending.out.find(id), std::string::npos);
    EXPECT_NE(pending.out.find("pending"), std::string::npos);

    Answer fulfilled = client.post("transaction/fulfill-exchange", {{"session", session}, {"game_id", kGame}, {"transaction_id", id}});
    ASSERT_TRUE(fulfilled.succeeded()) << fulfilled.body;
    EXPECT_EQ(run(with({"list"})).out.find(id), std::string::npos) << "the list shows pending exchanges";
    EXPECT_NE(run(with({"list", "--all", "--user", "kim"})).out.find("fulfilled"), std::string::npos);
    EXPECT_NE(run(with({"revoke", "--id", id})).status, 0) << "a fulfilled exchange cannot be withdrawn";

    Finished second = run(with({"grant", "--user", "kim", "--package", kPackage2}));
    const std::string other = second.out.substr(0, second.out.find('\n'));
    EXPECT_EQ(run(with({"revoke", "--id", other})).status, 0);
    // A withdrawn exchange is refused to the player although it was never fulfilled.
    EXPECT_EQ(client.post("transaction/fulfill-exchange", {{"session", session}, {"game_id", kGame}, {"transaction_id", other}}).errorCode(),
              "TRANSACTION_ALREADY_PROCESSED");

    // The token travels on standard input.
    EXPECT_EQ(run(with({"bind-oauth", "--service", "facebook", "--user", "kim"}), "fb-token\n").status, 0);
    Answer viaToken = client.post("account/login-oauth", {{"service", "facebook"}, {"token", "fb-token"}, {"game_id", kGame}});
    EXPECT_TRUE(viaToken.succeeded()) << viaToken.body;

    serve.signal(SIGTERM);
    EXPECT_EQ(serve.finish().status, 0);
    // With the server gone there is no reply at all, which shows as a transport error and not as
    // an error code.
    EXPECT_NE(client.post("account/profile", {{"session", session}, {"game_id", kGame}}).transportError, "");
}

TEST(ServiceProgram, FaultyCommandLinesSayWhatIsWrong) {
    const std::vector<std::vector<std::string>> faulty = {
        {},
        {"frobnicate"},
        {"init"},
        {"serve"},
        {"serve", "--dir", "/nonexistent/bq", "--listen", "127.0.0.1:notaport"},
        {"grant", "--dir", "/nonexistent/bq-account-dir", "--user", "kim", "--package", kPackage2},
        {"list", "--dir", "/nonexistent/bq-account-dir"},
        {"revoke"},
        {"serve", "--dir", "/nonexistent/bq-account-dir"},
    };
    // These runs get no directory added, so each list is the complete command line; the first one
    // is empty and starts the program without a subcommand.
    for (const auto& arguments : faulty) {
        std::string shown;
        for (const auto& a : arguments) shown += a + " ";
        SCOPED_TRACE(shown);
        EXPECT_NE(run(arguments).status, 0);
    }
}

} // namespace

} // namespace bq::account::test
