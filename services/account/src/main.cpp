// bq-account: the account service and its operator commands.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "account/AccountAdmin.h"
#include "account/AccountServer.h"
#include "account/ServiceDirectory.h"

namespace {

using namespace bq::account;

// Printed to standard output when asked for, and to standard error after a command line that
// cannot be understood.
const char* kUsage =
    "Usage:\n"
    "  bq-account init DIR [--db postgresql://...]\n"
    "      make DIR with a private certificate authority, a server certificate for localhost\n"
    "      and 127.0.0.1, and the database (SQLite in DIR unless --db names a PostgreSQL one)\n"
    "  bq-account serve --dir DIR [--db URI] [--listen HOST:PORT] [--threads N]\n"
    "      serve HTTPS (default 127.0.0.1:0; port 0 picks a free one); prints the base URL\n"
    "  bq-account grant --dir DIR [--db URI] --user NAME --package ID [--quantity N] [--tokens N]\n"
    "                   [--free] [--game GUID]\n"
    "      hold a package for a player until the game fulfils it; prints its transaction id\n"
    "  bq-account list --dir DIR [--db URI] [--user NAME] [--all]\n"
    "      the pending exchanges (with --all also the settled ones)\n"
    "  bq-account revoke --dir DIR [--db URI] --id TRANSACTION\n"
    "      withdraw a pending exchange\n"
    "  bq-account bind-oauth --dir DIR [--db URI] --service facebook|none [--user NAME]\n"
    "      register an OAuth token (read from standard input) as genuine, bound to NAME if given\n"
    "  bq-account add-game --dir DIR [--db URI] --id GUID --name NAME\n";

// The command line after sorting. Options keep their leading dashes as keys, and one given twice
// keeps its last value.
struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::map<std::string, bool> flags;
};

// Splits the arguments by form only; which options a command needs is checked by the command. In
// "list --user ann --all", "ann" becomes the value of "--user" and "--all" a flag.
bool parse(int argc, char** argv, Arguments& arguments, std::string& error) {
    if (argc < 2) {
        error = "no command";
        return false;
    }
    arguments.command = argv[1];
    // An option missing from this list takes the next argument as its value, so a new flag must be
    // added here.
    static const std::vector<std::string> flagNames = {"--free", "--all"};
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // True when the argument does not start with two dashes; a lone "-x" is positional.
        if (arg.rfind("--", 0) != 0) {
            arguments.positional.push_back(arg);
            continue;
        }
        bool isFlag = false;
        for (const auto& name : flagNames) isFlag = isFlag || name == arg;
        if (isFlag) {
            arguments.flags[arg] = true;
        } else if (i + 1 < argc) {
            arguments.values[arg] = argv[++i];
        } else {
            error = "option " + arg + " needs a value";
            return false;
        }
    }
    return true;
}

// Accepts a decimal number with nothing after it: "12" passes, "12x" and an empty text do not. A
// sign is allowed, so callers check the range themselves.
bool wholeNumber(const std::string& text, long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return *end == '\0';
}

// Returns 1 so that callers can write return fail(...). Errors in the command line as such exit
// with 2, from main.
int fail(const std::string& message) {
    std::cerr << "bq-account: " << message << "\n";
    return 1;
}

// An absent option and one given as an empty text both come out empty, and callers treat them as
// not given.
std::string value(const Arguments& arguments, const std::string& name) {
    auto found = arguments.values.find(name);
    return found == arguments.values.end() ? std::string() : found->second;
}

// Checks the options, starts the server and then sleeps until a stopping signal arrives. Nothing
// is started before the options have passed.
int serve(const Arguments& arguments) {
    AccountServer::Options options;
    options.dir = value(arguments, "--dir");
    options.database = value(arguments, "--db");
    if (options.dir.empty()) return fail("serve needs --dir DIR");
    std::string listen = value(arguments, "--listen");
    if (!listen.empty()) {
        // The last colon divides host and port, since an IPv6 address has colons of its own:
        // "[::1]:8443" gives port 8443 and host "[::1]".
        size_t colon = listen.rfind(':');
        long long port = 0;
        if (colon == std::string::npos || !wholeNumber(listen.substr(colon + 1), port) || port < 0 || port > 65535) {
            return fail("--listen wants HOST:PORT, not " + listen);
        }
        options.host = listen.substr(0, colon);
        // The brackets belong to the HOST:PORT notation only, so "[::1]" becomes "::1".
        if (options.host.size() > 2 && options.host.front() == '[') options.host = options.host.substr(1, options.host.size() - 2);
        options.port = static_cast<int>(port);
    }
    if (std::string threads = value(arguments, "--threads"); !threads.empty()) {
        long long count = 0;
        if (!wholeNumber(threads, count) || count < 1 || count > 1024) return fail("--threads wants 1 to 1024");
        options.settings.threads = static_cast<int>(count);
    }

    // Stopping signals are taken by this thread alone, so the server's threads never see them.
    sigset_t stopping;
    // Must come before the server starts, because new threads inherit the signal mask. sigwait
    // also needs the signals blocked, or their default action would end the process.
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    // A write to a connection the client has closed then fails with an error and does not kill the
    // process.
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    std::unique_ptr<AccountServer> server = AccountServer::start(options, error);
    if (!server) return fail(error);
    // Standard output carries the URL alone, flushed at once, so a script can read the chosen port
    // while the server runs. Messages for people go to standard error.
    std::cout << server->baseUrl() << std::endl;
    std::cerr << "bq-account: serving " << server->baseUrl() << " (clients trust " << server->caFile() << ")"
              << std::endl;
    int received = 0;
    // Blocks here for as long as the service runs; SIGINT and SIGTERM both lead to the same
    // orderly stop.
    sigwait(&stopping, &received);
    server->stop();
    std::cerr << "bq-account: stopped" << std::endl;
    return 0;
}

// Fills a Grant from the options. Quantity and tokens that are not given keep the defaults of
// Grant.
int grant(AccountAdmin& admin, const Arguments& arguments) {
    Grant grant;
    grant.userName = value(arguments, "--user");
    grant.package = value(arguments, "--package");
    grant.gameId = value(arguments, "--game");
    grant.isFree = arguments.flags.count("--free") != 0;
    if (grant.userName.empty() || grant.package.empty()) return fail("grant needs --user NAME and --package ID");
    long long number = 0;
    if (std::string text = value(arguments, "--quantity"); !text.empty()) {
        if (!wholeNumber(text, number)) return fail("--quantity wants a whole number");
        grant.quantity = number;
    }
    if (std::string text = value(arguments, "--tokens"); !text.empty()) {
        if (!wholeNumber(text, number) || number < 0) return fail("--tokens wants a whole number of at least 0");
        grant.tokens = number;
    }
    std::string error;
    std::string id = admin.grant(grant, error);
    // An empty id is how a failed grant is told apart; the reason is then in error.
    if (id.empty()) return fail(error);
    // Only the id goes to standard output, so it can be passed on to revoke.
    std::cout << id << "\n";
    return 0;
}

int list(AccountAdmin& admin, const Arguments& arguments) {
    // The second argument asks for pending exchanges only, and is true unless --all was given.
    auto listings = admin.list(value(arguments, "--user"), arguments.flags.count("--all") == 0);
    for (const auto& listing : listings) {
        char when[32] = "";
        std::time_t created = static_cast<std::time_t>(listing.createdAt);
        std::tm utc{};
        // The time is broken down in UTC to match the Z in the format: 0 seconds prints as
        // 1970-01-01T00:00:00Z.
        gmtime_r(&created, &utc);
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
        std::cout << listing.transactionId << "  " << listing.state << "  " << listing.userName << "  "
                  << listing.package << "  x" << listing.quantity << "  tokens " << listing.tokens
                  << (listing.isFree ? "  free" : "") << "  " << when << "\n";
    }
    // Said on standard error, so the listing itself stays empty for a script; finding nothing
    // still exits with 0.
    if (listings.empty()) std::cerr << "bq-account: no exchanges\n";
    return 0;
}

// Opens the store once and hands it to the chosen command. Either option is enough to find it: the
// directory for its SQLite file, or a URI by itself.
int operatorCommand(const Arguments& arguments) {
    std::string dir = value(arguments, "--dir");
    std::string database = value(arguments, "--db");
    if (dir.empty() && database.empty()) return fail(arguments.command + " needs --dir DIR (or --db URI)");
    std::string error;
    std::unique_ptr<AccountAdmin> admin = AccountAdmin::open(dir, database, error);
    if (!admin) return fail(error);
    if (arguments.command == "grant") return grant(*admin, arguments);
    if (arguments.command == "list") return list(*admin, arguments);
    if (arguments.command == "revoke") {
        std::string id = value(arguments, "--id");
        if (id.empty()) return fail("revoke needs --id TRANSACTION");
        if (!admin->revoke(id, error)) return fail(error);
        std::cout << "revoked " << id << "\n";
        return 0;
    }
    if (arguments.command == "bind-oauth") {
        // The token is a credential: it comes on standard input, never on the command line.
        std::string token;
        // getline drops the newline; the loop below removes the carriage return of a CRLF ending
        // and trailing spaces, which would otherwise count as part of the token.
        std::getline(std::cin, token);
        while (!token.empty() && (token.back() == '\r' || token.back() == ' ')) token.pop_back();
        // Without --user an empty name is passed, which registers the token with no player bound
        // to it.
        if (!admin->bindOAuth(value(arguments, "--service"), token, value(arguments, "--user"), error)) return fail(error);
        std::cout << "bound\n";
        return 0;
    }
    if (arguments.command == "add-game") {
        if (!admin->addGame(value(arguments, "--id"), value(arguments, "--name"), error)) return fail(error);
        std::cout << "added\n";
        return 0;
    }
    // main passes on only the names in its own list, so this is reached when a name is added there
    // without a branch here.
    return fail("unknown command " + arguments.command);
}

} // namespace

// Exits with 0 on success, 1 when a command fails and 2 when the command line has no known command
// or an option lacks its value.
int main(int argc, char** argv) {
    Arguments arguments;
    std::string error;
    if (!parse(argc, argv, arguments, error)) {
        std::cerr << "bq-account: " << error << "\n" << kUsage;
        return 2;
    }
    // "--help" is recognised only in the place of the command, since parse takes the first
    // argument as the command whatever its form.
    if (arguments.command == "--help" || arguments.command == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (arguments.command == "init") {
        // The directory is positional here, while the other commands take it as --dir.
        if (arguments.positional.size() != 1) return fail("init needs one directory");
        if (!initServiceDirectory(arguments.positional[0], value(arguments, "--db"), error)) return fail(error);
        std::cout << "bq-account: " << arguments.positional[0] << " is ready\n";
        return 0;
    }
    if (arguments.command == "serve") return serve(arguments);
    // Compared before any store is opened, so a mistyped command gets the usage text and not a
    // complaint about --dir. A new operator command needs its name here and a branch in
    // operatorCommand.
    static const std::vector<std::string> operatorCommands = {"grant", "list", "revoke", "bind-oauth", "add-game"};
    for (const auto& name : operatorCommands) {
        if (arguments.command == name) return operatorCommand(arguments);
    }
    std::cerr << "bq-account: unknown command " << arguments.command << "\n" << kUsage;
    return 2;
}
