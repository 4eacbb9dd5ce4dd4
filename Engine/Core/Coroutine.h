#pragma once
// The C++20 coroutine names for toolchains whose standard library still keeps them in
// <experimental/coroutine> (the browser build's). Where <coroutine> exists this is just that header.
// The compiler then finds the promise through std::experimental::coroutine_traits; the aliases below
// make std::coroutine_handle and the suspend types the same types it uses.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#include <experimental/coroutine>
#pragma clang diagnostic pop
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
