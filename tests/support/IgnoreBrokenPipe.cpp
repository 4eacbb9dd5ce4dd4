// Linked into every test program: a client writing to a connection its server has already closed
// (after a refusal, at a deadline, at a stop) gets EPIPE from the write, which the test can check,
// instead of a signal that ends the whole program.
#include <csignal>

namespace {

const bool BrokenPipesIgnored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();

} // namespace
