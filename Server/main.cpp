// tessary-server: the local backend as a program.
#include "Server/LocalBackend.h"
#include "Server/Puzzles/PuzzlePlan.h"
#include "Server/Time/GameCalendar.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <string>
#include <string_view>

namespace {

// A century: more would only print for ever.
constexpr long long MaxPlanDays = 36500;

constexpr const char* Usage =
    "usage: tessary-server serve [--port N] [--data DIR] [--domain D] [PUZZLE OPTIONS]\n"
    "                            [--client-id ID] [--clock ISO-8601-UTC] [--admin] [--web DIR]\n"
    "                            [--dev-key KEY]... [--token-lifetime SECONDS]\n"
    "                            [--identity-token-lifetime SECONDS] [--threads N]\n"
    "       tessary-server plan [--days N] [--from yyyy-MM-dd] [PUZZLE OPTIONS]\n"
    "puzzle options: [--seed S] [--word-level 10..95] [--words FILE] [--blocked-words FILE]...\n"
    "                [--scowl DIR] [--frequencies FILE]\n";

// An empty variable counts as unset. With only HOME=/srv/play the folder is
// /srv/play/.local/share/tessary-server; with neither variable it is relative to the working
// directory.
std::string DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/tessary-server";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/tessary-server";
    }
    return "tessary-server-data";
}

// The whole text has to be the number. stoll stops at the first character it cannot use and
// reports how far it got: "12x" gives used 2 against a size of 3 and is refused. For "abc" or a
// number too large for long long it throws, and used 0 against the text's size leads to the same
// message.
long long Number(std::string_view option, const std::string& text) {
    std::size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < 0) {
        throw std::invalid_argument(std::string(option) + " expects a non-negative number, not " + text);
    }
    return value;
}

// The options that decide what the puzzles hold, the same for serve and plan. False when `option` is
// none of them.
bool ReadPuzzleOption(std::string_view option, const std::function<std::string()>& value,
                      Server::LocalBackendOptions& options) {
    if (option == "--seed") {
        options.Seed = static_cast<std::uint64_t>(Number(option, value()));
    } else if (option == "--words") {
        options.WordsFile = value();
    } else if (option == "--word-level") {
        long long level = Number(option, value());
        // Checked while still a long long, so a huge number cannot wrap into the range when it is
        // narrowed to int below.
        if (level < Server::WordList::LowestScowlLevel || level > Server::WordList::HighestScowlLevel) {
            throw std::invalid_argument(
                "--word-level expects " + std::to_string(Server::WordList::LowestScowlLevel) + " to " +
                std::to_string(Server::WordList::HighestScowlLevel) + ", not " + std::to_string(level));
        }
        options.WordLevel = static_cast<int>(level);
    } else if (option == "--blocked-words") {
        // Adds to the list, so the option may be repeated; for the other puzzle options the last
        // one given wins.
        options.BlockedWordsFiles.emplace_back(value());
    } else if (option == "--scowl") {
        options.ScowlFolder = value();
    } else if (option == "--frequencies") {
        options.FrequencyFile = value();
    } else {
        // `value` has not been called at this point, so the argument index still stands on the
        // option and the caller can report it as unknown.
        return false;
    }
    return true;
}

using OptionValue = std::function<std::string()>;
// One subcommand's options: `take` reads one (asking `value` for its argument) and answers false for an
// option it does not know. Returns the exit code when the program is to stop here: after --help, or
// with the usage after a bad option.
std::optional<int>
ReadOptions(int argc, char** argv,
            const std::function<bool(std::string_view option, const OptionValue& value)>& take) {
    try {
        // Index 0 is the program and index 1 the subcommand, so options start at 2.
        for (int i = 2; i < argc; ++i) {
            std::string_view option = argv[i];
            // Asking for the value is what consumes it: the call moves `i` onto the argument, and
            // the loop's own step then passes it. In "serve --port 8080 --admin" the index goes
            // from 2 to 3 here and to 4 in the loop. An option without an argument must not call
            // it, and one with an argument must call it just once, or the next option is
            // swallowed.
            OptionValue value = [&]() -> std::string {
                if (i + 1 >= argc) {
                    throw std::invalid_argument(std::string(option) + " expects a value");
                }
                return argv[++i];
            };
            // Seen only in an option's place: in "--data --help" the second word is taken as the
            // folder's name.
            if (option == "--help" || option == "-h") {
                std::cout << Usage;
                return 0;
            }
            if (!take(option, value)) {
                throw std::invalid_argument("unknown option " + std::string(option));
            }
        }
    } catch (const std::exception& error) {
        // Errors from Number, from a missing value and from `take` itself all end here. Code 2
        // means a bad command line; failures after the options are read give 1.
        std::cerr << "tessary-server: " << error.what() << "\n" << Usage;
        return 2;
    }
    return std::nullopt;
}

// Prints the error and then its causes, outermost first, one line each. rethrow_if_nested throws
// the cause when the error carries one, and the handler recurses on it; without a cause it returns
// and the chain ends. A cause that is not a std::exception is left out.
void PrintError(const std::exception& error) {
    std::cerr << "tessary-server: " << error.what() << "\n";
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        PrintError(inner);
    } catch (...) {
    }
}

// tessary-server plan: the days ahead as the puzzle options make them, for an operator to read.
int Plan(int argc, char** argv) {
    Server::LocalBackendOptions options;
    long long days = 365;
    // Without --from the plan starts at the current game day, which before 05:00 UTC is still the
    // previous date: at 2024-03-10T04:59Z it is 2024-03-09.
    std::int64_t first = Server::GameCalendar::GameDayNumber(std::chrono::system_clock::now());
    auto stop = ReadOptions(argc, argv, [&](std::string_view option, const OptionValue& value) {
        if (option == "--days") {
            days = Number(option, value());
            // The upper bound also keeps `days` within int for the cast in the call to Write.
            if (days < 1 || days > MaxPlanDays) {
                throw std::invalid_argument("--days expects 1 to " + std::to_string(MaxPlanDays));
            }
        } else if (option == "--from") {
            std::string text = value();
            auto day = Server::GameCalendar::ParseDate(text);
            if (!day) {
                throw std::invalid_argument("--from expects a date such as 2024-03-10, not " + text);
            }
            first = *day;
        } else {
            return ReadPuzzleOption(option, value, options);
        }
        return true;
    });
    if (stop) {
        return *stop;
    }
    try {
        // A failure in loading or generating prints its chain of causes without the usage, since
        // the options themselves could be read.
        auto words = Server::PuzzlePlan::LoadWords(options);
        auto generator = Server::PuzzlePlan::Generator(words, options);
        Server::PuzzlePlan::Write(std::cout, *generator, words, first, static_cast<int>(days));
    } catch (const std::exception& error) {
        PrintError(error);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "plan") {
        return Plan(argc, argv);
    }
    if (argc < 2 || std::string_view(argv[1]) != "serve") {
        std::cerr << Usage;
        return 2;
    }
    Server::LocalBackendOptions options;
    options.DataFolder = DefaultDataFolder();
    bool customKeys = false;
    auto stop = ReadOptions(argc, argv, [&](std::string_view option, const OptionValue& value) {
        if (option == "--port") {
            options.Port = static_cast<int>(Number(option, value()));
        } else if (option == "--data") {
            options.DataFolder = value();
        } else if (option == "--domain") {
            options.Domain = value();
        } else if (option == "--client-id") {
            options.ClientId = value();
        } else if (option == "--clock") {
            std::string text = value();
            // Empty both for text that cannot be read and for a moment outside the clock's range,
            // so one message names the form and the limits.
            options.ClockStart = Server::GameCalendar::ParseClockMoment(text);
            if (!options.ClockStart) {
                throw std::invalid_argument(
                    "--clock expects an ISO-8601 date-time from 0001-01-01T05:00:00Z to "
                    "9999-12-31T23:59:59Z, such as 2024-03-10T04:59:59Z");
            }
        } else if (option == "--admin") {
            options.Admin = true;
        } else if (option == "--web") {
            options.WebFolder = value();
        } else if (option == "--dev-key") {
            // The first --dev-key removes the keys the options started with, and later ones add to
            // it. Given keys thus replace the defaults, however many there are.
            if (!customKeys) {
                options.DeveloperKeys.clear();
                customKeys = true;
            }
            options.DeveloperKeys.insert(value());
        } else if (option == "--token-lifetime") {
            options.TokenLifetime = std::chrono::seconds(Number(option, value()));
        } else if (option == "--identity-token-lifetime") {
            options.IdentityTokenLifetime = std::chrono::seconds(Number(option, value()));
        } else if (option == "--threads") {
            options.Threads = static_cast<int>(Number(option, value()));
        } else {
            return ReadPuzzleOption(option, value, options);
        }
        return true;
    });
    if (stop) {
        return *stop;
    }

    // Request threads inherit this mask, so SIGINT and SIGTERM reach only the sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Has to come before the backend starts its threads, because a thread copies its creator's
    // mask when it is created. In a thread without the mask, SIGTERM would take its default action
    // and end the process before Stop. A signal that arrives during Start stays pending until
    // sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the other side has closed would otherwise end the process; now the
    // write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);

    Server::LocalBackend backend(options);
    try {
        backend.Start();
    } catch (const std::exception& error) {
        PrintError(error);
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d ca=%s\n", backend.Port(), backend.CaCertificatePath().c_str());
    // Into a pipe or file stdout is normally buffered in full, and this thread is about to block,
    // so a program waiting for the line would not get it without the flush.
    std::fflush(stdout);

    int signal = 0;
    // The main thread waits here while the backend runs. Taking the signal this way rather than in
    // a handler lets Stop run as ordinary code, free to lock and allocate. Either signal leads to
    // the same shutdown and exit code 0.
    sigwait(&stopSignals, &signal);
    std::fprintf(stderr, "tessary-server: stopping\n");
    backend.Stop();
    return 0;
}
